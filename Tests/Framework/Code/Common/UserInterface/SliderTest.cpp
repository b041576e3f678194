/*
 * Checks sliders built from small sprite definitions that differ only in their "range" track. The
 * track is read into an orientation and two end points; pointer input is projected onto it to give
 * a value from 0 to 1, and menu keys step the value once Activate has switched adjusting mode on.
 * Update then places the knob and picks its animation, so the tests call it before looking at the
 * knob. Value changes and sounds are recorded by the fixture and compared with what each input
 * should cause.
 */
#include "WidgetTestSupport.h"

#include "Common/UserInterface/MenuSelection.h"
#include "Common/UserInterface/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Sliders over (90, 40, 220, 20) whose "range" runs as their names say,
		// with a 20 by 20 knob centred on its origin showing "idle", "active"
		// and "frozen" on frames 0 to 2.
		std::string SliderSet()
		{
			std::string set = R"(
				<Definition Name="leaf" FrameCount="1"/>
				<Definition Name="knob" FrameCount="3">
					<Instance Name="timeline" Definition="leaf" LastFrame="2"><Keyframe Last="2"/></Instance>
					<Label Frame="0" Name="idle"/><Label Frame="1" Name="active"/><Label Frame="2" Name="frozen"/>
					<Shape Name="bounds" Kind="3"><Keyframe/><Points>-10 -10 10 -10 10 10 -10 10</Points></Shape>
				</Definition>)";
			// Each track is a list of x y pairs. The last three are the odd ones: "point" has two
			// equal ends, "bent" has three points and "bare" has no range shape at all.
			const std::pair<const char*, const char*> tracks[] = {{"horizontal", "100 50 300 50"},
				{"vertical", "100 50 100 250"}, {"diagonal", "100 50 200 150"}, {"point", "100 50 100 50"},
				{"bent", "100 50 200 50 300 60"}, {"bare", nullptr}};
			for (const auto& [name, points] : tracks)
			{
				set += std::string("<Definition Name=\"") + name + "\" FrameCount=\"1\">" +
					   R"(<Instance Name="knob" Definition="knob" X="100" Y="50"><Keyframe/></Instance>
					   <Shape Name="bounds" Kind="3"><Keyframe/><Points>90 40 310 40 310 60 90 60</Points></Shape>)";
				// A null text leaves the shape out entirely, which is different from a shape
				// without points.
				if (points != nullptr)
					set += std::string(R"(<Shape Name="range" Kind="0"><Keyframe/><Points>)") + points + "</Points></Shape>";
				set += "</Definition>";
			}
			return set;
		}

		// The sliders of the set, with the activate sound "menu_activate" and
		// their value changes recorded.
		class SliderTest : public test::WidgetFixture
		{
		protected:
			void SetUp() override
			{
				// The base set-up comes first because the components and the sprite manager used
				// below depend on it.
				WidgetFixture::SetUp();
				components_->sounds.activate = InternString("menu_activate");
				manager_ = Manager(SliderSet());
			}

			std::shared_ptr<Slider> Make(const std::string& name)
			{
				auto slider = std::make_shared<Slider>(*components_, nullptr, MenuProperties(),
					SpriteRef(manager_->CreateSprite(name)));
				// The callback holds the fixture's address, so the slider must not change its
				// value after the test object is gone.
				slider->onValueChanged = [this](float value) { changes_.push_back(value); };
				return slider;
			}

			// Takes the record by value so that a temporary from Pressed can be passed to
			// HandleInput, which wants a reference. What the item changes in the record is lost;
			// tests that need it call HandleInput themselves.
			static bool Feed(MenuItem& item, UserInput input) { return item.HandleInput(input); }

			std::vector<float> changes_;
		};

		TEST_F(SliderTest, TheTrackGivesTheOrientationAndABadTrackWarns)
		{
			struct Case
			{
				const char* name;
				std::int32_t orientation;
				bool warns;
			} cases[] = {
				{"horizontal", Slider::Horizontal, false},
				{"vertical", Slider::Vertical, false},
				{"diagonal", Slider::Free, false},
				{"point", Slider::Free, false},
				{"bent", Slider::Free, true},
				{"bare", Slider::Free, true},
			};
			for (const Case& c : cases)
			{
				// Emptied in each round so that the counts belong to this slider alone. The two
				// updates below must not raise them.
				log_.Sink().Clear();
				const auto slider = Make(c.name);
				EXPECT_EQ(slider->orientation, c.orientation) << c.name;
				EXPECT_EQ(log_.CountContaining("WARNING: Slider range marker non-existant or invalid.\n"),
					c.warns ? 1u : 0u)
					<< c.name << ::testing::PrintToString(log_.Lines());
				ASSERT_NE(slider->knob, nullptr) << c.name;
				// Read again every update, but reported once.
				UpdateContext step = Step(0.1f);
				slider->Update(step);
				slider->Update(step);
				EXPECT_EQ(log_.CountContaining("Slider range marker"), c.warns ? 1u : 0u) << c.name;
			}
			const auto slider = Make("horizontal");
			EXPECT_EQ(slider->rangeStart, (fpVector2{100.0f, 50.0f}));
			EXPECT_EQ(slider->rangeEnd, (fpVector2{300.0f, 50.0f}));
		}

		TEST_F(SliderTest, APressedPointerSetsTheValueAlongTheTrackAndKeepsTheDragFromScrolling)
		{
			const auto slider = Make("horizontal");
			UserInput input;
			// The track runs from x 100 to 300, so the value is (150 - 100) / 200 = 0.25. Being 5
			// below the track makes no difference.
			input.pointer = fpVector2{150.0f, 55.0f};
			input.hover = input.leftDown = input.leftPressed = input.dragging = true;
			EXPECT_TRUE(slider->HandleInput(input));
			EXPECT_FLOAT_EQ(slider->value, 0.25f);
			// The slider clears the flag in the caller's own record, so whatever handles the
			// record next sees no drag.
			EXPECT_FALSE(input.dragging);

			// Dragged past the end while held: clamped to 1.
			input.pointer = fpVector2{400.0f, 55.0f};
			input.leftPressed = false;
			// Unclamped this would be (400 - 100) / 200 = 1.5. The button is held but no longer
			// newly pressed, so the drag goes on from the first call.
			slider->HandleInput(input);
			EXPECT_EQ(changes_, (std::vector<float>{0.25f, 1.0f}));
			EXPECT_TRUE(sounds_->calls.empty()) << "dragging plays nothing";

			// The knob's centre follows the value.
			slider->value = 0.5f;
			UpdateContext step = Step(0.1f);
			// The knob moves only in Update. Half of the track is x 100 + 0.5 × 200 = 200, and its
			// bounds reach 10 to each side of that.
			slider->Update(step);
			const fpRect& knob = slider->knob->screenRect;
			EXPECT_FLOAT_EQ(knob.x + knob.width / 2.0f, 200.0f);
			EXPECT_FLOAT_EQ(knob.y + knob.height / 2.0f, 50.0f);
			EXPECT_FLOAT_EQ(knob.width, 20.0f);
		}

		TEST_F(SliderTest, AdjustingModeStepsTheValueWithTheTracksDirections)
		{
			const auto slider = Make("horizontal");
			slider->value = 0.25f;
			EXPECT_FALSE(Feed(*slider, Pressed({"menu_right"}))) << "not adjusting yet";
			slider->Activate();
			EXPECT_TRUE(slider->toggled);
			EXPECT_EQ(sounds_->Cues(), std::vector<std::string>{"menu_activate"});

			// One press steps the value by 0.1, from 0.25 to 0.35, and plays the second sound; the
			// first came from Activate.
			EXPECT_TRUE(Feed(*slider, Pressed({"menu_right"})));
			EXPECT_FLOAT_EQ(slider->value, 0.35f);
			EXPECT_EQ(sounds_->calls.size(), 2u);
			EXPECT_FALSE(Feed(*slider, Pressed({"menu_down"}))) << "not this track's axis";

			// At the end nothing changes, nothing plays, and the input is taken.
			slider->value = 1.0f;
			// Forgets the change to 0.35, so that an empty list proves the press at the end
			// reported nothing.
			changes_.clear();
			EXPECT_TRUE(Feed(*slider, Pressed({"menu_right"})));
			EXPECT_EQ(slider->value, 1.0f);
			EXPECT_TRUE(changes_.empty());
			EXPECT_EQ(sounds_->calls.size(), 2u);

			// The knob shows adjusting mode.
			UpdateContext step = Step(0.1f);
			slider->Update(step);
			EXPECT_EQ(slider->knob->GetAnimationName(), "active");

			EXPECT_TRUE(Feed(*slider, Pressed({"menu_cancel"})));
			EXPECT_FALSE(slider->toggled);
			slider->Update(step);
			EXPECT_EQ(slider->knob->GetAnimationName(), "idle");
		}

		TEST_F(SliderTest, ADiagonalTrackIsNeverSteppedButStillDragged)
		{
			const auto slider = Make("diagonal");
			slider->Activate();
			// Adjusting mode is on here, so it is the track's direction that makes the slider
			// refuse both keys.
			EXPECT_FALSE(Feed(*slider, Pressed({"menu_right"})));
			EXPECT_FALSE(Feed(*slider, Pressed({"menu_down"})));
			EXPECT_EQ(slider->value, 0.0f);

			UserInput input;
			input.pointer = fpVector2{150.0f, 50.0f};
			input.hover = input.leftDown = input.leftPressed = true;
			// The pointer is (50, 0) from the start of a track that runs (100, 100). The
			// projection is 50 × 100 / (100² + 100²) = 0.25.
			slider->HandleInput(input);
			EXPECT_FLOAT_EQ(slider->value, 0.25f) << "the projection onto the track";
		}

		TEST_F(SliderTest, LosingTheSelectionEndsAdjustingMode)
		{
			MenuItem root(fpRect{0.0f, 0.0f, 400.0f, 400.0f}, *components_);
			const auto slider = Make("vertical");
			root.AddChild(slider);
			const auto other = AddButton(root, "other", fpRect{0.0f, 300.0f, 50.0f, 50.0f});
			// The selection needs a second item to move to, which is why the button is added to
			// the root before it is made.
			MenuSelection selection(root, MenuSelection::MenuFlags);
			ASSERT_TRUE(selection.Select(slider));
			slider->Activate();
			// On a vertical track that runs downwards, down raises the value, here from 0 to 0.1.
			EXPECT_TRUE(Feed(*slider, Pressed({"menu_down"})));
			EXPECT_FLOAT_EQ(slider->value, 0.1f);

			ASSERT_TRUE(selection.Select(other));
			EXPECT_FALSE(slider->toggled);
			EXPECT_FALSE(slider->selected);
		}
	}
}
