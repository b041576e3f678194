/*
 * Checks a projectile's contact test, what adding it resets and which of its fields a save keeps.
 * The tests spawn an arrow with physics, set fields directly on the live component, and then ask
 * for its contact state, add it again or reload it. Reloading reads the saved data into a
 * component of its own, so a field missing from the record shows up at its default there while the
 * source keeps its value.
 */
#include "Game/Entities/ProjectileComponent.h"

#include "ComponentData.h"
#include "Game/Entities/PhysicsComponent.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vek
{
	namespace
	{
		using ProjectileComponentTest = test::ComponentDataFixture;

		// Physics is named because the contact test reads the attached cell through the
		// projectile's physics pointer.
		constexpr const char* Arrow = "<Entity><Physics/><Projectile/></Entity>";

		// Any one of three things counts as contact: the stuck flag, a non-zero id in stuckTo, or
		// an attached cell with neither coordinate negative. So (0, 0) is valid, while (-1, 4) and
		// (4, -1) each fail on one coordinate.
		TEST_F(ProjectileComponentTest, AttachedWhenStuckFixedOrOnAValidCell)
		{
			Entity& entity = Spawn(Define(Arrow));
			ProjectileComponent& projectile = *entity.GetComponentIfPresent<ProjectileComponent>();
			ASSERT_EQ(projectile.physics, entity.GetComponentIfPresent<PhysicsComponent>());
			ASSERT_NE(projectile.physics, nullptr);
			const struct
			{
				const char* what;
				bool stuck;
				EntityId stuckTo;
				iVector2 cell;
				bool attached;
			} cases[] = {
				{"stuck", true, 0, {-1, -1}, true},
				{"fixed to an entity, no valid cell", false, 9, {-1, -1}, true},
				{"cell (0, 0)", false, 0, {0, 0}, true},
				{"cell (-1, 4)", false, 0, {-1, 4}, false},
				{"cell (4, -1)", false, 0, {4, -1}, false},
				{"none", false, 0, {-1, -1}, false},
			};
			for (const auto& c : cases)
			{
				// One projectile serves all cases, so each case sets all three inputs and nothing
				// carries over from the one before.
				projectile.stuck = c.stuck;
				projectile.stuckTo = c.stuckTo;
				projectile.physics->attachedCell = c.cell;
				EXPECT_EQ(projectile.HasContactOrValidCell(), c.attached) << c.what;
			}
		}

		// Adding resets chosen fields and not the whole component: the owners, age and distance
		// return to zero, but the spin stays at 3.
		TEST_F(ProjectileComponentTest, AddingStartsTheOwnersAgeAndDistanceAtZero)
		{
			Entity& entity = Spawn(Define(Arrow));
			ProjectileComponent& projectile = *entity.GetComponentIfPresent<ProjectileComponent>();
			EXPECT_EQ(projectile.ownerId, 0u);
			EXPECT_EQ(projectile.rootOwner, 0u);
			EXPECT_TRUE(projectile.weaponName.empty());
			EXPECT_EQ(projectile.damageScale, 1.0f);
			// Made non-zero first, since after the spawn alone a zero could just as well be the
			// default.
			projectile.ownerId = 4;
			projectile.rootOwner = 5;
			projectile.age = 1.0f;
			projectile.distance = 2.0f;
			projectile.spin = 3.0f;
			AddAgain<ProjectileComponent>(entity);
			EXPECT_EQ(projectile.ownerId, 0u);
			EXPECT_EQ(projectile.rootOwner, 0u);
			EXPECT_EQ(projectile.age, 0.0f);
			EXPECT_EQ(projectile.distance, 0.0f);
			EXPECT_EQ(projectile.spin, 3.0f);
		}

		// The values needed to fly on are in the record for save kinds 0, 1 and 2 alike. Stuck,
		// returning, spin and the two hit lists are not.
		TEST_F(ProjectileComponentTest, FlightStateSurvivesEverySaveKindButContactsDoNot)
		{
			Entity& entity = Spawn(Define(Arrow));
			ProjectileComponent& projectile = *entity.GetComponentIfPresent<ProjectileComponent>();
			projectile.ownerId = 300;
			projectile.ownerDefinitionName = InternString("pc_shooter");
			projectile.weaponName = InternString("pc_bow");
			projectile.age = 1.5f;
			projectile.distance = 640.0f;
			projectile.selfTime = 0.25f;
			projectile.impactTimer = 0.125f;
			projectile.lastPosition = {10.0f, -20.0f};
			projectile.damageScale = 0.5f;
			projectile.penetrationLeft = 2.0f;
			projectile.rootOwner = 7;
			// From here on the fields are not saved. Each gets a value other than its default, so
			// that a default after the reload shows it was left out.
			projectile.stuck = true;
			projectile.returning = true;
			projectile.spin = 4.0f;
			projectile.hitTiles.Insert({1, 2});
			projectile.hitEntities.Insert(3);
			for (const uint8_t saveKind : {0, 1, 2})
			{
				SCOPED_TRACE(int(saveKind));
				const Reloaded reloaded = Reload(saveKind);
				ASSERT_EQ(reloaded.error, "");
				const ProjectileComponent& restored = *reloaded.Get<ProjectileComponent>(entity.id);
				EXPECT_EQ(restored.ownerId, 300u);
				EXPECT_EQ(restored.ownerDefinitionName, InternString("pc_shooter"));
				EXPECT_EQ(restored.weaponName, InternString("pc_bow"));
				EXPECT_EQ(restored.age, 1.5f);
				EXPECT_EQ(restored.distance, 640.0f);
				EXPECT_EQ(restored.selfTime, 0.25f);
				EXPECT_EQ(restored.impactTimer, 0.125f);
				EXPECT_EQ(restored.lastPosition, (fpVector2{10.0f, -20.0f}));
				EXPECT_EQ(restored.damageScale, 0.5f);
				EXPECT_EQ(restored.penetrationLeft, 2.0f);
				EXPECT_EQ(restored.rootOwner, 7u);
				EXPECT_FALSE(restored.stuck);
				EXPECT_FALSE(restored.returning);
				EXPECT_EQ(restored.spin, 0.0f);
				EXPECT_TRUE(restored.hitTiles.empty());
				EXPECT_TRUE(restored.hitEntities.empty());
			}
		}
	}
}
