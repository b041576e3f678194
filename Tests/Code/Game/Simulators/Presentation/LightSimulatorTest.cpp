/*
 * Steps lights by a fixed time and checks the radius, strength and rotation they end up with.
 * UpdateLevels works on the lights in the level's update list, taking in the switch, the die-down
 * time, the flags of the tile under the light and any fading of its entity. RecordRotations keeps
 * the last two rotations for drawing between steps. AddLight refreshes the update list, so a light
 * is ready to be stepped as soon as it returns.
 */
#include "Game/Simulators/Presentation/LightSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Game/Definitions/CombineComponentDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/VisualEffectComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// A quarter is exact in binary, so the sums over many steps reach 0.5 and 1 without drift.
		constexpr float Dt = 0.25f;

		// The defaults describe a plain light, so each case names just what differs.
		struct LightSetup
		{
			float dieDownTime = 0.0f;
			bool manual = false;
			bool fadeoutAffectsStrength = false;
			bool hideInFoW = false;
			bool combine = false;
		};

		class LightSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			LightSimulatorTest()
			{
				game_.constants.lightUpSpeed = 0.5f;
				// A 4 × 4 tile level; every tile seen through the fog.
				Level().tileFlags.Resize({4, 4});
				Level().tileFlags.Fill(0x02);
			}

			// A light whose bounds centre lies in tile (1, 1).
			LightComponent& AddLight(const LightSetup& setup)
			{
				auto definition = std::make_shared<LightComponentDefinition>();
				definition->dieDownTime = setup.dieDownTime;
				definition->manageRadiusManually = setup.manual;
				definition->fadeoutAffectsStrength = setup.fadeoutAffectsStrength;
				std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> types{
					{LightComponent::ComponentTypeIndex, definition},
					{VisualEffectComponent::ComponentTypeIndex, std::make_shared<VisualEffectComponentDefinition>()}};
				if (setup.combine)
					types.push_back(
						{CombineComponent::ComponentTypeIndex, std::make_shared<CombineComponentDefinition>()});
				Entity& entity = Spawn(types, {1.0f, 0.0f}, [](Entity& e) {
					// The bounds centre is (150, 180): 150 - 10 + 10 across and 200 - 40 + 20
					// down. Both lie between 120 and 240, which is tile (1, 1).
					e.position = {150.0f, 200.0f};
					e.bounds = {-10.0f, -40.0f, 20.0f, 40.0f};
				});
				UpdateEveryEntity();
				auto& light = *entity.GetComponentIfPresent<LightComponent>();
				light.hideLightInFoW = setup.hideInFoW;
				// A light that dies down starts dark here, so that its growth can be followed from
				// 0.
				if (setup.dieDownTime > 0.0f)
					light.radius = 0.0f;
				return light;
			}

			void Run(int steps)
			{
				for (int i = 0; i < steps; ++i)
					lights.UpdateLevels(Dt);
			}

			LightSimulator lights{Collection(), World(), 0};
		};

		// Each step moves the radius by 0.125, so it takes eight to reach 1, where it stops.
		// Strength jumps to full on the first lit step, but once the light is off it falls along
		// with the radius, 0.25 / 2 per step, and both stop at 0.
		TEST_F(LightSimulatorTest, DyingDownLightGrowsOverTimeAndFallsBackWhenSwitchedOff)
		{
			LightComponent& light = AddLight({.dieDownTime = 2.0f});
			light.strength = 0.0f;
			lights.UpdateLevels(Dt);
			EXPECT_FLOAT_EQ(light.strength, 1.0f);
			EXPECT_FLOAT_EQ(light.radius, 0.125f);
			Run(6);
			EXPECT_FLOAT_EQ(light.radius, 0.875f);
			Run(1);
			EXPECT_FLOAT_EQ(light.radius, 1.0f);
			Run(3);
			EXPECT_FLOAT_EQ(light.radius, 1.0f);

			light.on = false;
			Run(4);
			EXPECT_FLOAT_EQ(light.radius, 0.5f);
			EXPECT_FLOAT_EQ(light.strength, 0.5f);
			Run(4);
			EXPECT_FLOAT_EQ(light.radius, 0.0f);
			EXPECT_FLOAT_EQ(light.strength, 0.0f);
			Run(2);
			EXPECT_FLOAT_EQ(light.radius, 0.0f);
			EXPECT_FLOAT_EQ(light.strength, 0.0f);
		}

		// Covering by either hidden bit, 0x04 or 0x08, acts like switching off, even when the tile
		// is seen. With a die-down time of 1 one step takes 0.25 from both values: 1 becomes 0.75
		// and 0.7 becomes 0.45. Without one the radius drops to 0 and the strength stays.
		TEST_F(LightSimulatorTest, DarkeningFollowsTheDefinitionAndTheTile)
		{
			struct Case
			{
				const char* name;
				LightSetup setup;
				uint8_t flags;
				bool on;
				float radius;
				float strength;
			};
			const Case cases[] = {
				{"without die-down it goes dark at once, strength kept", {}, 0x02, false, 0.0f, 0.7f},
				{"on and uncovered stays lit", {}, 0x02, true, 1.0f, 0.7f},
				{"hidden in the fog while on", {.hideInFoW = true}, 0x00, true, 0.0f, 0.7f},
				{"seen through the fog", {.hideInFoW = true}, 0x02, true, 1.0f, 0.7f},
				{"a light not hidden in the fog ignores it", {}, 0x00, true, 1.0f, 0.7f},
				{"covered by the first hidden kind", {}, 0x06, true, 0.0f, 0.7f},
				{"covered by the second hidden kind", {}, 0x0A, true, 0.0f, 0.7f},
				{"an area standing for itself is not covered", {.combine = true}, 0x0E, true, 1.0f, 0.7f},
				{"covered and dying down falls by the step", {.dieDownTime = 1.0f}, 0x04, true, 0.75f, 0.45f},
				{"manual radius keeps its level even when off", {.manual = true}, 0x0C, false, 1.0f, 0.7f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				LightComponent& light = AddLight(c.setup);
				// Set after AddLight, which zeroes the radius of lights that die down; every case
				// has to start fully lit.
				light.radius = 1.0f;
				light.strength = 0.7f;
				light.on = c.on;
				// Row 1, column 1 of the 4 wide grid, the tile under the light's centre.
				Level().tileFlags.GetCells()[1 * 4 + 1] = c.flags;
				// The override sits on the combine component, which exists only if the setup asked
				// for it.
				if (c.setup.combine)
					light.owner->GetComponentIfPresent<CombineComponent>()->overridesTileFlags = true;
				lights.UpdateLevels(Dt);
				EXPECT_FLOAT_EQ(light.radius, c.radius);
				EXPECT_FLOAT_EQ(light.strength, c.strength);
				// Leaves the next case with its own light alone.
				Level().entitySystem.RemoveEntity(light.GetEntityId());
			}
		}

		// An invisibility of 0.25 leaves 1 - 0.25 = 0.75 of the strength, while the manually
		// managed radius is not touched.
		TEST_F(LightSimulatorTest, FadingOutDimsTheStrengthEvenOfAManualLight)
		{
			LightComponent& light = AddLight({.manual = true, .fadeoutAffectsStrength = true});
			light.radius = 0.3f;
			light.owner->GetComponentIfPresent<VisualEffectComponent>()->invisibility = 0.25f;
			lights.UpdateLevels(Dt);
			EXPECT_FLOAT_EQ(light.strength, 0.75f);
			EXPECT_FLOAT_EQ(light.radius, 0.3f);
		}

		TEST_F(LightSimulatorTest, RotationsInterpolateOnlyBetweenConsecutiveRecordings)
		{
			LightComponent& light = AddLight({});
			light.rotation = 1.0f;
			lights.RecordRotations();
			// Met for the first time: no swing.
			EXPECT_FLOAT_EQ(light.previousRotation, 1.0f);
			EXPECT_FLOAT_EQ(light.currentRotation, 1.0f);
			light.rotation = 2.0f;
			lights.RecordRotations();
			EXPECT_FLOAT_EQ(light.previousRotation, 1.0f);
			EXPECT_FLOAT_EQ(light.currentRotation, 2.0f);

			// Out of the update list for a step: it starts over where it is.
			Level().updateList = nullptr;
			lights.RecordRotations();
			UpdateEveryEntity();
			light.rotation = 3.0f;
			lights.RecordRotations();
			EXPECT_FLOAT_EQ(light.previousRotation, 3.0f);
			EXPECT_FLOAT_EQ(light.currentRotation, 3.0f);
			EXPECT_EQ(light.rotationStep, lights.updateCounter);
		}

		TEST_F(LightSimulatorTest, LightsOutsideTheUpdateListKeepTheirValues)
		{
			LightComponent& light = AddLight({});
			// A plain light that is off would go dark in one step, so a radius still at 1 shows it
			// was not visited.
			light.on = false;
			Level().updateList = nullptr;
			lights.UpdateLevels(Dt);
			EXPECT_FLOAT_EQ(light.radius, 1.0f);
		}
	}
}
