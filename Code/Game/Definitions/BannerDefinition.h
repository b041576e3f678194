#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <istream>

namespace vek
{
	class EnumNameTable;

	// A banner: a short message panel that slides in, stays for its life and
	// leaves. Reading never fails: an absent element keeps the record's value,
	// a "Layer" word that is no name logs ERROR "Failed to parse enum: <word>"
	// and reads below_status_ui.
	class BannerDefinition : public DefinitionBase_AutoDecl<BannerDefinition>
	{
	public:
		// Where the banner is drawn among the HUD's passes.
		enum class BannerLayer : int32_t
		{
			// In the HUD pass, before the status display.
			BelowStatusUI = 0,
			// After the HUD, before the screen fades.
			AboveStatusUI = 1,
			// After the screen fades, so a running fade does not hide it.
			AboveScreenFades = 2,
		};

		void Parse(pugi::xml_node element) override;

		// The sprite of the sheet "UI/ui" the banner's widget is built from.
		mapped_const_string_ref sprite;
		// Banners of one channel are shown one at a time; the empty name is a
		// channel too.
		mapped_const_string_ref channel;
		mapped_const_string_ref sound;
		mapped_const_string_ref rumble;
		// Started at the top centre of the main view.
		mapped_const_string_ref particleEffect;
		// Seconds the banner stays once its "idle" animation plays.
		float life = 0.0f;
		bool hideInCutscenes = false;
		BannerLayer layer = BannerLayer::AboveStatusUI;
		// At most one banner of the definition is queued or shown; showing it
		// again updates that one.
		bool unique = true;
	};

	// "below_status_ui", "above_status_ui", "above_screen_fades".
	const EnumNameTable& GetEnumNameTable(BannerDefinition::BannerLayer);
	std::istream& operator>>(std::istream& in, BannerDefinition::BannerLayer& value);

	// "Definitions/banners.xml", load group 3.
	template<>
	DefinitionTable<BannerDefinition>& DefinitionTable<BannerDefinition>::Instance();
}
