/*
 * Builds small sprite trees from XML sets and checks how they play, blend, transform, draw, answer
 * shape queries and sound their cues. The fixture tests let Create write a set at 10 frames a
 * second, then change public fields of the sprite, call Update and read the results back; the two
 * keyframe tests call Lerp directly. Update moves the timeline by its first argument and refreshes
 * world matrices and colours, so drawing and shape checks come after it, and an Update of 0
 * refreshes without moving time. The sound player is set on the class, not on one sprite.
 */
#include "SpriteTestSupport.h"

#include "Common/Shared/MatrixTools.h"

#include "Support/RecordingSoundPlayer.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::SpriteFixture;

		// A timeline of four frames (one child on frames 0 to 3) at 10 frames a
		// second, with labels past its end, and one without children.
		const char* const TimelineSet = R"(
			<Definition Name="t" FrameCount="10">
				<Instance Name="c" Definition="leaf" LastFrame="3"><Keyframe Last="3"/></Instance>
				<Label Frame="1" Name="early"/><Label Frame="8" Name="late"/><Label Frame="9" Name="bottom_screen"/>
			</Definition>
			<Definition Name="leaf"/>)";

		using SpriteTimelineTest = SpriteFixture;

		TEST_F(SpriteTimelineTest, AdvancesWrapsStopsAndRunsBackwards)
		{
			struct Case
			{
				const char* what;
				float startTime;
				float speed;
				float dt;
				bool stopAtEnd;
				std::uint32_t frame;
				float time;
				bool playing;
				bool finished;
			};
			// With 0.1 s a frame the four frames last 0.4 s. 0.35 + 0.1 = 0.45 wraps to 0.05 when
			// looped, but a single run stays on frame 3 and keeps the 0.45. Backwards the time is
			// left negative and the frame follows division that cuts toward zero: -0.15 / 0.1
			// gives -1, which wraps to frame 3, while -0.05 / 0.1 gives 0, so the sprite stays on
			// frame 0.
			const Case cases[] = {
				{"into a frame", 0.0f, 1.0f, 0.25f, false, 2, 0.25f, true, false},
				{"past the end, looped", 0.35f, 1.0f, 0.1f, false, 0, 0.05f, true, false},
				{"past the end, once", 0.35f, 1.0f, 0.1f, true, 3, 0.45f, false, true},
				{"back past a whole frame", 0.0f, -1.0f, 0.15f, false, 3, -0.15f, true, false},
				{"back within a frame", 0.0f, -1.0f, 0.05f, false, 0, -0.05f, true, false},
			};
			const boost::intrusive_ptr<Sprite> sprite = Create(TimelineSet, "t");
			// The last index comes from the child's range, 0 to 3, not from FrameCount="10". The
			// times in the cases rest on this and on the 0.1 s frame, hence the assertions before
			// the loop.
			ASSERT_EQ(sprite->lastFrameIndex, 3u);
			ASSERT_FLOAT_EQ(sprite->frameDuration, 0.1f);
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				// One sprite serves the whole table, so each case first clears what the last one
				// left, such as finished. Time and speed are written after Play so that nothing
				// Play sets can replace the case's own start.
				sprite->ResetTimeline();
				sprite->Play(0, c.stopAtEnd);
				sprite->time = c.startTime;
				sprite->speed = c.speed;
				sprite->Update(c.dt, false, true);
				EXPECT_EQ(sprite->frame, c.frame);
				EXPECT_NEAR(sprite->time, c.time, 1e-5);
				EXPECT_EQ(sprite->playing, c.playing);
				EXPECT_EQ(sprite->finished, c.finished);
			}

			// A timeline of one frame ends at once when played once.
			const boost::intrusive_ptr<Sprite> still = manager_->CreateSprite("leaf");
			still->Play(0, true);
			still->Update(0.5f, false, true);
			EXPECT_FALSE(still->playing);
			EXPECT_TRUE(still->finished);
			EXPECT_EQ(still->frame, 0u);
		}

		TEST_F(SpriteTimelineTest, LabelsClampToTheTimelineAndUnknownOnesAreLogged)
		{
			const boost::intrusive_ptr<Sprite> sprite = Create(TimelineSet, "t");
			// FindLabel gives the frame as written in the set, 8, even though the timeline ends at
			// 3; the clamping belongs to the jump. The 7 for "early" comes from the stretch
			// between its label at 1 and the next one at 8.
			EXPECT_EQ(sprite->FindLabel(InternString("late")), 8);
			EXPECT_EQ(sprite->FindAnimation(InternString("early")), 7);

			// The jump to frame 8 is cut to the last frame, 3, and the time is set to match: 3 *
			// 0.1 = 0.3. Going to a label leaves the sprite standing, while PlayLabel below starts
			// it and makes it stop at the end.
			EXPECT_TRUE(sprite->GotoLabel("late"));
			EXPECT_EQ(sprite->frame, 3u);
			EXPECT_FLOAT_EQ(sprite->time, 0.3f);
			EXPECT_FALSE(sprite->playing);

			EXPECT_TRUE(sprite->PlayLabel("early"));
			EXPECT_EQ(sprite->frame, 1u);
			EXPECT_TRUE(sprite->playing);
			EXPECT_TRUE(sprite->stopAtEnd);

			EXPECT_FALSE(sprite->GotoLabel("nope"));
			// "bottom_screen" has no frames to go to.
			EXPECT_FALSE(sprite->PlayLabel("bottom_screen"));
			// The fixture clears the log just before it loads the set, so comparing the whole list
			// also shows that loading and the clamped jump to "late" reported no problem.
			EXPECT_EQ(log_.Problems(), (std::vector<std::string>{"ERROR: Unknown label: nope in sprite t (t)\n",
										   "ERROR: Unknown label: bottom_screen in sprite t (t)\n"}));
			// A failed jump changes nothing: the sprite is still where PlayLabel("early") put it,
			// and still playing.
			EXPECT_EQ(sprite->frame, 1u);
			EXPECT_TRUE(sprite->playing);
			EXPECT_EQ(sprite->children[0].GetName(), "c");
		}

		// Lerp is called without a sprite, so no set or manager is needed. Rotation turns through
		// the smaller angle, and a change of sign in the scale switches the blending of rotation
		// off.
		TEST(SpriteKeyframeTest, BlendsRotationTheShortWayAndJumpsAcrossAFlip)
		{
			struct Case
			{
				const char* what;
				float rotationA, rotationB, scaleA, scaleB, t, rotation;
			};
			// Plain: 0.5 + 0.25 * (1.5 - 0.5) = 0.75. Mirrored: the x scales differ in sign, so
			// b's 1.5 is taken at once. Through pi: -3 is the same angle as -3 + 2 pi = 3.283, and
			// halfway from 3 to that lies pi; the reverse case ends at -pi, on the side it started
			// from.
			const Case cases[] = {
				{"plain", 0.5f, 1.5f, 1.0f, 1.0f, 0.25f, 0.75f},
				{"mirrored", 0.5f, 1.5f, 1.0f, -1.0f, 0.25f, 1.5f},
				{"through pi", 3.0f, -3.0f, 1.0f, 1.0f, 0.5f, 3.1415927f},
				{"through pi backwards", -3.0f, 3.0f, 1.0f, 1.0f, 0.5f, -3.1415927f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				SpriteKeyframe a;
				SpriteKeyframe b;
				a.rotation = c.rotationA;
				b.rotation = c.rotationB;
				a.scale = {c.scaleA, 1.0f};
				b.scale = {c.scaleB, 1.0f};
				EXPECT_NEAR(SpriteKeyframe::Lerp(a, b, c.t).rotation, c.rotation, 1e-6);
			}
		}

		TEST(SpriteKeyframeTest, BlendsColoursByIntegerWeights)
		{
			struct Case
			{
				std::uint16_t a, b;
				float t;
				std::uint16_t result;
			};
			// The weight is t * 65535 cut to an integer. For t = 0.3 it is 19660, and 10 * 45875 +
			// 20 * 19660 gives the 851950 noted below; 13 would need 851955. For t = 0.5, 255 *
			// 32767 / 65535 is 127.498, cut to 127.
			const Case cases[] = {
				{0, 255, 0.5f, 127},  // w = 32767
				{10, 20, 0.3f, 12},   // 851950 / 65535 rounds down, not to 13
				{10, 20, -1.0f, 10},  // weights clamp
				{10, 20, 2.0f, 20},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.t);
				SpriteKeyframe a;
				SpriteKeyframe b;
				a.color[2] = c.a;
				b.color[2] = c.b;
				a.offset = {0.0f, 4.0f};
				b.offset = {10.0f, 8.0f};
				a.firstFrame = 3;
				b.firstFrame = 9;
				const SpriteKeyframe blend = SpriteKeyframe::Lerp(a, b, c.t);
				EXPECT_EQ(blend.color[2], c.result);
				// A frame number is not blended: the result keeps the 3 of the first keyframe,
				// whatever t is.
				EXPECT_EQ(blend.firstFrame, 3u);
				// Unlike the colour, the offset does not clamp t: t = 2 gives 20 and t = -1 gives
				// -10, both outside the range from 0 to 10.
				EXPECT_FLOAT_EQ(blend.offset.x, 10.0f * c.t);
			}
		}

		using SpriteWorldTest = SpriteFixture;

		TEST_F(SpriteWorldTest, TransformAndColourFlowDownAndOnlyDirtySpritesRecompute)
		{
			const boost::intrusive_ptr<Sprite> root = Create(R"(
				<Definition Name="tree">
					<Instance Name="a" Definition="mid" X="10" ScaleX="2" A="0.5" LastFrame="3">
						<Keyframe Last="3" X="1"/>
					</Instance>
				</Definition>
				<Definition Name="mid"><Instance Name="b" Definition="leaf" X="5" A="0.5" LastFrame="3"/></Definition>
				<Definition Name="leaf"/>)",
				"tree");
			root->position = {100.0f, 50.0f};
			// This first Update takes in the root's new position although dirty was not set by
			// hand. With a time step of 0 the tree stays on frame 0.
			root->Update(0.0f, false, true);
			Sprite& a = root->children[0];
			Sprite& b = a.children[0];
			// Element 12 of the matrix holds the x translation and element 13 the y.
			const auto x = [](const Sprite& s) { return MatrixTools::At(s.worldMatrix, 12); };
			// The instance's X and its keyframe's X add up: 100 + 10 + 1 = 111. The scale of 2 on
			// "a" stretches the child's place, so "b" lies at 111 + 2 * 5 = 121.
			EXPECT_FLOAT_EQ(x(a), 111.0f);
			EXPECT_FLOAT_EQ(x(b), 121.0f);
			EXPECT_FLOAT_EQ(MatrixTools::At(b.worldMatrix, 13), 50.0f);
			// Alpha multiplies down the tree, 0.5 * 0.5 = 0.25. The packed colour has its channels
			// multiplied by alpha and cut to bytes: 0.25 * 255 = 63.75 becomes 63 for red as well
			// as for alpha.
			EXPECT_FLOAT_EQ(b.worldColor.a, 0.25f);
			EXPECT_EQ(b.packedColor.r, 63);
			EXPECT_EQ(b.packedColor.a, 63);

			// A change without the dirty flag is not seen.
			b.position.x = 50.0f;
			root->Update(0.0f, false, true);
			EXPECT_FLOAT_EQ(x(b), 121.0f);

			// A dirty parent takes its children along, keyframes or not.
			a.position.x = 20.0f;
			a.dirty = true;
			root->Update(0.0f, false, true);
			EXPECT_FLOAT_EQ(x(a), 121.0f);
			// The parent is now at 100 + 20 + 1 = 121. Recomputing the child picks up its earlier,
			// unflagged x of 50 as well: 121 + 2 * 50 = 221.
			EXPECT_FLOAT_EQ(x(b), 221.0f);
		}

		TEST_F(SpriteWorldTest, InterpolationBlendsTowardTheNextKeyframeOnTheLastFrameOfARange)
		{
			const boost::intrusive_ptr<Sprite> root = Create(R"(
				<Definition Name="move">
					<Instance Name="c" Definition="leaf" LastFrame="3">
						<Keyframe Last="1" X="0"/><Keyframe First="2" Last="3" X="10"/>
					</Instance>
				</Definition>
				<Definition Name="leaf"/>)",
				"move");
			root->SetInterpolation(true);
			// The sprite that SetInterpolation is called on keeps its own flag at 0; the setting
			// shows in the child, which blends below.
			EXPECT_EQ(root->interpolate, 0u);
			root->Play(0, false);
			// 0.15 s is halfway through frame 1, the last frame of the first keyframe's range, so
			// the child stands halfway between X 0 and X 10. The loose tolerance allows for float
			// error in the time.
			root->Update(0.15f, false, true);
			EXPECT_EQ(root->frame, 1u);
			EXPECT_NEAR(MatrixTools::At(root->children[0].worldMatrix, 12), 5.0f, 1e-4);
		}

		using SpriteDrawTest = SpriteFixture;

		// Gives every descendant a texture whose region's x is its place in the
		// depth-first order, so draws can be told apart.
		std::vector<Sprite*> Texture(Sprite& root)
		{
			std::vector<Sprite*> sprites;
			root.CollectDescendants(sprites);
			// One physical texture serves all calls, so a draw can be told from another by its
			// region alone. The pointers returned point into root's tree and must not outlive it.
			static const std::shared_ptr<PhysicalTexture> physical = test::MakeTestPhysicalTexture(7, {256.0f, 256.0f});
			// The type needs its vek:: here because this function's own name hides it.
			for (std::size_t i = 0; i < sprites.size(); ++i)
				sprites[i]->texture = vek::Texture(physical, {static_cast<float>(i), 0.0f, 8.0f, 8.0f}, "t");
			return sprites;
		}

		TEST_F(SpriteDrawTest, HiddenInvisibleAndAbsentChildrenAreNotDrawn)
		{
			const boost::intrusive_ptr<Sprite> root = Create(R"(
				<Definition Name="scene">
					<Instance Name="hidden" Definition="box" A="0" LastFrame="3"/>
					<Instance Name="off" Definition="box" LastFrame="3"/>
					<Instance Name="shown" Definition="box" LastFrame="3"/>
					<Instance Name="later" Definition="box" FirstFrame="2" LastFrame="3"/>
				</Definition>
				<Definition Name="box"><Instance Name="inner" Definition="leaf"/></Definition>
				<Definition Name="leaf"/>)",
				"scene");
			const std::vector<Sprite*> sprites = Texture(*root);
			// The order is hidden 0, its inner 1, off 2 and 3, shown 4 and 5, later 6 and 7. The
			// numbers expected below are these places.
			ASSERT_EQ(sprites.size(), 8u);  // each box, then its inner sprite
			Sprite& hidden = root->children[0];
			Sprite& off = root->children[1];
			EXPECT_EQ(root->FindDescendant("shown"), sprites[4]);
			// The root is on frame 0 and "later" starts on frame 2. It is still part of the tree
			// and has a place in the list, but lookups on the current frame pass it over.
			EXPECT_EQ(root->FindChildOnFrame("later"), nullptr);
			off.visible = false;
			root->Update(0.0f, false, true);

			test::RecordingTextureBatch batch;
			root->Draw(batch);
			std::vector<float> drawn;
			for (const auto& draw : batch.Draws())
				drawn.push_back(draw.texture.region.x);
			// A hidden parent takes its inner sprite with it, whether by alpha 0, by visible =
			// false or by its frame range. Only "shown" and its inner sprite are left.
			EXPECT_EQ(drawn, (std::vector<float>{4.0f, 5.0f}));

			// The hierarchy check counts an ancestor's alpha and frame range but not its visible
			// flag, so the child of "off" still passes. The last check shows that the frame test
			// climbs too: the inner sprite fails because "later" is absent.
			EXPECT_FALSE(hidden.children[0].IsVisibleInHierarchy());
			EXPECT_TRUE(off.children[0].IsVisibleInHierarchy());
			EXPECT_FALSE(root->children[3].IsVisibleInHierarchy());
			EXPECT_FALSE(root->children[3].children[0].IsOnParentFrames());

			batch.Reset();
			// DrawSingle starts at the sprite itself, so the visible flag of its parent "off" does
			// not stop it. The child of "hidden" stays undrawn, because alpha 0 has been
			// multiplied into its colour.
			off.children[0].DrawSingle(batch);
			hidden.children[0].DrawSingle(batch);
			ASSERT_EQ(batch.DrawCount(), 1u);
			EXPECT_EQ(batch.GetDraw(0).texture.region.x, 3.0f);
		}

		TEST_F(SpriteDrawTest, CropTakesAPartOfTheRegionAtTheImageOffset)
		{
			const boost::intrusive_ptr<Sprite> root = Create(R"(
				<Definition Name="one"><Instance Name="pic" Definition="image" X="30" LastFrame="3"/></Definition>
				<Definition Name="image" OffsetX="-5" OffsetY="-6"/>)",
				"one");
			Sprite& pic = root->children[0];
			pic.texture = vek::Texture(test::MakeTestPhysicalTexture(3, {256.0f, 256.0f}), {10.0f, 20.0f, 40.0f, 30.0f}, "p");
			pic.cropOrigin = {0.25f, 0.5f};
			pic.cropSize = {0.5f, 0.5f};
			pic.snapToPixels = true;
			root->Update(0.0f, false, true);

			test::RecordingTextureBatch batch;
			root->Draw(batch);
			ASSERT_EQ(batch.DrawCount(), 1u);
			const QuadDrawRecord& record = batch.GetDraw(0).record;
			// The crop is given in fractions of the region: x = 10 + 0.25 * 40 = 20, y = 20 + 0.5
			// * 30 = 35, and the size is half of 40 by 30.
			EXPECT_EQ(record.region, (fpRect{20.0f, 35.0f, 20.0f, 15.0f}));
			// The quad's corner lands at the image offset plus the cut.
			EXPECT_EQ(record.origin, (fpVector2{-5.0f, -9.0f}));
			EXPECT_EQ(record.flags, QuadFlagSnap);
			EXPECT_TRUE(record.transform == pic.worldMatrix);
			EXPECT_EQ(record.colour, Color32::White());
			// The origin is subtracted from the corner, so it holds the negated sum: -(-5 + 10) =
			// -5 and -(-6 + 15) = -9. With the sprite at x 30 the left edge falls on 30 + 5 = 35.
			EXPECT_FLOAT_EQ(batch.GetDraw(0).quad.vertices[0].x, 35.0f);
		}

		TEST_F(SpriteDrawTest, ShapesAreFoundByNameOrKindOnTheCurrentFrame)
		{
			const boost::intrusive_ptr<Sprite> root = Create(R"(
				<Definition Name="shaped">
					<Instance Name="kid" Definition="inner" LastFrame="3"/>
					<Shape Name="bounds" Kind="3">
						<Keyframe Last="3" X="1" Y="2" R="255" G="51" B="0" A="255"/><Points>0 0 10 0 10 5 7</Points>
					</Shape>
					<Shape Name="later"><Keyframe First="5" Last="6"/><Points>0 0</Points></Shape>
				</Definition>
				<Definition Name="inner">
					<Shape Name="inside" Kind="4"><Keyframe/><Points>1 1 2 2</Points></Shape>
				</Definition>)",
				"shaped");
			root->position = {100.0f, 0.0f};
			root->color.a = 0.5f;
			root->dirty = true;
			root->Update(0.0f, false, true);

			// Filled with values no answer has, so that an output left untouched would be noticed.
			fpRect bounds{9.0f, 9.0f, 9.0f, 9.0f};
			EXPECT_TRUE(root->GetShapeBounds("bounds", bounds));
			// Root position plus shape keyframe gives (100 + 1, 0 + 2). The unpaired 7 at the end
			// of the point list is dropped. "inside" is found in the child "kid", whose sprite
			// adds no offset of its own.
			EXPECT_EQ(bounds, (fpRect{101.0f, 2.0f, 10.0f, 5.0f}));
			EXPECT_TRUE(root->GetShapeBounds("inside", bounds));
			EXPECT_EQ(bounds, (fpRect{101.0f, 1.0f, 1.0f, 1.0f}));
			for (const char* missing : {"nothing", "later", ""})
			{
				SCOPED_TRACE(missing);
				bounds = {9.0f, 9.0f, 9.0f, 9.0f};
				// A failed lookup still writes its output, an empty rectangle. "later" exists but
				// starts on frame 5, so it counts as missing on frame 0.
				EXPECT_FALSE(root->GetShapeBounds(missing, bounds));
				EXPECT_EQ(bounds, (fpRect{0.0f, 0.0f, 0.0f, 0.0f}));
			}

			Color4 colour;
			// Channels are divided by 255, so 51 becomes 0.2. The first switch lets the search
			// enter children, which kind 4 needs; the second multiplies by the sprite's colour,
			// which turns alpha 1 into 0.5.
			EXPECT_TRUE(root->GetShapeColor("bounds", colour, false, false));
			EXPECT_FLOAT_EQ(colour.r, 1.0f);
			EXPECT_FLOAT_EQ(colour.g, 0.2f);
			EXPECT_FLOAT_EQ(colour.b, 0.0f);
			EXPECT_FLOAT_EQ(colour.a, 1.0f);
			EXPECT_TRUE(root->GetShapeColorByKind(3, colour, false, true));
			EXPECT_FLOAT_EQ(colour.a, 0.5f);
			EXPECT_FALSE(root->GetShapeColorByKind(4, colour, false, false));
			EXPECT_TRUE(root->GetShapeColorByKind(4, colour, true, false));

			// The point put in beforehand must be gone afterwards: the call replaces the contents
			// and does not append.
			std::vector<fpVector2> points{{1.0f, 1.0f}};
			EXPECT_TRUE(root->GetBoundsShapePoints(points));
			EXPECT_EQ(points, (std::vector<fpVector2>{{101.0f, 2.0f}, {111.0f, 2.0f}, {111.0f, 7.0f}}));
			points.clear();
			EXPECT_TRUE(root->GetShapePoints("bounds", points, false, false));
			// With both switches off the shape's keyframe (1, 2) is applied but the root's x of
			// 100 is not.
			EXPECT_EQ(points.front(), (fpVector2{1.0f, 2.0f}));
		}

		using SpriteSoundTest = SpriteFixture;

		TEST_F(SpriteSoundTest, FrameEventsPlayTheirCuesAndFrameZeroOnesRepeat)
		{
			auto player = std::make_shared<test::RecordingSoundPlayer>();
			// The player is held by the class, so the test takes it off again before it ends.
			Sprite::SetSoundPlayer(player);
			const boost::intrusive_ptr<Sprite> sprite = Create(R"(
				<Definition Name="s" FrameCount="4">
					<Instance Name="c" Definition="leaf" LastFrame="3"/>
					<Label Frame="0" Name="sound:zero"/><Label Frame="2" Name="sound:two"/>
				</Definition>
				<Definition Name="leaf"/>)",
				"s");
			sprite->Play(0, false);
			struct Step
			{
				float dt;
				std::uint32_t frame;
				std::vector<std::string> cues;
			};
			// A cue on frame 0 sounds in each update that starts on frame 0, so it repeats while
			// the sprite stays there and once more as it leaves. A cue on a later frame sounds
			// when that frame is reached.
			const Step steps[] = {
				{0.05f, 0, {"zero"}},          // still on frame 0
				{0.05f, 1, {"zero"}},          // leaving frame 0
				{0.1f, 2, {"two"}},
				{0.1f, 3, {}},
				{0.1f, 0, {}},                 // the wrap lands on 0 from 3
				{0.1f, 1, {"zero"}},
			};
			for (const Step& step : steps)
			{
				SCOPED_TRACE(step.frame);
				player->calls.clear();
				sprite->Update(step.dt, false, true);
				EXPECT_EQ(sprite->frame, step.frame);
				EXPECT_EQ(player->Cues(), step.cues);
			}
			sprite->SetFrame(0);
			player->calls.clear();
			// This update starts on frame 0, so "zero" sounds even though no time passes. Clearing
			// the calls after SetFrame makes the single call below belong to the update.
			sprite->Update(0.0f, false, true);
			ASSERT_EQ(player->calls.size(), 1u);
			const test::RecordingSoundPlayer::Call& call = player->calls[0];
			EXPECT_EQ(call.loop, 0);
			EXPECT_TRUE(call.position.IsZero());
			EXPECT_EQ(call.volume, 1.0f);
			EXPECT_EQ(call.pitch, 1.0f);
			EXPECT_EQ(call.reserved, 0);

			// Without a player nothing is played, silently.
			Sprite::SetSoundPlayer(nullptr);
			sprite->Update(0.0f, false, true);
			// The sprite is still on frame 0, where the cue would sound again; the old player's
			// count staying at 1 shows that it was let go.
			EXPECT_EQ(player->calls.size(), 1u);
			EXPECT_TRUE(log_.Problems().empty());
		}
	}
}
