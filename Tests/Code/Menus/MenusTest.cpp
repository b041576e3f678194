#include "FrontEndFixture.h"

#include "Common/Shared/OutputArchive.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Game/State/Persistent.h"
#include "Menus/LoadingMenu.h"
#include "Menus/MainMenu.h"
#include "Menus/Menus.h"
#include "Menus/PopupMenu.h"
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
		class MenusTest : public test::FrontEndFixture
		{
		protected:
			void TearDown() override
			{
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

			// A sound save file holding only a header of a game under way.
			static std::vector<unsigned char> StartedGameSave()
			{
				PersistentHeader header;
				header.isNewGame = false;
				return SaveFileBytes(header);
			}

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

		TEST_F(MenusTest, ANamedCutsceneIsReportedMissing)
		{
			MenuDefaults().mainMenuCutscene = InternString("Intro");
			const auto menus = Make();
			EXPECT_TRUE(log_.Contains("WARNING: Main menu cutscene background not found. Cutscene=Intro"));
			EXPECT_NE(menus->currentMenu, nullptr);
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
				// The outro, the placeholder's way back, the new main menu.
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
			// Credits, then ranking, each going straight back, then the main menu.
			Run(*menus, 0.5f);
			EXPECT_NE(dynamic_cast<MainMenu*>(menus->currentMenu.get()), nullptr);
			EXPECT_FALSE(menus->endGame);
			EXPECT_FALSE(menus->logoFade.fadeOut);
			Run(*menus, 0.5f);
			EXPECT_FLOAT_EQ(menus->logoFade.value, 0.0f);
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
