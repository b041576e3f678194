/*
 * Drives single rows of an options screen by hand: toggle, slider, text label and key binding. The
 * rows are built from the sprite definitions below, reach their settings through callbacks that
 * record what they are given, and then receive activations, input and selection calls directly
 * from the test. Key-binding rows also share static state, the active column and whether to keep
 * it, which carries the chosen column from one row to the next. The last test takes away children
 * that a row needs and expects it to do nothing.
 */
#include "IndicatorTestSupport.h"

#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/OptionsKeyBinding.h"
#include "Common/UserInterface/OptionsLabel.h"
#include "Common/UserInterface/OptionsSlider.h"
#include "Common/UserInterface/OptionsToggle.h"
#include "Common/UserInterface/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace vek
{
	namespace
	{
		// Each row's children are boxes of 100 × 50 side by side; the key-binding
		// row has the looks idle, selected and activated.
		constexpr const char* RowDefinitions = R"(
			<Definition Name="box" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 100 0 100 50 0 50</Points></Shape>
			</Definition>
			<Definition Name="track" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 200 0 200 20 0 20</Points></Shape>
				<Shape Name="range" Kind="0"><Keyframe/><Points>0 10 200 10</Points></Shape>
			</Definition>
			<Definition Name="options_toggle" FrameCount="2">
				<Instance Name="label_header" Definition="box" LastFrame="1"><Keyframe Last="1"/></Instance>
				<Instance Name="button_item" Definition="box" LastFrame="1"><Keyframe Last="1" X="120"/></Instance>
				<Label Frame="0" Name="idle"/><Label Frame="1" Name="selected"/>
			</Definition>
			<Definition Name="options_toggle_bare" FrameCount="1">
				<Instance Name="label_header" Definition="box"><Keyframe/></Instance>
			</Definition>
			<Definition Name="options_slider" FrameCount="1">
				<Instance Name="slider_item" Definition="track"><Keyframe X="120"/></Instance>
			</Definition>
			<Definition Name="options_label" FrameCount="1">
				<Instance Name="label_header" Definition="box"><Keyframe/></Instance>
				<Instance Name="label_text" Definition="box"><Keyframe X="120"/></Instance>
			</Definition>
			<Definition Name="options_key_binding" FrameCount="3">
				<Instance Name="label_header" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
				<Instance Name="button_item" Definition="box" LastFrame="2"><Keyframe Last="2" X="0"/></Instance>
				<Instance Name="button_set1" Definition="box" LastFrame="2"><Keyframe Last="2" X="120"/></Instance>
				<Instance Name="button_set2" Definition="box" LastFrame="2"><Keyframe Last="2" X="240"/></Instance>
				<Instance Name="label_action1_big" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
				<Instance Name="label_action1_medium" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
				<Instance Name="label_action1_small" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
				<Instance Name="label_action2_big" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
				<Instance Name="label_action2_medium" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
				<Instance Name="label_action2_small" Definition="box" LastFrame="2"><Keyframe Last="2"/></Instance>
				<Label Frame="0" Name="idle"/><Label Frame="1" Name="selected"/><Label Frame="2" Name="activated"/>
			</Definition>)";

		// A key-binding row without its second binding button.
		constexpr const char* BrokenKeyBinding = R"(
			<Definition Name="box" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 100 0 100 50 0 50</Points></Shape>
			</Definition>
			<Definition Name="options_key_binding" FrameCount="1">
				<Instance Name="button_item" Definition="box"><Keyframe/></Instance>
				<Instance Name="button_set1" Definition="box"><Keyframe X="120"/></Instance>
			</Definition>)";

		// Holds the sprite set of the rows and the requests that key-binding rows send. "jump" has
		// two keys and "fire" has one, so the tests can meet both a filled and an empty second
		// binding.
		class OptionsTest : public test::IndicatorFixture
		{
		protected:
			void SetUp() override
			{
				IndicatorFixture::SetUp();
				// Done before a test builds a row, since the rows' button, label and slider
				// children are expected to be real widgets.
				MenuTools::RegisterWidgetFactories();
				rows_ = Manager(RowDefinitions, "FrameRate=\"10\"", "Menus/Options");
				Mount();
				// The order of binding decides the columns: Key.Space becomes the first binding of
				// "jump" and Key.W the second.
				input_.Controls().Bind("jump", "Key.Space");
				input_.Controls().Bind("jump", "Key.W");
				input_.Controls().Bind("fire", "Key.F");
				// Emptied last, so that a test's log checks do not see what the setup logged.
				log_.Sink().Clear();
			}

			using Request = std::tuple<std::int32_t, std::string, std::string, std::string>;

			// The callback captures the fixture and stores each request as the mode, the action,
			// the key of the column concerned and the key of the other column. For the second
			// column of "jump" that gives Key.W, then Key.Space.
			std::shared_ptr<OptionsKeyBinding> KeyBindingRow(const std::string& action)
			{
				return std::make_shared<OptionsKeyBinding>(*components_, *rows_, "plain", "plain_desc", action,
					[this](std::int32_t mode, const std::string& controls, const std::string& key,
						const std::string& otherKey) { requests_.emplace_back(mode, controls, key, otherKey); },
					0);
			}

			std::shared_ptr<SpriteManager> rows_;
			std::vector<Request> requests_;
		};

		TEST_F(OptionsTest, AToggleFlipsOnEveryActivationUnlessSwitchingOffIsBarred)
		{
			for (bool allowSwitchOff : {true, false})
			{
				// Declared before the row, whose callback refers to it, so that it is destroyed
				// after the row.
				std::vector<bool> written;
				OptionsToggle row(*components_, *rows_, "plain", "plain_desc", "options_toggle", nullptr,
					[&written](bool value) { written.push_back(value); });
				row.allowSwitchOff = allowSwitchOff;
				ASSERT_NE(row.button, nullptr);
				for (int i = 0; i < 3; ++i)
					row.Activate();
				// The row starts switched off. Three activations write true, false, true when
				// switching off is allowed; otherwise the first writes true and the other two
				// write nothing. Both runs end switched on.
				const std::vector<bool> expected =
					allowSwitchOff ? std::vector<bool>{true, false, true} : std::vector<bool>{true};
				EXPECT_EQ(written, expected) << allowSwitchOff;
				EXPECT_TRUE(row.button->toggled) << allowSwitchOff;
			}
		}

		TEST_F(OptionsTest, ARefreshedToggleShowsTheSettingWithoutWritingIt)
		{
			int writes = 0;
			OptionsToggle row(*components_, *rows_, "plain", "plain_desc", "options_toggle", [] { return true; },
				[&writes](bool) { ++writes; });
			// The getter returns true while the button is still off, so the refresh has to change
			// the look. The write count proves that this change does not go back out through the
			// setter.
			row.RefreshFromSetting();
			EXPECT_TRUE(row.button->toggled);
			EXPECT_EQ(writes, 0);
		}

		TEST_F(OptionsTest, ASliderAppliesOnReleaseOnceWithTheLastValueOrAtEveryChange)
		{
			for (std::int32_t applyOnRelease : {1, 0})
			{
				std::vector<float> written;
				// The sprite set comes before the components here, the reverse of the toggle row's
				// order.
				OptionsSlider row(*rows_, *components_, "plain", "plain_desc", applyOnRelease, nullptr,
					[&written](float value) { written.push_back(value); });
				ASSERT_NE(row.slider, nullptr);

				// A drag from 0.2 to 0.8, the pointer held throughout.
				UserInput held;
				held.leftDown = true;
				for (float value : {0.2f, 0.5f, 0.8f})
				{
					// Calls the slider's callback as a moving handle would, then gives the row an
					// update with the pointer still down, which must not count as a release.
					row.slider->onValueChanged(value);
					row.HandleInput(held);
				}
				UserInput released;
				released.leftReleased = true;
				row.HandleInput(released);
				// The second release has no new value waiting, so it must not write 0.8 again.
				row.HandleInput(released);

				// With apply on release, 0.2 and 0.5 are dropped and 0.8 is written once. Without
				// it, all three are written as they come and the release adds nothing.
				const std::vector<float> expected =
					applyOnRelease ? std::vector<float>{0.8f} : std::vector<float>{0.2f, 0.5f, 0.8f};
				EXPECT_EQ(written, expected) << applyOnRelease;
			}
		}

		TEST_F(OptionsTest, ARefreshedSliderClampsTheSettingAndCallsNothing)
		{
			int writes = 0;
			OptionsSlider row(*rows_, *components_, "plain", "plain_desc", 0, [] { return 1.4f; },
				[&writes](float) { ++writes; });
			// The getter's 1.4 lies above the slider's range and must end as 1.0, without the
			// clamped value being written back to the setting.
			row.RefreshFromSetting();
			EXPECT_EQ(row.slider->value, 1.0f);
			EXPECT_EQ(writes, 0);
		}

		TEST_F(OptionsTest, ALabelRowShowsItsTextInItsFontAndIsNotSelectable)
		{
			OptionsLabel row(*rows_, *components_, "plain", "plain_desc", "v1.0", "big");
			ASSERT_NE(row.text, nullptr);
			EXPECT_EQ(row.text->GetDisplayText(), "v1.0");
			EXPECT_EQ(row.text->font, fonts_.GetFont("big"));
			EXPECT_FALSE(row.IsSelectable());
		}

		TEST_F(OptionsTest, SelectingAKeyBindingRowWalksItsBindingsWithTheMenuActions)
		{
			const auto row = KeyBindingRow("jump");
			ASSERT_FALSE(row->inert);
			// Selection skips the idle look: the row is activated at once and its first binding is
			// marked, while the row's own button stays unselected.
			row->OnSelected();
			EXPECT_EQ(row->GetAnimationName(), "activated");
			EXPECT_TRUE(row->set1->selected && row->set1->toggled);
			EXPECT_FALSE(row->set2->selected || row->button->selected);
			EXPECT_EQ(OptionsKeyBinding::activeColumn, 1);

			UserInput right = Pressed({"menu_right"});
			EXPECT_TRUE(row->HandleInput(right));
			EXPECT_TRUE(row->set2->selected && row->set2->toggled);
			EXPECT_FALSE(row->set1->selected || row->set1->toggled);
			EXPECT_EQ(OptionsKeyBinding::activeColumn, 2);
			// One move to the other column plays one cue. The count is checked again below to show
			// that a move that goes nowhere is silent.
			EXPECT_EQ(sounds_->Cues(), std::vector<std::string>{"menu_select"});

			// At the last column a further "menu_right" is taken and changes nothing.
			right = Pressed({"menu_right"});
			EXPECT_TRUE(row->HandleInput(right));
			EXPECT_TRUE(row->set2->selected);
			EXPECT_EQ(sounds_->Cues().size(), 1u);

			// With the second column active, accept asks for a new key and info asks to clear the
			// present one. The row changes no binding itself; it passes the request on with both
			// current keys.
			UserInput accept = Pressed({"menu_accept"});
			EXPECT_TRUE(row->HandleInput(accept));
			UserInput info = Pressed({"menu_info"});
			EXPECT_TRUE(row->HandleInput(info));
			const std::vector<Request> expected = {
				{OptionsKeyBinding::BindSecond, "jump", "Key.W", "Key.Space"},
				{OptionsKeyBinding::ClearSecond, "jump", "Key.W", "Key.Space"},
			};
			EXPECT_EQ(requests_, expected);

			row->OnDeselected();
			EXPECT_FALSE(row->set1->toggled || row->set2->toggled);
			EXPECT_FALSE(row->IsHighlighted());
		}

		TEST_F(OptionsTest, ABindingButtonsFirstActivationOnlyMarksItThenItAsks)
		{
			const auto row = KeyBindingRow("jump");
			ASSERT_FALSE(row->set1->toggled);
			// The row was not selected beforehand, so this first activation has to activate the
			// row and mark the button. No request may go out yet, or a single click would already
			// ask for a key.
			row->set1->Activate();
			EXPECT_TRUE(row->set1->toggled);
			EXPECT_TRUE(requests_.empty());
			EXPECT_EQ(row->GetAnimationName(), "activated");

			row->set1->Activate();
			ASSERT_EQ(requests_.size(), 1u);
			EXPECT_EQ(requests_[0], (Request{OptionsKeyBinding::BindFirst, "jump", "Key.Space", "Key.W"}));

			// No column was chosen with the menu actions here. The clear request goes to the first
			// binding because activating its button made that column the active one.
			UserInput info = Pressed({"menu_info"});
			row->HandleInput(info);
			ASSERT_EQ(requests_.size(), 2u);
			EXPECT_EQ(std::get<0>(requests_[1]), OptionsKeyBinding::ClearFirst);
		}

		TEST_F(OptionsTest, MovingDownFromTheSecondBindingSelectsTheSecondBindingOfTheNextRow)
		{
			const auto first = KeyBindingRow("jump");
			const auto second = KeyBindingRow("fire");
			first->OnSelected();
			UserInput right = Pressed({"menu_right"});
			first->HandleInput(right);
			ASSERT_TRUE(first->set2->selected);

			UserInput down = Pressed({"menu_down"});
			// The row leaves "menu_down" untaken so that the menu can act on it, but still notes
			// in the static keepColumn that the next row should open on the same column.
			EXPECT_FALSE(first->HandleInput(down)) << "the menu moves the selection";
			EXPECT_TRUE(OptionsKeyBinding::keepColumn);
			// The old row is deselected before the new one is selected, and the kept column has to
			// survive that step.
			first->OnDeselected();
			second->OnSelected();
			// "fire" has no second key, yet its second binding is selected: the column is kept
			// whether or not it is filled. A row selected without a kept column starts at its
			// first binding, as in the test above.
			EXPECT_TRUE(second->set2->selected && second->set2->toggled);
			EXPECT_FALSE(second->set1->selected || second->button->selected);
			EXPECT_EQ(second->GetAnimationName(), "activated");
		}

		TEST_F(OptionsTest, AnIdleRowActivatesOnAcceptOrRight)
		{
			for (const char* action : {"menu_accept", "menu_right"})
			{
				const auto row = KeyBindingRow("jump");
				// Set by hand, because OnSelected would go straight to the activated look and
				// leave no idle row to test.
				row->button->selected = true;
				UserInput input = Pressed({action});
				EXPECT_TRUE(row->HandleInput(input)) << action;
				EXPECT_EQ(row->GetAnimationName(), "activated") << action;
				EXPECT_TRUE(row->set1->selected) << action;
				EXPECT_FALSE(row->button->selected) << action;
			}
		}

		TEST_F(OptionsTest, ChangedKeysHideTheActionLabelsAndTheIndicatorsShowThem)
		{
			const auto row = KeyBindingRow("jump");
			UpdateContext step = Step(0.1f);
			// The first update finds the two bound keys, records them as shown and hands the
			// display over to the indicators, so the text labels must be hidden.
			row->Update(step);
			for (Label* label : row->actionLabels1)
				EXPECT_TRUE(label->hidden);
			EXPECT_EQ(row->shownKey1, "Key.Space");
			EXPECT_EQ(row->shownKey2, "Key.W");
			// Each indicator stands on its binding button and fits into it.
			EXPECT_EQ(row->indicator1->position, row->set1->screenRect.Center());
			const fpRect glyphs = row->indicator2->GetGlyphBounds();
			// The small margin allows for float rounding in the scaled glyph sizes.
			EXPECT_LE(glyphs.width, row->set2->screenRect.width + 0.01f);
			EXPECT_LE(glyphs.height, row->set2->screenRect.height + 0.01f);
		}

		TEST_F(OptionsTest, ARowSpriteWithoutARequiredChildLogsAndStaysInert)
		{
			// The sprite has its header but no button_item. The setter fails the test if it is
			// called, so the calls below need no write count.
			OptionsToggle toggle(*components_, *rows_, "plain", "plain_desc", "options_toggle_bare", nullptr,
				[](bool) { ADD_FAILURE() << "an inert row wrote its setting"; });
			EXPECT_TRUE(toggle.inert);
			EXPECT_TRUE(log_.Contains("ERROR: Options row options_toggle_bare has no child button_item"));
			toggle.Activate();
			toggle.OnSelected();
			EXPECT_FALSE(toggle.IsHighlighted());

			// Kept in a local variable declared before the row, so that the sprite set outlives
			// the row built from it.
			const auto broken = Manager(BrokenKeyBinding, "FrameRate=\"10\"", "Menus/Broken");
			Mount();
			OptionsKeyBinding row(*components_, *broken, "plain", "plain_desc", "jump",
				[](std::int32_t, const std::string&, const std::string&, const std::string&) {
					ADD_FAILURE() << "an inert row asked for a binding";
				},
				0);
			EXPECT_TRUE(row.inert);
			// Both messages are expected, so the search for children must go on after the first
			// one is missing.
			EXPECT_TRUE(log_.Contains("has no child button_set2"));
			EXPECT_TRUE(log_.Contains("has no child label_action2_small"));
			// Both actions are pressed at once: either would send a request from a working row
			// with an active binding, whereas this one must leave the input untaken.
			UserInput accept = Pressed({"menu_accept", "menu_info"});
			EXPECT_FALSE(row.HandleInput(accept));
			// From here on no result is checked. The calls pass if they get through selection,
			// update, drawing and deselection without using the missing children.
			row.OnSelected();
			UpdateContext step = Step(0.1f);
			row.Update(step);
			test::RecordingTextureBatch batch;
			DrawContext context = Context(batch);
			batch.Begin();
			row.Draw(context);
			batch.End();
			row.OnDeselected();
		}
	}
}
