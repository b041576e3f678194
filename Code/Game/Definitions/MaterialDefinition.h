#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace vek
{
	// A material tiles and entities are made of, with the effects played where
	// it meets others: footsteps, landings, slides, hits, the crumbling and
	// regrowing of its tiles and the cracks a damaged tile shows. The effects
	// may differ by theme; the theme with the empty id is the default, and
	// every lookup falls back to it where the asked theme has nothing.
	class MaterialDefinition : public DefinitionBase_AutoDecl<MaterialDefinition>
	{
	public:
		// Other material (or damage material type) to a name.
		using NameMap = std::unordered_map<mapped_const_string_ref, mapped_const_string_ref, MappedStringHash>;
		// Damage material type to (normal, weak) names.
		using PairMap = std::unordered_map<mapped_const_string_ref,
			std::pair<mapped_const_string_ref, mapped_const_string_ref>, MappedStringHash>;

		// The effects of the material in one theme. In the walk, land and slide
		// maps the material is the one touched and the key the other party's.
		struct Theme
		{
			NameMap walkEffects;
			NameMap landEffects;
			NameMap hardLandEffects;
			NameMap slideEffects;
			PairMap hitEffects;
			PairMap hitCues;
			mapped_const_string_ref destroyEffect;
			mapped_const_string_ref regenEffect;
			mapped_const_string_ref destroyRumble;
			// Overlay textures of increasing damage.
			std::vector<mapped_const_string_ref> damageTextures;
		};
		using Themes = std::unordered_map<mapped_const_string_ref, Theme, MappedStringHash>;

		// Reads the element itself into the default theme and each "Theme"
		// child into the theme of its "Id", over what a template gave. A
		// missing "Id", "OtherMaterial", "Effect" or "DamageMaterialType", or a
		// "HitFeedback" without an "Effect" child, throws the required-item
		// error, which ends the load of the file.
		void Parse(pugi::xml_node element) override;

		// The effect in theme's map of that kind, else in the default theme's,
		// else the empty name.
		mapped_const_string_ref GetWalkEffect(const mapped_const_string_ref& theme,
			const mapped_const_string_ref& otherMaterial) const;
		mapped_const_string_ref GetSlideEffect(const mapped_const_string_ref& theme,
			const mapped_const_string_ref& otherMaterial) const;
		mapped_const_string_ref GetLandEffect(const mapped_const_string_ref& theme,
			const mapped_const_string_ref& otherMaterial, bool hard) const;
		mapped_const_string_ref GetHitEffect(const mapped_const_string_ref& theme,
			const mapped_const_string_ref& damageMaterialType, bool weak) const;
		mapped_const_string_ref GetHitCue(const mapped_const_string_ref& theme,
			const mapped_const_string_ref& damageMaterialType, bool weak) const;

		// The member of the theme when the material has it, even when empty;
		// else the default theme's.
		mapped_const_string_ref GetDestroyEffect(const mapped_const_string_ref& theme) const;
		mapped_const_string_ref GetRegenEffect(const mapped_const_string_ref& theme) const;
		mapped_const_string_ref GetDestroyRumble(const mapped_const_string_ref& theme) const;

		// The damage texture for a damage fraction (0 to 1) from the theme's
		// list, else the default theme's; "Textures/error" when there is none.
		// Fractions outside 0 to 1, NaN included, give the first or last.
		mapped_const_string_ref GetDamageTexture(const mapped_const_string_ref& theme, float fraction) const;

		Themes themes;

	private:
		// The theme of that id, or null.
		const Theme* FindTheme(const mapped_const_string_ref& id) const;
		// The theme, else the default theme, else null.
		const Theme* FindThemeOrDefault(const mapped_const_string_ref& id) const;
		template<class Map>
		const typename Map::mapped_type* Lookup(const mapped_const_string_ref& theme, Map Theme::*map,
			const mapped_const_string_ref& key) const;
	};

	// "Definitions/materials.xml", load group 3.
	template<>
	DefinitionTable<MaterialDefinition>& DefinitionTable<MaterialDefinition>::Instance();
}
