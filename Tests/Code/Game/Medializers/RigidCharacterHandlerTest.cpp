/*
 * Checks how rigid characters carry particle effects on their locators, from the properties in a
 * character file to the pose, visibility, bounds and lookup of the running effects. Write turns
 * characters described in memory into files and builds a handler over them, Make loads one through
 * that handler, and Step poses it and updates its effects. The tests then read the slots, the
 * effect state or the log. Write has to come before Make, because no handler exists until then.
 * Effects are made lazily, so a null effect pointer often serves as proof that a locator was not
 * visited.
 */
#include "Game/Medializers/RigidCharacterHandler.h"

#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Game/Definitions/ParticleEffectDefinition.h"

#include "MedializerTestSupport.h"
#include "RigidCharacterDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek::test
{
	namespace
	{
		namespace rig = RigidCharacterDescription;

		constexpr float Dt = 1.0f / 60.0f;

		// A root, an arm bone on it and one body part; the locators as given,
		// all on the arm. The one animation holds the rest pose.
		rig::Character Character(std::vector<rig::Locator> locators)
		{
			// Bone, part and pose matrices are identities, so a locator's x and y are its offset
			// from the character's position while angle and scale are left alone: (6, 0) on a
			// character at (100, 50) stands at (106, 50).
			rig::Character character;
			character.textures = {"body.png"};
			character.bones = {{"root", 0}, {"arm", 0}};
			character.parts = {{"body", 0, 0, {1, 0, 0, 1, 0, 0}}};
			character.locators = std::move(locators);
			rig::Frame rest;
			// One pose for each bone, in the order of the bones list, so a bone added above needs
			// an entry here too.
			rest.poses = {{1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 0}};
			character.animations = {{"idle", {rest}}};
			return character;
		}

		rig::Locator At(const char* name, float x, float y, std::vector<std::pair<std::string, std::string>> properties)
		{
			// The 1 is the arm's index in the bones list of Character; reordering the bones there
			// would move the locators. The properties stay a list of pairs because their order and
			// repeated keys matter to the tests.
			return {name, 1, {1, 0, 0, 1, x, y}, std::move(properties)};
		}

		class RigidCharacterHandlerTest : public EffectSetFixture
		{
		protected:
			void SetUp() override
			{
				EffectSetFixture::SetUp();
				// Uses assets_, which belongs to the base fixture, so the base SetUp has to run
				// first.
				RegisterRigidCharacterAssetType(assets_);
			}

			void TearDown() override { handler_.reset(); }

			// Writes the characters, then makes the handler over the bundle.
			void Write(const std::vector<std::pair<std::string, rig::Character>>& files)
			{
				for (const auto& [name, character] : files)
					root_.Write("Bundle/" + name, rig::Write(character));
				// Character names are paths below the bundle folder, so "Characters/test.rig" is
				// read from the "Bundle/Characters/test.rig" written above.
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				handler_ = std::make_unique<RigidCharacterHandler>(assets_);
				// Drops what was logged so far, so that Problems() in a test starts with the
				// messages of the first Make.
				log_.Sink().Clear();
			}

			std::shared_ptr<HandledRigidCharacter> Make(const char* file = "Characters/test.rig")
			{
				std::shared_ptr<HandledRigidCharacter> character = handler_->CreateCharacter(InternString(file));
				// EXPECT and not ASSERT, since a fatal assertion works only in a function
				// returning void. A failed load therefore still returns null, and callers assert
				// on the result before using it.
				EXPECT_TRUE(character) << file;
				return character;
			}

			// One step of the owner: pose, then effects.
			void Step(RigidCharacter& character, float dt = Dt, fpVector2 offset = {0.0f, 0.0f})
			{
				// A step of zero poses the bones without moving the animation on. It comes first
				// so that the effects are placed at the current locators; only they receive the
				// real dt.
				character.Update(0.0f);
				handler_->UpdateEffects(character, offset, dt, false);
			}

			std::unique_ptr<RigidCharacterHandler> handler_;
		};

		TEST_F(RigidCharacterHandlerTest, OnlyKeysBeginningWithParticleNameKnownEffects)
		{
			// Five properties lead to two slots and three warnings. "Particle2" passes because
			// only the beginning of the key counts, "Partic" is too short, and the last key is
			// accepted but names an unknown definition, which takes no slot.
			Write({{"Characters/test.rig",
				Character({At("tip", 6, 0,
					{{"Particle", "lc_glow"}, {"Particle2", "lc_light"}, {"Partic", "lc_glow"}, {"Colour", "red"},
						{"Particle", "lc_unknown"}})})}});
			const std::shared_ptr<HandledRigidCharacter> character = Make();
			ASSERT_TRUE(character);
			EXPECT_EQ(character->typeTag, HandledRigidCharacterTag);
			ASSERT_EQ(character->slots.size(), 2u);
			EXPECT_EQ(character->slots[0].definition->name, InternString("lc_glow"));
			EXPECT_EQ(character->slots[1].definition->name, InternString("lc_light"));
			EXPECT_TRUE(character->hasLightEffects);
			EXPECT_EQ(log_.Problems(),
				(std::vector<std::string>{
					"WARNING: Unknown property 'Partic' in locator 'tip' in character 'Characters/test.rig'.\n",
					"WARNING: Unknown property 'Colour' in locator 'tip' in character 'Characters/test.rig'.\n",
					"WARNING: Missing effect 'lc_unknown' in locator 'tip' in character 'Characters/test.rig'.\n"}));

			// Comes after the comparison of the log, so anything logged for the absent file plays
			// no part in it.
			EXPECT_EQ(handler_->CreateCharacter(InternString("Characters/none.rig")), nullptr);
		}

		TEST_F(RigidCharacterHandlerTest, AMissingEffectIsReportedOnceAndNeverTriedAgain)
		{
			// Unlike an unknown definition, lc_absent is known and gets a slot; it is the particle
			// effect behind it that is missing, which shows only when the effect is to be made.
			Write({{"Characters/test.rig", Character({At("tip", 6, 0, {{"Particle", "lc_absent"}})})}});
			const std::shared_ptr<HandledRigidCharacter> character = Make();
			ASSERT_TRUE(character);
			for (int i = 0; i < 3; ++i)
				Step(*character);
			// A fourth attempt after the three steps. The failed mark in the slot has to stop this
			// search too, or the two warnings below would be repeated.
			EXPECT_EQ(handler_->FindLocatorEffect(*character, "tip"), LocatorEffect(nullptr, nullptr));
			EXPECT_EQ(log_.Problems(),
				(std::vector<std::string>{"WARNING: Missing particle effect: absent\n",
					"WARNING: Missing particle effect absent (for Characters/test.rig)\n"}));
			EXPECT_EQ(character->slots[0].failed, 1);
			EXPECT_EQ(character->slots[0].effect, nullptr);
		}

		// The effect stands at the locator through its bone, turns with it
		// and mirrors with it, as far as its definition lets it.
		TEST_F(RigidCharacterHandlerTest, EffectsFollowTheirLocatorAsTheirDefinitionAllows)
		{
			struct Case
			{
				const char* definition;
				float angle;
				float scaleX;
				float rotation;
				bool mirrored;
				bool tinted;
			};
			// With scaleX at -1 the locator's x axis points left, which gives the rotation
			// atan2(0, -1), or pi. The definition decides whether the effect is flipped as well:
			// lc_glow is, lc_nomirror only turns.
			const std::vector<Case> cases = {
				{"lc_glow", 0.0f, 1.0f, 0.0f, false, true},
				{"lc_glow", 0.5f, 1.0f, 0.5f, false, true},
				{"lc_norot", 0.5f, 1.0f, 0.0f, false, true},
				{"lc_glow", 0.0f, -1.0f, std::atan2(0.0f, -1.0f), true, true},
				{"lc_nomirror", 0.0f, -1.0f, std::atan2(0.0f, -1.0f), false, true},
				{"lc_manual", 0.0f, 1.0f, 0.0f, false, false},
			};
			// The files are gathered and written in one go, because Write replaces the handler.
			// The three lc_glow cases share one path with equal contents, so the repeated write
			// does no harm.
			std::vector<std::pair<std::string, rig::Character>> files;
			for (const Case& c : cases)
				files.push_back({std::string("Characters/") + c.definition + ".rig",
					Character({At("tip", 6, 0, {{"Particle", c.definition}})})});
			Write(files);
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::string(c.definition) + " at angle " + std::to_string(c.angle) + ", scale " +
					std::to_string(c.scaleX));
				const std::shared_ptr<HandledRigidCharacter> character =
					Make((std::string("Characters/") + c.definition + ".rig").c_str());
				ASSERT_TRUE(character);
				character->position = {100.0f, 50.0f, 3.0f};
				character->angle = c.angle;
				character->scale = {c.scaleX, 1.0f};
				character->colour = Color4{1.0f, 0.5f, 0.0f, 0.5f};
				// The owner's colour, which only an effect of manual colour
				// handling takes.
				RigidCharacter::Particle* particle = character->FindParticle(c.definition);
				ASSERT_NE(particle, nullptr);
				particle->colour = Color4{0.2f, 0.4f, 0.6f, 0.5f};
				Step(*character, Dt, {7.0f, -2.0f});
				ParticleEffect* effect = character->slots[0].effect.get();
				ASSERT_NE(effect, nullptr);
				const ParticleCommon& state = effect->GetState();
				// The position follows the locator even where the rotation does not: at angle 0.5
				// both lc_glow and lc_norot stand at about (105.27, 52.88).
				EXPECT_NEAR(state.positionX, 100.0f + 6.0f * c.scaleX * std::cos(c.angle), 1e-4f);
				EXPECT_NEAR(state.positionY, 50.0f + 6.0f * std::sin(c.angle), 1e-4f);
				EXPECT_EQ(state.depth, 3.0f);
				// The offset passed to Step ends up in the origin and is not added to the
				// position, so the first case stays at x = 106 and not 113.
				EXPECT_EQ(effect->GetOrigin().x, 7.0f);
				EXPECT_EQ(effect->GetOrigin().y, -2.0f);
				EXPECT_NEAR(state.rotation, c.rotation, 1e-6f);
				EXPECT_EQ(state.flipTurnsRotation, std::string(c.definition) != "lc_norot");
				EXPECT_EQ(state.flip, c.mirrored);
				// Premultiplying scales the colour by its alpha: the character's (1, 0.5, 0, 0.5)
				// becomes (0.5, 0.25, 0, 0.5), while the owner's colour for lc_manual becomes
				// (0.1, 0.2, 0.3, 0.5).
				const Color32 tint = (c.tinted ? character->colour : particle->colour).ToPremultipliedColor32();
				EXPECT_EQ(state.tint, tint);
				// Primed: the first update's effect has bounds before any drawing.
				EXPECT_FALSE(effect->GetBounds().IsEmpty());
				EXPECT_EQ(character->slots[0].primePending, 0);
			}
		}

		// Hidden, an effect stops emitting but keeps running; shown again, a
		// finished one (or any with ForceRestart) starts from nothing and an
		// unfinished one resumes.
		TEST_F(RigidCharacterHandlerTest, AHiddenLocatorStopsItsEffectAndShowingItAgainResumesOrRestarts)
		{
			struct Case
			{
				const char* definition;
				int hiddenSteps;
				bool restarted;
			};
			const std::vector<Case> cases = {
				{"lc_glow", 3, false},
				{"lc_force", 3, true},
				{"lc_glow", 60, true},
			};
			Write({{"Characters/lc_glow.rig", Character({At("tip", 6, 0, {{"Particle", "lc_glow"}})})},
				{"Characters/lc_force.rig", Character({At("tip", 6, 0, {{"Particle", "lc_force"}})})}});
			const uint32_t locatorBit = 1;	// after the one part
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::string(c.definition) + " hidden for " + std::to_string(c.hiddenSteps));
				const std::shared_ptr<HandledRigidCharacter> character =
					Make((std::string("Characters/") + c.definition + ".rig").c_str());
				ASSERT_TRUE(character);
				// Hidden from the very first step, so the slot must stay without an effect until
				// the locator is shown.
				character->forcedHidden = {locatorBit};
				Step(*character);
				EXPECT_EQ(character->slots[0].effect, nullptr) << "a hidden locator made its effect";

				character->forcedHidden.clear();
				for (int i = 0; i < 10; ++i)
					Step(*character);
				const std::shared_ptr<ParticleEffect> effect = character->slots[0].effect;
				ASSERT_TRUE(effect);
				EXPECT_FALSE(effect->GetParticles().empty());

				character->forcedHidden = {locatorBit};
				for (int i = 0; i < c.hiddenSteps; ++i)
					Step(*character);
				EXPECT_TRUE(effect->GetState().stopped);
				const double before = effect->GetTotalTime();
				// Without updates while hidden the time would stay near the 10 * Dt of the shown
				// steps. The half step on top keeps rounding from deciding the result.
				EXPECT_GT(before, 10.5 * Dt) << "a hidden effect was not updated";
				// The 60 hidden steps last a second, long enough for the remaining particles to
				// run out; 3 steps last a twentieth of one and leave some alive.
				EXPECT_EQ(effect->IsFinished(), c.hiddenSteps > 30);

				character->forcedHidden.clear();
				Step(*character);
				// Restarting reuses the same object, so it can be told from resuming only by the
				// clock, which falls below its earlier value.
				EXPECT_EQ(character->slots[0].effect, effect);
				EXPECT_FALSE(effect->GetState().stopped);
				EXPECT_EQ(effect->GetTotalTime() < before, c.restarted);
			}
		}

		TEST_F(RigidCharacterHandlerTest, AHiddenAttachmentHidesTheEffectsOfEverythingBelowIt)
		{
			Write({{"Characters/test.rig", Character({At("tip", 6, 0, {{"Particle", "lc_glow"}})})}});
			const std::shared_ptr<HandledRigidCharacter> child = Make();
			const std::shared_ptr<HandledRigidCharacter> grandchild = Make();
			ASSERT_TRUE(child && grandchild);
			child->Attach("held", "arm", grandchild);
			// A plain carrier: its own effects are none, its attachments' run.
			auto carrier = std::make_shared<RigidCharacter>(child->GetDefinition());
			// The chain is carrier, child, grandchild. Only the carrier is stepped, and only its
			// attachment is ever hidden, so the grandchild's state must come down through the
			// child.
			carrier->Attach("carry", "arm", child);
			carrier->attachments[0].hidden = true;
			Step(*carrier);
			EXPECT_EQ(child->slots[0].effect, nullptr);
			EXPECT_EQ(grandchild->slots[0].effect, nullptr);

			carrier->attachments[0].hidden = false;
			Step(*carrier);
			ASSERT_TRUE(child->slots[0].effect && grandchild->slots[0].effect);
			// Hiding now meets effects that exist already, so they are stopped and kept, where the
			// first step made none at all.
			carrier->attachments[0].hidden = true;
			Step(*carrier);
			EXPECT_TRUE(child->slots[0].effect->GetState().stopped);
			EXPECT_TRUE(grandchild->slots[0].effect->GetState().stopped);
		}

		// The parent's effect stands at (106, 50), the children's at (100, 70)
		// and (100, 90); parts have no size without textures.
		TEST_F(RigidCharacterHandlerTest, BoundsTakeAttachmentsOnlyForTheMaskBitsTheyShare)
		{
			Write({{"Characters/parent.rig", Character({At("tip", 6, 0, {{"Particle", "lc_glow"}})})},
				{"Characters/near.rig", Character({At("tip", 0, 20, {{"Particle", "lc_glow"}})})},
				{"Characters/far.rig", Character({At("tip", 0, 40, {{"Particle", "lc_glow"}})})}});
			const std::shared_ptr<HandledRigidCharacter> parent = Make("Characters/parent.rig");
			const std::shared_ptr<HandledRigidCharacter> nearChild = Make("Characters/near.rig");
			const std::shared_ptr<HandledRigidCharacter> farChild = Make("Characters/far.rig");
			ASSERT_TRUE(parent && nearChild && farChild);
			parent->position = {100.0f, 50.0f, 0.0f};
			parent->Attach("near", "arm", nearChild);
			parent->Attach("far", "arm", farChild);
			parent->attachments[0].flagMask = 0x2;
			parent->attachments[1].flagMask = 0x4;
			Step(*parent);

			struct Case
			{
				uint32_t mask;
				ParticleEffect::Bounds box;
			};
			// The parent's own effect counts under any mask here. 0x80000002 shares a bit with the
			// near child only and reaches y = 70; 0x4 takes the far child only, yet gives the same
			// box as the full mask, because the near child lies inside it. The top bit alone
			// matches neither child.
			const std::vector<Case> cases = {
				{0xFFFFFFFFu, {100.0f, 50.0f, 106.0f, 90.0f}},
				{0x80000002u, {100.0f, 50.0f, 106.0f, 70.0f}},
				{0x00000004u, {100.0f, 50.0f, 106.0f, 90.0f}},
				{0x80000000u, {106.0f, 50.0f, 106.0f, 50.0f}},
				{0x80000008u, {106.0f, 50.0f, 106.0f, 50.0f}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.mask);
				const ParticleEffect::Bounds box = handler_->ComputeBounds(*parent, c.mask, false);
				EXPECT_EQ((std::vector<float>{box.minX, box.minY, box.maxX, box.maxY}),
					(std::vector<float>{c.box.minX, c.box.minY, c.box.maxX, c.box.maxY}));
			}

			// A plain character with nothing drawn and nothing attached.
			const RigidCharacter plain(parent->GetDefinition());
			EXPECT_TRUE(handler_->ComputeBounds(plain, 0xFFFFFFFFu, false).IsEmpty());
		}

		TEST_F(RigidCharacterHandlerTest, CollectingSkipsStoppedEffectsThatHideOnDisable)
		{
			Write({{"Characters/test.rig",
				Character({At("a", 0, 0, {{"Particle", "lc_hide"}}), At("b", 0, 0, {{"Particle", "lc_glow"}})})}});
			const std::shared_ptr<HandledRigidCharacter> character = Make();
			const std::shared_ptr<HandledRigidCharacter> held = Make();
			ASSERT_TRUE(character && held);
			character->Attach("held", "arm", held);
			character->attachments[0].hidden = true;
			// Lists definition names in the order collected: the character's own slots first, then
			// those of its attachment.
			const auto names = [&] {
				std::vector<LocatorEffect> list;
				HandledRigidCharacter::CollectEffects(*character, list);
				std::vector<std::string> result;
				for (const LocatorEffect& entry : list)
					result.push_back(entry.second->name.c_str());
				return result;
			};
			EXPECT_TRUE(names().empty()) << "effects exist only once shown or searched";

			Step(*character);
			// The hidden attachment's effects were never made.
			EXPECT_EQ(names(), (std::vector<std::string>{"lc_hide", "lc_glow"}));
			character->attachments[0].hidden = false;
			Step(*character);
			EXPECT_EQ(names(), (std::vector<std::string>{"lc_hide", "lc_glow", "lc_hide", "lc_glow"}));
			// Bits 1 and 2 are the two locators, counted after the single part. The attachment was
			// shown in the step before, so its effects exist and are now stopped; of each pair
			// only lc_hide drops out.
			character->forcedHidden = {1, 2};
			character->attachments[0].hidden = true;
			Step(*character);
			EXPECT_EQ(names(), (std::vector<std::string>{"lc_glow", "lc_glow"}));
		}

		TEST_F(RigidCharacterHandlerTest, LocatorEffectsAreFoundOnlyOnHandledCharacters)
		{
			Write({{"Characters/test.rig",
				Character({At("a", 0, 0, {{"Particle", "lc_absent"}}), At("b", 0, 0, {{"Particle", "lc_glow"}}),
					At("c", 0, 0, {{"Particle", "lc_hide"}})})}});
			const std::shared_ptr<HandledRigidCharacter> character = Make();
			ASSERT_TRUE(character);
			// The search makes effects as it goes: it fails on "a", makes the one at "b" and ends
			// there, so the slot of "c" stays empty.
			const LocatorEffect found = handler_->FindLocatorEffect(*character, "b");
			EXPECT_EQ(found.first, character->slots[1].effect.get());
			ASSERT_NE(found.second, nullptr);
			EXPECT_EQ(found.second->name, InternString("lc_glow"));
			// Only the slots up to the match were made.
			EXPECT_EQ(character->slots[2].effect, nullptr);
			// No locator is called "z", so the search runs through to the last slot and makes its
			// effect on the way, though it returns nothing.
			EXPECT_EQ(handler_->FindLocatorEffect(*character, "z"), LocatorEffect(nullptr, nullptr));
			EXPECT_TRUE(character->slots[2].effect);

			const std::shared_ptr<HandledRigidCharacter> child = Make();
			// A plain character has no slots of its own, and the search does not go down to the
			// child, although the child has a locator "b".
			auto plain = std::make_shared<RigidCharacter>(character->GetDefinition());
			plain->Attach("held", "arm", child);
			EXPECT_EQ(handler_->FindLocatorEffect(*plain, "b"), LocatorEffect(nullptr, nullptr));
			EXPECT_EQ(child->slots[1].effect, nullptr) << "the attachments were searched";
		}
	}
}
