/*
 * Checks the save-slot menu twice: alone, and then as reached from the main menu. Tests write save
 * files first and build the menu afterwards, then compare its labels, prompts and bit mask with
 * the state of each slot. Selecting a slot changes the prompts at once, while choosing and erasing
 * take effect in a later Update, so many checks come in pairs around one. The second fixture sends
 * input through the whole front end, where popups are shown and answered by key presses.
 */
#include "FrontEndFixture.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Posix/Engine/FileHandler.h"
#include "Menus/IndicatorBar.h"
#include "Menus/LogoFade.h"
#include "Menus/MainMenu.h"
#include "Menus/Menus.h"
#include "Menus/ProfileMenu.h"
#include "Menus/ProfileScrollArea.h"
#include "Menus/ProfileSlot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace vek
{
	namespace
	{
		using Prompts = std::vector<std::pair<std::string, std::string>>;

		// The profile menu over the small front-end sets, with a few lines of
		// its own language.
		class ProfileMenuTest : public test::FrontEndFixture
		{
		protected:
			void SetUp() override
			{
				FrontEndFixture::SetUp();
				UseLines("menu_profile_header\tSlot\n"
						 "menu_profile_header_corrupt\tbroken\n"
						 "menu_profile_corrupt_desc\tunreadable\n"
						 "menu_profile_money\t%1% coins\n");
				// Slots have to start empty, so saves left on disk are removed before a test
				// writes its own.
				std::filesystem::remove_all(root_.Path() / "Save");
				log_.Sink().Clear();
			}

			// Writes the slot's file directly and not through a running game. Call it before the
			// menu is built, so that the slot is read with this content.
			void Save(std::int32_t slot, double playTime, std::int32_t money = 0)
			{
				PersistentHeader header;
				header.isNewGame = false;
				header.playTime = playTime;
				header.money = money;
				WriteSaveFile(session_.GetFileName(slot), SaveFileBytes(header));
			}

			// The menu gets one update before it is handed out, because tests go straight on to
			// read slot rectangles and prompts.
			std::unique_ptr<ProfileMenu> Make()
			{
				auto menu = std::make_unique<ProfileMenu>(*components_, &logo_, &session_);
				UpdateContext still;
				menu->Update(still);
				return menu;
			}

			// Turns the bar's entries into pairs of action and text key, kept in bar order, so one
			// comparison covers content and order.
			static Prompts PromptsOf(const ProfileMenu& menu)
			{
				Prompts prompts;
				for (const IndicatorBarEntry& entry : menu.indicatorBar->entries)
					prompts.emplace_back(entry.action, entry.textKey);
				return prompts;
			}

			// The slot counts from 0, and at() throws for a slot the menu doesn't have.
			static Label& LabelIn(ProfileMenu& menu, std::int32_t slot, const char* childName)
			{
				auto* label = dynamic_cast<Label*>(menu.slots.at(static_cast<std::size_t>(slot))->FindChildPtr(childName));
				EXPECT_NE(label, nullptr) << childName;
				return *label;
			}

			// A press and a release of the left button on the item's centre.
			static void Click(Menu& menu, const MenuItem& item)
			{
				UserInput input;
				input.pointer = fpVector2{item.screenRect.x + item.screenRect.width / 2.0f,
					item.screenRect.y + item.screenRect.height / 2.0f};
				// The pressed and released flags each stand for one frame, so a click takes two
				// HandleInput calls with the pointer held in place.
				input.leftDown = input.leftPressed = input.hover = true;
				menu.HandleInput(input);
				input.leftDown = input.leftPressed = false;
				input.leftReleased = true;
				menu.HandleInput(input);
				// A choice is announced in an update, so if the click had chosen the slot,
				// onChosen would already have run when Click returns.
				UpdateContext step{0.05f, 0.0};
				menu.Update(step);
			}

			// A slot counts as present while either its save or its backup exists, so an erase has
			// to remove both.
			bool SlotFilesExist(std::int32_t slot) const
			{
				const std::filesystem::path save = root_.Path() / "Save" / session_.GetFileName(slot);
				return std::filesystem::exists(save) || std::filesystem::exists(save.string() + ".backup");
			}

			LogoFade logo_;
		};

		TEST_F(ProfileMenuTest, TheCurrentProfileSettingPicksTheSlotClamped)
		{
			// Each pair is the stored setting and the slot expected from it. With three slots, 7
			// is cut to 2 and -3 is raised to 0.
			const std::pair<std::int32_t, std::int32_t> cases[] = {{7, 2}, {-3, 0}, {1, 1}};
			for (const auto& [setting, slot] : cases)
			{
				settings_->Set("Session.CurrentProfile", Variant(setting));
				const auto menu = Make();
				ASSERT_EQ(menu->slots.size(), 3u);
				EXPECT_EQ(menu->GetSelectedSlot(), slot) << setting;
				EXPECT_TRUE(menu->scrollArea->scrollLocked);
			}
		}

		TEST_F(ProfileMenuTest, TheSlotsAreACentredColumnInTheList)
		{
			const auto menu = Make();
			const fpRect area = menu->scrollArea->screenRect;
			for (std::size_t i = 0; i < 3; ++i)
			{
				const fpRect& r = menu->slots[i]->screenRect;
				EXPECT_FLOAT_EQ(r.x, area.x + 100.0f) << i;
				// The rows are 100 apart and start 50 below the top of the list, which puts them
				// at 50, 150 and 250.
				EXPECT_FLOAT_EQ(r.y, area.y + 50.0f + 100.0f * static_cast<float>(i)) << i;
			}
		}

		TEST_F(ProfileMenuTest, PromptsAndTextsFollowEachSlotsState)
		{
			// The play time is shown in whole seconds with the fraction dropped: 3725.9 becomes
			// 3725, which is 1 hour, 2 minutes and 5 seconds.
			Save(1, 3725.9, 42);
			const std::vector<unsigned char> damaged = {'b', 'a', 'd'};
			WriteSaveFile(session_.GetFileName(2), damaged);
			const auto menu = Make();
			// The three states in slot order: an empty slot can be started, a saved one continued
			// or deleted, and a damaged one only deleted, so it has no accept prompt.
			const Prompts expected[] = {
				{{"menu_cancel", "back"}, {"menu_accept", "menu_profile_start"}},
				{{"menu_cancel", "back"}, {"menu_accept", "menu_profile_continue"}, {"menu_discard", "menu_profile_delete"}},
				{{"menu_cancel", "back"}, {"menu_discard", "menu_profile_delete"}},
			};
			for (std::int32_t slot = 0; slot < 3; ++slot)
			{
				menu->scrollArea->selection->Select(menu->slots[static_cast<std::size_t>(slot)]);
				EXPECT_EQ(PromptsOf(*menu), expected[slot]) << slot;
			}
			// One bit for each slot: 6 is binary 110, slots 1 and 2. A damaged file sets its bit
			// too, since there is still something to delete.
			EXPECT_EQ(menu->slotHasSave, 6u);

			EXPECT_EQ(LabelIn(*menu, 0, "label_header").textKey, "menu_profile_slot_empty_header");
			EXPECT_EQ(LabelIn(*menu, 0, "label_time").textKey, "menu_profile_slot_empty_details");
			EXPECT_TRUE(LabelIn(*menu, 0, "label_money").hidden);

			// Labels count slots from 1, so index 1 reads "Slot 2".
			EXPECT_EQ(LabelIn(*menu, 1, "label_header").GetDisplayText(), "Slot 2");
			EXPECT_EQ(LabelIn(*menu, 1, "label_time").GetDisplayText(), "01:02:05");
			EXPECT_FALSE(LabelIn(*menu, 1, "label_money").hidden);
			EXPECT_EQ(LabelIn(*menu, 1, "label_money").GetDisplayText(), "42 coins");

			EXPECT_EQ(LabelIn(*menu, 2, "label_header").GetDisplayText(), "Slot 3 - broken");
			EXPECT_EQ(LabelIn(*menu, 2, "label_time").GetDisplayText(), "unreadable");
			EXPECT_TRUE(LabelIn(*menu, 2, "label_money").hidden);

			// Only an empty slot gets the common icon. The damaged slot keeps its numbered one and
			// is told apart by its texts.
			const std::string icons[] = {"save_empty", "save_2", "save_3"};
			for (std::size_t i = 0; i < 3; ++i)
				EXPECT_EQ(menu->slots[i]->FindChildPtr("profile_icon")->GetAnimationName(), icons[i]) << i;
		}

		TEST_F(ProfileMenuTest, TheFirstClickSelectsAndTheSecondChoosesAnUpdateLater)
		{
			const auto menu = Make();
			int chosen = 0;
			menu->onChosen = [&chosen] { ++chosen; };
			ASSERT_EQ(menu->GetSelectedSlot(), 0);
			Click(*menu, *menu->slots[1]);
			EXPECT_EQ(menu->GetSelectedSlot(), 1);
			EXPECT_FALSE(menu->chosen);
			EXPECT_EQ(chosen, 0);
			EXPECT_EQ(session_.GetCurrentProfile(), 0);

			// The second click is written out because Click ends with an update, which would hide
			// that onChosen waits for one. The release alone sets chosen, the session's profile
			// and the stored setting.
			UserInput input;
			input.pointer = fpVector2{menu->slots[1]->screenRect.x + 10.0f, menu->slots[1]->screenRect.y + 10.0f};
			input.leftDown = input.leftPressed = true;
			menu->HandleInput(input);
			input.leftDown = input.leftPressed = false;
			input.leftReleased = true;
			menu->HandleInput(input);
			EXPECT_TRUE(menu->chosen);
			EXPECT_EQ(chosen, 0);
			EXPECT_EQ(session_.GetCurrentProfile(), 1);
			EXPECT_EQ(settings_->GetInt("Session.CurrentProfile"), 1);
			UpdateContext step{0.05f, 0.0};
			menu->Update(step);
			EXPECT_EQ(chosen, 1);
			// A further update must not announce the same choice again.
			menu->Update(step);
			EXPECT_EQ(chosen, 1);
		}

		TEST_F(ProfileMenuTest, EscapeGoesBackWithTheCancelSound)
		{
			components_->sounds.cancel = InternString("menu_back");
			const auto menu = Make();
			int back = 0;
			menu->onBack = [&back] { ++back; };
			UserInput input = Pressed({"menu_cancel"});
			EXPECT_TRUE(menu->HandleInput(input));
			EXPECT_EQ(back, 1);
			EXPECT_EQ(sounds_->Cues(), std::vector<std::string>{"menu_back"});
		}

		TEST_F(ProfileMenuTest, EraseAsksWithALockAndYesRemovesTheSlotsFiles)
		{
			Save(0, 10.0);
			Save(1, 20.0);
			// The backup makes sure that "yes" removes it along with the save.
			WriteSaveFile(session_.GetFileName(0) + ".backup", SaveFileBytes(PersistentHeader{}));
			const auto menu = Make();
			UpdateContext step{0.05f, 0.0};
			// "No" comes first because it leaves the files in place, so the same menu can be asked
			// again and then answered with "yes".
			for (const std::int32_t answer : {1, 0})
			{
				menu->scrollArea->selection->Select(menu->slots[0]);
				ASSERT_EQ(menu->indicatorBar->entries.size(), 3u);
				// The slot has a save, so the bar holds back, continue and delete, and index 2 is
				// delete.
				menu->indicatorBar->entries[2].onActivate();
				ASSERT_EQ(GetPopups().size(), 1u);
				const PopupPtr popup = boost::dynamic_pointer_cast<BasicPopup>(GetPopups().front());
				EXPECT_FLOAT_EQ(popup->countdown, ProfileMenu::EraseLockTime);
				// A pointer passing over another slot under the question changes
				// nothing of what "yes" erases.
				menu->scrollArea->selection->Select(menu->slots[1]);
				popup->result = answer;
				popup->Close();
				// No host runs in this test, so the answered record has to be taken off the queue
				// by hand; the next round expects exactly one.
				GetPopups().clear();
				EXPECT_TRUE(SlotFilesExist(0)) << answer;
				// The answer only notes the erase and the update carries it out, which is why the
				// files still exist just before this line.
				menu->Update(step);
				EXPECT_EQ(SlotFilesExist(0), answer != 0) << answer;
				EXPECT_TRUE(SlotFilesExist(1)) << answer;
			}
			EXPECT_EQ(session_.GetSlotSummary(0).state, SaveSlotState::Empty);
			// Only bit 1 is left: slot 0 lost its bit, and slot 1 was not touched although it was
			// the selected one when "yes" came.
			EXPECT_EQ(menu->slotHasSave, 2u);
			EXPECT_EQ(LabelIn(*menu, 0, "label_header").textKey, "menu_profile_slot_empty_header");
			EXPECT_EQ(PromptsOf(*menu), (Prompts{{"menu_cancel", "back"}, {"menu_accept", "menu_profile_start"}}));
		}

		// The road of the running program, through the front end.
		class ProfileRoadTest : public ProfileMenuTest
		{
		protected:
			void TearDown() override
			{
				// This flag is static and outlives the fixture, so it is put back for the tests
				// that follow.
				Menus::mainMenuEntered = false;
				ProfileMenuTest::TearDown();
			}

			std::unique_ptr<Menus> MakeFrontEnd()
			{
				auto menus = std::make_unique<Menus>(sink_, &system_, nullptr);
				Run(*menus, 0.2f);
				return menus;
			}

			// Null when another menu is current. The pointer is borrowed from the front end and
			// holds only until the current menu changes.
			static ProfileMenu* Profiles(Menus& menus) { return dynamic_cast<ProfileMenu*>(menus.currentMenu.get()); }
			static MainMenu* Main(Menus& menus) { return dynamic_cast<MainMenu*>(menus.currentMenu.get()); }

			// The short run after the input gives the menus the update in which choices and
			// answers take effect.
			static void Press(Menus& menus, const char* action)
			{
				UserInput input = Pressed({action});
				menus.HandleInput(input);
				Run(menus, 0.05f);
			}
		};

		TEST_F(ProfileRoadTest, StartOpensTheSlotsAndReturnChoosesTheSelectedOne)
		{
			const auto menus = MakeFrontEnd();
			ASSERT_NE(Main(*menus), nullptr);
			Main(*menus)->buttons[0]->Activate();
			// Changing menus takes time, so the slots are looked for only after a full second.
			Run(*menus, 1.0f);
			ProfileMenu* profiles = Profiles(*menus);
			ASSERT_NE(profiles, nullptr);
			EXPECT_EQ(profiles->slots.size(), 3u);
			EXPECT_EQ(profiles->slotHasSave, 0u);
			EXPECT_EQ(PromptsOf(*profiles), (Prompts{{"menu_cancel", "back"}, {"menu_accept", "menu_profile_start"}}));

			Press(*menus, "menu_down");
			EXPECT_EQ(profiles->GetSelectedSlot(), 1);
			Press(*menus, "menu_accept");
			EXPECT_EQ(session_.GetCurrentProfile(), 1);
			// An empty slot asks for the difficulty first.
			ASSERT_EQ(GetPopups().size(), 1u);
			const PopupPtr popup = boost::dynamic_pointer_cast<BasicPopup>(GetPopups().front());
			EXPECT_EQ(popup->buttonLabels, (std::vector<std::string>{"difficulty_easy", "difficulty_normal"}));
			// Result 0 stands for the first label, the easy one. The popup is answered through its
			// record here, and that has to lead to exactly one request.
			popup->result = 0;
			popup->Close();
			EXPECT_EQ(requests_, (std::vector<Request>{{1, 4}}));
		}

		TEST_F(ProfileRoadTest, EscapeReturnsToTheMainMenuWithItsFirstButtonSelected)
		{
			const auto menus = MakeFrontEnd();
			Main(*menus)->buttons[0]->Activate();
			Run(*menus, 1.0f);
			ASSERT_NE(Profiles(*menus), nullptr);
			Press(*menus, "menu_cancel");
			Run(*menus, 1.0f);
			ASSERT_NE(Main(*menus), nullptr);
			EXPECT_EQ(Main(*menus)->GetSelectedIndex(), 0);
			EXPECT_TRUE(requests_.empty());
		}

		TEST_F(ProfileRoadTest, ASavedSlotContinuesOrIsErasedAfterTheLock)
		{
			Save(0, 30.0);
			// Save writes past the session, so the session has to scan again to know about the
			// file.
			session_.ScanProfiles();
			const auto menus = MakeFrontEnd();
			Main(*menus)->buttons[0]->Activate();
			Run(*menus, 1.0f);
			ProfileMenu* profiles = Profiles(*menus);
			ASSERT_NE(profiles, nullptr);
			EXPECT_EQ(PromptsOf(*profiles), (Prompts{{"menu_cancel", "back"}, {"menu_accept", "menu_profile_continue"},
												{"menu_discard", "menu_profile_delete"}}));
			Press(*menus, "menu_discard");
			ASSERT_EQ(GetPopups().size(), 1u);
			// "yes" is the first button, frozen for the lock's 2 s.
			Run(*menus, 0.5f);
			// About 0.55 s after the question appeared the button is still frozen, so this press
			// must erase nothing. The next one comes after about 2.6 s, past the lock.
			Press(*menus, "menu_accept");
			EXPECT_TRUE(SlotFilesExist(0));
			Run(*menus, 2.0f);
			Press(*menus, "menu_accept");
			Run(*menus, 0.1f);
			EXPECT_FALSE(SlotFilesExist(0));
			EXPECT_EQ(PromptsOf(*profiles), (Prompts{{"menu_cancel", "back"}, {"menu_accept", "menu_profile_start"}}));
			EXPECT_TRUE(requests_.empty());
		}
	}
}
