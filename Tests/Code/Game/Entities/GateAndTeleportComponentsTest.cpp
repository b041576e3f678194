#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Entities/VisualEffectComponent.h"

#include "ComponentData.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;
		using test::SameBytes;

		// Entity types that leave out dependencies, which the reader adds with a
		// warning.
		class GateAndTeleportTest : public test::ComponentDataFixture
		{
		protected:
			test::LogCapture log;
		};

		TEST_F(GateAndTeleportTest, PlacedGatesStartClosedUnlessOpenIsGiven)
		{
			const EntityDefinition& kind = Define("<Entity><Gate/></Entity>");
			struct Case
			{
				const char* open;  // nullptr: no property
				bool expected;
			};
			const Case cases[] = {{nullptr, false}, {"true", true}, {"false", false}};
			for (const Case& c : cases)
			{
				PropertyMap properties;
				if (c.open)
					properties.Set("Open", c.open);
				Entity& placed = SpawnPlaced(kind, properties);
				const GateComponent& gate = *placed.GetComponentIfPresent<GateComponent>();
				EXPECT_EQ(gate.open, c.expected) << (c.open ? c.open : "none");
				EXPECT_EQ(gate.physics, placed.GetComponentIfPresent<PhysicsComponent>());
				EXPECT_EQ(gate.animation, placed.GetComponentIfPresent<AnimationComponent>());
				ASSERT_NE(gate.physics, nullptr);
				ASSERT_NE(gate.animation, nullptr);
				EXPECT_TRUE(SameBytes(DataOf(gate), Bytes{static_cast<unsigned char>(c.expected ? 1 : 0)}));
			}
		}

		TEST_F(GateAndTeleportTest, GateRecordIsOneBoolByte)
		{
			GateComponent gate;
			ASSERT_EQ(LoadInto(gate, Bytes{0x01}, 2), "");
			EXPECT_TRUE(gate.open);
			EXPECT_EQ(LoadInto(gate, Bytes{0x02}), "Invalid bool value");
			EXPECT_EQ(LoadInto(gate, Bytes{}), "Unexpected end of stream");
		}

		TEST_F(GateAndTeleportTest, TeleportRecordKeepsEveryFieldInNineteenBytes)
		{
			Entity& jumper = Spawn(Define("<Entity><Teleport/></Entity>"));
			TeleportComponent& teleport = *jumper.GetComponentIfPresent<TeleportComponent>();
			EXPECT_EQ(teleport.visualEffect, jumper.GetComponentIfPresent<VisualEffectComponent>());
			EXPECT_EQ(teleport.physics, jumper.GetComponentIfPresent<PhysicsComponent>());
			for (const uint8_t saveKind : {0, 1, 2})
				EXPECT_TRUE(SameBytes(DataOf(teleport, saveKind), Bytes(19, 0x00))) << int(saveKind);

			teleport.elapsed = 0.25f;
			teleport.cooldownLeft = 3.5f;
			teleport.targetTile = {-4, 70000};
			teleport.teleporting = true;
			teleport.firedAlongAxis = true;
			teleport.disabled = true;
			const Reloaded reloaded = Reload(1);
			ASSERT_EQ(reloaded.error, "");
			const TeleportComponent& back = *reloaded.Get<TeleportComponent>(jumper.id);
			EXPECT_EQ(back.elapsed, 0.25f);
			EXPECT_EQ(back.cooldownLeft, 3.5f);
			EXPECT_EQ(back.targetTile, (iVector2{-4, 70000}));
			EXPECT_TRUE(back.teleporting);
			EXPECT_TRUE(back.firedAlongAxis);
			EXPECT_TRUE(back.disabled);

			Bytes damaged = DataOf(teleport);
			ASSERT_EQ(damaged.size(), 19u);
			damaged[16] = 0x02;
			TeleportComponent read;
			EXPECT_EQ(LoadInto(read, damaged), "Invalid bool value");
		}
	}
}
