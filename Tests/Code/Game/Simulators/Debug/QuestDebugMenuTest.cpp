/*
 * Tests the quest board against parsed quest definitions and a simulator that only writes down
 * what it is asked. Quest records are put straight into the world's persistent state, the menu is
 * built and updated once, and its buttons are then found by text and pressed. A press calls the
 * simulator and marks the list and the page dirty; the next update rebuilds both, so widgets have
 * to be looked up again after it. The last test uses the collection's own simulators instead, to
 * check how the board is opened and replaced.
 */
#include "Game/Simulators/Debug/QuestDebugMenu.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Simulators/Debug/DebugSimulator.h"
#include "Game/Simulators/Debug/ResourcesDebugMenu.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/Persistent.h"
#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Records what the board asks of the simulator.
		class RecordingQuests : public QuestSimulator
		{
		public:
			using QuestSimulator::QuestSimulator;
			// The overrides don't call the base class, so a press changes no quest state and a
			// series of presses keeps starting from the same progress.
			void UnlockQuest(const mapped_const_string_ref& quest) override { calls.push_back("unlock " + Text(quest)); }
			void BeginQuest(const mapped_const_string_ref& quest, bool present) override
			{
				calls.push_back("begin " + Text(quest) + (present ? " shown" : ""));
			}
			void AdvanceQuest(const mapped_const_string_ref& quest, bool present,
				const mapped_const_string_ref& objective) override
			{
				calls.push_back("complete " + Text(quest) + (present ? " shown" : "") + Text(objective));
			}
			void SetObjectiveProgress(const mapped_const_string_ref& quest, const mapped_const_string_ref& objective,
				int32_t value) override
			{
				calls.push_back("set " + Text(quest) + " " + Text(objective) + " " + std::to_string(value));
			}
			static std::string Text(const mapped_const_string_ref& name) { return name.ToStdString(); }

			std::vector<std::string> calls;
		};

		// The quests "tg_quest" (the one the test world reads), "qd_three" with
		// three objectives of count 5 and "qd_auto", unlocked by "qd_three"
		// and starting by itself.
		class QuestDebugMenuTest : public test::SimulatorTestWorld
		{
		protected:
			// The program's table keeps what it reads and only grows: these
			// are read once, after whatever other suites read before.
			QuestDebugMenuTest()
			{
				// The constructor runs for each test, but a static local is initialised once per
				// process, which keeps the quests from being read into the table again.
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<QuestDefinition>::Instance(), R"(<QuestDefinitions>
						<Quest Name="qd_three">
							<Objective Name="dig" Count="5"/><Objective Name="sell" Count="5"/><Objective Name="buy" Count="5"/>
						</Quest>
						<Quest Name="qd_auto"><UnlockedBy>qd_three</UnlockedBy><AutoStart>true</AutoStart></Quest>
						</QuestDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			QuestState& Quests() { return World().persistent->questState; }

			void Begin(const char* quest, std::vector<std::pair<const char*, int32_t>> progress)
			{
				// Indexing creates the record when it is missing. The status is written directly,
				// so none of the simulator's own steps for starting a quest run.
				QuestRecord& record = Quests().quests[InternString(quest)];
				record.status = QuestCompletionStatus::InProgress;
				for (const auto& [objective, count] : progress)
					record.objectives[InternString(objective)] = count;
			}

			std::unique_ptr<QuestDebugMenu> Make()
			{
				auto menu = std::make_unique<QuestDebugMenu>(components_, Quests(), quests_);
				// One update runs before the menu is handed out, because the list and the page are
				// rebuilt in Update.
				Tick(*menu);
				return menu;
			}

			static void Tick(QuestDebugMenu& menu)
			{
				UpdateContext step = Step(1.0f / 60.0f);
				menu.Update(step);
			}

			static std::vector<std::string> Texts(const MenuItem& list)
			{
				std::vector<std::string> texts;
				for (const std::shared_ptr<MenuItem>& child : list.children)
				{
					// A child that is no label still adds an empty string, so an index into the
					// result is also the index of the child. Buttons pass this cast too, which is
					// why their texts turn up in the expected page.
					const auto* label = dynamic_cast<const Label*>(child.get());
					texts.push_back(label != nullptr ? label->literalText.value_or("") : "");
				}
				return texts;
			}

			static Button& Find(const MenuItem& list, const std::string& text, std::size_t nth = 0)
			{
				for (const std::shared_ptr<MenuItem>& child : list.children)
				{
					auto* button = dynamic_cast<Button*>(child.get());
					// The count goes down only on a matching text, as && stops earlier otherwise.
					// With nth = 2 the first two matches compare 2 and 1 with 0 and are passed
					// over, and the third is returned.
					if (button != nullptr && button->literalText == text && nth-- == 0)
						return *button;
				}
				throw std::runtime_error("no button " + text);
			}

			MenuComponents components_{World().systemComponents, MenuSounds{}};
			RecordingQuests quests_{Collection(), World()};
		};

		TEST_F(QuestDebugMenuTest, TheListShowsEveryQuestWithItsStatus)
		{
			Begin("qd_three", {});
			const auto menu = Make();
			const std::vector<std::string> texts = Texts(*menu->questList);
			// Other suites of the process add their quests to the table: a
			// line for each, in the table's order, the first selected.
			const auto& quests = DefinitionTable<QuestDefinition>::Instance().GetRecords();
			ASSERT_EQ(texts.size(), quests.size());
			const auto line = [&](const std::string& quest) {
				for (std::size_t i = 0; i < quests.size(); ++i)
					if (quests[i]->name.ToStdString() == quest)
						return texts[i];
				return std::string("no quest ") + quest;
			};
			for (std::size_t i = 0; i < quests.size(); ++i)
				EXPECT_EQ(texts[i].rfind(quests[i]->name.ToStdString() + " (", 0), 0u) << texts[i];
			EXPECT_EQ(line("qd_three"), "qd_three (in_progress)");
			EXPECT_EQ(line("qd_auto"), "qd_auto (locked)");
			EXPECT_EQ(menu->selectedQuest, quests.front()->name.ToStdString());
		}

		TEST_F(QuestDebugMenuTest, AQuestInProgressListsItsObjectivesAndPutsTheQuestButtonsUnderThem)
		{
			Begin("qd_three", {{"dig", 2}, {"sell", 0}, {"buy", 5}});
			const auto menu = Make();
			Find(*menu->questList, "qd_three (in_progress)").Activate();
			Tick(*menu);
			const std::vector<std::string> texts = Texts(*menu->questPage);
			ASSERT_GE(texts.size(), 2u);
			// Nothing unlocks this quest and it doesn't start by itself, so both parts after the
			// colon are blank and only the two spaces around the names remain.
			EXPECT_EQ(texts[0], "qd_three\nState: in_progress\nUnlocked by:  ");
			EXPECT_EQ(texts[1], "Objectives:");
			EXPECT_EQ(texts[2], "    dig (2/5)");
			// Find matches the whole text, so "Complete Quest" isn't counted among the "Complete"
			// buttons. The one with nth 2 belongs to "buy", the last objective, at 220, and the
			// quest buttons follow below it from 280.
			EXPECT_EQ(Find(*menu->questPage, "Unlock Quest").localRect.y, 280.0f);
			EXPECT_EQ(Find(*menu->questPage, "Complete", 2).localRect.y, 220.0f);
		}

		TEST_F(QuestDebugMenuTest, AQuestNotInProgressShowsOnlyItsHeaderAndTheQuestButtons)
		{
			const auto menu = Make();
			Find(*menu->questList, "qd_auto (locked)").Activate();
			Tick(*menu);
			EXPECT_EQ(Texts(*menu->questPage), (std::vector<std::string>{
				"qd_auto\nState: locked\nUnlocked by: qd_three (auto-start)", "Unlock Quest", "Begin Quest",
				"Complete Quest"}));
			EXPECT_EQ(Find(*menu->questPage, "Begin Quest").localRect.y, 140.0f);
		}

		TEST_F(QuestDebugMenuTest, ButtonsAskTheSimulatorAndBothSidesAreRebuiltAtTheNextUpdate)
		{
			Begin("qd_three", {{"dig", 2}, {"sell", 0}, {"buy", 5}});
			const auto menu = Make();
			Find(*menu->questList, "qd_three (in_progress)").Activate();
			Tick(*menu);
			// With "dig" at 2 of 5, Complete asks for 5, +Progress for 2 + 1 = 3, -Progress for 2
			// - 1 = 1 and Reset for 0. The board doesn't clamp: "sell" at 0 gives -1 and "buy" at
			// 5 gives 6, and the simulator receives them as they are.
			const struct
			{
				const char* button;
				std::size_t row;
				const char* call;
			} cases[] = {
				{"Complete", 0, "set qd_three dig 5"},
				{"+Progress", 0, "set qd_three dig 3"},
				{"-Progress", 0, "set qd_three dig 1"},
				{"Reset", 0, "set qd_three dig 0"},
				{"-Progress", 1, "set qd_three sell -1"},
				{"+Progress", 2, "set qd_three buy 6"},
				{"Unlock Quest", 0, "unlock qd_three"},
				{"Begin Quest", 0, "begin qd_three"},
				{"Complete Quest", 0, "complete qd_three"},
			};
			for (const auto& c : cases)
			{
				quests_.calls.clear();
				// Held weakly, the old line expires as soon as the rebuild drops it, which is how
				// the test tells a rebuilt list from a kept one.
				const std::weak_ptr<MenuItem> before = menu->questList->children.front();
				Find(*menu->questPage, c.button, c.row).Activate();
				EXPECT_EQ(quests_.calls, std::vector<std::string>{c.call}) << c.button << " " << c.row;
				EXPECT_TRUE(menu->listDirty && menu->pageDirty) << c.button;
				EXPECT_FALSE(before.expired()) << "nothing is rebuilt inside the press";
				Tick(*menu);
				EXPECT_TRUE(before.expired()) << c.button;
			}
		}

		TEST_F(QuestDebugMenuTest, TheSwitchOpensTheBoardAndASecondMenuReplacesIt)
		{
			// The collection's own simulators are used here, not the recording one, so the switch
			// really puts a menu into the debug simulator.
			QuestSimulator& simulator = Collection().GetQuestSimulator();
			DebugSimulator& debug = Collection().GetDebugSimulator();
			simulator.debugSwitches.quests = 1;
			simulator.ProcessDebugSwitches();
			EXPECT_EQ(simulator.debugSwitches.quests, 0) << "a one-shot";
			auto* board = dynamic_cast<QuestDebugMenu*>(debug.GetMenu());
			ASSERT_NE(board, nullptr);
			const std::weak_ptr<MenuItem> list = board->questList;
			debug.SetMenu(std::make_unique<ResourcesDebugMenu>(debug.GetMenuComponents(),
				World().persistent->resourceInventory));
			EXPECT_TRUE(list.expired()) << "the open board goes at once";
			debug.CloseMenu();
		}
	}
}
