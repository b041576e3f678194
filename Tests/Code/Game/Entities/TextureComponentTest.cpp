/*
 * Checks that a texture name changed after creation survives a save of each kind, and that a tile
 * decal's record is just its offset. Both entities are defined with a single component, yet the
 * components they depend on must be present and linked by pointer.
 */
#include "Game/Entities/TextureComponent.h"

#include "ComponentData.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/TileDecalComponent.h"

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

		using TextureComponentTest = test::ComponentDataFixture;

		TEST_F(TextureComponentTest, SwappedTextureSurvivesEverySave)
		{
			Entity& entity = Spawn(Define("<Entity><Texture/></Entity>"));
			TextureComponent& texture = *entity.GetComponentIfPresent<TextureComponent>();
			EXPECT_EQ(texture.interpolatedEntity, entity.GetComponentIfPresent<InterpolatedEntityComponent>());
			// The comparison above would also hold if both sides were null, so this check is what
			// proves that the companion component exists.
			ASSERT_NE(texture.interpolatedEntity, nullptr);
			EXPECT_EQ(texture.transform, fpMatrix4{}) << "all zeros until the first update";
			texture.textureName = InternString("tc_swapped");
			for (const uint8_t saveKind : {0, 1, 2})
			{
				SCOPED_TRACE(int(saveKind));
				const Reloaded reloaded = Reload(saveKind);
				ASSERT_EQ(reloaded.error, "");
				EXPECT_EQ(reloaded.Get<TextureComponent>(entity.id)->textureName, InternString("tc_swapped"));
			}
		}

		TEST_F(TextureComponentTest, DecalRecordIsItsOffsetInEightBytes)
		{
			Entity& entity = Spawn(Define("<Entity><TileDecal/></Entity>"));
			TileDecalComponent& decal = *entity.GetComponentIfPresent<TileDecalComponent>();
			EXPECT_EQ(decal.textureComponent, entity.GetComponentIfPresent<TextureComponent>());
			ASSERT_NE(decal.textureComponent, nullptr);
			decal.offset = {-70.0f, 0.5f};
			// Two little-endian floats, x before y: -70 is C28C0000 and 0.5 is 3F000000. The same
			// bytes are expected for save kinds 0, 1 and 2.
			const Bytes bytes{0x00, 0x00, 0x8C, 0xC2, 0x00, 0x00, 0x00, 0x3F};
			for (const uint8_t saveKind : {0, 1, 2})
				EXPECT_TRUE(SameBytes(DataOf(decal, saveKind), bytes));

			TileDecalComponent read;
			ASSERT_EQ(LoadInto(read, bytes), "");
			EXPECT_EQ(read.offset, (fpVector2{-70.0f, 0.5f}));
			// Seven bytes leave y one byte short.
			EXPECT_EQ(LoadInto(read, Bytes(bytes.begin(), bytes.begin() + 7)), "Unexpected end of stream");
		}
	}
}
