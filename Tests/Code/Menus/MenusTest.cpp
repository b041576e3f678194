#include "FrontEndFixture.h"

#include "Common/Definitions/AchievementDefinition.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Common/UserInterface/Indicator.h"
#include "Game/CutscenePlayer/CutscenePlayer.h"
#include "Game/Definitions/CutsceneDefinition.h"
#include "Game/State/Persistent.h"
#include "Menus/CreditsMenu.h"
#include "Menus/ExtrasMenu.h"
#include "Menus/OptionsMenu.h"
#include "Menus/LoadingMenu.h"
#include "Menus/MainMenu.h"
#include "Menus/Menus.h"
#include "Menus/PopupMenu.h"
#include "Menus/RankingMenu.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace vek
{
	namespace
	{
		// Stands for the cutscene behind the menus: records what the front end
		// asks of it, and its events are fired by the test.
		class RecordingCutscene : public CutscenePlayer
		{
		public:
			RecordingCutscene(const CutsceneDefinition& definition, SystemComponents& components,
				std::vector<std::string>& calls)
				: CutscenePlayer(definition, components), calls_(calls)
			{
			}

			void Begin() override { calls_.push_back("Begin"); }
			void Update(UpdateContext&) override { ++updates; }
			bool HandleInput(UserInput&) override
			{
				calls_.push_back("HandleInput");
				return true;
			}
			void SkipToTag() override { calls_.push_back("SkipToTag"); }
			void Finish(float fadeSeconds) override { calls_.push_back("Finish " + std::to_string(fadeSeconds)); }
			void ChooseNextSegment() override { calls_.push_back("ChooseNextSegment"); }
			void ClearPendingSegment() override { calls_.push_back("ClearPendingSegment"); }
			void ShowLogo() override { calls_.push_back("ShowLogo"); }
			void HideLogo() override { calls_.push_back("HideLogo"); }

			int updates = 0;

		private:
			std::vector<std::string>& calls_;
		};

		class MenusTest : public test::FrontEndFixture
		{
		protected:
			static void SetUpTestSuite()
			{
				FrontEndFixture::SetUpTestSuite();
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<CutsceneDefinition>::Instance(),
								  "<CutsceneDefinitions><CutsceneDefinition><Name>Intro</Name></CutsceneDefinition>"
								  "</CutsceneDefinitions>"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			void TearDown() override
			{
				CutscenePlayer::factory = nullptr;
				Indicator::ForgetButtonSpriteSets();
				Menus::skipMainMenu = false;
				Menus::mainMenuEntered = false;
				FrontEndFixture::TearDown();
			}

			// Without queues the jobs run at once: the front end is loaded when
			// made, and the loading screen goes after its closing time.
			std::unique_ptr<Menus> Make()
			{
				auto menus = std::make_unique<Menus>(sink_, &system_, nullptr);
				Run(*menus, 0.2f);
				return menus;
			}

			void WriteSlot(const std::vector<unsigned char>& bytes) { WriteSaveFile("savegame_000.dat", bytes); }

			// A sound save file holding only a header of a game under way, or
			// of one played to its end.
			static std::vector<unsigned char> StartedGameSave(bool postgame = false)
			{
				PersistentHeader header;
				header.isNewGame = false;
				header.postgame = postgame;
				return SaveFileBytes(header);
			}

			// The cutscene "Intro" plays behind the menus (the end game's too),
			// through a recording double.
			void PlayCutscene()
			{
				MenuDefaults().mainMenuCutscene = InternString("Intro");
				MenuDefaults().mainMenuCutsceneEnd = InternString("Intro");
				// The glyphs of the player's skip prompt, which the bundle has.
				test::WriteSpriteSet(root_, "Bundle/UI/Buttons/buttons_mouse", test::SpriteSetXml(""));
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				Indicator::ForgetButtonSpriteSets();
				CutscenePlayer::factory = [this](const CutsceneDefinition& definition, SystemComponents& components) {
					return std::make_unique<RecordingCutscene>(definition, components, calls_);
				};
			}

			static RecordingCutscene& Cutscene(Menus& menus)
			{
				auto* cutscene = dynamic_cast<RecordingCutscene*>(menus.cutscenePlayer.get());
				EXPECT_NE(cutscene, nullptr);
				return *cutscene;
			}

			static bool ShowsMain(const Menus& menus)
			{
				return dynamic_cast<MainMenu*>(menus.currentMenu.get()) != nullptr;
			}

			std::vector<std::string> calls_;

			static MainMenu& Main(Menus& menus)
			{
				auto* main = dynamic_cast<MainMenu*>(menus.currentMenu.get());
				EXPECT_NE(main, nullptr);
				return *main;
			}

			static void Press(Menus& menus, std::initializer_list<const char*> actions)
			{
				UserInput input = Pressed(actions);
				menus.HandleInput(input);
			}
		};

		TEST_F(MenusTest, TheMainMenuShowsAtOnceAndTheScreenFadesInFromBlack)
		{
			auto menus = std::make_unique<Menus>(sink_, &system_, nullptr);
			EXPECT_TRUE(menus->loaded);
			ASSERT_NE(menus->loadingMenu, nullptr);
			EXPECT_TRUE(menus->loadingMenu->fadingOut);
			ASSERT_NE(dynamic_cast<MainMenu*>(menus->currentMenu.get()), nullptr);
			// The loader's closing time of 0.15 s, in steps of 0.05 s.
			Run(*menus, 0.2f);
			EXPECT_EQ(menus->loadingMenu, nullptr);
			EXPECT_FLOAT_EQ(menus->transitionTimer, 0.2f);
			Run(*menus, 0.25f);
			EXPECT_FLOAT_EQ(menus->transitionTimer, 0.0f);
			EXPECT_FALSE(menus->fadeAllLayers);
			EXPECT_EQ(Main(*menus).buttons.size(), 4u);
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}

		TEST_F(MenusTest, TheMainMenuShowsTheVersionTextAndNothingWithoutOne)
		{
			// The main menu's layout with a version label, as the bundle's has,
			// read again in place of the fixture's.
			cache_.Flush(100);
			Manager(R"(
				<Definition Name="button_big" FrameCount="1">
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>-50 -20 50 -20 50 20 -50 20</Points></Shape>
				</Definition>
				<Definition Name="menu_main" FrameCount="3">
					<Instance Name="label_version" Definition="button_big" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>)",
				"FrameRate=\"10\"", "Menus/main_menus");
			for (const bool given : {true, false})
			{
				std::function<std::string()> version;
				if (given)
					version = [] { return std::string("Build 7"); };
				Menus menus(sink_, &system_, nullptr, version);
				Run(menus, 0.2f);
				ASSERT_TRUE(ShowsMain(menus));
				ASSERT_NE(Main(menus).versionLabel, nullptr);
				EXPECT_EQ(Main(menus).versionLabel->literalText, given ? std::optional<std::string>("Build 7")
																	: std::nullopt);
			}
		}

		TEST_F(MenusTest, ACutsceneThatNoPlayerPlaysIsReportedMissing)
		{
			// "Intro" is in the table, but no player is made for it.
			for (const char* name : {"Intro", "Nowhere"})
			{
				log_.Sink().Clear();
				MenuDefaults().mainMenuCutscene = InternString(name);
				const auto menus = Make();
				EXPECT_TRUE(log_.Contains(std::string("WARNING: Main menu cutscene background not found. Cutscene=") +
					name))
					<< name;
				EXPECT_EQ(menus->cutscenePlayer, nullptr);
				EXPECT_TRUE(ShowsMain(*menus)) << name;
				EXPECT_FLOAT_EQ(menus->transitionTimer, 0.2f);
			}
		}

		TEST_F(MenusTest, TheCutsceneBeginsAndAPressOrItsMenuPointBringsTheMainMenu)
		{
			PlayCutscene();
			struct Case
			{
				bool press;  // else the cutscene's menu point
				bool skipIntro;
			};
			for (const Case c : {Case{true, false}, Case{false, false}, Case{false, true}})
			{
				settings_->Set("Game.SkipIntroCutscene", Variant(c.skipIntro));
				calls_.clear();
				const auto menus = Make();
				EXPECT_EQ(calls_, c.skipIntro ? (std::vector<std::string>{"Begin", "SkipToTag"})
											   : std::vector<std::string>{"Begin"});
				EXPECT_TRUE(Cutscene(*menus).ready);
				// Not while the loading screen closes; at every step after.
				EXPECT_EQ(Cutscene(*menus).updates, 0);
				Run(*menus, 0.1f);
				EXPECT_EQ(Cutscene(*menus).updates, 2);
				// The cutscene itself comes out of black: the front end does not fade.
				EXPECT_FALSE(menus->fadeAllLayers);
				EXPECT_FLOAT_EQ(menus->transitionTimer, 0.0f);
				EXPECT_EQ(menus->currentMenu, nullptr);
				UserInput idle;
				menus->HandleInput(idle);
				EXPECT_EQ(menus->currentMenu, nullptr);
				if (c.press)
					Press(*menus, {"menu_down"});
				else
					Cutscene(*menus).LoopReached.Fire();
				EXPECT_TRUE(ShowsMain(*menus));
				// The press that brought the menu moved nothing in it.
				EXPECT_EQ(Main(*menus).GetSelectedIndex(), 0);
				EXPECT_TRUE(menus->started);
				EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
			}
		}

		TEST_F(MenusTest, StartingOverACutsceneFadesItAndEntersTheGameAtItsEnd)
		{
			PlayCutscene();
			WriteSlot(StartedGameSave());
			session_.ScanProfiles();
			const auto menus = Make();
			Cutscene(*menus).LoopReached.Fire();
			calls_.clear();
			Main(*menus).buttons[0]->Activate();
			ChooseSlot(*menus, 0);
			EXPECT_EQ(calls_, (std::vector<std::string>{"ClearPendingSegment", "Finish 0.200000"}));
			EXPECT_TRUE(requests_.empty());
			EXPECT_TRUE(menus->currentMenu->IsPlayingOutro());
			UserInput input = Pressed({"menu_down"});
			EXPECT_TRUE(menus->HandleInput(input));
			Cutscene(*menus).Finished.Fire();
			EXPECT_EQ(requests_, (std::vector<Request>{{1, 4}}));
		}

		TEST_F(MenusTest, ACutsceneEndingBeforeTheMenusBringsThem)
		{
			PlayCutscene();
			const auto menus = Make();
			Cutscene(*menus).Finished.Fire();
			EXPECT_TRUE(ShowsMain(*menus));
			EXPECT_TRUE(requests_.empty());
		}

		TEST_F(MenusTest, TheEndCutsceneLeadsThroughTheCreditsAndTheRankingToTheMenus)
		{
			PlayCutscene();
			settings_->Set("Menus.EndGame", Variant(true));
			settings_->Set("Game.SkipIntroCutscene", Variant(true));
			const auto menus = Make();
			// No skip in the end game; input goes to the cutscene first.
			EXPECT_EQ(calls_, (std::vector<std::string>{"Begin"}));
			EXPECT_EQ(menus->currentMenu, nullptr);
			Press(*menus, {"menu_down"});
			EXPECT_EQ(calls_.back(), "HandleInput");
			EXPECT_FALSE(menus->started);

			calls_.clear();
			Cutscene(*menus).CreditsReached.Fire();
			ASSERT_NE(menus->currentMenu, nullptr);
			// Skipped credits close, and the cutscene runs on to the ranking.
			Run(*menus, 0.5f);
			ASSERT_NE(dynamic_cast<CreditsMenu*>(menus->currentMenu.get()), nullptr);
			menus->currentMenu->PlayOutro();
			Run(*menus, 0.5f);
			Cutscene(*menus).RankingReached.Fire();
			Run(*menus, 0.5f);
			// Input goes to the cutscene while it plays: the card is closed here.
			ASSERT_NE(dynamic_cast<RankingMenu*>(menus->currentMenu.get()), nullptr);
			menus->currentMenu->PlayOutro();
			Run(*menus, 0.5f);
			EXPECT_EQ(calls_, (std::vector<std::string>{"HideLogo", "ShowLogo", "ChooseNextSegment", "ChooseNextSegment"}));
			EXPECT_TRUE(menus->endGame);
			Cutscene(*menus).LoopReached.Fire();
			Run(*menus, 0.5f);
			EXPECT_TRUE(ShowsMain(*menus));
			EXPECT_FALSE(menus->endGame);
		}

		// While the end's credits show, the keys are the credits': a press
		// shows their skip prompt and "skip" closes them, and the cutscene runs
		// on to the ranking. Given to the cutscene first, the same "skip" ended
		// the whole cutscene, and the ranking never came.
		TEST_F(MenusTest, SkippingTheEndsCreditsLeadsOnToTheRanking)
		{
			PlayCutscene();
			settings_->Set("Menus.EndGame", Variant(true));
			const auto menus = Make();
			Cutscene(*menus).CreditsReached.Fire();
			Run(*menus, 0.5f);
			ASSERT_NE(dynamic_cast<CreditsMenu*>(menus->currentMenu.get()), nullptr);
			calls_.clear();
			Press(*menus, {"menu_down"});
			Run(*menus, 0.1f);
			Press(*menus, {"skip"});
			Run(*menus, 0.5f);
			EXPECT_EQ(calls_, (std::vector<std::string>{"ShowLogo", "ChooseNextSegment"}));
			EXPECT_EQ(dynamic_cast<CreditsMenu*>(menus->currentMenu.get()), nullptr);
			Cutscene(*menus).RankingReached.Fire();
			Run(*menus, 0.5f);
			EXPECT_NE(dynamic_cast<RankingMenu*>(menus->currentMenu.get()), nullptr);
			EXPECT_TRUE(menus->endGame);
		}

		TEST_F(MenusTest, ASecondMenuWaitsForTheOutroAndAThirdIsRefused)
		{
			const auto menus = Make();
			const std::shared_ptr<Menu> main = menus->currentMenu;
			const auto second = std::make_shared<Menu>(*components_, 0);
			const auto third = std::make_shared<Menu>(*components_, 0);
			menus->OpenMenu(second);
			menus->OpenMenu(third);
			EXPECT_TRUE(log_.Contains("ERROR: Cannot open new menu, transition in progress."));
			EXPECT_EQ(menus->currentMenu, main);
			EXPECT_EQ(menus->nextMenu, second);
			Run(*menus, 0.3f);
			EXPECT_EQ(menus->currentMenu, second);
			EXPECT_EQ(menus->nextMenu, nullptr);
		}

		TEST_F(MenusTest, GoingToExtrasOrOptionsAndBackKeepsTheMainMenusSelection)
		{
			for (const char* button : {"main_menu_extras", "main_menu_options"})
			{
				const auto menus = Make();
				Press(*menus, {"menu_down"});
				Press(*menus, {"menu_down"});
				ASSERT_EQ(Main(*menus).GetSelectedIndex(), 2) << button;
				if (std::string(button) == "main_menu_extras")
					menus->OpenExtrasMenu();
				else
					menus->OpenOptionsMenu();
				// The outro, the way back on "menu_cancel", the new main menu.
				Run(*menus, 1.0f);
				if (std::string(button) == "main_menu_extras")
					ASSERT_NE(dynamic_cast<ExtrasMenu*>(menus->currentMenu.get()), nullptr);
				else
					ASSERT_NE(dynamic_cast<OptionsMenu*>(menus->currentMenu.get()), nullptr);
				Press(*menus, {"menu_cancel"});
				Run(*menus, 1.0f);
				EXPECT_EQ(Main(*menus).GetSelectedIndex(), 2) << button;
			}
		}

		TEST_F(MenusTest, TheRoadIntoTheGameFollowsTheSlot)
		{
			struct Case
			{
				const char* name;
				std::vector<unsigned char> file;  // empty: no save
				std::int32_t answer;              // to the difficulty popup; -2 for none shown
				bool entersGame;
				bool easy;
			};
			const Case cases[] = {
				{"new game, backed out", {}, -1, false, false},
				{"new game, normal", {}, 0, true, false},
				{"new game, easy", {}, 1, true, true},
				{"game under way", StartedGameSave(), -2, true, false},
				{"damaged slot", {'b', 'a', 'd'}, -2, false, false},
			};
			for (const Case& c : cases)
			{
				std::filesystem::remove_all(root_.Path() / "Save");
				if (!c.file.empty())
					WriteSlot(c.file);
				session_.ResetSlot(0);
				session_.ScanProfiles();
				requests_.clear();
				GetPopups().clear();
				const auto menus = Make();
				Main(*menus).buttons[0]->Activate();
				ChooseSlot(*menus, 0);
				if (c.answer != -2)
				{
					ASSERT_EQ(GetPopups().size(), 1u) << c.name;
					const PopupPtr popup = boost::dynamic_pointer_cast<BasicPopup>(GetPopups().front());
					EXPECT_EQ(popup->buttonLabels, (std::vector<std::string>{"difficulty_easy", "difficulty_normal"}));
					EXPECT_EQ(popup->backResult, -1);
					popup->result = c.answer;
					popup->Close();
				}
				else if (!c.entersGame)
				{
					ASSERT_EQ(GetPopups().size(), 1u) << c.name;
					EXPECT_EQ(boost::dynamic_pointer_cast<BasicPopup>(GetPopups().front())->buttonLabels,
						std::vector<std::string>{"ok"});
				}
				EXPECT_EQ(requests_ == (std::vector<Request>{{1, 4}}), c.entersGame) << c.name;
				EXPECT_EQ(session_.GetSlotSummary(0).header.easyMode, c.easy) << c.name;
			}
		}

		TEST_F(MenusTest, ExitLeavesTheProgramAndInputAfterTheStartIsSwallowed)
		{
			const auto menus = Make();
			Main(*menus).buttons[3]->Activate();
			EXPECT_EQ(requests_, (std::vector<Request>{{4, 0}}));

			std::filesystem::remove_all(root_.Path() / "Save");
			WriteSlot(StartedGameSave());
			session_.ScanProfiles();
			requests_.clear();
			menus->StartGame();
			UserInput input = Pressed({"menu_down"});
			EXPECT_TRUE(menus->HandleInput(input));
			EXPECT_EQ(Main(*menus).GetSelectedIndex(), 0);
		}

		TEST_F(MenusTest, SkippingTheMainMenuStartsTheCurrentSlotAtOnce)
		{
			Menus::skipMainMenu = true;
			const auto menus = Make();
			EXPECT_EQ(requests_, (std::vector<Request>{{1, 4}}));
			EXPECT_EQ(menus->currentMenu, nullptr);
		}

		TEST_F(MenusTest, AfterTheEndOfTheGameTheCreditsAndTheRankingComeFirst)
		{
			settings_->Set("Menus.EndGame", Variant(true));
			const auto menus = Make();
			EXPECT_TRUE(menus->endGame);
			EXPECT_TRUE(menus->logoFade.fadeOut);
			EXPECT_EQ(dynamic_cast<MainMenu*>(menus->currentMenu.get()), nullptr);
			// The credits (skipped here), then the ranking, closed once its
			// delay has run out, then the main menu.
			ASSERT_NE(dynamic_cast<CreditsMenu*>(menus->currentMenu.get()), nullptr);
			menus->currentMenu->PlayOutro();
			Run(*menus, 0.5f);
			ASSERT_NE(dynamic_cast<RankingMenu*>(menus->currentMenu.get()), nullptr);
			Run(*menus, 3.0f);
			Press(*menus, {"menu_accept"});
			Run(*menus, 0.5f);
			EXPECT_NE(dynamic_cast<MainMenu*>(menus->currentMenu.get()), nullptr);
			EXPECT_FALSE(menus->endGame);
			EXPECT_FALSE(menus->logoFade.fadeOut);
			Run(*menus, 0.5f);
			EXPECT_FLOAT_EQ(menus->logoFade.value, 0.0f);
		}

		// The end of the game is told once: the front end that shows it takes
		// the flag, and the next one opens on the main menu.
		TEST_F(MenusTest, TheEndOfTheGameIsShownByOneFrontEndOnly)
		{
			settings_->Set("Menus.EndGame", Variant(true));
			{
				const auto menus = Make();
				EXPECT_TRUE(menus->endGame);
				EXPECT_FALSE(settings_->GetBool("Menus.EndGame"));
			}
			const auto later = Make();
			EXPECT_FALSE(later->endGame);
			EXPECT_TRUE(ShowsMain(*later));
		}

		TEST_F(MenusTest, TheEndOfTheGameCountsOnlyForAGamePlayedToItsEnd)
		{
			// Tables of the test's own, which the achievement module keeps using.
			root_.Write("Bundle/Definitions/achievements.xml",
				"<AchievementDefinitions><Achievement Name=\"ach_finish_game\"/></AchievementDefinitions>");
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			static DefinitionTable<AchievementCounterDefinition> counters{
				"AchievementDefinitions", "Counter", "@Name", "Definitions/achievements.xml", 0};
			static DefinitionTable<AchievementDefinition> achievements{
				"AchievementDefinitions", "Achievement", "@Name", "Definitions/achievements.xml", 0};
			counters.ParseFile("Definitions/achievements.xml");
			achievements.ParseFile("Definitions/achievements.xml");
			std::vector<std::string> unlocked;
			const EventConnection connection = AchievementSystem::GetUnlockedEvent().Connect(
				[&unlocked](mapped_const_string_ref name) { unlocked.push_back(name.ToStdString()); });
			for (const bool postgame : {false, true})
			{
				// Each front end takes the flag it opens on.
				settings_->Set("Menus.EndGame", Variant(true));
				AchievementSystem::Init(counters, achievements);
				unlocked.clear();
				WriteSlot(StartedGameSave(postgame));
				session_.ScanProfiles();
				const auto menus = Make();
				EXPECT_EQ(unlocked, postgame ? std::vector<std::string>{"ach_finish_game"} : std::vector<std::string>{})
					<< postgame;
			}
		}

		TEST_F(MenusTest, AFrontEndDestroyedWhileItsJobsWaitIsForgotten)
		{
			Thread::Init();
			WorkQueues::Create();
			{
				Menus menus(sink_, &system_, nullptr);
				EXPECT_FALSE(menus.loaded);
			}
			// The worker finishes the jobs; their completions find nobody.
			while (WorkQueues::GetThreadedQueue()->HasPendingWork())
				Thread::Sleep(0.001);
			WorkQueues::GetMainThreadQueue()->Pump();
			WorkQueues::Destroy();
			EXPECT_TRUE(requests_.empty());
		}
	}
}
