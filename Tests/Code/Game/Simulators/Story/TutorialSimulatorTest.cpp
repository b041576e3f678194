/*
 * Checks which tutorial prompts reach the HUD's buttons, with what controls text, and where they
 * stand on the screen. Show and ShowTool ask the simulator for a prompt by name, and the tests
 * read the outcome from the current entries of ButtonsUI. Tool prompts also need the tool among
 * the persistent upgrades, which Own writes directly. Placement is a separate path: the
 * simulator's Update sets the anchor from the player's bounds, and the update of the buttons then
 * places the indicators.
 */
#include "Game/Simulators/Story/TutorialSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/UserInterface/Indicator.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Definitions/TutorialIndicatorDefinition.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Sequences/Sequence.h"
#include "Game/Sequences/SequenceRegistry.h"
#include "Game/UI/ButtonsUI.h"
#include "Support/AllocationWatch.h"
#include "Support/DefinitionParsing.h"
#include "Support/FakeInputHandler.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		// Tutorials of this suite alone: "tu_jump" with an entry per device,
		// "tu_drill" and "tu_lamp" for the tools of those names (fixed buttons
		// "tool_a" and "tool_b"), "tu_nothing" for a tool nobody defined,
		// "tu_long" and "tu_long_tool" (for "tu_drill") with a text too long
		// for a string's own buffer.
		void LoadTutorials()
		{
			// Runs once per process, at the first fixture, because the tables are shared by all
			// tests in it.
			static const bool loaded = [] {
				EXPECT_EQ(test::LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
					<Upgrade Name="tu_drill"><UseToolFixedButton>tool_a</UseToolFixedButton><Tier/></Upgrade>
					<Upgrade Name="tu_lamp"><UseToolFixedButton>tool_b</UseToolFixedButton><Tier/></Upgrade>
					</UpgradeDefinitions>)"),
					std::vector<std::string>());
				// Only tu_jump names input flavors. {tool} stands for the fixed button of the
				// tool, and tu_lamp has it twice to show that each place is filled in.
				EXPECT_EQ(test::LoadTableFromText(DefinitionTable<TutorialIndicatorDefinition>::Instance(),
							  R"(<TutorialIndicators>
					<Tutorial Name="tu_jump">
						<Indicators InputFlavor="mouse_and_keyboard"><Indicator Action="jump" Text="tu_keys"/></Indicators>
						<Indicators InputFlavor="gamepad_xbox"><Indicator Action="pad_jump" Text="tu_pad"/></Indicators>
					</Tutorial>
					<Tutorial Name="tu_drill"><Indicators><Indicator Action="use_{tool}" Text="tu_drill" Tool="tu_drill"/></Indicators></Tutorial>
					<Tutorial Name="tu_lamp"><Indicators><Indicator Action="use_{tool}+{tool}" Text="tu_lamp" Tool="tu_lamp"/></Indicators></Tutorial>
					<Tutorial Name="tu_long"><Indicators><Indicator Action="interact" Text="tu_a_text_well_past_any_short_buffer"/></Indicators></Tutorial>
					<Tutorial Name="tu_long_tool"><Indicators><Indicator Action="use_{tool}" Text="tu_a_text_well_past_any_short_buffer" Tool="tu_drill"/></Indicators></Tutorial>
					<Tutorial Name="tu_nothing"><Indicators><Indicator Action="x" Text="tu_x" Tool="tu_unknown"/></Indicators></Tutorial>
					</TutorialIndicators>)"),
					std::vector<std::string>());
				return true;
			}();
			(void)loaded;
		}

		class TutorialSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			TutorialSimulatorTest()
			{
				LoadTutorials();
				// The members are initialised before this body, so the simulator already exists
				// when the fake handler is put in place.
				game_.system.inputHandler = &input_;
				World().systemComponents.inputHandler = &input_;
			}

			// input_ is destroyed before the world in the base fixture, so the world must let go
			// of its pointer first.
			~TutorialSimulatorTest() override { World().systemComponents.inputHandler = nullptr; }

			ButtonsUI& Buttons() { return *World().hud.buttonsUI; }
			// What the prompts were asked for in the last call: controls, then text.
			std::string Asked()
			{
				// Reads the first entry only and gives an empty string when there is none.
				const auto& entries = Buttons().GetCurrentEntries();
				return entries.empty() ? std::string() : entries[0].controls + " " + entries[0].text;
			}
			void Show(const char* name, int priority = 1)
			{
				tutorial.ShowTutorialIndicator(InternString(name), priority);
			}
			void ShowTool(const char* name) { tutorial.ShowToolTutorialIndicator(InternString(name)); }
			// Tier 1 is enough to count as owning the tool.
			void Own(const char* upgrade) { game_.persistent->upgrades.tiers[InternString(upgrade)] = 1; }

			test::FakeInputHandler input_;
			TutorialSimulator tutorial{Collection(), World()};
		};

		TEST_F(TutorialSimulatorTest, TheEntryOfTheDeviceInUseIsShown)
		{
			// The controls tell the entries apart.
			Show("tu_jump", 0);
			EXPECT_EQ(Buttons().GetCurrentEntries().at(0).controls, "jump");
			// A priority of 0 has to arrive as 0 and not be taken for a missing one.
			EXPECT_EQ(Buttons().GetCurrentEntries().at(0).priority, 0);
			input_.flavor = InputFlavor_GamepadXbox;
			Show("tu_jump");
			EXPECT_EQ(Buttons().GetCurrentEntries().at(0).controls, "pad_jump");
		}

		TEST_F(TutorialSimulatorTest, NothingShowsWhileASequenceRunsOrWithoutWhatTheIndicatorNeeds)
		{
			// The drill is owned, so below only the running sequence can hold its prompt back.
			Own("tu_drill");
			Level().activeSequences.push_back(std::shared_ptr<Sequence>(SequenceRegistry::Create("wait")));
			Show("tu_jump");
			ShowTool("tu_drill");
			EXPECT_TRUE(Buttons().GetCurrentEntries().empty());
			Level().activeSequences.clear();

			// Three different gaps: tu_lamp is defined but not owned, the tool of tu_nothing has
			// no upgrade definition, and tu_missing has no tutorial at all.
			for (const char* name : {"tu_lamp", "tu_nothing", "tu_missing"})
			{
				SCOPED_TRACE(name);
				ShowTool(name);
				EXPECT_TRUE(Buttons().GetCurrentEntries().empty());
			}
			TutorialSimulator::hideIndicators = true;
			Show("tu_jump");
			// The flag is static and would hide the prompts of later tests, so it is put back
			// before the check.
			TutorialSimulator::hideIndicators = false;
			EXPECT_TRUE(Buttons().GetCurrentEntries().empty());
		}

		TEST_F(TutorialSimulatorTest, TheToolsActionIsRebuiltOnlyWhenTheDefinitionChanges)
		{
			Own("tu_drill");
			Own("tu_lamp");
			ShowTool("tu_drill");
			EXPECT_EQ(tutorial.actionText, "use_tool_a");
			EXPECT_EQ(Buttons().GetCurrentEntries().at(0).controls, "use_tool_a");

			// A planted text shows whether the action is built again: it survives a second request
			// for the same tool.
			tutorial.actionText = "kept";
			ShowTool("tu_drill");
			EXPECT_EQ(tutorial.actionText, "kept");
			ShowTool("tu_lamp");
			EXPECT_EQ(tutorial.actionText, "use_tool_b+tool_b");
			// Going back to the drill builds the text once more, so only the last definition is
			// remembered, not each one seen.
			ShowTool("tu_drill");
			EXPECT_EQ(tutorial.actionText, "use_tool_a");
		}

		// A prompt is asked for again every update while the player stands
		// at a door or holds a tool: once shown, asking again must not allocate.
		TEST_F(TutorialSimulatorTest, APromptAskedForAgainAllocatesNothing)
		{
			if (!test::AllocationWatch::Available())
				GTEST_SKIP() << "allocations are only watched in the sanitizer builds";
			Own("tu_drill");
			for (const bool tool : {false, true})
			{
				SCOPED_TRACE(tool ? "tool" : "plain");
				const auto ask = [&] { tool ? ShowTool("tu_long_tool") : Show("tu_long"); };
				// The first request may allocate, so it is made before the watch starts counting.
				ask();
				test::AllocationWatch watch;
				for (int i = 0; i < 3; ++i)
					ask();
				// Has to be read before Asked, which builds strings of its own.
				EXPECT_EQ(watch.Count(), 0u);
				// Proves that the requests did reach the buttons, as doing nothing would not
				// allocate either.
				EXPECT_EQ(Asked(), std::string(tool ? "use_tool_a" : "interact") + " tu_a_text_well_past_any_short_buffer");
			}
		}

		TEST_F(TutorialSimulatorTest, ThePromptsStandAboveThePlayersTopCentre)
		{
			Entity& player = Spawn({{PlayerComponent::ComponentTypeIndex, nullptr}}, {1.0f, 0.0f}, [](Entity& e) {
				e.position = {100.0f, 200.0f};
				e.bounds = {-10.0f, -40.0f, 20.0f, 40.0f};
			});
			Level().playerId = player.id;
			tutorial.Update();
			// Without constants the offset counts as 0. The top of the bounds is at 200 - 40 = 160
			// and y grows downwards, so subtracting the offset moves the prompt up; the centre is
			// at 100 - 10 + 20 / 2 = 100.
			const float offset = Constants::Current ? Constants::Current->tutorialIndicatorOffsetY : 0.0f;
			EXPECT_EQ(Buttons().anchor.x, 100.0f);
			EXPECT_EQ(Buttons().anchor.y, 160.0f - offset);
		}

		TEST_F(TutorialSimulatorTest, ThePromptsMapFromTheCameraOntoTheCanvasTheWorldIsDrawnOver)
		{
			// The camera shows 640 × 360 world units over a 1280 × 720 canvas:
			// the player's top centre at x 100 stands at x 200 on the screen.
			// Mapped 1:1 onto a one-unit screen, the prompt sat in its corner.
			Entity& player = Spawn({{PlayerComponent::ComponentTypeIndex, nullptr}}, {1.0f, 0.0f}, [](Entity& e) {
				e.position = {100.0f, 300.0f};
				e.bounds = {-10.0f, -40.0f, 20.0f, 40.0f};
			});
			Level().playerId = player.id;
			Level().camera.viewport = {0.0f, 0.0f, 1280.0f, 720.0f};
			// Both views are set alike, so blending between the previous and the current one gives
			// the same picture at any point.
			for (LevelState::CameraView* view : {&Level().cameraViews.previousView, &Level().cameraViews.currentView})
			{
				view->origin = {0.0f, 0.0f};
				view->size = {640.0f, 360.0f};
			}
			// Ten steps of 0.05 make half a second. The prompt is asked for again in each round,
			// after the anchor is set and before the buttons update.
			for (int i = 0; i < 10; ++i)
			{
				tutorial.Update();
				Show("tu_jump");
				UpdateContext step{0.05f, 0.0};
				Buttons().Update(step);
			}
			ASSERT_EQ(Buttons().GetIndicators().size(), 1u);
			const fpRect bounds = Buttons().GetIndicators()[0]->GetBounds();
			// The centre is compared, not the left edge, because the edge depends on the width of
			// the prompt.
			EXPECT_NEAR(bounds.x + bounds.width * 0.5f, 200.0f, 0.01f);
		}
	}
}
