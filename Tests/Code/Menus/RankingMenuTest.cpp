/*
 * Checks the end-of-game ranking, which turns four statistics into texts, medals and achievements.
 * SetUp puts known thresholds behind the global Constants::Current, and Make builds a menu from a
 * made-up save summary. The medals and unlocks are read straight after construction, without an
 * update. Unlocks are seen through the log, so Make clears it first. The closing test covers the
 * three seconds in which accept does nothing.
 */
#include "FrontEndFixture.h"

#include "Game/Definitions/Constants.h"
#include "Menus/RankingMenu.h"

#include "Menus/LogoFade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Medal thresholds: play time gold at most 3600 s, silver 7200; deaths
		// gold 0, silver 10; net worth silver 5000, gold 10000; secrets silver
		// 29, gold 58 of 58. The layout has no net-worth panel.
		class RankingMenuTest : public test::FrontEndFixture
		{
		protected:
			void SetUp() override
			{
				FrontEndFixture::SetUp();
				// The silver limit comes first, then gold; the flag is true where a lower value is
				// better, as for time and deaths.
				constants_.rankPlayTime = {7200, 3600, true};
				constants_.rankDeaths = {10, 0, true};
				constants_.rankNetWorth = {5000, 10000, false};
				constants_.rankSecrets = {29, 58, false};
				constants_.totalSecretCountInGame = 58;
				before_ = Constants::Current;
				Constants::Current = &constants_;
			}

			void TearDown() override
			{
				// The global pointer must stop pointing at constants_ before the fixture, which
				// owns it, is destroyed.
				Constants::Current = before_;
				FrontEndFixture::TearDown();
			}

			std::unique_ptr<RankingMenu> Make(double playTime, int32_t deaths, int32_t netWorth, int32_t secrets)
			{
				SaveSlotSummary profile;
				profile.header.playTime = playTime;
				profile.header.deaths = deaths;
				profile.header.netWorth = netWorth;
				profile.header.secretsTotal = secrets;
				// Without this, Unlocks would also list what an earlier menu of the same test
				// unlocked.
				log_.Sink().Clear();
				return std::make_unique<RankingMenu>(*components_, profile, &fade_);
			}

			std::string Text(const RankingMenu& menu, const char* label) const
			{
				const auto* item = dynamic_cast<const Label*>(menu.FindChildPtr(label));
				return item != nullptr ? item->literalText.value_or("") : "<none>";
			}

			// Three names are expected where four statistics count, because a statistic without a
			// panel gets no medal picture.
			static std::vector<std::string> Medals(const RankingMenu& menu)
			{
				std::vector<std::string> names;
				for (const RankingMedal& medal : menu.medals)
					names.push_back(medal.sprite->GetName());
				return names;
			}

			// The achievements asked for, in order: none is defined here, so
			// each unlock reports itself.
			std::vector<std::string> Unlocks() const
			{
				std::vector<std::string> names;
				for (const std::string& line : log_.Problems())
				{
					// The name is what stands between the prefix and the next space, so a line
					// "ERROR: Achievement ach_survivor ..." gives "ach_survivor".
					const std::string prefix = "ERROR: Achievement ";
					if (line.rfind(prefix, 0) == 0)
						names.push_back(line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size()));
				}
				return names;
			}

			Constants constants_;
			const Constants* before_ = nullptr;
			LogoFade fade_;
		};

		TEST_F(RankingMenuTest, EachStatisticShowsItsValueAndEarnsItsMedal)
		{
			// Each value lies between silver and gold: 3725.9 is over 3600 but under 7200, 7
			// deaths are within 10, and 57 secrets are one short. 57 of 58 is 98.3, shown as 98%.
			const auto menu = Make(3725.9, 7, 9999, 57);
			EXPECT_EQ(Text(*menu, "label_playtime_value"), "01:02:05");
			EXPECT_EQ(Text(*menu, "label_deaths_value"), "7");
			EXPECT_EQ(Text(*menu, "label_networth_value"), "$9999");
			EXPECT_EQ(Text(*menu, "label_secrets_value"), "98%");
			EXPECT_EQ(Medals(*menu), (std::vector<std::string>{"ranking_silver", "ranking_silver", "ranking_silver"}));
			EXPECT_TRUE(Unlocks().empty());

			const auto bronze = Make(9000.0, 11, 0, 0);
			EXPECT_EQ(Medals(*bronze), (std::vector<std::string>{"ranking_bronze", "ranking_bronze", "ranking_bronze"}));
		}

		TEST_F(RankingMenuTest, FourGoldMedalsUnlockTheirAchievementsThenOneMore)
		{
			// Each value sits exactly on its gold limit, so the limits are inclusive. Net worth
			// still unlocks its achievement although it has no panel.
			const auto menu = Make(3600.0, 0, 10000, 58);
			EXPECT_EQ(Text(*menu, "label_secrets_value"), "100%");
			EXPECT_EQ(Medals(*menu), (std::vector<std::string>{"ranking_gold", "ranking_gold", "ranking_gold"}));
			EXPECT_EQ(Unlocks(), (std::vector<std::string>{"ach_speedrunner", "ach_survivor", "ach_networth",
				"ach_explorer", "ach_gold_stars"}));
			// One secret fewer loses two achievements: the one for secrets and the one that needs
			// all four golds.
			const auto three = Make(3600.0, 0, 10000, 57);
			EXPECT_EQ(Unlocks(), (std::vector<std::string>{"ach_speedrunner", "ach_survivor", "ach_networth"}));
		}

		TEST_F(RankingMenuTest, TheShareOfSecretsNeverRoundsUpToAllAndAGameWithoutSecretsShowsNone)
		{
			// The share is rounded and not capped: 59 of 58 is 101.7 and shows as 102%. A total of
			// zero or less gives 0% without dividing.
			const struct
			{
				int32_t found;
				int32_t total;
				const char* text;
			} cases[] = {
				{57, 58, "98%"}, {58, 58, "100%"}, {0, 58, "0%"}, {59, 58, "102%"}, {3, 0, "0%"}, {3, -1, "0%"}};
			for (const auto& c : cases)
				EXPECT_EQ(RankingMenu::FormatSecretShare(c.found, c.total), c.text) << c.found << "/" << c.total;
		}

		TEST_F(RankingMenuTest, AcceptClosesOnlyAfterThreeSecondsWhenThePromptShows)
		{
			components_->sounds.activate = InternString("rk_confirm");
			const auto menu = Make(0.0, 0, 0, 0);
			ASSERT_NE(menu->indicatorBar, nullptr);
			ASSERT_EQ(menu->indicatorBar->entries.size(), 1u);
			EXPECT_TRUE(menu->indicatorBar->entries[0].skip) << "hidden at first";
			// At 2.9 s accept is ignored without a sound. Another 0.2 s passes the three-second
			// mark, which shows the prompt and lets the same press start the outro.
			Run(*menu, 2.9f, 0.1f);
			UserInput accept = Pressed({"menu_accept"});
			menu->HandleInput(accept);
			EXPECT_FALSE(menu->IsPlayingOutro());
			EXPECT_TRUE(sounds_->calls.empty());
			Run(*menu, 0.2f, 0.1f);
			EXPECT_FALSE(menu->indicatorBar->entries[0].skip);
			UserInput again = Pressed({"menu_accept"});
			menu->HandleInput(again);
			EXPECT_TRUE(menu->IsPlayingOutro());
			EXPECT_EQ(sounds_->Cues(), std::vector<std::string>{"rk_confirm"});
		}
	}
}
