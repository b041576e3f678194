/*
 * Checks which texture a light asks for, which values it starts with and what its record keeps.
 * The texture lookup is a static hook on LightComponent, so the fixture replaces it with one that
 * writes down each requested name. Spawning a light triggers the lookup, and the tests then read
 * that list. Starting values come from the definition, with placement properties able to override
 * them, and a reload runs creation again before the record is applied.
 */
#include "Game/Entities/LightComponent.h"

#include "ComponentData.h"
#include "Game/Entities/InterpolatedEntityComponent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;
		using test::SameBytes;

		// Keeps the names the lights ask for, with the lookup installed for
		// the test's life as the game's hooks install it.
		class LightComponentTest : public test::ComponentDataFixture
		{
		protected:
			LightComponentTest()
			{
				LightComponent::ResolveTexture = [this](const_string_range name) {
					asked.push_back(name.ToStdString());
					// An empty texture is enough here, since the tests look at the requested
					// names.
					return Texture();
				};
			}
			// The hook is static and captures this fixture, so leaving it installed would let a
			// later light call into a destroyed object.
			~LightComponentTest() override { LightComponent::ResolveTexture = nullptr; }

			std::vector<std::string> asked;
		};

		TEST_F(LightComponentTest, TextureIsLookedUpByNameAndTheBlobStandsInForAMissingOne)
		{
			Entity& entity = Spawn(Define("<Entity><Light/></Entity>"));
			EXPECT_EQ(asked, (std::vector<std::string>{"Textures/Lights/lightblob_linear"}));
			const LightComponent& light = *entity.GetComponentIfPresent<LightComponent>();
			EXPECT_EQ(light.interpolatedEntity, entity.GetComponentIfPresent<InterpolatedEntityComponent>());
			ASSERT_NE(light.interpolatedEntity, nullptr);

			// The list is cleared before each spawn so that the comparison covers one light alone.
			asked.clear();
			Spawn(Define("<Entity><Light><Texture>Textures/lt_glow</Texture></Light></Entity>"));
			EXPECT_EQ(asked, (std::vector<std::string>{"Textures/lt_glow"}));
			asked.clear();
			Spawn(Define("<Entity><Light><Texture/></Light></Entity>"));
			EXPECT_TRUE(asked.empty()) << "an empty name has no texture to find";
		}

		TEST_F(LightComponentTest, PlacementAndDefinitionSetTheStartingLight)
		{
			// A die-down time of 2 makes the radius start at 0, while strength still starts at 1.
			// The plain light at the end of the test starts with radius 1.
			const EntityDefinition& hidden =
				Define("<Entity><Light><HideInFoW>1</HideInFoW><DieDownTime>2</DieDownTime></Light></Entity>");
			const LightComponent& spawned = *Spawn(hidden).GetComponentIfPresent<LightComponent>();
			EXPECT_TRUE(spawned.hideLightInFoW);
			EXPECT_EQ(spawned.radius, 0.0f) << "a light that dies down starts dark";
			EXPECT_EQ(spawned.strength, 1.0f);

			PropertyMap properties;
			// The property must win over the definition's 1; with an empty map the definition's
			// value stands.
			properties.Set("HideLightInFoW", Variant(std::string("false")));
			EXPECT_FALSE(SpawnPlaced(hidden, properties).GetComponentIfPresent<LightComponent>()->hideLightInFoW);
			EXPECT_TRUE(SpawnPlaced(hidden, {}).GetComponentIfPresent<LightComponent>()->hideLightInFoW);
			EXPECT_EQ(Spawn(Define("<Entity><Light/></Entity>")).GetComponentIfPresent<LightComponent>()->radius, 1.0f);
		}

		TEST_F(LightComponentTest, RecordIsTwoFlagsAndKeepsTheLightOffThroughAQuickSave)
		{
			Entity& entity = Spawn(Define("<Entity><Light><HideInFoW>1</HideInFoW></Light></Entity>"));
			LightComponent& light = *entity.GetComponentIfPresent<LightComponent>();
			light.on = false;
			light.radius = 0.25f;
			// The first byte is the hide flag and the second is the on flag. The radius of 0.25 is
			// not stored, so it is lost in the reload below.
			EXPECT_TRUE(SameBytes(DataOf(light, 2), Bytes{0x01, 0x00}));
			const Reloaded reloaded = Reload(2);
			ASSERT_EQ(reloaded.error, "");
			const LightComponent& read = *reloaded.Get<LightComponent>(entity.id);
			EXPECT_FALSE(read.on);
			EXPECT_TRUE(read.hideLightInFoW);
			EXPECT_EQ(read.radius, 1.0f) << "the rest comes from the definition again";

			LightComponent bad;
			// The first flag is valid here, so the error comes from the second byte.
			EXPECT_EQ(LoadInto(bad, Bytes{0x00, 0x02}), "Invalid bool value");
			EXPECT_EQ(LoadInto(bad, Bytes{0x01}), "Unexpected end of stream");
		}
	}
}
