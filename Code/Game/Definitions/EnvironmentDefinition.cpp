/*
 * Reads a level's look from XML and answers questions about it. Parse lays the element over the
 * values already held, but lists differ: lights merge by depth, while backdrops are replaced
 * together. The light reader keeps the list in descending depth, and GetLightAtDepth relies on
 * that order to find the two entries around a depth. BackdropsEqual compares only what matters
 * under the parallax modes the reader has set.
 */
#include "Game/Definitions/EnvironmentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Common/Shared/StringTools.h"
#include "Game/Definitions/ChildValues.h"

#include <string_view>

namespace vek
{
	namespace
	{
		// One axis of a "Parallax" text: a mode word, or a factor in mode Value.
		// A mode word leaves the axis's factor as it was.
		void ReadParallaxAxis(std::string_view part, ParallaxMode& mode, float& value)
		{
			// Blanks are trimmed first because the mode words are compared exactly; "0.5, auto"
			// leaves " auto" as its second part.
			const std::string word = TrimString(std::string(part), " \t\r\n");
			if (word == "auto" || word == "level_size")
				mode = ParallaxMode::Auto;
			else if (word == "foreground")
				mode = ParallaxMode::Foreground;
			else
			{
				// Whatever is not a mode word lands here, so a misspelled one gives mode Value
				// with the factor 0 of an unreadable number.
				mode = ParallaxMode::Value;
				value = ParseFloatText(word.c_str());
			}
		}

		// "x", or "x,y" / "x;y": one text serves both axes.
		void ReadParallax(const char* text, EnvironmentDefinition::Backdrop& backdrop)
		{
			const std::string_view whole(text);
			// Only the first separator cuts. For "0.5,auto" cut is 3: x gets mode Value and factor
			// 0.5, y gets mode Auto and its factor stays 1.
			const std::size_t cut = whole.find_first_of(",;");
			const std::string_view x = whole.substr(0, cut);
			// Without a separator cut is npos, and cut + 1 would wrap to 0; the explicit case says
			// plainly that y takes the whole text, as x does through substr(0, npos).
			const std::string_view y = cut == std::string_view::npos ? whole : whole.substr(cut + 1);
			ReadParallaxAxis(x, backdrop.parallaxModeX, backdrop.parallax.x);
			ReadParallaxAxis(y, backdrop.parallaxModeY, backdrop.parallax.y);
		}

		EnvironmentDefinition::Backdrop ReadBackdrop(const pugi::xml_node& element)
		{
			// Starts from the member defaults, not from a template's backdrop, so an attribute
			// left out here gives 300 for the depth or 1 for both scales, whatever was inherited.
			EnvironmentDefinition::Backdrop backdrop;
			backdrop.texture = element.child_value();
			backdrop.depth = Xml::GetAttributeFloat(element, "Depth", backdrop.depth);
			backdrop.scale = Xml::GetAttributeVector2(element, "Scale", backdrop.scale);
			backdrop.offset = Xml::GetAttributeVector2(element, "Offset", backdrop.offset);
			if (const pugi::xml_attribute quality = element.attribute("QualityLevel"))
			{
				// Looked up directly: an unknown level is this reader's own
				// warning, not the enumeration reader's error.
				if (const int32_t* value = GetEnumNameTable(BackdropQuality()).FindValue(quality.value()))
					backdrop.quality = static_cast<BackdropQuality>(*value);
				else
				{
					// The level falls back to Both and the backdrop is still returned, so a bad
					// attribute does not drop the picture.
					VEK_LOG_WARNING("Unknown quality level " << quality.value() << " in backdrop.");
					backdrop.quality = BackdropQuality::Both;
				}
			}
			if (const pugi::xml_attribute parallax = element.attribute("Parallax"))
				ReadParallax(parallax.value(), backdrop);
			return backdrop;
		}

		// Keeps the list sorted largest depth first; a depth already listed is
		// updated in place, so two "Light" elements of one depth make one entry.
		void ReadLight(const pugi::xml_node& element, std::vector<EnvironmentDefinition::Light>& lights)
		{
			// Stops at the first entry that is not deeper than the new depth, which is either the
			// same depth or the place to insert. With entries 300 and 100, depth 200 stops at 100
			// and goes before it, giving 300, 200, 100.
			const float depth = Xml::GetAttributeFloat(element, "Depth", 0.0f);
			auto where = lights.begin();
			while (where != lights.end() && where->depth > depth)
				++where;
			// The iterator must be taken from insert, since growing the vector may invalidate the
			// old one. A new entry starts white with factor 0, and the attributes below then
			// change it.
			if (where == lights.end() || where->depth != depth)
				where = lights.insert(where, EnvironmentDefinition::Light{depth, {1.0f, 1.0f, 1.0f}, 0.0f});
			// An absent attribute keeps the entry's colour, so a later "Light" of the same depth
			// can change the factor alone.
			if (const pugi::xml_attribute ambient = element.attribute("Ambient"))
				where->ambient = ParseSafe::ParseOr<Color3>(Color3{}, ambient.value());
			where->lightMapFactor = Xml::GetAttributeFloat(element, "LightMapFactor", where->lightMapFactor);
		}
	}

	const EnumNameTable& GetEnumNameTable(BackdropQuality)
	{
		static const EnumNameTable table{
			{static_cast<int32_t>(BackdropQuality::Both), "both"},
			{static_cast<int32_t>(BackdropQuality::High), "hi"},
			{static_cast<int32_t>(BackdropQuality::Low), "low"},
		};
		return table;
	}

	void EnvironmentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildBool(element, "DisableLight", disableLight);
		ReadChildBool(element, "DisableLightFoW", disableLightFoW);
		lightFactor = Xml::GetChildFloat(element, "LightFactor", lightFactor);
		overrideTransitionTime = Xml::GetChildFloat(element, "OverrideTransitionTime", overrideTransitionTime);

		// The list is not cleared first: inherited entries stay, as does the initial one at depth
		// 0 until a "Light" of depth 0 updates it. This also keeps the list from ever being empty
		// here.
		for (const pugi::xml_node& light : element.children("Light"))
			ReadLight(light, lights);

		if (element.child("Backdrop"))
		{
			// Cleared only when the element has a backdrop of its own; otherwise the template's
			// backdrops would be lost.
			backdrops.clear();
			for (const pugi::xml_node& backdrop : element.children("Backdrop"))
				backdrops.push_back(ReadBackdrop(backdrop));
		}

		if (const pugi::xml_node bloomElement = element.child("Bloom"))
			ReadBloomParameters(bloomElement, bloom);

		// Each attribute falls back to its current value, so an "AO" element with one attribute
		// leaves the other settings alone.
		if (const pugi::xml_node ao = element.child("AO"))
		{
			aoMaxOcclusionDistance = Xml::GetAttributeFloat(ao, "MaxOcclusionDistance", aoMaxOcclusionDistance);
			aoFalloffDistance = Xml::GetAttributeFloat(ao, "FalloffDistance", aoFalloffDistance);
			aoDarkeningFactor = Xml::GetAttributeFloat(ao, "DarkeningFactor", aoDarkeningFactor);
			aoKernelSize = Xml::GetAttributeFloat(ao, "KernelSize", aoKernelSize);
			aoOffset = Xml::GetAttributeVector2(ao, "Offset", aoOffset);
		}

		if (const pugi::xml_node animate = element.child("Animate"))
		{
			animateEnvironment = Xml::GetAttributeInterned(animate, "Environment", animateEnvironment);
			animatePhotosensitivityHazard =
				Xml::GetAttributeBool(animate, "PhotosensitivityHazard", animatePhotosensitivityHazard);
			animateCycleLength = Xml::GetAttributeFloat(animate, "CycleLength", animateCycleLength);
			animateFlashActivateSpeed = Xml::GetAttributeFloat(animate, "FlashActivateSpeed", animateFlashActivateSpeed);
			animateFlashActivateThreshold =
				Xml::GetAttributeFloat(animate, "FlashActivateThreshold", animateFlashActivateThreshold);
			animateFlashSpeed = Xml::GetAttributeFloat(animate, "FlashSpeed", animateFlashSpeed);
			animateFlashThreshold = Xml::GetAttributeFloat(animate, "FlashThreshold", animateFlashThreshold);
			animateFlashDuration = Xml::GetAttributeFloat(animate, "FlashDuration", animateFlashDuration);
			animateFlashCue = Xml::GetAttributeInterned(animate, "FlashCue", animateFlashCue);
		}
	}

	// Finds the first entry not deeper than the given depth and blends it with the one before it.
	// It needs the descending order kept by ReadLight and at least one entry, because both ends of
	// the list are returned directly.
	EnvironmentDefinition::Light EnvironmentDefinition::GetLightAtDepth(float depth) const
	{
		std::size_t index = 0;
		while (index < lights.size() && lights[index].depth > depth)
			++index;
		// Deeper than every entry (or a depth that compares with none).
		if (index == lights.size())
			return lights.back();
		const Light& below = lights[index];
		if (index == 0 || below.depth == depth)
			return below;
		const Light& above = lights[index - 1];
		// The divisor is above zero here, since above.depth > depth > below.depth. With entries at
		// 100 and 0, depth 25 gives t = 0.25, so a factor of 0.8 above and 0 below blends to 0.2.
		const float t = (depth - below.depth) / (above.depth - below.depth);
		const auto blend = [t](float from, float to) { return from + (to - from) * t; };
		// The result carries the requested depth, not that of either entry.
		return Light{depth,
			{blend(below.ambient.r, above.ambient.r), blend(below.ambient.g, above.ambient.g),
				blend(below.ambient.b, above.ambient.b)},
			blend(below.lightMapFactor, above.lightMapFactor)};
	}

	bool BackdropsEqual(const EnvironmentDefinition::Backdrop& a, const EnvironmentDefinition::Backdrop& b)
	{
		// Once this test has passed the modes match, so the checks below need to look only at a's
		// mode. Quality takes no part in the comparison.
		if (a.depth != b.depth || a.scale != b.scale || a.parallaxModeX != b.parallaxModeX ||
			a.parallaxModeY != b.parallaxModeY)
			return false;
		// In the other modes the offset and factor of this axis are ignored, so backdrops
		// differing only there still count as equal.
		if (a.parallaxModeX == ParallaxMode::Value && (a.offset.x != b.offset.x || a.parallax.x != b.parallax.x))
			return false;
		if (a.parallaxModeY == ParallaxMode::Value && (a.offset.y != b.offset.y || a.parallax.y != b.parallax.y))
			return false;
		return a.texture == b.texture;
	}

	template<>
	DefinitionTable<EnvironmentDefinition>& DefinitionTable<EnvironmentDefinition>::Instance()
	{
		// A local static is built on the first call and shared by later ones. "@Name" is the
		// attribute that keys a record, and the 2 is the load group.
		static DefinitionTable<EnvironmentDefinition> table(
			"EnvironmentDefinitions", "Environment", "@Name", "Definitions/environments.xml", 2);
		return table;
	}
}
