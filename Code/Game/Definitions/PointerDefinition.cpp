/*
 * Reads pointer definitions from XML and owns the table that holds them. Parsing first handles the
 * named sets, each filled by a local helper, then the minimap, scale and bounce groups and the
 * single values. The sets are a map that may be inherited or emptied before reading, whereas the
 * other fields are overwritten one by one. The enum functions supply the words that the minimap
 * restriction is parsed from.
 */
#include "Game/Definitions/PointerDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	namespace
	{
		using RestrictionType = PointerDefinition::MinimapDistanceRestrictionType;

		// Overwrites just what the element names, so a set inherited from a template can be
		// adjusted by a single attribute.
		void ReadSet(const pugi::xml_node& element, PointerDefinition::PointerSet& set)
		{
			// "Arrow" and "Crosshair" each carry a name as their text and further settings as
			// attributes, so the same child is used in both ways.
			const pugi::xml_node arrow = element.child("Arrow");
			ReadChildName(element, "Arrow", set.arrow);
			set.arrowOrigin = Xml::GetAttributeVector2(arrow, "Origin", set.arrowOrigin);
			set.arrowIcon = Xml::GetAttributeInterned(arrow, "Icon", set.arrowIcon);
			set.arrowIconOffset = Xml::GetAttributeFloat(arrow, "IconOffset", set.arrowIconOffset);
			set.arrowBounceAmount = Xml::GetAttributeFloat(arrow, "BounceAmount", set.arrowBounceAmount);
			const pugi::xml_node crosshair = element.child("Crosshair");
			ReadChildName(element, "Crosshair", set.crosshair);
			set.crosshairOffset = Xml::GetAttributeVector2(crosshair, "Offset", set.crosshairOffset);
			set.crosshairOrigin = Xml::GetAttributeVector2(crosshair, "Origin", set.crosshairOrigin);
			set.crosshairBounceMultiplier =
				Xml::GetAttributeFloat(crosshair, "BounceMultiplier", set.crosshairBounceMultiplier);
			set.hideTime = Xml::GetChildFloat(element, "HideTime", set.hideTime);
			ReadChildBool(element, "HideDuringQuestPresentations", set.hideDuringQuestPresentations);
		}
	}

	// The unnamed parameter only selects the overload for this enum. The numbers must match the
	// enumerators' values, so a new enumerator needs an entry here too.
	const EnumNameTable& GetEnumNameTable(RestrictionType)
	{
		static const EnumNameTable table{{0, "final"}, {1, "penultimate"}, {2, "full"}};
		return table;
	}

	std::istream& operator>>(std::istream& in, RestrictionType& value)
	{
		return EnumTools::ReadEnum(in, value);
	}

	void PointerDefinition::Parse(pugi::xml_node element)
	{
		if (const pugi::xml_node sets = element.child("PointerSets"))
		{
			// Inherited sets are dropped only when "Inherit" is present and parses as false.
			// Without the attribute, new sets are merged into the old ones by name. The clearing
			// has to come before the loop, or it would discard the sets just read.
			const pugi::xml_attribute inherit = sets.attribute("Inherit");
			if (inherit && !ParseBool(inherit.value()))
				pointerSets.clear();
			// A set named twice reads twice into the same set.
			for (pugi::xml_node set = sets.child("Set"); set; set = set.next_sibling("Set"))
				ReadSet(set, pointerSets[Xml::GetAttributeInterned(set, "Name", mapped_const_string_ref())]);
		}

		const pugi::xml_node minimap = element.child("Minimap");
		minimapParticle = Xml::GetAttributeInterned(minimap, "Particle", minimapParticle);
		minimapDisplaySound = Xml::GetAttributeInterned(minimap, "DisplaySound", minimapDisplaySound);
		minimapHideTime = Xml::GetAttributeFloat(minimap, "HideTime", minimapHideTime);
		minimapHysteresisInflation = Xml::GetAttributeFloat(minimap, "HysteresisInflation", minimapHysteresisInflation);
		// An absent attribute and an unknown word differ: the first keeps the present value, which
		// is Full by default, while the second gives Final. The check on the attribute keeps the
		// two cases apart.
		if (const pugi::xml_attribute restriction = minimap.attribute("DistanceRestriction"))
			minimapDistanceRestriction = ParseEnumWord(RestrictionType::Final, restriction.value());

		ReadChildBool(element, "OnlyCurrentMap", onlyCurrentMap);
		ReadChildName(element, "Sound", sound);
		const pugi::xml_node scale = element.child("Scale");
		scaleStart = Xml::GetAttributeFloat(scale, "Start", scaleStart);
		scaleDownSpeed = Xml::GetAttributeFloat(scale, "DownSpeed", scaleDownSpeed);
		scaleBounceSpeed = Xml::GetAttributeFloat(scale, "BounceSpeed", scaleBounceSpeed);
		scaleMin = Xml::GetAttributeFloat(scale, "Min", scaleMin);
		scaleHeight = Xml::GetAttributeFloat(scale, "Height", scaleHeight);
		const pugi::xml_node bounce = element.child("Bounce");
		bounceHeight = Xml::GetAttributeFloat(bounce, "Height", bounceHeight);
		bounceScale = Xml::GetAttributeFloat(bounce, "Scale", bounceScale);
		bounceSpeed = Xml::GetAttributeFloat(bounce, "Speed", bounceSpeed);
		viewportInflation = Xml::GetChildFloat(element, "ViewportInflation", viewportInflation);
		positionAnchor = Xml::GetChildVector2(element, "PositionAnchor", positionAnchor);
		positionOffset = Xml::GetChildVector2(element, "PositionOffset", positionOffset);
		ReadChildInt(element, "Priority", priority);
		ReadChildBool(element, "RequireUpgrade", requireUpgrade);
	}

	template<>
	DefinitionTable<PointerDefinition>& DefinitionTable<PointerDefinition>::Instance()
	{
		// Built on the first call and shared by all later ones, so the returned reference stays
		// valid between calls.
		static DefinitionTable<PointerDefinition> table("PointerDefinitions", "Pointer", "@Name",
			"Definitions/pointers.xml", 3);
		return table;
	}
}
