/*
 * Covers one component that is left out of saves and one whose count is saved. The shadow is
 * changed, saved and reloaded to show that it returns to its starting state, while the spread
 * count is followed from its XML definition to the component and through its four-byte record.
 */
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/SpreadComponent.h"

#include "ComponentData.h"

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

		using DropShadowTest = test::ComponentDataFixture;

		TEST_F(DropShadowTest, NoSaveKindWritesASectionAndAReloadedShadowStartsEnabled)
		{
			Entity& shadowed = Spawn(Define("<Entity><Physics/><DropShadow/></Entity>"));
			DropShadowComponent& shadow = *shadowed.GetComponentIfPresent<DropShadowComponent>();
			EXPECT_TRUE(shadow.enabled);
			EXPECT_FALSE(shadow.visible);
			EXPECT_EQ(shadow.scale, (fpVector2{0.0f, 0.0f}));
			EXPECT_TRUE(shadow.texture.IsEmpty());
			// Each value is moved away from its start first. Otherwise a shadow that had been
			// saved and restored would look the same as one set up afresh.
			shadow.enabled = false;
			shadow.visible = true;
			shadow.edgeAhead = true;
			shadow.alpha = 0.5f;
			for (const uint8_t saveKind : {uint8_t{0}, uint8_t{1}, uint8_t{2}})
			{
				const Bytes block = Save(saveKind);
				EXPECT_EQ(test::FindSection(block, "DropShadowComponent").size, 0u) << int(saveKind);
				// Guards the check above, since an empty block would have no shadow section
				// either.
				EXPECT_NE(test::FindSection(block, "PhysicsComponent").size, 0u) << "the block holds sections";
				const Reloaded reloaded = Load(block);
				ASSERT_EQ(reloaded.error, "");
				const DropShadowComponent& restored = *reloaded.Get<DropShadowComponent>(shadowed.id);
				EXPECT_TRUE(restored.enabled) << int(saveKind);
				EXPECT_FALSE(restored.visible);
				EXPECT_FALSE(restored.edgeAhead);
				EXPECT_EQ(restored.alpha, 0.0f);
			}
		}

		using SpreadTest = test::ComponentDataFixture;

		TEST_F(SpreadTest, SpreadsLeftStartsAtNumSpreadsAndPointsAtThePhysics)
		{
			struct Case
			{
				const char* xml;
				int32_t spreadsLeft;
			};
			// The first definition has no Physics element, yet the spread must still find a
			// physics component on its entity. The -1 has to reach the counter unchanged, without
			// being raised to zero.
			const Case cases[] = {
				{"<Entity><Spread/></Entity>", 0},
				{"<Entity><Physics/><Spread><NumSpreads>2</NumSpreads></Spread></Entity>", 2},
				{"<Entity><Physics/><Spread><NumSpreads>-1</NumSpreads></Spread></Entity>", -1},
			};
			for (const Case& c : cases)
			{
				Entity& entity = Spawn(Define(c.xml));
				const SpreadComponent& spread = *entity.GetComponentIfPresent<SpreadComponent>();
				EXPECT_EQ(spread.spreadsLeft, c.spreadsLeft) << c.xml;
				ASSERT_NE(spread.physics, nullptr) << c.xml;
				EXPECT_EQ(spread.physics, entity.GetComponentIfPresent<PhysicsComponent>());
			}
		}

		TEST(SpreadComponentDataTest, SpreadsLeftIsFourSignedBytesAndANegativeCountComesBackAsItWas)
		{
			struct Case
			{
				int32_t spreadsLeft;
				Bytes data;
			};
			// Negative counts are stored in two's complement, low byte first: -3 is 0xFFFFFFFD,
			// which gives FD FF FF FF.
			const Case cases[] = {
				{2, {0x02, 0x00, 0x00, 0x00}},
				{0, {0x00, 0x00, 0x00, 0x00}},
				{-3, {0xFD, 0xFF, 0xFF, 0xFF}},
			};
			for (const Case& c : cases)
			{
				SpreadComponent spread;
				spread.spreadsLeft = c.spreadsLeft;
				for (const uint8_t saveKind : {uint8_t{0}, uint8_t{1}, uint8_t{2}})
					EXPECT_TRUE(test::SameBytes(DataOf(spread, saveKind), c.data)) << c.spreadsLeft;
				SpreadComponent restored;
				// No case uses 7, so a load that wrote nothing would fail the comparison.
				restored.spreadsLeft = 7;
				ASSERT_EQ(LoadInto(restored, c.data), "");
				EXPECT_EQ(restored.spreadsLeft, c.spreadsLeft);
			}
			SpreadComponent cut;
			cut.spreadsLeft = 7;
			// Three of the four bytes are present; the load must fail without putting a partly
			// read number into the component.
			EXPECT_EQ(LoadInto(cut, Bytes{0x02, 0x00, 0x00}), "Unexpected end of stream");
			EXPECT_EQ(cut.spreadsLeft, 7) << "a cut record leaves the count";
		}
	}
}
