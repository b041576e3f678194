/*
 * Checks a rigid character's bone masks, its saved record and the property that placed entities
 * read. The mask test loads a sample character with its own bones and asks for masks by name
 * lists. The record tests compare bytes for each save kind, because the kind decides whether the
 * hidden flag is written, and a reader must be given the same kind as the writer. The last tests
 * spawn entities and reload them or place them with properties.
 */
#include "Game/Entities/RigidCharacterComponent.h"

#include "ComponentData.h"
#include "Framework/Code/Common/Graphics/RigidCharacterFixture.h"
#include "Game/Entities/InterpolatedEntityComponent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;
		using test::SameBytes;

		using RigidCharacterComponentTest = test::ComponentDataFixture;
		using RigidCharacterBoneMaskTest = test::RigidCharacterFixture;

		constexpr const char* Character = "<Entity><RigidCharacter/></Entity>";

		// The mask of a list is the union of the masks of its names. Without a character, or with
		// one that has no definition, there are no bones to look up and the mask is 0.
		TEST_F(RigidCharacterBoneMaskTest, NamesSplitAtCommasSemicolonsAndBarsAddTheirMasks)
		{
			test::rig::Character made = test::SampleCharacter();
			made.bones = {{"root", 0}, {"a", 0}, {"b", 0}, {"c", 0}};
			// The frames need a pose for each of the four bones, so the missing ones are filled
			// with an identity transform.
			made.animations[0].frames[0].poses.resize(4, {1, 0, 0, 1, 0, 0});
			made.animations[0].frames[1].poses.resize(4, {1, 0, 0, 1, 0, 0});
			const std::shared_ptr<RigidCharacterDefinition> definition = Load(made);
			ASSERT_TRUE(definition->IsLoaded());
			const uint64_t a = definition->GetBoneMask("a");
			const uint64_t b = definition->GetBoneMask("b");
			const uint64_t c = definition->GetBoneMask("c");
			// b must have a bit that a lacks and one that c lacks. With equal masks, a list that
			// dropped a name could still give the expected union.
			ASSERT_NE(a | b, a);
			ASSERT_NE(b | c, c);

			RigidCharacterComponent component;
			EXPECT_EQ(component.GetBoneMask("a, b|c"), 0u) << "no character";
			component.character = std::make_shared<RigidCharacter>();
			EXPECT_EQ(component.GetBoneMask("a, b|c"), 0u) << "a character without definition";
			component.character = std::make_shared<RigidCharacter>(definition);
			EXPECT_EQ(component.GetBoneMask("a, b|c"), a | b | c);

			log_.Sink().Clear();
			// Spaces and tabs around names are skipped. The unknown name zz adds no bits and is
			// logged, but the names after it still count.
			EXPECT_EQ(component.GetBoneMask(" a ;\tzz | c"), a | c);
			EXPECT_TRUE(log_.Contains("Bone zz is missing in Characters/test.rig"));
		}

		// The record is the light flag, a byte telling whether a depth follows, the 4-byte depth
		// if so, and the hidden flag for save kinds 1 and 2. Depth -2.5 is stored as 00 00 20 C0,
		// so the second case takes seven bytes.
		TEST_F(RigidCharacterComponentTest, RecordHoldsDepthOnlyWhenSetAndHiddenOnlyInSnapshots)
		{
			struct Case
			{
				bool hideLightInFoW;
				float depth;
				bool hidden;
				uint8_t saveKind;
				Bytes bytes;
			};
			const Case cases[] = {
				{false, 0.0f, true, 0, {0x00, 0x00}},
				{false, -2.5f, true, 1, {0x00, 0x01, 0x00, 0x00, 0x20, 0xC0, 0x01}},
				{true, 0.0f, false, 2, {0x01, 0x00, 0x00}},
				{true, 1.0f, true, 0, {0x01, 0x01, 0x00, 0x00, 0x80, 0x3F}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(testing::Message() << "depth " << c.depth << " save kind " << int(c.saveKind));
				RigidCharacterComponent written;
				written.hideLightInFoW = c.hideLightInFoW;
				written.depth = c.depth;
				written.hidden = c.hidden;
				EXPECT_TRUE(SameBytes(DataOf(written, c.saveKind), c.bytes));

				RigidCharacterComponent read;
				// Stands for a depth already there: with depth 0 nothing is stored, so the load
				// leaves this 7 in place and does not set 0.
				read.depth = 7.0f;
				ASSERT_EQ(LoadInto(read, c.bytes, c.saveKind), "");
				EXPECT_EQ(read.hideLightInFoW, c.hideLightInFoW);
				EXPECT_EQ(read.depth, c.depth == 0.0f ? 7.0f : c.depth) << "a depth of 0 is not stored";
				// The first and last cases write a hidden character with kind 0, so the flag is
				// lost and reads back as false.
				EXPECT_EQ(read.hidden, c.saveKind != 0 && c.hidden);
			}
		}

		// How long a record must be depends on the save kind: 00 00 is complete for kind 0 but too
		// short for kind 1, which still expects the hidden flag. The fourth case breaks off after
		// two of the depth's four bytes.
		TEST_F(RigidCharacterComponentTest, BadFlagBytesAndShortRecordsFail)
		{
			const struct
			{
				Bytes bytes;
				uint8_t saveKind;
				const char* error;
			} cases[] = {
				{{0x02, 0x00}, 0, "Invalid bool value"},
				{{0x00, 0x02}, 0, "Invalid bool value"},
				{{0x00, 0x00, 0x02}, 2, "Invalid bool value"},
				{{0x00, 0x01, 0x00, 0x00}, 0, "Unexpected end of stream"},
				{{0x00, 0x00}, 1, "Unexpected end of stream"},
			};
			for (const auto& c : cases)
			{
				RigidCharacterComponent component;
				EXPECT_EQ(LoadInto(component, c.bytes, c.saveKind), c.error) << test::HexDump(c.bytes);
			}
		}

		TEST_F(RigidCharacterComponentTest, HiddenSurvivesSnapshotsButNotPerLevelData)
		{
			Entity& entity = Spawn(Define(Character));
			RigidCharacterComponent& character = *entity.GetComponentIfPresent<RigidCharacterComponent>();
			EXPECT_TRUE(character.needsUpdate);
			EXPECT_EQ(character.interpolatedEntity, entity.GetComponentIfPresent<InterpolatedEntityComponent>());
			ASSERT_NE(character.interpolatedEntity, nullptr);
			character.hidden = true;
			character.depth = 12.0f;
			// Kind 0 drops the hidden flag while kinds 1 and 2 keep it; the depth comes back from
			// all three.
			for (const uint8_t saveKind : {0, 1, 2})
			{
				SCOPED_TRACE(int(saveKind));
				const Reloaded reloaded = Reload(saveKind);
				ASSERT_EQ(reloaded.error, "");
				const auto* restored = reloaded.Get<RigidCharacterComponent>(entity.id);
				EXPECT_EQ(restored->hidden, saveKind != 0);
				EXPECT_EQ(restored->depth, 12.0f);
			}
		}

		// The property is read only when an entity is placed, and a placed entity without it gets
		// false. An entity spawned at run time gets false too, as it has no properties to read.
		TEST_F(RigidCharacterComponentTest, OnlyPlacedEntitiesReadHideLightInFoW)
		{
			const EntityDefinition& kind = Define(Character);
			PropertyMap hiding;
			hiding.Set("HideLightInFoW", "true");
			EXPECT_TRUE(SpawnPlaced(kind, hiding).GetComponentIfPresent<RigidCharacterComponent>()->hideLightInFoW);
			EXPECT_FALSE(SpawnPlaced(kind, PropertyMap()).GetComponentIfPresent<RigidCharacterComponent>()->hideLightInFoW);
			EXPECT_FALSE(Spawn(kind).GetComponentIfPresent<RigidCharacterComponent>()->hideLightInFoW);
		}
	}
}
