/*
 * Runs the tutorial that the game menus hold through its steps by calling its update directly. One
 * tutorial with a popup, a progress and an input step is loaded for the suite; popups and recorded
 * game calls show what each step did. The cases also cover a name without a definition, the menu
 * changes that end a tutorial, and the bobbing of its arrow.
 */
#include "Code/Game/Menus/Screens/GameMenusFixture.h"

#include "Game/Definitions/ScreenTutorialDefinition.h"
#include "Game/Menus/MenuHandler.h"
#include "Support/DefinitionParsing.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vek::test
{
	namespace
	{
		using ::testing::ElementsAre;

		class ScreenTutorialTest : public GameMenusFixture
		{
		protected:
			static void SetUpTestSuite()
			{
				GameMenusFixture::SetUpTestSuite();
				EXPECT_EQ(LoadTableFromText(DefinitionTable<ScreenTutorialDefinition>::Instance(), R"(
					<ScreenTutorials>
						<ScreenTutorial Name="three_steps">
							<PointerTime>2</PointerTime>
							<Steps>
								<Step Type="popup" Title="tutorial_title" Text="tutorial_text"/>
								<Step Type="objective_progress" Quest="Quest" Target="Target"/>
								<Step Type="input" Target="upgrade_list"/>
							</Steps>
						</ScreenTutorial>
					</ScreenTutorials>)"),
					std::vector<std::string>{});
			}

			// The arrow follows the total time and not the time step, so a case can place it by
			// passing a moment.
			void Update(double totalTime = 0.0)
			{
				UpdateContext context;
				context.timeStep = 0.5f;
				context.totalTime = totalTime;
				tutorial->Update(context);
			}

			std::vector<std::string> Progress() const { return game.calls.NamesStartingWith("add progress"); }
		};

		// An update moves on by one step at most: the update that sees the popup gone enters the
		// progress step, and the next one carries it out.
		TEST_F(ScreenTutorialTest, StepsRunFromPopupThroughProgressToInput)
		{
			Handler().ToggleGameMenus();
			tutorial->Start("three_steps");
			EXPECT_EQ(tutorial->stepIndex, 0);
			EXPECT_FLOAT_EQ(tutorial->pointerTime, 2.0f);
			ASSERT_EQ(GetPopups().size(), 1u);

			// The popup step waits for its popup and shows it only once.
			Update();
			Update();
			EXPECT_EQ(tutorial->stepIndex, 0);
			EXPECT_EQ(GetPopups().size(), 1u);
			// Stands in for the player closing the popup, which is what the step waits for.
			GetPopups().clear();
			Update();
			EXPECT_EQ(tutorial->stepIndex, 1);
			EXPECT_TRUE(Progress().empty());

			// The progress step acts at its first update and goes on.
			Update();
			EXPECT_THAT(Progress(), ElementsAre("add progress Quest Target"));
			EXPECT_FLOAT_EQ(game.calls.ValueOf("add progress Quest Target"), 1.0f);
			EXPECT_EQ(tutorial->stepIndex, 2);

			// The input step waits for the screen that teaches it.
			Update();
			EXPECT_EQ(tutorial->stepIndex, 2);
			EXPECT_TRUE(tutorial->IsRunning());
			// The input step was the last, so moving past it ends the tutorial.
			tutorial->AdvanceStep();
			EXPECT_FALSE(tutorial->IsRunning());
			// Progress is added once, however many updates follow.
			EXPECT_EQ(Progress().size(), 1u);
			EXPECT_TRUE(GetPopups().empty());
		}

		// A name without a definition has no steps to show, yet counts as running until something
		// advances it.
		TEST_F(ScreenTutorialTest, AnUnknownNameRunsUntilTheNextAdvance)
		{
			tutorial->Start("no_such_tutorial");
			EXPECT_TRUE(tutorial->IsRunning());
			EXPECT_TRUE(GetPopups().empty());
			Update();
			EXPECT_TRUE(tutorial->IsRunning());
			tutorial->AdvanceStep();
			EXPECT_FALSE(tutorial->IsRunning());
		}

		// Each of the three menu changes must end the tutorial by itself, so it is started again
		// before each. The last toggle closes the menus, which are open by then.
		TEST_F(ScreenTutorialTest, OpeningClosingOrSwitchingTheMenusEndsTheTutorial)
		{
			Handler().ToggleGameMenus();
			tutorial->Start("three_steps");
			menus->ShowScreen(GameMenus::System);
			EXPECT_FALSE(tutorial->IsRunning());
			tutorial->Start("three_steps");
			Handler().OpenGameMenus(GameMenus::Teleporter);
			EXPECT_FALSE(tutorial->IsRunning());
			tutorial->Start("three_steps");
			Handler().ToggleGameMenus();
			EXPECT_FALSE(tutorial->IsRunning());
		}

		// The height is 200 + 10 × sin(10t). At π/20 s the sine is 1, giving 210, and at 3π/20 s
		// it is -1, giving 190; x stays put.
		TEST_F(ScreenTutorialTest, TheArrowBobsTenUnitsAtTenRadiansASecond)
		{
			tutorial->pointerPosition = fpVector2{300.0f, 200.0f};
			const struct
			{
				double time;
				float y;
			} cases[] = {{0.0, 200.0f}, {M_PI / 20.0, 210.0f}, {3.0 * M_PI / 20.0, 190.0f}};
			for (const auto& c : cases)
			{
				Update(c.time);
				EXPECT_FLOAT_EQ(tutorial->PointerCorner().x, 300.0f);
				EXPECT_NEAR(tutorial->PointerCorner().y, c.y, 1e-3f);
			}
		}
	}
}
