/*
 * Reads a banner record from its child elements, maps layer words to enumerators and owns the
 * table of banners. Names, flags and the life time keep their value when absent; the layer goes
 * through the word parser just when its element exists.
 */
#include "Game/Definitions/BannerDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	const EnumNameTable& GetEnumNameTable(BannerDefinition::BannerLayer)
	{
		// The numbers must match the enumerators' values, so "above_screen_fades" stands for 2,
		// AboveScreenFades.
		static const EnumNameTable table{{0, "below_status_ui"}, {1, "above_status_ui"}, {2, "above_screen_fades"}};
		return table;
	}

	std::istream& operator>>(std::istream& in, BannerDefinition::BannerLayer& value)
	{
		return EnumTools::ReadEnum(in, value);
	}

	void BannerDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Sprite", sprite);
		ReadChildName(element, "Channel", channel);
		ReadChildName(element, "Sound", sound);
		ReadChildName(element, "Rumble", rumble);
		ReadChildName(element, "ParticleEffect", particleEffect);
		life = Xml::GetChildFloat(element, "Life", life);
		ReadChildBool(element, "HideInCutscenes", hideInCutscenes);
		// On a fresh record, no element leaves AboveStatusUI, but an unknown word gives
		// BelowStatusUI.
		if (const pugi::xml_node text = element.child("Layer"))
			layer = ParseEnumWord(BannerLayer::BelowStatusUI, text.child_value());
		ReadChildBool(element, "Unique", unique);
	}

	template<>
	DefinitionTable<BannerDefinition>& DefinitionTable<BannerDefinition>::Instance()
	{
		static DefinitionTable<BannerDefinition> table("Banners", "Banner", "@Name", "Definitions/banners.xml", 3);
		return table;
	}
}
