/*
 * Drives the debug simulator's single menu slot through opening, picking, cancelling, replacing
 * and shutdown, and checks when the menu object is really deleted. A list and its pick callback
 * belong together: a pick uses the callback up, and replacing or closing the menu drops it.
 * Replacement from outside a pick, CloseMenu and the simulator's end delete at once, whereas a
 * menu closed by a pick or by its own cancel only counts as closed and lives until the next
 * Update. The tests observe this through weak pointers to a menu entry.
 */
#include "Game/Simulators/Debug/DebugSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Engine/Debug/DebugListMenu.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/UserInterface/MenuComponents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class DebugSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			// Records the picks that reach it under its name and answers close.
			DebugSimulator::PickCallback Recorder(const std::string& name, bool close)
			{
				// The name and the answer are captured by copy, since the callback runs after
				// Recorder has returned; the fixture is captured by pointer.
				return [this, name, close](const std::string& entry) {
					picks_.push_back(name + ":" + entry);
					return close;
				};
			}

			// Watches a list menu's first entry: it expires with the menu.
			static std::weak_ptr<MenuItem> Watch(DebugListMenu& menu)
			{
				// A weak pointer doesn't keep the entry alive, so expired() tells whether the menu
				// is gone without touching its raw pointer. An empty list would make at(0) throw.
				return std::weak_ptr<MenuItem>(menu.entryButtons.at(0));
			}

			// A pick the way a press on the entry makes it.
			static void PickFirst(DebugListMenu& menu) { menu.entryButtons.at(0)->Activate(); }

			void Tick() { debug_.Update(Step(1.0f / 60.0f)); }

			std::vector<std::string> picks_;
			// Declared after picks_ and so destroyed before it: callbacks still held by the
			// simulator don't outlive the vector they write to.
			DebugSimulator debug_{Collection(), World()};
		};

		TEST_F(DebugSimulatorTest, OpeningAListReplacesTheOpenOneAtOnceAndTakesItsPicks)
		{
			DebugListMenu* levels =
				debug_.OpenDebugListMenu("Set Level", {"tg_plain", "tg_cave"}, Recorder("level", true));
			ASSERT_NE(levels, nullptr);
			EXPECT_EQ(debug_.GetMenu(), levels);
			EXPECT_TRUE(debug_.HasOpenMenu());
			const std::weak_ptr<MenuItem> levelEntry = Watch(*levels);

			DebugListMenu* spawns = debug_.OpenDebugListMenu("Spawn Entity", {"crate"}, Recorder("spawn", true));
			EXPECT_TRUE(levelEntry.expired()) << "the replaced list goes at once";
			EXPECT_EQ(debug_.GetMenu(), spawns);

			PickFirst(*spawns);
			EXPECT_EQ(picks_, std::vector<std::string>{"spawn:crate"});
		}

		TEST_F(DebugSimulatorTest, APickUsesItsCallbackUpAndTrueClosesTheListForTheNextUpdate)
		{
			const struct
			{
				bool close;
				bool openAfterPick;
			} cases[] = {{false, true}, {true, false}};
			for (const auto& c : cases)
			{
				picks_.clear();
				DebugListMenu* list = debug_.OpenDebugListMenu("Overlays", {"a", "b"}, Recorder("pick", c.close));
				const std::weak_ptr<MenuItem> entry = Watch(*list);
				PickFirst(*list);
				EXPECT_EQ(debug_.HasOpenMenu(), c.openAfterPick) << c.close;
				EXPECT_FALSE(debug_.HasPickCallback()) << c.close;
				// The second entry can be pressed in both cases, as even a closed list exists
				// until Tick. With the callback used up, picks_ keeps its one line.
				list->entryButtons.at(1)->Activate();
				EXPECT_EQ(picks_, std::vector<std::string>{"pick:a"}) << "the second pick reaches nobody";

				EXPECT_FALSE(entry.expired()) << "never deleted inside its own pick";
				Tick();
				EXPECT_EQ(entry.expired(), !c.openAfterPick) << c.close;
				EXPECT_EQ(debug_.GetMenu() != nullptr, c.openAfterPick) << c.close;
			}
		}

		TEST_F(DebugSimulatorTest, AMenuThatClosesItselfGoesWithTheNextUpdate)
		{
			DebugListMenu* list = debug_.OpenDebugListMenu("Play Conversation", {"hello"}, Recorder("talk", true));
			const std::weak_ptr<MenuItem> entry = Watch(*list);
			Tick();
			UserInput cancel;
			InputHandler::FindOrAddAction(cancel, "menu_cancel").flags |= ActionDown | ActionPressed;
			EXPECT_TRUE(debug_.HandleMenuInput(cancel));
			EXPECT_FALSE(debug_.HasOpenMenu());
			// The menu already counts as closed but still exists: deletion waits for Update, so
			// the menu isn't destroyed inside its own input handling.
			EXPECT_FALSE(entry.expired());
			Tick();
			EXPECT_TRUE(entry.expired());
			EXPECT_EQ(debug_.GetMenu(), nullptr);
			EXPECT_FALSE(debug_.HasPickCallback());
		}

		TEST_F(DebugSimulatorTest, CloseMenuAndTheSimulatorsEndDeleteTheMenuAndDropTheCallback)
		{
			DebugListMenu* list = debug_.OpenDebugListMenu("Set Level", {"tg_plain"}, Recorder("level", true));
			std::weak_ptr<MenuItem> entry = Watch(*list);
			debug_.CloseMenu();
			EXPECT_TRUE(entry.expired());
			EXPECT_EQ(debug_.GetMenu(), nullptr);
			EXPECT_FALSE(debug_.HasPickCallback());

			// A simulator on the heap can be ended in the middle of the test, which the fixture's
			// member can't.
			auto owner = std::make_unique<DebugSimulator>(Collection(), World());
			entry = Watch(*owner->OpenDebugListMenu("Load Outset", {"tg_start"}, Recorder("outset", true)));
			owner.reset();
			EXPECT_TRUE(entry.expired());
			EXPECT_TRUE(picks_.empty());
		}

		TEST_F(DebugSimulatorTest, ACallbackThatOpensTheNextListClosesOnlyTheListItWasPickedFrom)
		{
			DebugListMenu* next = nullptr;
			DebugListMenu* first =
				debug_.OpenDebugListMenu("Set Level", {"tg_plain"}, [this, &next](const std::string& entry) {
					picks_.push_back("level:" + entry);
					// The first list's press is still running here, so this call can't delete that
					// list at once as a call from outside would. The old list waits for the next
					// Update while the new one already holds the slot.
					next = debug_.OpenDebugListMenu("Spawn Entity", {"crate"}, Recorder("spawn", true));
					return true;
				});
			const std::weak_ptr<MenuItem> firstEntry = Watch(*first);
			PickFirst(*first);
			ASSERT_NE(next, nullptr);
			EXPECT_EQ(debug_.GetMenu(), next);
			EXPECT_TRUE(debug_.HasOpenMenu()) << "the true answer is not the new list's";
			EXPECT_TRUE(debug_.HasPickCallback());
			EXPECT_FALSE(firstEntry.expired()) << "the picked list outlives its own pick";

			Tick();
			EXPECT_TRUE(firstEntry.expired());
			EXPECT_EQ(debug_.GetMenu(), next);
			PickFirst(*next);
			EXPECT_EQ(picks_, (std::vector<std::string>{"level:tg_plain", "spawn:crate"}));
		}

		TEST_F(DebugSimulatorTest, APanelHandedOverReplacesTheListAndDropsItsCallback)
		{
			DebugListMenu* list = debug_.OpenDebugListMenu("Set Level", {"tg_plain"}, Recorder("level", true));
			const std::weak_ptr<MenuItem> entry = Watch(*list);
			MenuComponents components(World().systemComponents, MenuSounds{});
			auto panel = std::make_unique<DebugMenu>(components);
			DebugMenu* handed = panel.get();
			debug_.SetMenu(std::move(panel));
			EXPECT_TRUE(entry.expired());
			EXPECT_EQ(debug_.GetMenu(), handed);
			EXPECT_FALSE(debug_.HasPickCallback());
			// The panel was built from the local components, so it is deleted before they go out
			// of scope; debug_ lives longer than this test body.
			debug_.CloseMenu();
		}
	}
}
