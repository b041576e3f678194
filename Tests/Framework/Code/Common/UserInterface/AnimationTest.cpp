/*
 * Tests two widgets built from a property list: one that plays a sprite and one that draws a frame
 * around its rectangle. Both read their option when constructed, by exact text, and an unknown
 * value falls back to the default. Behaviour over time is driven by calling Update with fixed
 * steps of 0.1 s, so the expected frames and colours can be worked out by hand.
 */
#include "WidgetTestSupport.h"

#include "Common/Graphics/Frame.h"
#include "Common/UserInterface/Animation.h"
#include "Common/UserInterface/FrameMenuItem.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		// "spin" plays frames 0 to 4 at 10 a second; its part "wheel" has a
		// timeline of its own, frames 0 to 3.
		constexpr const char* SpinSet = R"(
			<Definition Name="leaf" FrameCount="1"/>
			<Definition Name="wheel" FrameCount="4">
				<Instance Name="spoke" Definition="leaf" LastFrame="3"><Keyframe Last="3"/></Instance>
			</Definition>
			<Definition Name="spin" FrameCount="5">
				<Instance Name="wheel" Definition="wheel" LastFrame="4"><Keyframe Last="4"/></Instance>
				<Shape Name="bounds" Kind="3"><Keyframe Last="4"/><Points>0 0 50 0 50 50 0 50</Points></Shape>
			</Definition>)";

		using AnimationTest = test::WidgetFixture;

		TEST_F(AnimationTest, TheModeSaysHowTheSpritePlaysAndAnUnknownOneLoops)
		{
			manager_ = Manager(SpinSet);
			struct Case
			{
				const char* mode;
				bool warns;
				bool once;
				bool restartsParts;
				// After 0.7 s: seven frames on.
				std::uint32_t frameAfter;
			} cases[] = {
				{"loop", false, false, false, 2},
				{"", false, false, false, 2},
				{"once", false, true, false, 4},
				{"play_all", false, false, true, 2},
				{"Loop", true, false, false, 2},
				{"loops", true, false, false, 2},
				{"ONCE", true, false, false, 2},
			};
			// Seven steps move the five-frame sprite seven frames on: looping gives 7 mod 5 = 2,
			// while "once" stops at the last frame, 4. The empty mode loops like "loop" and brings
			// no warning.
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.mode);
				log_.Sink().Clear();
				boost::intrusive_ptr<Sprite> sprite = manager_->CreateSprite("spin");
				Sprite& wheel = sprite->GetChild(0);
				// Put at a frame other than 0 and stopped, so that a part that was restarted can
				// be told from one that was left alone.
				wheel.frame = 2;
				wheel.playing = false;
				const auto animation = std::make_shared<Animation>(
					*components_, nullptr, Properties({{"mode", c.mode}}), SpriteRef(sprite));
				EXPECT_TRUE(animation->children.empty()) << "its parts make no widgets";
				EXPECT_EQ(log_.CountContaining(std::string("WARNING: Invalid animation mode: ") + c.mode + "\n"),
					c.warns ? 1u : 0u);
				EXPECT_TRUE(sprite->playing);
				EXPECT_EQ(sprite->frame, 0u);
				EXPECT_EQ(sprite->stopAtEnd, c.once);
				EXPECT_EQ(wheel.frame, c.restartsParts ? 0u : 2u);
				EXPECT_EQ(wheel.playing, c.restartsParts);

				UpdateContext step = Step(0.1f);
				for (int i = 0; i < 7; ++i)
					animation->Update(step);
				EXPECT_EQ(sprite->frame, c.frameAfter);
				EXPECT_EQ(sprite->playing, !c.once);
			}
		}

		using FrameMenuItemTest = test::WidgetFixture;

		TEST_F(FrameMenuItemTest, OnlyExactlyTrueGivesCustomCorners)
		{
			const std::pair<const char*, bool> cases[] = {
				{"true", true}, {"True", false}, {"TRUE", false}, {"true ", false}, {"1", false}, {"", false}};
			for (const auto& [value, custom] : cases)
			{
				const FrameMenuItem item(*components_, nullptr, Properties({{"customcorners", value}}), SpriteRef());
				// The cast gives null when the frame is of another type, so this checks which
				// class the constructor chose.
				EXPECT_EQ(dynamic_cast<const FrameCustomCorners*>(item.frame.get()) != nullptr, custom) << value;
				EXPECT_EQ(item.frame->mode, 0) << value;
			}
		}

		TEST_F(FrameMenuItemTest, TheFrameFadesWithItsParentAndFollowsTheRectangle)
		{
			auto parent = std::make_shared<test::RecordingItem>(fpRect{0.0f, 0.0f, 400.0f, 300.0f}, *components_);
			auto item = std::make_shared<FrameMenuItem>(*components_, parent.get(), MenuProperties(), SpriteRef());
			parent->AddChild(item);
			item->SetScreenRect(fpRect{10.0f, 20.0f, 30.0f, 40.0f});
			UpdateContext step = Step(0.1f);

			// An opaque parent leaves an opaque colour as it is.
			item->frame->color = Color32{10, 20, 30, 255};
			item->Update(step);
			EXPECT_EQ(item->frame->color, (Color32{10, 20, 30, 255}));
			EXPECT_EQ(item->frame->rect, (fpRect{10.0f, 20.0f, 30.0f, 40.0f}));

			// Half of 255 is 127.5, cut to 127. The four channels get the same value, so the
			// item's own 10, 20, 30 is replaced by a faded white and not scaled.
			parent->color.a = 0.5f;
			item->Update(step);
			EXPECT_EQ(item->frame->color, (Color32{127, 127, 127, 127}));

			// Back to opaque: a translucent colour is rewritten to white.
			parent->color.a = 1.0f;
			item->Update(step);
			EXPECT_EQ(item->frame->color, Color32::White());
		}
	}
}
