/*
 * Checks that a spawned DeathCharacterComponent is linked to its definition and to the animation
 * of the same entity, and that its stage and timer return from a save and reload at save kinds 0,
 * 1 and 2.
 */
#include "Game/Entities/DeathCharacterComponent.h"

#include "Game/Entities/AnimationComponent.h"

#include "ComponentData.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using DeathCharacterComponentTest = test::ComponentDataFixture;

		TEST_F(DeathCharacterComponentTest, FigureKnowsItsInputAndAnimationAndReloadsAtItsStage)
		{
			const EntityDefinition& kind =
				Define("<Entity><RigidCharacter/><Animation/><DeathCharacter><AnimationInput>die</AnimationInput>"
					   "</DeathCharacter></Entity>");
			Entity& figure = Spawn(kind);
			DeathCharacterComponent& death = *figure.GetComponentIfPresent<DeathCharacterComponent>();
			ASSERT_NE(death.definition, nullptr);
			EXPECT_EQ(death.definition->animationInput, InternString("die"));
			ASSERT_NE(death.animation, nullptr);
			EXPECT_EQ(death.animation, figure.GetComponentIfPresent<AnimationComponent>());

			// Minus 0.5 has an exact binary form, so the timer can be compared for equality after
			// the round trip.
			death.deathStage = 3;
			death.stageTimer = -0.5f;
			for (const uint8_t saveKind : {0, 1, 2})
			{
				const Reloaded reloaded = Reload(saveKind);
				ASSERT_EQ(reloaded.error, "");
				const DeathCharacterComponent& loaded = *reloaded.Get<DeathCharacterComponent>(figure.id);
				EXPECT_EQ(loaded.deathStage, 3) << int(saveKind);
				EXPECT_EQ(loaded.stageTimer, -0.5f);
				// The reloaded entity has its own animation, so only the link's presence is
				// checked.
				EXPECT_NE(loaded.animation, nullptr);
			}
		}
	}
}
