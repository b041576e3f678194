#include "BuiltBundleFixture.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Graphics/TextureHandler.h"

#include "Support/RecordingTextureBatch.h"

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The bundle the build assembles, with the sample character our writer
		// made and the part pictures our generator drew.
		using BundleCharactersTest = test::BuiltBundleFixture;

		TEST_F(BundleCharactersTest, TheSampleCharacterLoadsWithItsTexturesAndWalks)
		{
			EXPECT_TRUE(IsLoadableRigidCharacter("Characters/digger.rig"));
			AssetHandler cache(std::make_unique<TextureHandler>());
			RegisterRigidCharacterAssetType(cache);
			const auto definition = cache.Get<RigidCharacterDefinition>(InternString("Characters/digger.rig"));
			ASSERT_TRUE(definition->IsLoaded());
			EXPECT_EQ(definition->bones.size(), 3u);
			EXPECT_EQ(definition->parts.size(), 4u);
			EXPECT_TRUE(RigidCharacterDefinition::Find(definition->locatorNames, InternString("hand")));
			for (const Texture& texture : definition->textures)
				EXPECT_GT(texture.region.width, 2.0f) << texture.name.ToStdString();

			RigidCharacter character(definition);
			std::vector<std::string> labels;
			character.animation->frameLabelCallback = [&](mapped_const_string_ref label, uint32_t) {
				labels.emplace_back(label.c_str());
			};
			CharacterAnimation::PlayParameters walk;
			walk.animation = InternString("walk");
			walk.mode = CharacterAnimation::Loop;
			character.animation->Play(walk);
			for (int step = 0; step < 8; ++step)
				character.Update(0.125f);
			EXPECT_EQ(labels, (std::vector<std::string>{"step", "step"}));  // two rounds of half a second

			test::RecordingTextureBatch batch;
			batch.Begin();
			character.Draw(batch);
			batch.End();
			EXPECT_EQ(batch.DrawCount(), 4u);
			EXPECT_GT(character.GetBounds(RigidCharacter::OwnParts).height, 40.0f);
			EXPECT_TRUE(log_.Problems().empty());
		}
	}
}
