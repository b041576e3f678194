/*
 * Fills a character by hand and checks its lookups by name and its attachment slots.
 */
#include "Common/Graphics/Character/RigidCharacter.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	TEST(RigidCharacterTest, BonesParticlesAndSlotsAreFoundByName)
	{
		RigidCharacter character;
		character.name = "hero";
		character.bones.push_back({"Root", {}, {10.0f, 20.0f}});
		character.particles.push_back({"Glow", {}});

		fpVector2 position;
		EXPECT_TRUE(character.FindBonePosition("Root", position));
		EXPECT_EQ(position.x, 10.0f);
		EXPECT_EQ(position.y, 20.0f);
		EXPECT_FALSE(character.FindBonePosition("Hand", position));
		ASSERT_NE(character.FindParticle("Glow"), nullptr);
		EXPECT_EQ(character.FindParticle("Smoke"), nullptr);
		{
			test::LogCapture log;
			// The log is captured from here on, so the one warning expected belongs to FindBone: a
			// hit logs nothing, a miss names the character and the bone.
			EXPECT_NE(character.FindBone("Root"), nullptr);
			EXPECT_EQ(character.FindBone("Hand"), nullptr);
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"WARNING: Character hero is missing bone Hand\n"});
		}

		auto first = std::make_shared<RigidCharacter>();
		auto second = std::make_shared<RigidCharacter>();
		character.AttachSlot("carry", first);
		// A slot holds one child: attaching again under the same name replaces the first instead
		// of adding an entry.
		character.AttachSlot("carry", second);
		ASSERT_EQ(character.attachments.size(), 1u);
		EXPECT_EQ(character.FindAttachment("carry")->child, second);
		character.DetachSlot("carry");
		// Detaching a slot that is already empty is harmless.
		character.DetachSlot("carry");
		EXPECT_EQ(character.FindAttachment("carry"), nullptr);
	}
}
