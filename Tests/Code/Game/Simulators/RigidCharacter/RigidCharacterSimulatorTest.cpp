/*
 * Checks how rigid characters are loaded, placed, posed, culled and changed while the game runs.
 * SetUp writes a small character file into a temporary folder, and entities spawned by
 * AddCharacter load it through the asset handler. UpdateFrame then does the work: it interpolates
 * place and direction, decides whether the character needs a new pose, and advances the animation
 * by the time since its last one. Each animation frame lasts one second, so the tests read the
 * time of the playing record to learn how far a pose has come. Hidden parts, bone overrides and
 * blinking are checked on the posed character.
 */
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/ParticleDefinitionTable.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/DirectionMode.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Medializers/HandledRigidCharacter.h"
#include "Game/Sequences/Sequence.h"
#include "Game/State/Persistent.h"
#include "Posix/Engine/FileHandler.h"
#include "RigidCharacterDescription.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace rig = RigidCharacterDescription;

		constexpr float Dt = 0.1f;

		// A body with two eyes on a head bone, a locator turned a quarter on the
		// head, and a 20-second animation (one frame a second) to read the
		// clock of the pose by.
		rig::Character TestCharacter()
		{
			// The order of the entries gives the indices the tests use: body is part 0, EyeL 1 and
			// EyeR 2, and the one locator follows the parts as 3.
			rig::Character character;
			character.frameRate = 1;
			character.textures = {"body.png"};
			character.bones = {{"root", 0}, {"head", 0}};
			character.parts = {{"body", 0, 0, {1, 0, 0, 1, 0, 0}}, {"EyeL", 1, 0, {1, 0, 0, 1, 0, 0}},
				{"EyeR", 1, 0, {1, 0, 0, 1, 0, 0}}};
			character.locators = {{"hand", 1, {0, 1, -1, 0, 10, 0}, {}}};
			rig::Frame rest;
			// The head stands 5 from the root in the character's own units; the scale of 2 set in
			// AddCharacter doubles this distance and the hand's 10.
			rest.poses = {{1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 5}};
			// All 20 frames are alike, since the tests care about the time reached and not about
			// movement. The length leaves room for the 10 s catch-up without reaching the end.
			character.animations = {{"long", std::vector<rig::Frame>(20, rest)}};
			return character;
		}

		class RigidCharacterSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			void SetUp() override
			{
				// Asset types have to be known before the first character entity asks for its
				// file.
				RegisterParticleDefinitionTableAssetType(assets_);
				RegisterRigidCharacterAssetType(assets_);
				root_.Write("Bundle/Characters/test.rig", rig::Write(TestCharacter()));
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				World().assetHandler = &assets_;
				characters_ = std::make_unique<RigidCharacterSimulator>(Collection(), World());
				Level().camera.visibleWorldRect = {0.0f, 0.0f, 1000.0f, 1000.0f};
				// Messages from the setup are dropped, because tests compare the complete list of
				// problems.
				log_.Sink().Clear();
			}

			void TearDown() override
			{
				// The simulator goes first, while the world it was made with still has its asset
				// handler. That pointer is then cleared, as the world outlives the fixture's own
				// assets_.
				characters_.reset();
				World().assetHandler = nullptr;
			}

			// A character entity at the place, facing right, its history at rest.
			RigidCharacterComponent& AddCharacter(fpVector2 at = {100.0f, 100.0f}, bool blink = false,
				DirectionMode mode = DirectionMode::Flip)
			{
				auto definition = std::make_shared<RigidCharacterComponentDefinition>();
				definition->file = InternString("Characters/test.rig");
				definition->scale = 2.0f;
				definition->blinkEnabled = blink;
				Entity& entity = Spawn({{InterpolatedEntityComponent::ComponentTypeIndex, nullptr},
										   {RigidCharacterComponent::ComponentTypeIndex, definition}},
					{1.0f, 0.0f}, [&](Entity& e) {
						e.position = at;
						e.directionMode = static_cast<int32_t>(mode);
					});
				// Refreshes the update list after each spawn, so that the new entity is visited by
				// the frames that follow.
				UpdateEveryEntity();
				auto& component = *entity.GetComponentIfPresent<RigidCharacterComponent>();
				// Without a history at rest, the interpolation would start from whatever the
				// motion component was created with.
				Place(component, at, {1.0f, 0.0f});
				return component;
			}

			static void Place(RigidCharacterComponent& component, fpVector2 at, fpVector2 direction)
			{
				InterpolatedEntityComponent& motion = *component.interpolatedEntity;
				// Previous and current are made equal, so any fraction gives the same place and
				// direction.
				motion.previousPosition = motion.currentPosition = at;
				motion.previousDirection = motion.currentDirection = direction;
				component.owner->position = at;
			}

			static void PlayLong(RigidCharacterComponent& component)
			{
				CharacterAnimation::PlayParameters play;
				play.animation = InternString("long");
				component.character->animation->Play(play);
			}

			static float PoseTime(const RigidCharacterComponent& component)
			{
				// The last record is the one read. With nothing playing the answer is -1, which no
				// expected time can match.
				const auto& records = component.character->animation->GetRecords();
				return records.empty() ? -1.0f : records.back().time;
			}

			// At the default fraction of 0 a frame shows the previous place and direction, which
			// Place keeps equal to the current ones.
			void Frames(int count, float alpha = 0.0f)
			{
				for (int i = 0; i < count; ++i)
					characters_->UpdateFrame(Dt, alpha);
			}

			test::LogCapture log_;
			test::TempFolder root_;
			AssetHandler assets_;
			std::unique_ptr<RigidCharacterSimulator> characters_;
		};

		TEST_F(RigidCharacterSimulatorTest, ACharacterIsMadeFromTheFileWithItsScaleAndBlinkParts)
		{
			RigidCharacterComponent& component = AddCharacter({100.0f, 100.0f}, true);
			ASSERT_TRUE(component.character);
			EXPECT_EQ(component.character->typeTag, HandledRigidCharacterTag);
			EXPECT_EQ(component.character->scale.x, 2.0f);
			// Sorted before comparing, so the test does not depend on the order in which the eye
			// parts were found. The body must not be among them.
			std::vector<uint32_t> parts = component.blinkParts;
			std::sort(parts.begin(), parts.end());
			EXPECT_EQ(parts, (std::vector<uint32_t>{1, 2}));
			// The first interval comes from 3 + 9u² with u from 0 up to 1, so it lies between 3
			// and 12 s.
			EXPECT_GE(component.blinkTimer, 3.0f);
			EXPECT_LE(component.blinkTimer, 12.0f);
		}

		// A character spawned late starts its animation at the beginning; one
		// off screen for 10 s catches up by all of them when it comes back.
		TEST_F(RigidCharacterSimulatorTest, ThePoseCatchesUpByTheTimeMissedButNotTheTimeBeforeTheFirstPose)
		{
			// Runs 5 s of frames before the character exists. If they counted as missed, the first
			// pose would stand at 5.1 instead of 0.1.
			Frames(50);
			RigidCharacterComponent& component = AddCharacter();
			PlayLong(component);
			Frames(1);
			EXPECT_NEAR(PoseTime(component), 0.1f, 1e-4f);
			EXPECT_FALSE(component.needsUpdate);

			Level().camera.visibleWorldRect = {50000.0f, 50000.0f, 1000.0f, 1000.0f};
			// The camera is far away for 10 s, in which the pose stands still while the missed
			// time adds up.
			Frames(100);
			EXPECT_NEAR(PoseTime(component), 0.1f, 1e-4f);

			Level().camera.visibleWorldRect = {0.0f, 0.0f, 1000.0f, 1000.0f};
			Frames(1);
			// The 0.1 reached before, 10 missed and 0.1 for this frame make 10.2.
			EXPECT_NEAR(PoseTime(component), 10.2f, 1e-3f);
		}

		TEST_F(RigidCharacterSimulatorTest, AForcedCharacterFarOutsideIsPosedOnceThenCulledAgain)
		{
			RigidCharacterComponent& component = AddCharacter();
			PlayLong(component);
			Frames(1);
			Level().camera.visibleWorldRect = {50000.0f, 50000.0f, 1000.0f, 1000.0f};
			// The flag overrides the culling for one pose and is cleared by it. The three frames
			// after that are culled as usual, so the time stays at 0.2.
			component.needsUpdate = true;
			Frames(1);
			EXPECT_NEAR(PoseTime(component), 0.2f, 1e-4f);
			EXPECT_FALSE(component.needsUpdate);
			Frames(3);
			EXPECT_NEAR(PoseTime(component), 0.2f, 1e-4f);
		}

		TEST_F(RigidCharacterSimulatorTest, FacingFollowsTheDirectionByTheEntitysMode)
		{
			struct Case
			{
				DirectionMode mode;
				fpVector2 direction;
				// Before the update.
				float scaleX;
				float angle;
				float expectedScaleX;
				float expectedAngle;
			};
			const float pi = 3.14159265f;
			// Flip changes the sign of the x scale and keeps its size; with no sideways direction
			// it leaves the sign alone. Rotate sets the angle, counted upwards from 0, so {0, -1}
			// is 1.5 pi; a zero direction has no angle, and the old value of 1 remains.
			const std::vector<Case> cases = {
				{DirectionMode::Flip, {-1.0f, 0.0f}, 2.0f, 0.0f, -2.0f, 0.0f},
				{DirectionMode::Flip, {1.0f, 0.0f}, -2.0f, 0.0f, 2.0f, 0.0f},
				// Straight up keeps the facing it had.
				{DirectionMode::Flip, {0.0f, 1.0f}, -2.0f, 0.0f, -2.0f, 0.0f},
				{DirectionMode::Rotate, {0.0f, -1.0f}, 2.0f, 0.0f, 2.0f, 1.5f * pi},
				{DirectionMode::Rotate, {-1.0f, 0.0f}, 2.0f, 0.0f, 2.0f, pi},
				{DirectionMode::Rotate, {0.0f, 0.0f}, 2.0f, 1.0f, 2.0f, 1.0f},
			};
			for (const Case& c : cases)
			{
				RigidCharacterComponent& component = AddCharacter({100.0f, 100.0f}, false, c.mode);
				Place(component, {100.0f, 100.0f}, c.direction);
				// Scale and angle are overwritten after the spawn, so that a case can tell a value
				// that was kept from one that was set anew.
				component.character->scale.x = c.scaleX;
				component.character->angle = c.angle;
				Frames(1);
				EXPECT_FLOAT_EQ(component.character->scale.x, c.expectedScaleX) << c.direction.x << "," << c.direction.y;
				EXPECT_NEAR(component.character->angle, c.expectedAngle, 1e-5f) << c.direction.x << "," << c.direction.y;
				// Out of the way of the next case.
				component.owner->position = {90000.0f, 90000.0f};
				component.bounds = {90000.0f, 90000.0f, 1.0f, 1.0f};
				component.localBounds = {0.0f, 0.0f, 1.0f, 1.0f};
			}
		}

		TEST_F(RigidCharacterSimulatorTest, PositionAndDirectionAreInterpolatedByTheFraction)
		{
			RigidCharacterComponent& component = AddCharacter({0.0f, 0.0f}, false, DirectionMode::Rotate);
			InterpolatedEntityComponent& motion = *component.interpolatedEntity;
			motion.previousPosition = {0.0f, 100.0f};
			motion.currentPosition = {100.0f, 300.0f};
			motion.previousDirection = {1.0f, 0.0f};
			motion.currentDirection = {0.0f, 1.0f};
			component.renderOffset = {1.0f, 2.0f};
			component.depth = 7.0f;
			Frames(1, 0.25f);
			const RigidCharacter& character = *component.character;
			// A quarter of the way gives {25, 150}, and the render offset {1, 2} is added for
			// drawing. The bounds checked below are taken relative to {25, 150}, without that
			// offset.
			EXPECT_FLOAT_EQ(character.position.x, 26.0f);
			EXPECT_FLOAT_EQ(character.position.y, 152.0f);
			EXPECT_FLOAT_EQ(character.position.z, 7.0f);
			// The angle itself is interpolated: a quarter of pi / 2 is pi / 8, or 22.5 degrees.
			// Blending the two vectors as they are would give {0.75, 0.25}, about 18.4 degrees.
			EXPECT_NEAR(character.angle, 3.14159265f / 8.0f, 1e-5f);
			// The local bounds stand relative to the interpolated place.
			EXPECT_FLOAT_EQ(component.localBounds.x, component.bounds.x - 25.0f);
			EXPECT_FLOAT_EQ(component.localBounds.y, component.bounds.y - 150.0f);
		}

		TEST_F(RigidCharacterSimulatorTest, ACutsceneFreezesThePosesOfFrozenEntitiesThatWerePosedBefore)
		{
			RigidCharacterComponent& posed = AddCharacter();
			PlayLong(posed);
			Frames(1);
			RigidCharacterComponent& fresh = AddCharacter({200.0f, 100.0f});
			PlayLong(fresh);
			// The flag alone does not freeze: once the cutscene has ended, the pose runs on with
			// the flag still set.
			posed.owner->scriptFlag = true;
			fresh.owner->scriptFlag = true;
			auto cutscene = std::make_shared<Sequence>();
			cutscene->typeName = "Cutscene";
			Level().activeSequences.push_back(cutscene);
			// The second character has no pose yet and would have nothing proper to show, so it
			// gets its first in frame one and is held in frame two.
			Frames(2);
			EXPECT_NEAR(PoseTime(posed), 0.1f, 1e-4f);
			// Never posed: posed once, then frozen like the other.
			EXPECT_NEAR(PoseTime(fresh), 0.1f, 1e-4f);
			Level().activeSequences.clear();
			Frames(1);
			// Frozen time counts as missed time: 0.1 reached, 0.2 held back and 0.1 for this
			// frame.
			EXPECT_NEAR(PoseTime(posed), 0.4f, 1e-4f);
		}

		TEST_F(RigidCharacterSimulatorTest, ABlinkHidesTheEyesForATenthThenDrawsTheNextInterval)
		{
			RigidCharacterComponent& component = AddCharacter({100.0f, 100.0f}, true);
			Random random(1234);
			Random* before = GetGlobalRandom();
			// The blink draws from the global generator. With a seeded one in its place the next
			// interval can be predicted, and the previous generator is put back after the second
			// frame.
			SetGlobalRandom(&random);
			component.blinkTimer = 0.05f;
			Frames(1);
			// The timer passes 0 in this frame and the blink begins; it goes on counting below 0
			// to measure how long the eyes have been hidden.
			EXPECT_NEAR(component.blinkTimer, -0.05f, 1e-6f);
			// A set bit means hidden. This is a reference to the live bits, so the checks after
			// the second frame see the new state.
			const auto& bits = component.character->animation->GetVisibility();
			ASSERT_GE(bits.size(), 3u);
			EXPECT_FALSE(bits[0]);
			EXPECT_TRUE(bits[1]);
			EXPECT_TRUE(bits[2]);

			// The copy is taken after the first frame and draws the same number that the simulator
			// will draw in the second.
			Random expected = random;
			const double u = double(expected.Next()) / 4294967296.0;
			Frames(1);
			SetGlobalRandom(before);
			// The second frame passes the tenth of a second and picks a new interval. Squaring u
			// favours short ones: u = 0.5 gives 5.25 s, not the middle value of 7.5.
			EXPECT_FLOAT_EQ(component.blinkTimer, static_cast<float>(3.0 + 9.0 * u * u));
			// Equal states mean that the frame drew exactly one number; another draw would shift
			// the results of everything that shares the generator.
			EXPECT_EQ(random.GetW(), expected.GetW());
			EXPECT_FALSE(bits[1]);
			EXPECT_FALSE(bits[2]);
		}

		TEST_F(RigidCharacterSimulatorTest, LookupsAnswerTheIdentityWithAnErrorWhenNothingIsFound)
		{
			RigidCharacterComponent& component = AddCharacter();
			Frames(1);
			const EntityId id = component.GetEntityId();
			// Has an owner but no character, so lookups must cope with the missing character and
			// can still name the entity in the log.
			RigidCharacterComponent bare;
			bare.owner = component.owner;

			EXPECT_EQ(characters_->GetBoneTransform(id + 100, InternString("head")), fpMatrix34::Identity());
			EXPECT_EQ(characters_->GetBoneTransform(id, InternString("tail")), fpMatrix34::Identity());
			EXPECT_EQ(characters_->GetBoneTransform(bare, InternString("head")), fpMatrix34::Identity());
			EXPECT_EQ(characters_->GetLocatorTransform(id, InternString("foot")), fpMatrix34::Identity());
			characters_->SetAnimationEventCallback(bare, [](mapped_const_string_ref, uint32_t) {});
			const std::string e = std::to_string(id);
			// One message for each of the four failed lookups, in the order of the calls. Setting
			// a callback on the bare component does nothing and adds no message.
			EXPECT_EQ(log_.Problems(), (std::vector<std::string>{
				"ERROR: Entity=" + std::to_string(id + 100) + " does not have a rigid character component\n",
				"ERROR: Entity=" + e + " missing bone named tail\n", "ERROR: Entity=" + e + " missing bone named head\n",
				"ERROR: Entity=" + e + " missing locator named foot\n"}));

			// The head stands 5 up its root; the hand 10 along the head's x axis,
			// turned a quarter.
			const fpMatrix34 head = characters_->GetBoneTransform(id, InternString("head"));
			const fpMatrix34 hand = characters_->GetLocatorTransform(id, InternString("hand"));
			// The hand's 10 units doubled by the scale. The turn belongs to the locator itself, so
			// it shows in the hand's x axis and not in its place.
			EXPECT_NEAR(hand.t[0] - head.t[0], 20.0f, 1e-3f);
			EXPECT_NEAR(hand.t[1] - head.t[1], 0.0f, 1e-3f);
			EXPECT_NEAR(std::atan2(hand.x[1], hand.x[0]), 3.14159265f / 2.0f, 1e-5f);
			EXPECT_NEAR(characters_->GetBonePosition(id, InternString("head")).x, head.t[0], 1e-6f);
		}

		// An override's linear part is given row by row: the turn that takes
		// the x axis a quarter towards y (down the world) takes the hand from
		// beside the head to below it, and removing it puts the hand back.
		TEST_F(RigidCharacterSimulatorTest, ABoneOverrideTurnsTheBoneByItsRowsAndComesOff)
		{
			RigidCharacterComponent& component = AddCharacter();
			Frames(1);
			const EntityId id = component.GetEntityId();
			const mapped_const_string_ref head = InternString("head");
			const mapped_const_string_ref hand = InternString("hand");
			// Measured from the head to the hand, so the checks depend on how the head is turned
			// and not on where it stands.
			const auto offset = [&] {
				const fpMatrix34 h = characters_->GetBoneTransform(id, head);
				const fpMatrix34 l = characters_->GetLocatorTransform(id, hand);
				return fpVector2{l.t[0] - h.t[0], l.t[1] - h.t[1]};
			};
			// Three rows of three, then the translation. The rows take {1, 0} to {0, 1}, so the
			// hand's offset {20, 0} becomes {0, 20}; read column by column, the same numbers would
			// turn it the other way, to {0, -20}.
			const float quarter[12] = {0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
			characters_->SetBoneOverride(component, head, quarter);
			// A frame runs between each change and its check, so that the pose is built with the
			// override and later without it.
			Frames(1);
			EXPECT_NEAR(offset().x, 0.0f, 1e-3f);
			EXPECT_NEAR(offset().y, 20.0f, 1e-3f);
			characters_->ClearBoneOverride(component, head);
			Frames(1);
			EXPECT_NEAR(offset().x, 20.0f, 1e-3f);
			EXPECT_NEAR(offset().y, 0.0f, 1e-3f);
		}

		TEST_F(RigidCharacterSimulatorTest, HiddenNamesArePartsOrLocatorsAndUnknownOnesAreSkipped)
		{
			RigidCharacterComponent& component = AddCharacter();
			characters_->SetHiddenParts(
				component, {InternString("EyeR"), InternString("wing"), InternString("hand"), InternString("body")});
			// The indices keep the order of the names given: EyeR is 2, the locator hand is 3 and
			// body is 0. The unknown wing leaves no gap.
			EXPECT_EQ(component.character->forcedHidden, (std::vector<uint32_t>{2, 3, 0}));
			EXPECT_EQ(log_.Problems(),
				(std::vector<std::string>{"WARNING: Failed to find hidden part or locator: wing\n"}));
			Frames(1);
			const auto& bits = component.character->animation->GetVisibility();
			// The locator shares the bits with the parts and stands right after them; EyeL, which
			// was not named, stays visible.
			EXPECT_TRUE(bits[3]);
			EXPECT_FALSE(bits[1]);
			characters_->ClearHiddenParts(component);
			EXPECT_TRUE(component.character->forcedHidden.empty());
		}

		// Upgrades not owned hide their tier-zero parts, owned ones their
		// tier's, after the extra names and, on request, the hookshot's parts.
		TEST_F(RigidCharacterSimulatorTest, UpgradeVisualsHideThePartsOfTheTiersOwnedOrNot)
		{
			// The definition table belongs to the whole program, so the static makes this run once
			// even if the test is repeated in the same process.
			static const bool loaded = [this] {
				// Added to the program's table beside what other tests read.
				root_.Write("Bundle/Definitions/rc_upgrades.xml", R"(<UpgradeDefinitions>
					<Upgrade Name="rc_helmet"><DisableBodyPartTierZero>EyeL</DisableBodyPartTierZero>
						<Tier><DisableBodyPart>body</DisableBodyPart></Tier></Upgrade></UpgradeDefinitions>)");
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				DefinitionTable<UpgradeDefinition>::Instance().ParseFile("Definitions/rc_upgrades.xml");
				return true;
			}();
			(void)loaded;
			game_.constants.hookshotBodyParts = {InternString("EyeR")};
			RigidCharacterComponent& component = AddCharacter();
			const auto hidden = [&] {
				std::vector<uint32_t> parts = component.character->forcedHidden;
				std::sort(parts.begin(), parts.end());
				return parts;
			};
			characters_->ApplyUpgradeVisuals(component, std::vector<mapped_const_string_ref>{InternString("hand")}, true);
			// EyeL is 1, from the helmet that is not owned; EyeR is 2, from the hookshot list that
			// was asked for; hand is 3, from the extra names.
			EXPECT_EQ(hidden(), (std::vector<uint32_t>{1, 2, 3}));
			characters_->ApplyUpgradeVisuals(component, std::nullopt, false);
			// Each call replaces the hidden set instead of adding to it, so the hand and EyeR are
			// visible again.
			EXPECT_EQ(hidden(), (std::vector<uint32_t>{1}));
			World().persistent->upgrades.SetTier(InternString("rc_helmet"), 1, true);
			characters_->ApplyUpgradeVisuals(component, std::nullopt, false);
			// With tier 1 owned, the tier-zero entry no longer applies: EyeL comes back and the
			// tier's own entry hides body, index 0.
			EXPECT_EQ(hidden(), (std::vector<uint32_t>{0}));
		}
	}
}
