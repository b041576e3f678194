/*
 * Checks a pickup's timers, its placement name and the test for whether it refills something. The
 * timers are copied from the definition whenever the component is created or added again, and they
 * are not saved, so a reload starts them afresh. The name comes from a placement property instead
 * and does survive a quick save. The refill test reads the amounts in the definition.
 */
#include "Game/Entities/PickupComponent.h"

#include "ComponentData.h"
#include "Game/Entities/PhysicsComponent.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		using PickupComponentTest = test::ComponentDataFixture;

		// The four times differ, so a timer filled from the wrong element would show.
		constexpr const char* Orb = "<Entity><Physics/><Pickup><ScatterTime>0.5</ScatterTime><OrbitTime>1.5</OrbitTime>"
									"<TimeUntilVelocityPull>2</TimeUntilVelocityPull>"
									"<MaxAccelerationTime>3</MaxAccelerationTime></Pickup></Entity>";

		TEST_F(PickupComponentTest, AddingAgainRestartsTheFourTimers)
		{
			Entity& entity = Spawn(Define(Orb));
			PickupComponent& pickup = *entity.GetComponentIfPresent<PickupComponent>();
			ASSERT_NE(pickup.physics, nullptr);
			EXPECT_EQ(pickup.physics, entity.GetComponentIfPresent<PhysicsComponent>());
			// A value that none of the definition's times has, so a timer that was not restarted
			// stands out.
			pickup.scatterTime = pickup.orbitTime = pickup.timeUntilPull = pickup.accelerationTime = -1.0f;
			pickup.bobTime = 4.0f;
			AddAgain<PickupComponent>(entity);
			EXPECT_EQ(pickup.scatterTime, 0.5f);
			EXPECT_EQ(pickup.orbitTime, 1.5f);
			EXPECT_EQ(pickup.timeUntilPull, 2.0f);
			EXPECT_EQ(pickup.accelerationTime, 3.0f);
			// The bob time is not among the restarted timers and keeps its value.
			EXPECT_EQ(pickup.bobTime, 4.0f);
		}

		TEST_F(PickupComponentTest, OnlyPlacedPickupsReadTheirEditorPickup)
		{
			const EntityDefinition& kind = Define(Orb);
			PropertyMap named;
			named.Set("EditorPickup", "gem_red");
			// Ids are kept here so that the pickups can be looked up again, both in the system and
			// after the reload.
			const EntityId placed = SpawnPlaced(kind, named).id;
			const EntityId unnamed = SpawnPlaced(kind, PropertyMap()).id;
			Entity& spawned = Spawn(kind);
			EXPECT_EQ(system_.GetComponent<PickupComponent>(placed)->editorPickup, InternString("gem_red"));
			EXPECT_TRUE(system_.GetComponent<PickupComponent>(unnamed)->editorPickup.empty());
			EXPECT_TRUE(spawned.GetComponentIfPresent<PickupComponent>()->editorPickup.empty());

			// This change is lost in the reload, where creation sets the definition's 3 again.
			spawned.GetComponentIfPresent<PickupComponent>()->accelerationTime = 0.25f;
			const Reloaded reloaded = Reload(2);
			ASSERT_EQ(reloaded.error, "");
			EXPECT_EQ(reloaded.Get<PickupComponent>(placed)->editorPickup, InternString("gem_red"));
			EXPECT_EQ(reloaded.Get<PickupComponent>(spawned.id)->accelerationTime, 3.0f) << "from creation, not saved";
		}

		TEST_F(PickupComponentTest, AnyOfTheEightAmountsMakesARefill)
		{
			// An amount counts when it is not zero, so -1 makes a refill too. A resource alone
			// does not, and neither do all eight amounts written out as 0.
			const struct
			{
				const char* amounts;
				bool refill;
			} cases[] = {
				{"<WaterRefillPercentage>0.5</WaterRefillPercentage>", true},
				{"<HealAmount>-1</HealAmount>", true},
				{"<DieselRefillPercentage>0.01</DieselRefillPercentage>", true},
				{"<Resource>gold</Resource>", false},
				{"<HealAmount>0</HealAmount><HealPercentage>0</HealPercentage><LightRefillAmount>0</LightRefillAmount>"
				 "<LightRefillPercentage>0</LightRefillPercentage><WaterRefillAmount>0</WaterRefillAmount>"
				 "<WaterRefillPercentage>0</WaterRefillPercentage><DieselRefillAmount>0</DieselRefillAmount>"
				 "<DieselRefillPercentage>0</DieselRefillPercentage><Resource>gold</Resource>",
					false},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.amounts);
				const std::string xml = std::string("<Entity><Physics/><Pickup>") + c.amounts + "</Pickup></Entity>";
				EXPECT_EQ(Spawn(Define(xml.c_str())).GetComponentIfPresent<PickupComponent>()->HasRefill(), c.refill);
			}
			// A component that was never created from a definition must answer false as well.
			EXPECT_FALSE(PickupComponent().HasRefill()) << "no definition";
		}
	}
}
