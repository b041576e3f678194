#pragma once

#include "Common/Graphics/Sprite.h"
#include "Common/UserInterface/Menu.h"
#include "Game/SaveSlots/SaveSlotSummary.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class IndicatorBar;
	struct LogoFade;

	// One medal of the score card, drawn over its panel.
	struct RankingMedal
	{
		std::shared_ptr<MenuItem> panel;
		boost::intrusive_ptr<Sprite> sprite;
	};

	// The score card after the end-game credits ("menu_ranking" of
	// "Menus/main_menus"): play time, deaths, net worth and the share of the
	// secrets found, each with a bronze, silver or gold medal by the
	// constants' thresholds. Every gold medal unlocks its achievement as the
	// card is built, four of them one more. "menu_accept" closes it, but only
	// after 3 s, so that a press meant for the credits does not skip it; the
	// close prompt shows from then on.
	class RankingMenu : public Menu
	{
	public:
		static constexpr const char* LayoutName = "Menus/main_menus";
		static constexpr float CloseDelay = 3.0f;

		RankingMenu(MenuComponents& components, const SaveSlotSummary& profile, LogoFade* logoFade);
		~RankingMenu() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// "%d%%" of the share found: rounded towards 100 but showing 100 only
		// when every secret was found; "0%" when the game counts no secrets.
		static std::string FormatSecretShare(std::int32_t found, std::int32_t total);

		// Kept for the front end; this menu never changes the fade.
		LogoFade* logoFade;
		float closeDelay = CloseDelay;
		// In the order play time, deaths, net worth, secrets; only those whose
		// panel the layout has.
		std::vector<RankingMedal> medals;
		IndicatorBar* indicatorBar = nullptr;
	};
}
