/*
 * Pins the byte records of DropComponent and TileDamageComponent and checks that their values
 * return after a reload. Each record is compared with literal bytes, then whole entities go
 * through Save and Load, once with a component missing from the new definition. The two test
 * suites share one fixture type under two names.
 */
#include "Game/Entities/DropComponent.h"

#include "ComponentData.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Entities/TileDamageComponent.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;
		using test::SameBytes;

		using DropComponentTest = test::ComponentDataFixture;
		using TileDamageComponentTest = test::ComponentDataFixture;

		TEST_F(DropComponentTest, RecordIsTheFourDisableFlagsInOrder)
		{
			// Pointers to members let one loop set a single flag per row, so two swapped flags
			// would put the 1 in the wrong byte. The last row shows that creative is not part of
			// the record: setting it still gives four zero bytes.
			const struct
			{
				bool DropComponent::*flag;
				Bytes bytes;
			} cases[] = {
				{&DropComponent::disableXpDrop, {1, 0, 0, 0}},
				{&DropComponent::disableResourceDrop, {0, 1, 0, 0}},
				{&DropComponent::disableOrbDrop, {0, 0, 1, 0}},
				{&DropComponent::disableEntityDrop, {0, 0, 0, 1}},
				{&DropComponent::creative, {0, 0, 0, 0}},
			};
			for (const auto& c : cases)
			{
				DropComponent written;
				written.*c.flag = true;
				EXPECT_TRUE(SameBytes(DataOf(written), c.bytes));
				DropComponent read;
				ASSERT_EQ(LoadInto(read, c.bytes), "");
				// The four disable flags must read back as true, while creative stays false
				// because nothing in the bytes carries it.
				EXPECT_EQ(read.*c.flag, c.flag != &DropComponent::creative);
			}
			DropComponent read;
			// A flag byte must be 0 or 1, so the 2 is refused, and three bytes are one short of a
			// record.
			EXPECT_EQ(LoadInto(read, {0, 0, 2, 0}), "Invalid bool value");
			EXPECT_EQ(LoadInto(read, {0, 0, 0}), "Unexpected end of stream");
		}

		TEST_F(DropComponentTest, FlagsSurviveAReloadAndCreativeDoesNot)
		{
			Entity& entity = Spawn(Define("<Entity><Drop/></Entity>"));
			DropComponent& drop = *entity.GetComponentIfPresent<DropComponent>();
			drop.creative = true;
			drop.disableOrbDrop = true;
			const Reloaded reloaded = Reload(2);
			ASSERT_EQ(reloaded.error, "");
			EXPECT_TRUE(reloaded.Get<DropComponent>(entity.id)->disableOrbDrop);
			EXPECT_FALSE(reloaded.Get<DropComponent>(entity.id)->creative);
		}

		TEST_F(TileDamageComponentTest, IntegrityComesBackAtEverySaveKind)
		{
			const EntityDefinition& marker = Define("<Entity><TileDamage/></Entity>");
			Entity& entity = Spawn(marker);
			TileDamageComponent& damage = *entity.GetComponentIfPresent<TileDamageComponent>();
			// The definition names only TileDamage, yet a texture must be there to point at. Two
			// null pointers would pass this comparison, which is why the next check rules out
			// null.
			EXPECT_EQ(damage.texture, entity.GetComponentIfPresent<TextureComponent>());
			ASSERT_NE(damage.texture, nullptr);
			EXPECT_EQ(damage.health, 1.0f);
			damage.health = 0.25f;
			// 0.25f is 0x3E800000, stored low byte first.
			EXPECT_TRUE(SameBytes(DataOf(damage), {0x00, 0x00, 0x80, 0x3E}));
			for (const uint8_t saveKind : {0, 1, 2})
			{
				SCOPED_TRACE(int(saveKind));
				const Reloaded reloaded = Reload(saveKind);
				ASSERT_EQ(reloaded.error, "");
				EXPECT_EQ(reloaded.Get<TileDamageComponent>(entity.id)->health, 0.25f);
			}
		}

		TEST_F(TileDamageComponentTest, RecordOfAnEntityWithoutTheComponentIsSkipped)
		{
			const EntityDefinition& marker = Define("<Entity><TileDamage/></Entity>");
			Entity& gone = Spawn(marker);
			Entity& kept = Spawn(marker);
			gone.GetComponentIfPresent<TileDamageComponent>()->health = 0.5f;
			kept.GetComponentIfPresent<TileDamageComponent>()->health = 0.75f;
			// The new definition keeps a texture but has no tile damage, so the saved 0.5 has no
			// owner. Reading 0.75 for the other entity shows that the skipped record did not shift
			// the data.
			const Reloaded reloaded = Load(Save(0), {{gone.id, &Define("<Entity><Texture/></Entity>")}});
			ASSERT_EQ(reloaded.error, "");
			EXPECT_EQ(reloaded.Get<TileDamageComponent>(gone.id), nullptr);
			EXPECT_EQ(reloaded.Get<TileDamageComponent>(kept.id)->health, 0.75f);
		}
	}
}
