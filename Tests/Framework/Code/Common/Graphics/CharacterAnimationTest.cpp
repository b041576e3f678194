/*
 * Plays the animations of small generated characters and checks the player's records, pose,
 * visibility and reported labels. The fixture loads one character, builds a player on it and
 * collects the labels; a test then queues requests with Play and calls Update, which moves the
 * records on and blends them into the pose. Because the animations hold the root at different x
 * positions, that one number tells which of them shows and how far a blend has come. Layered
 * blending is also compared with a slower reference worked out in double precision.
 */
#include "RigidCharacterFixture.h"

#include "Common/Graphics/CharacterAnimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		namespace rig = test::rig;
		using Play = CharacterAnimation::PlayParameters;

		// Bones root, arm and leg (both on the root); parts body, hand, foot on
		// them and a locator on the arm. At 30 frames a second:
		//   "A" and "B" (1 s) hold the root at x 1 and x 3;
		//   "long" (2 s) puts the root at x = frame, with labels "zero" (0),
		//     "two" (2), "late" (58) and "nointerp" (11);
		//   "wave" turns the arm a quarter, hides the hand and the locator;
		//   "still" has one frame.
		rig::Character AnimatedCharacter()
		{
			rig::Character c;
			c.frameRate = 30;
			c.textures = {"t.png"};
			c.bones = {{"root", 0}, {"arm", 0}, {"leg", 0}};
			c.parts = {{"body", 0, 0, {}}, {"hand", 1, 0, {}}, {"foot", 2, 0, {}}};
			c.locators = {{"grip", 1, {}, {}}};
			// The leg stays at y 5 and the arm at rest unless a matrix is given. A matrix lists
			// its first column, its second column and then the translation.
			const auto frame = [](float rootX, rig::Matrix arm = {1, 0, 0, 1, 0, 0}) {
				rig::Frame f;
				f.poses = {{1, 0, 0, 1, rootX, 0}, arm, {1, 0, 0, 1, 0, 5}};
				return f;
			};
			// 31 frames span 30 steps, which is 1 s at 30 frames a second; the 61 frames of "long"
			// make 2 s in the same way.
			c.animations.push_back({"A", std::vector<rig::Frame>(31, frame(1))});
			c.animations.push_back({"B", std::vector<rig::Frame>(31, frame(3))});
			rig::Animation longer{"long", {}};
			for (int i = 0; i < 61; ++i)
				longer.frames.push_back(frame(static_cast<float>(i)));
			longer.frames[0].label = "zero";
			longer.frames[2].label = "two";
			longer.frames[58].label = "late";
			longer.frames[11].label = "nointerp";
			c.animations.push_back(longer);
			// The first column (1, 0) becomes (0, 1) and the second (0, 1) becomes (-1, 0), a
			// quarter turn, with the arm moved to x 2. The root's x of 7 would show up in the pose
			// if a masked layer touched the root.
			rig::Frame wave = frame(7, {0, 1, -1, 0, 2, 0});
			// Locators are numbered after the three parts, so 1 is the hand and 3 is the grip.
			wave.hidden = {1, 3};
			c.animations.push_back({"wave", {wave, wave}});
			c.animations.push_back({"still", {frame(9)}});
			return c;
		}

		class CharacterAnimationTest : public test::RigidCharacterFixture
		{
		protected:
			void SetUp() override
			{
				// The base fixture is set up before anything is loaded. A failed assertion in here
				// keeps the test body from running, so the tests can use the player without
				// checking it.
				RigidCharacterFixture::SetUp();
				definition_ = Load(AnimatedCharacter());
				ASSERT_TRUE(definition_->IsLoaded());
				player_ = std::make_unique<CharacterAnimation>(definition_.get());
				player_->frameLabelCallback = [this](mapped_const_string_ref label, uint32_t layer) {
					labels_.emplace_back(label.c_str(), layer);
				};
			}

			static Play Of(const char* animation, CharacterAnimation::PlaybackMode mode = CharacterAnimation::Loop)
			{
				Play play;
				play.animation = InternString(animation);
				play.mode = mode;
				return play;
			}

			// Entry 4 of a pose is its x translation, and bone 0 is the root.
			float RootX() const { return player_->GetPose()[0][4]; }
			std::size_t Records() const { return player_->GetRecords().size(); }

			// Declared before the player and so destroyed after it, as the player is given just a
			// raw pointer to the definition.
			std::shared_ptr<RigidCharacterDefinition> definition_;
			std::unique_ptr<CharacterAnimation> player_;
			std::vector<std::pair<std::string, uint32_t>> labels_;
		};

		TEST_F(CharacterAnimationTest, NewRecordFadesInOverTheOldOneWhichGoesOnceItIsFullyIn)
		{
			player_->Play(Of("A"));
			// An update of no time leaves the clock alone but still works out the pose from the
			// records.
			player_->Update(0.0f);
			EXPECT_EQ(RootX(), 1.0f);
			Play b = Of("B");
			b.fadeInTime = 0.25f;
			b.fadeMethod = MathTools::Linear;
			player_->Play(b);
			player_->Update(0.1f);
			EXPECT_EQ(Records(), 2u);
			// 0.1 s of a 0.25 s linear fade is a level of 0.4, so x goes from 1 toward 3 by 2 *
			// 0.4 and reaches 1.8.
			EXPECT_NEAR(RootX(), 1.0f + 2.0f * 0.4f, 1e-5f);
			player_->Update(0.15f);
			// B is fully in after 0.25 s, yet A is still listed; it is dropped by the next update.
			EXPECT_EQ(Records(), 2u);
			EXPECT_NEAR(RootX(), 3.0f, 1e-5f);
			player_->Update(0.01f);
			ASSERT_EQ(Records(), 1u);
			EXPECT_EQ(player_->GetBaseAnimationName(), InternString("B"));
		}

		TEST_F(CharacterAnimationTest, OnceRemoveFadesOutBeforeItsEndAndIsRemoved)
		{
			Play a = Of("A", CharacterAnimation::OnceRemove);
			a.fadeOutTime = 0.2f;
			player_->Play(a);
			player_->Update(0.7f);
			// To end with the animation at 1 s, a fade of 0.2 s has to begin at 0.8 s. At 0.7 s
			// the target is still negative, which marks a record that is not fading out; at 0.85 s
			// it holds the fade's length.
			EXPECT_LT(player_->GetRecords()[0].fadeTarget, 0.0f);
			player_->Update(0.15f);
			EXPECT_EQ(player_->GetRecords()[0].fadeTarget, 0.2f);
			player_->Update(0.1f);
			player_->Update(0.1f);
			EXPECT_EQ(Records(), 1u);  // its fade is complete; it goes in the next update
			player_->Update(0.01f);
			EXPECT_EQ(Records(), 0u);
			// With true as the second argument, a layer that has no records left counts as
			// finished.
			EXPECT_TRUE(player_->IsLayerFinished(0, true));
		}

		TEST_F(CharacterAnimationTest, OnceStopBecomesStopAndAQueuedRecordWaitsForIt)
		{
			player_->Play(Of("A", CharacterAnimation::OnceStop));
			Play queued = Of("B");
			queued.queued = true;
			queued.startTime = 0.2f;
			player_->Play(queued);
			player_->Update(0.5f);
			EXPECT_EQ(RootX(), 1.0f);
			EXPECT_TRUE(player_->GetRecords()[1].queued);
			// A waiting record does not advance: it keeps its start time of 0.2 while A plays.
			EXPECT_NEAR(player_->GetRecords()[1].time, 0.2f, 1e-6f);

			// A reaches its end and stops; B starts from its own start time.
			player_->Update(0.6f);
			EXPECT_EQ(player_->GetRecords()[0].mode, CharacterAnimation::Stop);
			EXPECT_FALSE(player_->GetRecords()[1].queued);
			// B gets the whole step of the update that released it, 0.2 + 0.6 = 0.8, and not
			// merely the 0.1 s by which A overshot its end.
			EXPECT_NEAR(player_->GetRecords()[1].time, 0.8f, 1e-5f);
			player_->Update(0.0f);
			ASSERT_EQ(Records(), 1u);
			EXPECT_EQ(RootX(), 3.0f);

			Play other = Of("A", CharacterAnimation::OnceStop);
			other.layer = 1;
			other.startTime = 2.0f;
			player_->Play(other);
			// The start time lies past A's end at 1 s, but the layer is not finished until an
			// update has turned the record's mode to Stop.
			EXPECT_FALSE(player_->IsLayerFinished(1, true));
			player_->Update(0.0f);
			EXPECT_TRUE(player_->IsLayerFinished(1, false));
			EXPECT_FALSE(player_->IsLayerFinished(0, true));
			// Layer 5 has no records; with false as the second argument such a layer does not
			// count as finished.
			EXPECT_FALSE(player_->IsLayerFinished(5, false));
		}

		TEST_F(CharacterAnimationTest, MaskedLayerMovesOnlyItsBonesPartsAndLocators)
		{
			player_->Play(Of("A"));
			Play wave = Of("wave");
			wave.layer = 1;
			wave.bones = {InternString("arm")};
			player_->Play(wave);
			player_->Update(0.0f);
			// The bone names of the request are resolved to a bit mask when the record is made.
			EXPECT_EQ(player_->GetRecords()[1].boneMask, definition_->GetBoneMask("arm"));
			EXPECT_EQ(RootX(), 1.0f);
			EXPECT_EQ(player_->GetPose()[1], (CharacterAnimation::Pose{0, 1, -1, 0, 2, 0}));
			EXPECT_EQ(player_->GetPose()[2], (CharacterAnimation::Pose{1, 0, 0, 1, 0, 5}));
			// A true entry means hidden. The hand and the grip both sit on the arm, so the masked
			// layer may hide them.
			EXPECT_EQ(player_->GetVisibility(), (RigidCharacterDefinition::BitSet{false, true, false, true}));

			Play poseOnly = wave;
			poseOnly.poseOnly = true;
			// The earlier wave has to go first, or its record would still hide the hand and the
			// grip and mask what poseOnly does.
			player_->StopAnimation({1, 0.0f}, CharacterAnimation::StopNow);
			player_->Play(poseOnly);
			player_->Update(0.0f);
			EXPECT_EQ(player_->GetPose()[1][4], 2.0f);
			EXPECT_EQ(player_->GetVisibility(), (RigidCharacterDefinition::BitSet{false, false, false, false}));
		}

		// A layer of weight w over the rest pose turns the arm's columns by w
		// of the wave's quarter turn, at an even rate, and moves it w of the way.
		TEST_F(CharacterAnimationTest, PartialWeightTurnsTheColumnsByItsShareOfTheAngle)
		{
			for (const float weight : {0.1f, 0.25f, 0.5f, 0.75f, 0.99f})
			{
				SCOPED_TRACE(weight);
				// A new player for each weight, so that no records of the previous round take part
				// in the blend.
				player_ = std::make_unique<CharacterAnimation>(definition_.get());
				player_->Play(Of("A"));
				Play wave = Of("wave");
				wave.layer = 1;
				wave.weight = weight;
				wave.bones = {InternString("arm")};
				player_->Play(wave);
				player_->Update(0.0f);
				const float angle = weight * 1.57079633f;
				const CharacterAnimation::Pose& arm = player_->GetPose()[1];
				// Weight 0.25 must give 22.5 degrees. Mixing (1, 0) and (0, 1) in a straight line
				// and normalising would give about 18.4, so this tells an even turn from a
				// normalised mix. The x translation is the plain share of 2.
				const float expected[] = {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 2 * weight, 0};
				for (int i = 0; i < 6; ++i)
					EXPECT_NEAR(arm[i], expected[i], 1e-6f) << i;
			}
		}

		// The pose of layered records worked out one column at a time, as the
		// blend is defined, in double precision.
		struct ReferencePlayer
		{
			using Column = std::array<double, 2>;

			static double Length(Column c) { return std::hypot(c[0], c[1]); }

			// Length interpolated, direction the normalised interpolation.
			static Column LerpColumn(Column a, Column b, double t)
			{
				const Column x{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t};
				const double length = Length(x);
				// Opposite columns of equal length cancel out halfway, as (1, 0) and (-1, 0) do at
				// 0.5; there is no direction left to scale, and dividing by the length would fail.
				if (length == 0.0)
					return {0.0, 0.0};
				// Restores the length the straight mix loses: (1, 0) to (0, 2) at 0.5 mixes to
				// (0.5, 1) of length 1.118, which is scaled up to 1.5.
				const double scale = (Length(a) + (Length(b) - Length(a)) * t) / length;
				return {x[0] * scale, x[1] * scale};
			}

			// Turns p toward q by the share t of the angle between them, while the length goes
			// evenly from one to the other.
			static Column Turn(Column p, Column q, double t)
			{
				const double lp = Length(p);
				const double lq = Length(q);
				// A column of almost no length has no usable direction, and lp is divided by
				// further down, so such a pair is mixed in a straight line.
				if (lp * lq < 0.00001)
					return {p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t};
				const double cross = p[0] * q[1] - p[1] * q[0];
				// Rounding can push the cosine just past 1 or -1, where acos would return NaN.
				double angle = std::acos(std::clamp((p[0] * q[0] + p[1] * q[1]) / (lp * lq), -1.0, 1.0));
				// acos gives no direction, so the sign comes from the cross product: (1, 0) to (0,
				// 1) turns by plus 90 degrees, the reverse by minus 90. A cross product of exactly
				// 0 means no turn, even for columns that point opposite ways.
				angle = cross == 0.0 ? 0.0 : std::copysign(angle, cross);
				const double c = std::cos(angle * t);
				const double s = std::sin(angle * t);
				const double scale = (lp + t * (lq - lp)) / lp;
				return {(p[0] * c - p[1] * s) * scale, (p[0] * s + p[1] * c) * scale};
			}

			// The record's sample of the bone between frames f and f + 1.
			static std::array<double, 6> Sample(const rig::Animation& animation, uint32_t f, float fraction, size_t bone)
			{
				const rig::Matrix& a = animation.frames[f].poses[bone];
				// The last frame has no successor and is paired with itself.
				const rig::Matrix& b =
					animation.frames[std::min<size_t>(f + 1, animation.frames.size() - 1)].poses[bone];
				std::array<double, 6> sample;
				for (int column = 0; column < 2; ++column)
				{
					const Column from{a[2 * column], a[2 * column + 1]};
					const Column to{b[2 * column], b[2 * column + 1]};
					// Equal columns are passed on untouched, so a bone that holds still picks up
					// no rounding from being scaled.
					const Column moved = from == to ? from : LerpColumn(from, to, fraction);
					sample[2 * column] = moved[0];
					sample[2 * column + 1] = moved[1];
				}
				for (int k = 4; k < 6; ++k)
					sample[k] = a[k] == b[k] ? a[k] : a[k] + (double(b[k]) - a[k]) * fraction;
				return sample;
			}

			static void Blend(std::array<double, 6>& pose, const std::array<double, 6>& sample, double w)
			{
				// Full weight has to replace the pose outright: Turn does not turn exactly
				// opposite columns, so (1, 0) toward (-1, 0) would stay where it was even at
				// weight 1.
				if (w == 1.0)
				{
					pose = sample;
					return;
				}
				for (int column = 0; column < 2; ++column)
				{
					const Column turned = Turn({pose[2 * column], pose[2 * column + 1]},
						{sample[2 * column], sample[2 * column + 1]}, w);
					pose[2 * column] = turned[0];
					pose[2 * column + 1] = turned[1];
				}
				for (int k = 4; k < 6; ++k)
					pose[k] += (sample[k] - pose[k]) * w;
			}
		};

		// Five bones whose columns turn, stretch, shrink to nothing or hold
		// still between the frames, under two layers of every kind of weight
		// driving all five (two pairs and one left over), four with a gap or
		// one alone, on a frame and between two: each bone of the pose is what
		// the column-by-column definition of the blend gives.
		TEST_F(CharacterAnimationTest, LayeredBlendsMatchTheColumnByColumnDefinitionForEveryBone)
		{
			rig::Character c;
			c.frameRate = 30;
			c.textures = {"t.png"};
			// The second number is the parent. The reference does not look at it, since the poses
			// compared are those of the bones themselves, before a parent's pose is applied.
			c.bones = {{"b0", 0}, {"b1", 0}, {"b2", 1}, {"b3", 2}, {"b4", 0}};
			c.parts = {{"p", 0, 0, {}}};
			// The length stretches the first column alone and the second keeps length 1, so the
			// two columns of a bone have to be blended separately.
			const auto turned = [](float angle, float length, float tx, float ty) {
				return rig::Matrix{
					length * std::cos(angle), length * std::sin(angle), -std::sin(angle), std::cos(angle), tx, ty};
			};
			rig::Animation base{"base", {}};
			base.frames.resize(2);
			base.frames[0].poses = {turned(0.1f, 1, 0, 0), turned(-0.7f, 2, 1, 0), turned(2.9f, 1, 0, 1),
				turned(0.0f, 0.5f, 2, 2), turned(1.2f, 1, -1, 0)};
			// Against the frame before, b0 turns, b1 holds still, b2 turns across the half-turn
			// mark while stretching, b3 just moves, and b4 loses its first column.
			base.frames[1].poses = {turned(0.4f, 1, 0, 0), turned(-0.7f, 2, 1, 0), turned(-2.9f, 1.5f, 0, 1),
				turned(0.0f, 0.5f, 3, 2), {0, 0, 0, 1, -1, 0}};
			rig::Animation top{"top", {}};
			top.frames.resize(2);
			top.frames[0].poses = {turned(-1.5f, 1, 4, 0), turned(3.0f, 0.5f, 0, 0), turned(1.0f, 1, 0, 3),
				turned(-2.5f, 2, 0, 0), turned(-1.9f, 1, 1, 1)};
			// Here b3 shrinks to nothing altogether and b2 is the one that holds still, so the
			// special cases of the two layers fall on different bones.
			top.frames[1].poses = {turned(-1.0f, 1, 4, 0), turned(3.1f, 1, 0, 0), turned(1.0f, 1, 0, 3),
				{0, 0, 0, 0, 0, 0}, turned(2.0f, 3, 1, 2)};
			c.animations = {base, top};
			const auto definition = Load(c, "Characters/blend.rig");
			ASSERT_TRUE(definition->IsLoaded());

			struct Case
			{
				float baseWeight;
				float topWeight;
				uint64_t topMask;
				float frames;
				// The top layer plays a nested player that plays "top".
				bool nested = false;
			};
			constexpr uint64_t All = ~uint64_t(0);
			constexpr uint64_t Gapped = 0b11101;  // b0, b2, b3, b4
			const Case cases[] = {
				{1.0f, 1.0f, All, 0.0f},
				{1.0f, 0.0f, All, 0.5f},
				{0.0f, 0.4f, Gapped, 0.5f},
				{1.0f, 0.4f, Gapped, 0.0f},
				{1.0f, 0.4f, Gapped, 0.5f},
				{0.3f, 0.8f, All, 0.25f},
				{0.6f, 1.0f, Gapped, 0.75f},
				{0.5f, 0.5f, uint64_t(1) << 4, 0.5f},
				{1.0f, 0.4f, Gapped, 0.5f, true},
				{0.3f, 0.7f, All, 0.25f, true},
				{0.3f, 1.0f, All, 0.25f, true},
			};
			for (const Case& test : cases)
			{
				SCOPED_TRACE(testing::Message()
					<< test.baseWeight << " " << test.topWeight << " " << test.topMask << " " << test.frames << " "
					<< test.nested);
				CharacterAnimation player(definition.get());
				// With nothing playing, an update leaves the rest pose. The expected values start
				// from it because a base layer below full weight lets it show through.
				player.Update(0.0f);
				std::vector<std::array<double, 6>> expected;
				for (const CharacterAnimation::Pose& rest : player.GetPose())
					expected.push_back({rest[0], rest[1], rest[2], rest[3], rest[4], rest[5]});

				const float time = test.frames / 30.0f;
				// Taken from the time in float instead of from test.frames, so the reference
				// includes the rounding of dividing and multiplying by 30.
				const float fraction = std::fmod(time * 30.0f, 1.0f);
				Play below = Of("base", CharacterAnimation::Stop);
				below.startTime = time;
				below.weight = test.baseWeight;
				Play above = Of("top", CharacterAnimation::Stop);
				above.layer = 1;
				above.startTime = time;
				above.weight = test.topWeight;
				above.boneMask = test.topMask;
				if (test.nested)
				{
					// The nested player must be in the list before the request that names index 0
					// is played, since a request for a nested player that does not exist adds no
					// record.
					auto nested = std::make_unique<CharacterAnimation>(definition.get());
					Play own = Of("top", CharacterAnimation::Stop);
					own.startTime = time;
					nested->Play(own);
					player.nestedPlayers.push_back(std::move(nested));
					above.animation = {};
					above.nestedIndex = 0;
				}
				player.Play(below);
				player.Play(above);
				player.Update(0.0f);

				// A top layer at full weight on every bone replaces whatever lies below it, so the
				// base can be left out of the reference.
				const bool topCovers = test.topWeight == 1.0f && test.topMask == All;
				for (size_t bone = 0; bone < expected.size(); ++bone)
				{
					std::array<double, 6>& pose = expected[bone];
					if (!topCovers && test.baseWeight > 0.0f)
						ReferencePlayer::Blend(pose, ReferencePlayer::Sample(base, 0, fraction, bone), test.baseWeight);
					// Blended after the base, as the order of the layers matters. In the gapped
					// mask bit 1 is clear, so b1 keeps what the base gave it.
					if (test.topWeight > 0.0f && ((test.topMask >> bone) & 1) != 0)
						ReferencePlayer::Blend(pose, ReferencePlayer::Sample(top, 0, fraction, bone), test.topWeight);
					for (int k = 0; k < 6; ++k)
						EXPECT_NEAR(player.GetPose()[bone][k], pose[k], 2e-5) << "bone " << bone << " entry " << k;
				}
			}
		}

		TEST_F(CharacterAnimationTest, BackwardsLoopWrapsAndReportsTheLabelsPassed)
		{
			Play play = Of("long");
			play.speed = -1.0f;
			play.startTime = 0.1f;
			player_->Play(play);
			player_->Update(0.0f);
			EXPECT_EQ(player_->GetRecords()[0].frame, 3u);
			player_->Update(0.3f);
			// 0.1 - 0.3 = -0.2 wraps around the 2 s of "long" to 1.8.
			EXPECT_NEAR(player_->GetRecords()[0].time, 1.8f, 1e-5f);
			// Worked out from the stored time, because 1.8 * 30 in float may fall just short of
			// 54.
			EXPECT_EQ(player_->GetRecords()[0].frame, static_cast<uint32_t>(player_->GetRecords()[0].time * 30.0f));
			// In the order they are passed going backwards: frames 2 and 0, then frame 58 after
			// the wrap.
			const std::vector<std::pair<std::string, uint32_t>> expected{{"two", 0}, {"zero", 0}, {"late", 0}};
			EXPECT_EQ(labels_, expected);
		}

		TEST_F(CharacterAnimationTest, FramesInterpolateExceptTowardANointerpFrameWhoseLabelIsNotReported)
		{
			struct Case
			{
				float time;
				float rootX;
			};
			const Case cases[] = {
				{5.5f / 30.0f, 5.5f},
				{10.5f / 30.0f, 10.0f},	 // frame 11 says nointerp
				{11.5f / 30.0f, 11.5f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.time);
				// Clears the layer so that the previous case does not show in the pose.
				player_->StopAnimation({0, 0.0f}, CharacterAnimation::StopNow);
				Play play = Of("long", CharacterAnimation::Stop);
				play.startTime = c.time;
				player_->Play(play);
				player_->Update(0.0f);
				EXPECT_NEAR(RootX(), c.rootX, 1e-4f);
			}
			player_->StopAnimation({0, 0.0f}, CharacterAnimation::StopNow);
			Play play = Of("long");
			play.startTime = 10.5f / 30.0f;
			player_->Play(play);
			player_->Update(0.0f);
			// One frame on from 10.5 is 11.5, so frame 11 is passed; its label steers the
			// interpolation and is not handed to the callback.
			player_->Update(1.0f / 30.0f);
			EXPECT_EQ(player_->GetRecords()[0].frame, 11u);
			EXPECT_TRUE(labels_.empty());
		}

		TEST_F(CharacterAnimationTest, StartTimesAndModify)
		{
			Play play = Of("long");
			play.startTime = -0.5f;
			player_->Play(play);
			// A negative start time counts back from the end: 2 - 0.5 = 1.5 s, which is frame 45.
			EXPECT_FLOAT_EQ(player_->GetRecords()[0].time, 1.5f);
			EXPECT_EQ(player_->GetRecords()[0].frame, 45u);

			Play unknown = Of("nothing");
			player_->Modify(unknown, CharacterAnimation::ModifyAnimation);
			// An unknown name leaves the record as it was; index 2 is "long", after "A" and "B".
			EXPECT_EQ(player_->GetRecords()[0].animation, 2u);
			EXPECT_EQ(player_->GetRecords()[0].frame, 45u);

			Play faster = Of("A");
			faster.speed = 2.0f;
			player_->Modify(faster, CharacterAnimation::ModifySpeed | CharacterAnimation::ModifyAnimation);
			EXPECT_EQ(player_->GetRecords()[0].speed, 2.0f);
			EXPECT_EQ(player_->GetRecords()[0].animation, 0u);
			EXPECT_EQ(player_->GetRecords()[0].frame, 30u);  // kept its time, within the shorter animation

			Play matched = Of("B");
			matched.matchTime = true;
			player_->Play(matched);
			// The time comes from the record already on the layer and is kept at 1.5 although B
			// lasts just 1 s.
			EXPECT_FLOAT_EQ(player_->GetRecords()[1].time, 1.5f);
		}

		TEST_F(CharacterAnimationTest, UnplayableRequestsAndEmptyDurationsPlayNothingOrHoldTimeZero)
		{
			// There are no nested players at all, so index 3 names nothing.
			Play nested;
			nested.nestedIndex = 3;
			for (const Play& play : {Of("nothing"), nested})
				player_->Play(play);
			EXPECT_EQ(Records(), 0u);
			Play fallback = Of("nothing");
			fallback.fallbackAnimation = InternString("still");
			fallback.startTime = -1.0f;
			player_->Play(fallback);
			ASSERT_EQ(Records(), 1u);
			player_->Update(0.5f);
			// A single frame lasts no time, so neither the negative start nor the loop has a
			// length to wrap around, and the time stays 0.
			EXPECT_EQ(player_->GetRecords()[0].time, 0.0f);
			EXPECT_EQ(RootX(), 9.0f);

			// A player without a definition must accept the same calls and act as if it had no
			// records.
			CharacterAnimation empty;
			empty.Play(Of("A"));
			empty.Update(0.1f);
			EXPECT_TRUE(empty.IsLayerFinished(0, true));
			EXPECT_TRUE(empty.GetBaseAnimationName().empty());
		}

		TEST_F(CharacterAnimationTest, StopFlagsRemoveOrFadeOut)
		{
			struct Case
			{
				const char* what;
				uint32_t layer;
				float fadeOut;
				uint32_t flags;
				// Per record of layers 0, 0 and 1 (own fade-out 0.4, 0 and 0.4):
				// -2 removed, else the fade target after the stop.
				std::vector<float> targets;
			};
			// A target of -1 is a record left alone. Without flags a record fades by its own time,
			// and one whose time is 0 is removed; FadeOut uses the request's time for both.
			// StopUnfaded removes the record that has no fade-out of its own, and AllLayers
			// ignores the layer number, here 7.
			const Case cases[] = {
				{"at once", 0, 0.0f, CharacterAnimation::StopNow, {-2, -2, -1}},
				{"own fade-out times", 0, 0.0f, 0, {0.4f, -2, -1}},
				{"the request's fade-out time", 0, 0.3f, CharacterAnimation::FadeOut, {0.3f, 0.3f, -1}},
				{"the request's time of 0", 0, 0.0f, CharacterAnimation::FadeOut, {-2, -2, -1}},
				{"unfaded ones at once", 0, 0.3f, CharacterAnimation::FadeOut | CharacterAnimation::StopUnfaded,
					{0.3f, -2, -1}},
				{"every layer", 7, 0.0f, CharacterAnimation::AllLayers, {0.4f, -2, 0.4f}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				player_->StopAnimation({0, 0.0f}, CharacterAnimation::StopNow | CharacterAnimation::AllLayers);
				Play first = Of("A");
				first.fadeOutTime = 0.4f;
				first.weight = 0.5f;  // the second one does not cover it
				Play second = Of("B");
				second.weight = 0.5f;
				Play third = first;
				third.layer = 1;
				for (const Play& play : {first, second, third})
					player_->Play(play);
				player_->StopAnimation({c.layer, c.fadeOut}, c.flags);
				std::vector<float> targets;
				// Removed records leave no gap in the player's list, so they are taken out of the
				// expected one before the two are compared in order.
				for (float expected : c.targets)
					if (expected != -2)
						targets.push_back(expected);
				std::vector<float> actual;
				for (const CharacterAnimation::PlayRecord& record : player_->GetRecords())
					actual.push_back(record.fadeTarget);
				EXPECT_EQ(actual, targets);
			}
		}

		TEST_F(CharacterAnimationTest, StoppingWhileFadingInCarriesTheLevelOver)
		{
			Play play = Of("A");
			play.fadeInTime = 0.4f;
			play.fadeMethod = MathTools::Linear;
			player_->Play(play);
			player_->Update(0.1f);	// a quarter in
			player_->StopAnimation({0, 0.2f}, CharacterAnimation::FadeOut);
			const CharacterAnimation::PlayRecord& record = player_->GetRecords()[0];
			EXPECT_EQ(record.fadeTarget, 0.2f);
			// The level stays at 0.1 / 0.4 = 0.25 when the direction changes. The fade-out
			// therefore starts with its timer at 0.15 of 0.2 and has 0.05 s left, with no jump to
			// full weight first.
			EXPECT_NEAR(1.0f - record.fadeTimer / record.fadeTarget, 0.25f, 1e-5f);
		}
	}
}
