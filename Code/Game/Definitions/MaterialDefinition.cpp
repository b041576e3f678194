/*
 * Reads which effects, cues and textures a material uses, grouped by theme, and answers queries
 * for them. What stands directly in the material's element goes into a default theme under the
 * default-constructed key; each "Theme" child goes under its own id. Queries fall back to the
 * default theme in two ways. Those with a key, such as walk or hit effects, do so entry by entry
 * through Lookup, while destroy, regen, rumble and damage textures do so only when the whole theme
 * is missing.
 */
#include "Game/Definitions/MaterialDefinition.h"

#include "Common/Shared/Data/Xml.h"

namespace vek
{
	namespace
	{
		using NameMap = MaterialDefinition::NameMap;
		using Theme = MaterialDefinition::Theme;

		// Assigning through operator[] makes the last of several items with the same
		// "OtherMaterial" win, whether the earlier one came from the template or from this
		// element.
		void ReadEffects(const pugi::xml_node& element, const char* name, NameMap& map)
		{
			for (const pugi::xml_node item : element.children(name))
			{
				const char* other = nullptr;
				const char* effect = nullptr;
				Xml::GetRequiredAttributeText(item, "OtherMaterial", other);
				Xml::GetRequiredAttributeText(item, "Effect", effect);
				map[InternString(other)] = InternString(effect);
			}
		}

		// A missing child reads as empty text, so the result cannot tell an absent child from an
		// empty one.
		mapped_const_string_ref ChildName(const pugi::xml_node& element, const char* name)
		{
			return InternString(element.child(name).child_value());
		}

		// Nothing is emptied first: a template's entries stay, keys given again
		// are replaced.
		void ReadTheme(const pugi::xml_node& element, Theme& theme)
		{
			ReadEffects(element, "WalkEffect", theme.walkEffects);
			ReadEffects(element, "LandEffect", theme.landEffects);
			ReadEffects(element, "HardLandEffect", theme.hardLandEffects);
			ReadEffects(element, "SlideEffect", theme.slideEffects);
			// This short form uses one effect for both normal and weak hits. It is read before
			// "HitFeedback", so the longer form wins when both name the same type, wherever they
			// stand in the XML.
			for (const pugi::xml_node item : element.children("HitEffect"))
			{
				const char* type = nullptr;
				const char* effect = nullptr;
				Xml::GetRequiredAttributeText(item, "DamageMaterialType", type);
				Xml::GetRequiredAttributeText(item, "Effect", effect);
				const mapped_const_string_ref name = InternString(effect);
				theme.hitEffects[InternString(type)] = {name, name};
			}
			for (const pugi::xml_node item : element.children("HitFeedback"))
			{
				const char* typeText = nullptr;
				Xml::GetRequiredAttributeText(item, "DamageMaterialType", typeText);
				const mapped_const_string_ref type = InternString(typeText);
				const mapped_const_string_ref effect = InternString(Xml::GetRequiredChildText(item, "Effect").c_str());
				const pugi::xml_node weak = item.child("WeakEffect");
				// Only an absent "WeakEffect" falls back to the normal effect; an empty one gives
				// weak hits no effect.
				theme.hitEffects[type] = {effect, weak ? InternString(weak.child_value()) : effect};
				// Cues have no such fallback: without "WeakCue" a weak hit has none. The pair is
				// replaced as a whole, so an inherited weak cue does not survive a new
				// "HitFeedback" for its type.
				theme.hitCues[type] = {ChildName(item, "Cue"), ChildName(item, "WeakCue")};
			}
			// The child is tested for presence, so an empty one clears the template's value and an
			// absent one keeps it.
			if (const pugi::xml_node child = element.child("DestroyEffect"))
				theme.destroyEffect = InternString(child.child_value());
			if (const pugi::xml_node child = element.child("RegenEffect"))
				theme.regenEffect = InternString(child.child_value());
			if (const pugi::xml_node child = element.child("DestroyRumble"))
				theme.destroyRumble = InternString(child.child_value());
			Xml::ReadNameList(element, "DamageTextures", "Texture", theme.damageTextures);
		}

		// Hit pairs hold the normal value first and the weak one second.
		mapped_const_string_ref Pick(const std::pair<mapped_const_string_ref, mapped_const_string_ref>& pair, bool weak)
		{
			return weak ? pair.second : pair.first;
		}
	}

	void MaterialDefinition::Parse(pugi::xml_node element)
	{
		// operator[] creates the default theme even if the element has nothing for it, so it
		// exists after any Parse. Only direct children are read, which keeps the contents of
		// "Theme" elements out of it.
		ReadTheme(element, themes[mapped_const_string_ref()]);
		for (const pugi::xml_node item : element.children("Theme"))
		{
			const char* id = nullptr;
			Xml::GetRequiredAttributeText(item, "Id", id);
			// A theme id that already exists, from the template or an earlier item, is extended
			// rather than replaced.
			ReadTheme(item, themes[InternString(id)]);
		}
	}

	const MaterialDefinition::Theme* MaterialDefinition::FindTheme(const mapped_const_string_ref& id) const
	{
		const auto found = themes.find(id);
		return found == themes.end() ? nullptr : &found->second;
	}

	// Falls back only when the theme does not exist. A theme that exists but leaves a field empty
	// is returned as it is, and the default's field is not used.
	const MaterialDefinition::Theme* MaterialDefinition::FindThemeOrDefault(const mapped_const_string_ref& id) const
	{
		const Theme* theme = FindTheme(id);
		return theme ? theme : FindTheme(mapped_const_string_ref());
	}

	// Searches the given theme's map, chosen by member pointer, and then the default theme's. If
	// "ice" lists a walk effect for "wood" only, "stone" is still found in the default theme. The
	// returned pointer leads into themes, so it must not be kept across a change to them.
	template<class Map>
	const typename Map::mapped_type* MaterialDefinition::Lookup(const mapped_const_string_ref& theme, Map Theme::*map,
		const mapped_const_string_ref& key) const
	{
		// Asking for the default theme itself just searches it twice, with the same result.
		for (const Theme* candidate : {FindTheme(theme), FindTheme(mapped_const_string_ref())})
		{
			if (candidate == nullptr)
				continue;
			const Map& entries = candidate->*map;
			const auto found = entries.find(key);
			if (found != entries.end())
				return &found->second;
		}
		return nullptr;
	}

	mapped_const_string_ref MaterialDefinition::GetWalkEffect(const mapped_const_string_ref& theme,
		const mapped_const_string_ref& otherMaterial) const
	{
		const mapped_const_string_ref* effect = Lookup(theme, &Theme::walkEffects, otherMaterial);
		return effect ? *effect : mapped_const_string_ref();
	}

	mapped_const_string_ref MaterialDefinition::GetSlideEffect(const mapped_const_string_ref& theme,
		const mapped_const_string_ref& otherMaterial) const
	{
		const mapped_const_string_ref* effect = Lookup(theme, &Theme::slideEffects, otherMaterial);
		return effect ? *effect : mapped_const_string_ref();
	}

	// Hard and normal landings are separate maps: a hard landing without an entry gives no effect
	// instead of the normal one.
	mapped_const_string_ref MaterialDefinition::GetLandEffect(const mapped_const_string_ref& theme,
		const mapped_const_string_ref& otherMaterial, bool hard) const
	{
		const mapped_const_string_ref* effect =
			Lookup(theme, hard ? &Theme::hardLandEffects : &Theme::landEffects, otherMaterial);
		return effect ? *effect : mapped_const_string_ref();
	}

	// The entry is chosen before weak is looked at, so a theme's entry with an empty weak effect
	// is final and the default theme is not asked.
	mapped_const_string_ref MaterialDefinition::GetHitEffect(const mapped_const_string_ref& theme,
		const mapped_const_string_ref& damageMaterialType, bool weak) const
	{
		const auto* effects = Lookup(theme, &Theme::hitEffects, damageMaterialType);
		return effects ? Pick(*effects, weak) : mapped_const_string_ref();
	}

	mapped_const_string_ref MaterialDefinition::GetHitCue(const mapped_const_string_ref& theme,
		const mapped_const_string_ref& damageMaterialType, bool weak) const
	{
		const auto* cues = Lookup(theme, &Theme::hitCues, damageMaterialType);
		return cues ? Pick(*cues, weak) : mapped_const_string_ref();
	}

	// Gives an empty name when the theme that was found sets no effect.
	mapped_const_string_ref MaterialDefinition::GetDestroyEffect(const mapped_const_string_ref& theme) const
	{
		const Theme* found = FindThemeOrDefault(theme);
		return found ? found->destroyEffect : mapped_const_string_ref();
	}

	mapped_const_string_ref MaterialDefinition::GetRegenEffect(const mapped_const_string_ref& theme) const
	{
		const Theme* found = FindThemeOrDefault(theme);
		return found ? found->regenEffect : mapped_const_string_ref();
	}

	mapped_const_string_ref MaterialDefinition::GetDestroyRumble(const mapped_const_string_ref& theme) const
	{
		const Theme* found = FindThemeOrDefault(theme);
		return found ? found->destroyRumble : mapped_const_string_ref();
	}

	// Splits the range 0 to 1 evenly among the textures. With four of them, 0.5 scales to 2 and
	// picks index 2, while 0.8 scales to 3.2 and picks the last, index 3.
	mapped_const_string_ref MaterialDefinition::GetDamageTexture(const mapped_const_string_ref& theme, float fraction) const
	{
		const Theme* found = FindThemeOrDefault(theme);
		// Also guards the size() - 1 below, which would wrap around for an empty list.
		if (found == nullptr || found->damageTextures.empty())
			return InternString("Textures/error");
		const std::vector<mapped_const_string_ref>& textures = found->damageTextures;
		// Clamped before the conversion, which is undefined for NaN and for
		// values an int cannot hold.
		const float last = static_cast<float>(textures.size() - 1);
		const float scaled = static_cast<float>(textures.size()) * fraction;
		std::size_t index = 0;
		// A fraction of 1 or more ends at the last texture. Zero, negative values and NaN, which
		// fails both comparisons, keep index 0.
		if (scaled >= last)
			index = textures.size() - 1;
		else if (scaled > 0.0f)
			index = static_cast<std::size_t>(scaled);
		return textures[index];
	}

	template<>
	DefinitionTable<MaterialDefinition>& DefinitionTable<MaterialDefinition>::Instance()
	{
		// A local static, so the table is set up when first asked for.
		static DefinitionTable<MaterialDefinition> table(
			"MaterialDefinitions", "Material", "@Name", "Definitions/materials.xml", 3);
		return table;
	}
}
