/*
 * Poses characters from a small sample rig and checks where their bones and parts land, what they
 * draw and how large they measure. Changes to placement, scale, offsets, attachments or hidden
 * parts are made first, then Update works them into the matrices, which the tests read directly or
 * through Draw and GetBounds. The fixture keeps the last loaded definition, so that several
 * characters can share it, and tells draws apart by their physical texture. The last test reuses
 * pooled storage and expects no trace of the earlier character.
 */
#include "Common/Graphics/RigidCharacter.h"

#include "Common/Graphics/ITextureBatch.h"

#include "RigidCharacterFixture.h"
#include "Support/AllocationWatch.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	TEST(RigidCharacterTest, BonesParticlesAndSlotsAreFoundByName)
	{
		// Built by hand without a definition, so the lookups work on just the bone and particle
		// pushed here.
		RigidCharacter character;
		character.name = InternString("hero");
		character.bones.push_back({InternString("Root"), {}, {10.0f, 20.0f}});
		character.particles.push_back({"Glow", {}});

		fpVector2 position;
		EXPECT_TRUE(character.FindBonePosition("Root", position));
		EXPECT_EQ(position.x, 10.0f);
		EXPECT_EQ(position.y, 20.0f);
		EXPECT_FALSE(character.FindBonePosition("Hand", position));
		ASSERT_NE(character.FindParticle("Glow"), nullptr);
		EXPECT_EQ(character.FindParticle("Smoke"), nullptr);
		{
			// The capture is opened after the earlier lookups, so the one warning expected is
			// FindBone's for Hand. The hit on Root must add no line, since the whole list is
			// compared.
			test::LogCapture log;
			EXPECT_NE(character.FindBone("Root"), nullptr);
			EXPECT_EQ(character.FindBone("Hand"), nullptr);
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"WARNING: Character hero is missing bone Hand\n"});
		}

		auto first = std::make_shared<RigidCharacter>();
		auto second = std::make_shared<RigidCharacter>();
		character.Attach("carry", {}, first);
		// A second Attach under the same name replaces the child instead of adding an entry, which
		// keeps names unique: the size stays 1 and the lookup gives the second child.
		character.Attach("carry", {}, second);
		ASSERT_EQ(character.attachments.size(), 1u);
		EXPECT_EQ(character.FindAttachment("carry")->child, second);
		character.RemoveAttachment("carry");
		// Removing a name that is already gone must do nothing.
		character.RemoveAttachment("carry");
		EXPECT_EQ(character.FindAttachment("carry"), nullptr);
	}

	namespace
	{
		namespace rig = test::rig;
		using Play = CharacterAnimation::PlayParameters;

		// Two textures: the body's 8 by 4, the hand's 2 by 2. The sample's
		// rest pose puts the arm 10 to the right of the root, the hand 4 further.
		class PosedCharacterTest : public test::RigidCharacterFixture
		{
		protected:
			std::shared_ptr<RigidCharacter> Make(rig::Character description = test::SampleCharacter())
			{
				description.textures = {"body.png", "hand.png"};
				// Part 1 is the hand. Its own texture slot lets a draw of the hand be told from
				// one of the body.
				description.parts[1].texture = 1;
				definition_ = Load(description);
				// An EXPECT and not an ASSERT, because gtest's fatal assertions can only return
				// from void functions and this one returns the character.
				EXPECT_TRUE(definition_->IsLoaded());
				// The test textures go into the definition's slots before the character is made
				// from it. Their sizes are what the bounds in the tests are worked out from.
				definition_->textures[0] = Texture(body_, {0, 0, 8, 4}, "body");
				definition_->textures[1] = Texture(hand_, {0, 0, 2, 2}, "hand");
				return std::make_shared<RigidCharacter>(definition_);
			}

			// What the character draws, by texture: "body", "hand" or "other".
			std::vector<std::string> Drawn(const RigidCharacter& character)
			{
				test::RecordingTextureBatch batch;
				batch.Begin();
				character.Draw(batch);
				batch.End();
				std::vector<std::string> names;
				// Names are added in draw order, so comparing the list also checks which part lies
				// over which.
				for (const auto& draw : batch.Draws())
					names.push_back(draw.texture.physical == body_ ? "body" : draw.texture.physical == hand_ ? "hand" : "other");
				return names;
			}

			std::shared_ptr<PhysicalTexture> body_ = test::MakeTestPhysicalTexture(0, {8, 4});
			std::shared_ptr<PhysicalTexture> hand_ = test::MakeTestPhysicalTexture(0, {2, 2});
			std::shared_ptr<PhysicalTexture> other_ = test::MakeTestPhysicalTexture(0, {6, 6});
			// Make replaces this each time. Tests build further characters from it after a call to
			// Make, and before one it is null.
			std::shared_ptr<RigidCharacterDefinition> definition_;
		};

		TEST_F(PosedCharacterTest, PlacementGivesTheRootAndMirroringKeepsBoundsPositive)
		{
			const auto character = Make();
			character->position = {10.0f, 20.0f, 5.0f};
			// Zero time passes, so the step applies the new placement to the rest pose without
			// moving the animation on.
			character->Update(0.0f);
			const fpMatrix34& root = character->GetBoneMatrices()[0];
			EXPECT_EQ(root.t[0], 10.0f);
			EXPECT_EQ(root.t[1], 20.0f);
			EXPECT_EQ(root.t[2], 5.0f);
			fpVector2 hand;
			ASSERT_TRUE(character->FindBonePosition("arm", hand));
			// The bone asked for is the arm: the root at x 10 plus its rest distance of 10 gives
			// 20, and y stays the root's.
			EXPECT_EQ(hand, (fpVector2{20.0f, 20.0f}));
			EXPECT_EQ(character->GetPartMatrices()[1].t[2], 5.0f);

			struct Case
			{
				float scaleX;
				// The y range comes from the body, 4 high around 20, so 18 to 22; the hand's 19 to
				// 21 lies within it. The width is 25 - 6 = 19, and mirrored 14 - (-5) = 19, so a
				// negative scale must not give a negative width.
				fpRect bounds;
			};
			// The body spans x 6 to 14; the hand (at 24, or mirrored at -4) 23 to
			// 25 or -5 to -3.
			const Case cases[] = {{1.0f, {6, 18, 19, 4}}, {-1.0f, {-5, 18, 19, 4}}};
			for (const Case& c : cases)
			{
				character->scale = {c.scaleX, 1.0f};
				character->Update(0.0f);
				const fpRect bounds = character->GetBounds(RigidCharacter::OwnParts);
				EXPECT_EQ(bounds.x, c.bounds.x) << c.scaleX;
				EXPECT_EQ(bounds.y, c.bounds.y);
				EXPECT_EQ(bounds.width, c.bounds.width);
				EXPECT_EQ(bounds.height, c.bounds.height);
			}
			// With no flag set nothing is measured, and the empty rectangle sits at the
			// character's position instead of at the origin.
			EXPECT_EQ(character->GetBounds(0).width, 0.0f);
			EXPECT_EQ(character->GetBounds(0).x, 10.0f);
		}

		TEST_F(PosedCharacterTest, AttachmentsAreDrawnBeforeTheirPartOrAfterAll)
		{
			const auto character = Make();
			auto first = std::make_shared<RigidCharacter>(definition_);
			auto second = std::make_shared<RigidCharacter>(definition_);
			auto later = std::make_shared<RigidCharacter>(definition_);
			for (auto* child : {&first, &second, &later})
				(*child)->forcedHidden = {1};  // each draws its body alone
			character->Attach("later", "", later);
			character->Attach("first", "arm", first, "hand");
			character->Attach("second", "arm", second, "hand");
			character->Attach("nowhere", "tail", second, "hand");
			// The rig has no bone called tail, so the fourth Attach adds no entry.
			ASSERT_EQ(character->attachments.size(), 3u);
			character->Update(0.0f);
			EXPECT_EQ(Drawn(*character), (std::vector<std::string>{"body", "body", "hand", "body", "body"}));
			// Carried on the arm: the child's root sits at the arm.
			EXPECT_EQ(first->GetBoneMatrices()[0].t[0], 10.0f);

			// Attaching under a known name keeps the entry's place in the list and changes the
			// part it is bound to.
			character->Attach("later", "", later, "body");
			EXPECT_EQ(character->attachments[0].name, "later");
			character->RemoveAttachment("second");
			EXPECT_EQ(character->FindAttachment("second"), nullptr);
			// The child later now comes before the character's own body, and first still before
			// the hand, which is therefore drawn last.
			EXPECT_EQ(Drawn(*character), (std::vector<std::string>{"body", "body", "body", "hand"}));
		}

		TEST_F(PosedCharacterTest, HiddenPartsAreNeitherDrawnNorMeasured)
		{
			const auto character = Make();
			character->forcedHidden = {1, 2};  // the hand and the locator
			character->Update(0.0f);
			EXPECT_EQ(Drawn(*character), std::vector<std::string>{"body"});
			// The body alone is 8 wide; with the hand measured it would be 19.
			EXPECT_EQ(character->GetBounds(RigidCharacter::OwnParts).width, 8.0f);

			Play hide;
			hide.animation = InternString("idle");
			hide.startTime = 1.0f / 30.0f;  // the frame that hides the hand
			hide.mode = CharacterAnimation::Stop;
			// The hand is taken off the forced list, so that its absence below can come from the
			// animation alone.
			character->forcedHidden = {2};
			character->animation->Play(hide);
			character->Update(0.0f);
			EXPECT_EQ(Drawn(*character), std::vector<std::string>{"body"});
		}

		TEST_F(PosedCharacterTest, BoundsAndBoneTransformsReachAttachmentsWithAFlagMask)
		{
			const auto character = Make();
			rig::Character other = test::SampleCharacter();
			other.bones.push_back({"tail", 0});
			auto child = std::make_shared<RigidCharacter>(Load(other, "Characters/other.rig"));
			child->forcedHidden = {0, 1};
			character->Attach("pet", "arm", child);
			character->Update(0.0f);
			fpMatrix34 tail;
			// With the mask the attachment starts with, the child's bone is not reached, although
			// the child does have a tail.
			EXPECT_FALSE(character->GetBoneTransform("tail", tail));
			EXPECT_EQ(character->GetBounds(RigidCharacter::OwnParts).width, 19.0f);

			character->attachments[0].flagMask = 2;
			EXPECT_TRUE(character->GetBoneTransform("tail", tail));
			// The child's root sits on the arm at x 10 and its tail adds nothing to that.
			EXPECT_EQ(tail.t[0], 10.0f);
			EXPECT_TRUE(character->GetBoneTransform("arm", tail));
			// The mask 1 shares no bit with the attachment's 2 and does not ask for the
			// character's own parts either, so nothing is measured.
			EXPECT_EQ(character->GetBounds(1).width, 0.0f);
		}

		TEST_F(PosedCharacterTest, ReplacedTexturesOffsetsAndBoneTransforms)
		{
			const auto character = Make();
			character->SetPartTexture("hand", Texture(other_, {0, 0, 6, 6}, "other"));
			character->FindBone("root")->offset = {1.0f, 0.0f};
			// No rotation or scaling, just a move of 3 in y. The pointer is non-null for a bone
			// that exists.
			fpMatrix34* lifted = character->SetBoneTransform("arm", fpMatrix34::From2D(1, 0, 0, 1, 0, 3));
			ASSERT_NE(lifted, nullptr);
			character->FindBone("arm")->offset = {0.0f, 1.0f};
			character->Update(0.0f);
			EXPECT_EQ(Drawn(*character), (std::vector<std::string>{"body", "other"}));
			// The arm: root (1, 0) + rest (10, 0) + transform (0, 3) + offset (0, 1).
			EXPECT_EQ(character->bones[1].position, (fpVector2{11.0f, 4.0f}));
			// The hand is 6 by 6 around (15, 4): the bounds reach from y 1 to 7.
			const fpRect bounds = character->GetBounds(RigidCharacter::OwnParts);
			// The body reaches from y -2 to 2 and the larger hand from 1 to 7, so the height is 7
			// - (-2) = 9.
			EXPECT_EQ(bounds.y, -2.0f);
			EXPECT_EQ(bounds.height, 9.0f);
			character->ClearBoneTransform("arm");
			character->Update(0.0f);
			// Clearing takes away the transform's 3 and leaves the offset's 1, so y falls from 4
			// to 1.
			EXPECT_EQ(character->bones[1].position, (fpVector2{11.0f, 1.0f}));

			// Emptied so that just the two failed lookups below are compared. Both warn and carry
			// on, and the second also returns null.
			log_.Sink().Clear();
			character->SetPartTexture("tail", Texture());
			EXPECT_EQ(character->SetBoneTransform("tail", {}), nullptr);
			EXPECT_EQ(log_.Problems(), (std::vector<std::string>{"WARNING: Character Characters/test.rig is missing part tail\n",
										   "WARNING: Character Characters/test.rig is missing bone tail\n"}));
		}

		TEST_F(PosedCharacterTest, FrameSpritesAreDrawnInsteadOfParts)
		{
			rig::Character description = test::SampleCharacter();
			description.frameSprites = {{0, 1, 2, 0.5f, 0.5f}, {1, 0, 0, 1, 1}};
			const auto character = Make(description);
			character->position = {100.0f, 0.0f, 0.0f};
			character->Update(0.0f);
			EXPECT_EQ(Drawn(*character), std::vector<std::string>{"body"});
			// The parts would be measured too: hidden, only the sprite is, half
			// of 8 by 4 with its corner at (101, 2).
			character->forcedHidden = {0, 1};
			character->Update(0.0f);
			const fpRect bounds = character->GetBounds(RigidCharacter::OwnParts);
			// The first sprite is the one shown: 100 + 1 = 101 across, 0 + 2 = 2 down, and its
			// factor of 0.5 turns 8 by 4 into 4 by 2.
			EXPECT_EQ(bounds.x, 101.0f);
			EXPECT_EQ(bounds.y, 2.0f);
			EXPECT_EQ(bounds.width, 4.0f);
			EXPECT_EQ(bounds.height, 2.0f);
		}

		// Characters made and dropped in play take their storage from the object
		// pools: one made where an earlier, differently posed one was dropped
		// draws as the first did, and allocates nothing once warm, also with
		// a bone name too long to fit in a string's own storage.
		TEST_F(PosedCharacterTest, ACharacterMadeOnADroppedOnesStorageDrawsAsTheFirst)
		{
			// At 27 characters it is longer than the 15 or 22 that the common standard libraries
			// keep inside the string.
			const std::string arm = "left_arm_below_the_shoulder";
			rig::Character description = test::SampleCharacter();
			description.bones[1].name = arm;
			// Called for the definition it stores; the returned character is dropped at once.
			Make(description);
			struct Drawing
			{
				std::vector<std::string> drawn;
				std::vector<float> parts;
				fpRect bounds;
			};
			// Both characters get the same placement and a zero step, so a difference between the
			// drawings can come only from state left behind.
			const auto draw = [&](RigidCharacter& character) {
				character.position = {3.0f, 4.0f, 1.0f};
				character.Update(0.0f);
				Drawing drawing{Drawn(character), {}, character.GetBounds(RigidCharacter::OwnParts)};
				for (const fpMatrix34& m : character.GetPartMatrices())
					drawing.parts.insert(drawing.parts.end(), {m.x[0], m.x[1], m.y[0], m.y[1], m.t[0], m.t[1], m.t[2]});
				return drawing;
			};
			auto first = MakePooledShared<RigidCharacter>(definition_);
			const Drawing before = draw(*first);
			Play hide;
			hide.animation = InternString("idle");
			hide.startTime = 1.0f / 30.0f;  // the frame that hides the hand
			hide.mode = CharacterAnimation::Stop;
			first->animation->Play(hide);
			ASSERT_NE(first->FindBone(arm), nullptr);
			// Together with the hidden hand this leaves a pose that would show in the drawn names,
			// the part matrices or the bounds if it survived.
			first->FindBone(arm)->offset = {5.0f, 5.0f};
			first->Update(0.25f);
			// This was the sole owner, so the character is destroyed and its storage given back
			// before the second one is made.
			first.reset();

			std::size_t allocations = 0;
			std::shared_ptr<RigidCharacter> second;
			{
				// The watch covers the construction alone. The vectors that draw fills allocate
				// too and must stay outside it.
				test::AllocationWatch watch;
				second = MakePooledShared<RigidCharacter>(definition_);
				allocations = watch.Count();
			}
			const Drawing after = draw(*second);
			EXPECT_EQ(after.drawn, before.drawn);
			EXPECT_EQ(after.parts, before.parts);
			EXPECT_EQ(after.bounds.x, before.bounds.x);
			EXPECT_EQ(after.bounds.y, before.bounds.y);
			EXPECT_EQ(after.bounds.width, before.bounds.width);
			EXPECT_EQ(after.bounds.height, before.bounds.height);
			// The count means something only where the watch can see allocations, so elsewhere the
			// drawing is compared but the count is not.
			if (test::AllocationWatch::Available())
			{
				EXPECT_EQ(allocations, 0u);
			}
		}
	}
}
