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
		// The bundle the build assembles, with the characters our writer made
		// and the part pictures our generator drew.
		using BundleCharactersTest = test::BuiltBundleFixture;

		// Each of the demo's characters loads with every picture it names,
		// draws each of its parts, and stands nearly as tall as its body.
		TEST_F(BundleCharactersTest, EachCharacterLoadsWithItsTexturesAndDrawsItsParts)
		{
			const struct
			{
				const char* file;
				const char* animation;
				float height;
			} cases[] = {
				{"Characters/digger.rig", "walk", 100.0f},
				{"Characters/crawler.rig", "walk", 40.0f},
				{"Characters/sentinel.rig", "idle", 180.0f},
				{"Characters/priest.rig", "idle", 180.0f},
			};
			AssetHandler cache(std::make_unique<TextureHandler>());
			RegisterRigidCharacterAssetType(cache);
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.file);
				EXPECT_TRUE(IsLoadableRigidCharacter(c.file));
				const auto definition = cache.Get<RigidCharacterDefinition>(InternString(c.file));
				ASSERT_TRUE(definition->IsLoaded());
				for (const Texture& texture : definition->textures)
					EXPECT_GT(texture.region.width, 2.0f) << texture.name.ToStdString();

				RigidCharacter character(definition);
				CharacterAnimation::PlayParameters play;
				play.animation = InternString(c.animation);
				play.mode = CharacterAnimation::Loop;
				character.animation->Play(play);
				character.Update(0.125f);
				test::RecordingTextureBatch batch;
				batch.Begin();
				character.Draw(batch);
				batch.End();
				// Parts a frame hides (the Sentinel's heart behind its shield)
				// are not drawn.
				std::size_t shown = 0;
				for (std::size_t part = 0; part < definition->parts.size(); ++part)
					shown += character.animation->GetVisibility()[part] ? 0 : 1;
				EXPECT_EQ(batch.DrawCount(), shown);
				EXPECT_GE(shown, 3u);
				EXPECT_GT(character.GetBounds(RigidCharacter::OwnParts).height, c.height);
			}
			EXPECT_TRUE(log_.Problems().empty());
		}

		// The digger's walk sets its feet down in turn, a footfall each half
		// of the cycle.
		TEST_F(BundleCharactersTest, TheDiggersWalkSetsItsFeetDownInTurn)
		{
			AssetHandler cache(std::make_unique<TextureHandler>());
			RegisterRigidCharacterAssetType(cache);
			const auto definition = cache.Get<RigidCharacterDefinition>(InternString("Characters/digger.rig"));
			ASSERT_TRUE(definition->IsLoaded());
			RigidCharacter character(definition);
			std::vector<std::string> labels;
			character.animation->frameLabelCallback = [&](mapped_const_string_ref label, uint32_t) {
				labels.emplace_back(label.c_str());
			};
			CharacterAnimation::PlayParameters walk;
			walk.animation = InternString("walk");
			walk.mode = CharacterAnimation::Loop;
			character.animation->Play(walk);
			// Two and a half rounds of the cycle's four frames.
			for (int step = 0; step < 20; ++step)
				character.Update(0.05f);
			ASSERT_GE(labels.size(), 4u) << testing::PrintToString(labels);
			// Either foot may lead; after it they take turns.
			const std::string lead = labels.front();
			ASSERT_TRUE(lead == "stepL" || lead == "stepR") << lead;
			const std::string other = lead == "stepL" ? "stepR" : "stepL";
			for (std::size_t i = 0; i < labels.size(); ++i)
				EXPECT_EQ(labels[i], i % 2 == 0 ? lead : other) << testing::PrintToString(labels);
		}
	}
}
