/*
 * Checks that a sandstorm gets the three components it works with and that none of its own running
 * state is saved. The first test names only the storm in its type and follows the added siblings
 * from the warnings to the pointers on the spawned entity. The second changes the storm and its
 * overlay, then loads saves of each kind over the same live entity.
 */
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/SandstormComponent.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Entities/TextureOverlayComponent.h"

#include "ComponentData.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vek
{
	namespace
	{
		using SandstormTest = test::ComponentDataFixture;

		TEST_F(SandstormTest, AStormWithoutItsSiblingsIsGivenThemAndPointsAtThem)
		{
			// Has to exist before Define, since the warnings are logged while the type is read.
			test::LogCapture log;
			const EntityDefinition& kind = Define("<Entity><Sandstorm/></Entity>");
			for (const char* sibling :
				{"ForceGeneratorComponent", "ScreenParticleEffectComponent", "TextureOverlayComponent"})
				EXPECT_TRUE(log.Contains(std::string("WARNING: Entity definition ") + kind.name.c_str() +
					" missing dependent component " + sibling + " from SandstormComponent"))
					<< sibling;

			Entity& storm = Spawn(kind);
			const SandstormComponent& sandstorm = *storm.GetComponentIfPresent<SandstormComponent>();
			EXPECT_EQ(sandstorm.owner, &storm);
			// Checked before the comparison, as a null pointer would equal a sibling that was
			// never added; the overlay is also read through its pointer below.
			ASSERT_NE(sandstorm.forceGenerator, nullptr);
			EXPECT_EQ(sandstorm.forceGenerator, storm.GetComponentIfPresent<ForceGeneratorComponent>());
			ASSERT_NE(sandstorm.screenParticleEffect, nullptr);
			EXPECT_EQ(sandstorm.screenParticleEffect, storm.GetComponentIfPresent<ScreenParticleEffectComponent>());
			ASSERT_NE(sandstorm.textureOverlay, nullptr);
			EXPECT_EQ(sandstorm.textureOverlay, storm.GetComponentIfPresent<TextureOverlayComponent>());
			EXPECT_EQ(sandstorm.stormTime, 0.0);
			EXPECT_EQ(sandstorm.overlayAmount, 0.0f);

			const TextureOverlayComponent& overlay = *sandstorm.textureOverlay;
			// The overlay starts hidden although its alpha is 1, so visibility does not follow
			// from the alpha.
			EXPECT_FALSE(overlay.visible);
			EXPECT_EQ(overlay.alpha, 1.0f);
			EXPECT_TRUE(overlay.texture.IsEmpty());
			EXPECT_EQ(overlay.scrollOffset, (fpVector2{0.0f, 0.0f}));
		}

		// A component without a section is skipped by a load and so keeps its current values. This
		// differs from a reload into a new component, which would start at the defaults.
		TEST_F(SandstormTest, NeitherTypeLeavesASectionAndALoadKeepsTheRunningStorm)
		{
			Entity& storm = Spawn(Define("<Entity><Sandstorm/></Entity>"));
			SandstormComponent& sandstorm = *storm.GetComponentIfPresent<SandstormComponent>();
			// None of these is the value a new storm starts with, so a load that created or reset
			// the components would be noticed.
			sandstorm.stormTime = 12.5;
			sandstorm.overlayAmount = 0.5f;
			sandstorm.textureOverlay->visible = true;
			sandstorm.textureOverlay->alpha = 0.25f;
			for (const uint8_t saveKind : {uint8_t{0}, uint8_t{1}, uint8_t{2}})
			{
				const test::Bytes block = Save(saveKind);
				EXPECT_EQ(test::FindSection(block, "SandstormComponent").size, 0u) << int(saveKind);
				EXPECT_EQ(test::FindSection(block, "TextureOverlayComponent").size, 0u) << int(saveKind);
				// Shows that the two sizes of 0 above come from the types writing nothing, and not
				// from an empty block.
				EXPECT_NE(test::FindSection(block, "ForceGeneratorComponent").size, 0u) << "the block holds sections";

				InputArchive in = test::ArchiveOf(block);
				// Loads into the system that holds the running storm, so the references taken
				// before the loop still show its state.
				system_.Load(in);
				EXPECT_EQ(sandstorm.stormTime, 12.5) << int(saveKind);
				EXPECT_EQ(sandstorm.overlayAmount, 0.5f);
				EXPECT_TRUE(sandstorm.textureOverlay->visible);
				EXPECT_EQ(sandstorm.textureOverlay->alpha, 0.25f);
			}
		}
	}
}
