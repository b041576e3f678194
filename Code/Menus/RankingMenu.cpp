/*
 * Turns four figures of a profile into texts, medals and achievements, then waits to be closed.
 * The constructor does all the rating and unlocking, so opening the menu is what grants the
 * achievements. Update counts closeDelay down and keeps each medal sprite centred on its panel,
 * and Draw gives it the panel's opacity. Until closeDelay has run out, HandleInput does not close
 * on "menu_accept" and the prompt stays hidden.
 */
#include "Menus/RankingMenu.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Input/InputHandler.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/Constants.h"
#include "Menus/IndicatorBar.h"
#include "Menus/MenuSound.h"

#include <array>
#include <cmath>

namespace vek
{
	namespace
	{
		// Indexed by the medal that Rate returns, so the order has to match
		// Constants::Rank::Medal.
		const char* const MedalSprites[] = {"ranking_bronze", "ranking_silver", "ranking_gold"};

		// The net worth with its sign in front, appended rather than added:
		// GCC 12 at -O3 takes a literal put before a temporary string for an
		// overlapping copy.
		std::string Money(std::int32_t amount)
		{
			std::string text = "$";
			text += std::to_string(amount);
			return text;
		}
	}

	std::string RankingMenu::FormatSecretShare(std::int32_t found, std::int32_t total)
	{
		// A game without secrets would divide by zero; it shows nothing found.
		if (total <= 0)
			return "0%";
		const float share = static_cast<float>(found) / static_cast<float>(total);
		// Rounded away from 100 on both sides, so that a near miss does not read as "100%": 199 of
		// 200 is 99.5 and shows 99%, 201 of 200 is 100.5 and shows 101%.
		double percent = 100.0;
		if (share < 1.0f)
			percent = std::floor(static_cast<double>(share) * 100.0);
		else if (share > 1.0f)
			percent = std::ceil(static_cast<double>(share) * 100.0);
		return std::to_string(static_cast<std::int64_t>(percent)) + "%";
	}

	RankingMenu::RankingMenu(MenuComponents& components, const SaveSlotSummary& profile, LogoFade* logoFade)
		: Menu(components, LayoutName, "menu_ranking"), logoFade(logoFade)
	{
		// Has to live to the end of the constructor, because the rank references in the table may
		// point into it.
		const Constants fallback;
		const Constants& constants = Constants::Current != nullptr ? *Constants::Current : fallback;
		const PersistentHeader& header = profile.header;
		// text is what gets shown and value what gets rated. The play time loses its fraction for
		// the rating, so 3599.8 counts as 3599.
		const struct
		{
			const char* label;
			std::string text;
			std::int32_t value;
			const Constants::Rank& rank;
			const char* panel;
			const char* achievement;
		} statistics[] = {
			{"label_playtime_value", FormatPlayTime(header.playTime), static_cast<std::int32_t>(header.playTime),
				constants.rankPlayTime, "panel_playtime_icon", "ach_speedrunner"},
			{"label_deaths_value", std::to_string(header.deaths), header.deaths, constants.rankDeaths,
				"panel_deaths_icon", "ach_survivor"},
			{"label_networth_value", Money(header.netWorth), header.netWorth, constants.rankNetWorth,
				"panel_networth_icon", "ach_networth"},
			{"label_secrets_value", FormatSecretShare(header.secretsTotal, constants.totalSecretCountInGame),
				header.secretsTotal, constants.rankSecrets, "panel_secrets_icon", "ach_explorer"},
		};

		std::shared_ptr<SpriteManager> set;
		if (components.assetHandler != nullptr)
			set = components.assetHandler->Get<SpriteManager>(InternString(LayoutName));
		std::int32_t golds = 0;
		for (const auto& statistic : statistics)
		{
			if (auto* label = dynamic_cast<Label*>(FindChildPtr(statistic.label)))
				label->SetText(statistic.text);
			const Constants::Rank::Medal medal = statistic.rank.Rate(statistic.value);
			if (const std::shared_ptr<MenuItem> panel = FindChild(statistic.panel))
			{
				boost::intrusive_ptr<Sprite> look;
				if (set && set->IsLoaded())
					look = set->CreateSprite(MedalSprites[medal]);
				// A medal enters the list only with both panel and sprite, so Update and Draw use
				// them unchecked. A missing one does not stop the achievement below.
				if (look)
					medals.push_back({panel, look});
			}
			if (medal == Constants::Rank::Gold)
			{
				AchievementSystem::Unlock(statistic.achievement);
				++golds;
			}
		}
		// 4 is the number of rows in statistics; another row needs this number changed as well.
		if (golds == 4)
			AchievementSystem::Unlock("ach_gold_stars");

		indicatorBar = dynamic_cast<IndicatorBar*>(FindChildPtr("indicatorbar_bot"));
		if (indicatorBar != nullptr)
		{
			IndicatorBarEntry close("menu_accept", "menu_ranking_close", [this] { PlayOutro(); });
			// Hidden until the delay has run out.
			close.skip = true;
			indicatorBar->SetEntries(close);
			indicatorBar->dirty = true;
		}
		TrackCustomScale();
	}

	RankingMenu::~RankingMenu() = default;

	bool RankingMenu::HandleInput(UserInput& input)
	{
		if (IsPlayingOutro())
			return true;
		if (closeDelay <= 0.0f && InputHandler::WasActionPressed(input, "menu_accept"))
		{
			PlayMenuSound(*components, components->sounds.activate);
			PlayOutro();
		}
		return Menu::HandleInput(input);
	}

	void RankingMenu::Update(UpdateContext& context)
	{
		Menu::Update(context);
		const float dt = context.timeStep;
		if (closeDelay > 0.0f)
		{
			closeDelay -= dt;
			// Reached on the one step that uses up the delay. The front entry is the close prompt,
			// the only one the constructor set.
			if (closeDelay <= 0.0f && indicatorBar != nullptr && !indicatorBar->entries.empty())
			{
				indicatorBar->entries.front().skip = false;
				indicatorBar->dirty = true;
			}
		}
		for (RankingMedal& medal : medals)
		{
			// Runs after Menu::Update so that the panel's place after this step counts. Only a
			// real move marks the sprite dirty. A panel at x 100 and 40 wide gives a centre of
			// 120.
			const fpRect& r = medal.panel->screenRect;
			const fpVector2 centre{r.x + r.width / 2.0f, r.y + r.height / 2.0f};
			if (medal.sprite->position.x != centre.x || medal.sprite->position.y != centre.y)
			{
				medal.sprite->position = centre;
				medal.sprite->dirty = true;
			}
			medal.sprite->Update(dt, false, true);
		}
	}

	void RankingMenu::Draw(DrawContext& context)
	{
		if (context.viewIndex != screenIndex)
			return;
		Menu::Draw(context);
		// The medals need the batch. Drawn after the menu, they lie over their panels.
		if (context.quadBatch == nullptr)
			return;
		for (RankingMedal& medal : medals)
		{
			const float alpha = medal.panel->GetColor().a;
			if (medal.sprite->color.a != alpha)
			{
				medal.sprite->color.a = alpha;
				medal.sprite->dirty = true;
			}
			medal.sprite->Draw(*context.quadBatch);
		}
	}
}
