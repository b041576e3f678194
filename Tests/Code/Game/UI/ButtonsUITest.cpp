#include "Game/UI/ButtonsUI.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Input/InputHandler.h"
#include "Game/UI/GameUI.h"
#include "Common/Input/UserInput.h"
#include "Common/UserInterface/Indicator.h"
#include "Framework/Code/Common/UserInterface/IndicatorTestSupport.h"

#include "Support/AllocationWatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// Steps of 1/32 s, exact in binary.
		constexpr float Dt = 0.03125f;

		// The prompts over "UI/ui" of the test's own: a full-screen
		// "ui_buttons" with the skip hint as its child.
		class ButtonsUITest : public IndicatorFixture
		{
		protected:
			void SetUp() override
			{
				IndicatorFixture::SetUp();
				Manager(R"(
					<Definition Name="hint" FrameCount="1">
						<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 100 30 0 30</Points></Shape>
					</Definition>
					<Definition Name="ui_buttons" FrameCount="1">
						<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 1280 0 1280 720 0 720</Points></Shape>
						<Instance Name="indicator_skip" Definition="hint" X="1100" Y="650"><Keyframe/></Instance>
					</Definition>)",
					"FrameRate=\"10\"", "UI/ui");
				buttons_ = std::make_shared<ButtonsUI>(*components_);
			}

			void TearDown() override
			{
				buttons_.reset();
				IndicatorFixture::TearDown();
			}

			void Step()
			{
				UpdateContext context{Dt, 0.0};
				buttons_->Update(context);
			}

			// The text of the one prompt shown, or "" when none is.
			std::string Shown() const
			{
				const auto& indicators = buttons_->GetIndicators();
				return indicators.size() == 1 ? indicators[0]->labelText : std::string();
			}

			// Updates while the prompt asks every update, until it is fully in.
			void ShowSteadily(const char* text, int priority)
			{
				for (int i = 0; i < 20; ++i)
				{
					buttons_->ShowPrompt("jump", text, priority);
					Step();
				}
				ASSERT_EQ(Shown(), text);
				ASSERT_EQ(buttons_->GetFadeAlpha(), 1.0f);
			}

			// One input with the actions pressed; the scene offers the skip first.
			bool Press(std::initializer_list<const char*> actions)
			{
				UserInput input;
				for (const char* action : actions)
					InputHandler::FindOrAddAction(input, action).flags |= ActionDown | ActionPressed;
				buttons_->deathShown = true;
				return buttons_->HandleInput(input);
			}

			std::shared_ptr<ButtonsUI> buttons_;
		};

		TEST_F(ButtonsUITest, APromptAskedForEveryUpdateStaysAndFadesWhenTheAskingStops)
		{
			ShowSteadily("Jump", 1);
			float gone = 0.0f;
			while (!buttons_->GetIndicators().empty() && gone < 1.0f)
			{
				Step();
				gone += Dt;
			}
			// 0.1 s of keep-alive, then 0.2 s of fading, to the step.
			EXPECT_GE(gone, 0.3f);
			EXPECT_LE(gone, 0.3f + 2.0f * Dt);
		}

		TEST_F(ButtonsUITest, OnlyAHigherPriorityReplacesTheShownPrompt)
		{
			struct Case
			{
				int priority;
				float outBefore;  // at most this long until the new prompt is built
			};
			for (const Case c : {Case{2, 0.1f + Dt}, Case{1, 0.3f + 2 * Dt}, Case{0, 0.3f + 2 * Dt}})
			{
				SCOPED_TRACE(c.priority);
				buttons_ = std::make_shared<ButtonsUI>(*components_);
				ShowSteadily("Old", 1);
				float time = 0.0f;
				while (Shown() != "New" && time < 1.0f)
				{
					buttons_->ShowPrompt("dig", "New", c.priority);
					Step();
					time += Dt;
					if (Shown() != "New" && c.priority <= 1 && time <= 0.1f)
					{
						EXPECT_EQ(buttons_->GetFadeAlpha(), 1.0f) << "the old prompt fades early";
					}
				}
				EXPECT_LE(time, c.outBefore);
				if (c.priority > 1)
				{
					EXPECT_GE(time, 0.1f - Dt);
				}
				EXPECT_EQ(buttons_->GetFadeAlpha(), 0.0f);
				// The new prompt fades in over 0.2 s.
				for (int i = 0; i < 6; ++i)
				{
					buttons_->ShowPrompt("dig", "New", c.priority);
					Step();
				}
				EXPECT_LT(buttons_->GetFadeAlpha(), 1.0f);
				buttons_->ShowPrompt("dig", "New", c.priority);
				Step();
				EXPECT_EQ(buttons_->GetFadeAlpha(), 1.0f);
			}
		}

		// A prompt shown again, after it faded out or another replaced it,
		// is the one built before: the same glyphs and label, and showing it
		// takes nothing from the heap.
		TEST_F(ButtonsUITest, APromptShownAgainIsTheOneBuiltBefore)
		{
			for (const bool replaced : {false, true})
			{
				SCOPED_TRACE(replaced ? "replaced" : "faded out");
				buttons_ = std::make_shared<ButtonsUI>(*components_);
				ShowSteadily("Jump", 1);
				const Indicator* built = buttons_->GetIndicators()[0].get();
				const fpRect bounds = built->GetBounds();
				if (replaced)
					ShowSteadily("Dig", 2);
				for (int i = 0; i < 40 && !buttons_->GetIndicators().empty(); ++i)
					Step();
				ASSERT_TRUE(buttons_->GetIndicators().empty());

				std::size_t allocations = 0;
				{
					AllocationWatch watch;
					for (int i = 0; i < 20 && Shown() != "Jump"; ++i)
					{
						buttons_->ShowPrompt("jump", "Jump", 1);
						Step();
					}
					allocations = watch.Count();
				}
				ASSERT_EQ(Shown(), "Jump");
				const Indicator& again = *buttons_->GetIndicators()[0];
				EXPECT_EQ(&again, built);
				EXPECT_EQ(again.GetBounds().width, bounds.width);
				EXPECT_EQ(again.GetBounds().height, bounds.height);
				EXPECT_EQ(again.parts.size(), built->parts.size());
				if (AllocationWatch::Available())
				{
					EXPECT_EQ(allocations, 0u);
				}
			}
		}

		TEST_F(ButtonsUITest, TheHudsPromptsShowTheKeyAndTheLabelOfItsOwnServices)
		{
			// Built over the asset cache alone, a prompt had no font for its
			// label and no bindings for its key: it drew nothing.
			input_.Controls().Bind("jump", "Key.Space");
			input_.displayNames = {{"Key.Space", "space"}};
			// The fixture's fonts and input; no sheets for the HUD's other screens.
			auto services = std::make_shared<MenuComponents>(*components_);
			services->assetHandler = nullptr;
			GameUI hud;
			hud.Init(services);
			ButtonsUI& buttons = *hud.buttonsUI;
			// Mid-screen.
			buttons.anchor = {0.5f, 0.5f};
			buttons.screenViewport = {0.0f, 0.0f, 1280.0f, 720.0f};
			for (int i = 0; i < 20; ++i)
			{
				buttons.ShowPrompt("jump", "Jump", 1);
				UpdateContext context{Dt, 0.0};
				buttons.Update(context);
			}
			ASSERT_EQ(buttons.GetIndicators().size(), 1u);
			const Indicator& prompt = *buttons.GetIndicators()[0];
			EXPECT_FALSE(prompt.IsUnbound());
			ASSERT_TRUE(prompt.labelLayout);
			EXPECT_GT(prompt.labelLayout->bounds.width, 0.0f);
			EXPECT_EQ(buttons.GetFadeAlpha(), 1.0f);

			// The letters of the key's cap and of the label reach the batch,
			// visible.
			test::RecordingTextureBatch batch;
			DrawContext context = Context(batch);
			batch.Begin();
			buttons.Draw(context);
			batch.End();
			ASSERT_GE(batch.DrawCount(), std::string("space").size() + std::string("Jump").size());
			for (const test::RecordingTextureBatch::Draw& draw : batch.Draws())
				EXPECT_GT(draw.record.colour.a, 0u);
		}

		TEST_F(ButtonsUITest, TheAnchorIsFollowedBetweenUpdatesButJumpsAfterAGap)
		{
			const auto centreX = [&] {
				const fpRect bounds = buttons_->GetIndicators().at(0)->GetBounds();
				return bounds.x + bounds.width * 0.5f;
			};
			buttons_->anchor = {100.0f, 300.0f};
			ShowSteadily("Jump", 1);
			buttons_->anchor = {200.0f, 300.0f};
			buttons_->ShowPrompt("jump", "Jump", 1);
			Step();
			buttons_->PositionPrompts(0.5f);
			EXPECT_NEAR(centreX(), 150.0f, 0.01f);

			buttons_->hudHidden = true;
			for (int i = 0; i < 2; ++i)
			{
				buttons_->ShowPrompt("jump", "Jump", 1);
				Step();
			}
			buttons_->hudHidden = false;
			buttons_->anchor = {600.0f, 300.0f};
			buttons_->ShowPrompt("jump", "Jump", 1);
			Step();
			buttons_->PositionPrompts(0.0f);
			EXPECT_NEAR(centreX(), 600.0f, 0.01f);
		}

		TEST_F(ButtonsUITest, AStackNearTheTopNeverLeavesTheScreen)
		{
			std::vector<ButtonsUI::PromptEntry> entries;
			for (const char* text : {"One", "Two", "Three"})
				entries.push_back({text, "jump", 3, 1.0f, 1});
			buttons_->anchor = {400.0f, 10.0f};
			for (int i = 0; i < 10; ++i)
			{
				buttons_->SetPrompts(entries);
				Step();
			}
			ASSERT_EQ(buttons_->GetIndicators().size(), 3u);
			for (const std::shared_ptr<Indicator>& indicator : buttons_->GetIndicators())
				EXPECT_GE(indicator->position.y, indicator->GetBounds().height * 0.5f - 0.001f);
		}

		TEST_F(ButtonsUITest, TheFirstPressShowsTheHintAndOnlySkipConfirmsWithinItsTime)
		{
			ASSERT_TRUE(buttons_->GetSkipHint());
			EXPECT_TRUE(buttons_->GetSkipHint()->hidden);

			EXPECT_FALSE(Press({"menu_cancel"}));
			EXPECT_EQ(buttons_->GetSkipHintTime(), 3.0f);
			EXPECT_FALSE(buttons_->skipRequested);
			Step();
			EXPECT_FALSE(buttons_->GetSkipHint()->hidden);
			Press({"menu_cancel"});
			EXPECT_FALSE(buttons_->skipRequested);
			EXPECT_TRUE(Press({"skip"}));
			EXPECT_TRUE(buttons_->skipRequested);
			// The next input without a press closes the scene's offer.
			Press({});
			EXPECT_FALSE(buttons_->skipRequested);
			EXPECT_FALSE(buttons_->deathShown);

			// Past the hint's time the next press only shows it again.
			Press({"skip"});
			for (int i = 0; i < 100; ++i)
				Step();
			EXPECT_EQ(buttons_->GetSkipHintTime(), 0.0f);
			Press({"skip"});
			EXPECT_FALSE(buttons_->skipRequested);
			EXPECT_EQ(buttons_->GetSkipHintTime(), 3.0f);

			// A suppressed hint is not shown, but presses still confirm.
			buttons_ = std::make_shared<ButtonsUI>(*components_);
			buttons_->skipHintSuppressed = true;
			Step();
			Press({"skip"});
			EXPECT_FALSE(buttons_->skipRequested);
			Step();
			EXPECT_TRUE(buttons_->GetSkipHint()->hidden);
			Press({"skip"});
			EXPECT_TRUE(buttons_->skipRequested);
		}
	}
}
