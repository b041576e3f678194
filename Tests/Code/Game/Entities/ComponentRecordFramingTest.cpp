/*
 * Checks that health and attack records travel only in saves of kind 1 and 2, and how the loader
 * treats such a section when its component is gone or its data version is newer. Each case takes a
 * type from snapshotKinds and a save kind, spawns an entity, changes its saved fields and sends
 * the block through Save and Load of the fixture. Records are compared at save kind 2 whatever
 * kind the block was saved with, so no saved field escapes the comparison.
 */
#include "ComponentData.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Support/AllComponentTypes.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;

		// A type whose record is written at save kinds 1 and 2 only, with a
		// change to every saved field away from what creation gave (the
		// type's row of the all-types filler table).
		struct SnapshotKind
		{
			// Must match the type name in the block exactly, since FindSection compares it to find
			// the section.
			const char* typeName;
			const char* xml;
			void (*change)(Entity& entity);
			// The component's record at save kind 2, which holds every saved field.
			Bytes (*record)(const Entity& entity);
		};

		const SnapshotKind snapshotKinds[] = {
			{"HealthComponent", "<Entity><Physics/><Health><Health>50</Health><Armor>iron</Armor></Health></Entity>",
				test::FillerOf("HealthComponent"),
				[](const Entity& entity) { return DataOf(*entity.GetComponentIfPresent<HealthComponent>(), 2); }},
			{"AttackComponent",
				"<Entity><Attack><Weapons><Weapon Name=\"bite\"/><Weapon Name=\"spit\"/></Weapons></Attack></Entity>",
				test::FillerOf("AttackComponent"),
				[](const Entity& entity) { return DataOf(*entity.GetComponentIfPresent<AttackComponent>(), 2); }},
		};

		class SnapshotFramingTest : public test::ComponentDataFixture,
									public ::testing::WithParamInterface<std::tuple<SnapshotKind, int>>
		{
		protected:
			const SnapshotKind& Kind() const { return std::get<0>(GetParam()); }
			// The parameter is an int because the values given to the suites are plain int
			// literals; it is narrowed here to the type Save takes.
			uint8_t SaveKind() const { return static_cast<uint8_t>(std::get<1>(GetParam())); }
		};

		// The save kinds whose block has a section of the type.
		class SnapshotSectionTest : public SnapshotFramingTest
		{};

		TEST_P(SnapshotFramingTest, OnlySnapshotsCarryTheRecord)
		{
			const EntityDefinition& kind = Define(Kind().xml);
			Entity& created = Spawn(kind);
			const Bytes creation = Kind().record(created);
			Kind().change(created);
			// Without a visible change the comparison at the end would pass whether or not the
			// record was loaded.
			ASSERT_FALSE(test::SameBytes(Kind().record(created), creation)) << "the change must show in the record";

			const Bytes block = Save(SaveKind());
			EXPECT_EQ(test::SectionOf(block, Kind().typeName).empty(), SaveKind() == 0);
			const Reloaded reloaded = Load(block);
			ASSERT_EQ(reloaded.error, "");
			const Entity& restored = *reloaded.Get<Entity>(created.id);
			// Load spawns a new entity from the same definition, so at kind 0 it still has its
			// creation values, while at kinds 1 and 2 the block must bring back the changed ones.
			EXPECT_TRUE(test::SameBytes(Kind().record(restored), SaveKind() == 0 ? creation : Kind().record(created)));
		}

		TEST_P(SnapshotSectionTest, DataOfAMissingComponentIsSkippedWhole)
		{
			const EntityDefinition& kind = Define(Kind().xml);
			const EntityDefinition& bare = Define("<Entity/>");
			Entity& gone = Spawn(kind);
			// Made after the one that loses its component, so its data only loads correctly if
			// exactly the other's bytes were skipped.
			Entity& kept = Spawn(kind);
			Kind().change(gone);
			Kind().change(kept);

			test::LogCapture log;
			const Reloaded reloaded = Load(Save(SaveKind()), {{gone.id, &bare}});
			ASSERT_EQ(reloaded.error, "");
			EXPECT_TRUE(log.Contains("WARNING: Entity " + std::to_string(gone.id) + " has " + Kind().typeName +
				" data in snapshot, but component does not exist (has it been removed from the definition?); "
				"ignoring"));
			EXPECT_TRUE(test::SameBytes(Kind().record(*reloaded.Get<Entity>(kept.id)), Kind().record(kept)));
		}

		TEST_P(SnapshotSectionTest, ANewerDataVersionIsRefused)
		{
			Kind().change(Spawn(Define(Kind().xml)));
			Bytes block = Save(SaveKind());
			const test::SectionPlace section = test::FindSection(block, Kind().typeName);
			// Makes sure that the byte at index 5, which is tested and overwritten below, lies
			// inside the section.
			ASSERT_GT(section.size, 6u);
			// "ECTa", the section's own version, then the data version.
			ASSERT_EQ(block[section.offset + 5], 0x00);
			// Overwritten in place, so all sizes in the block still hold and only the version can
			// cause the refusal.
			block[section.offset + 5] = 0x01;
			test::LogCapture log;
			EXPECT_EQ(Load(block).error, "Invalid version");
		}

		std::string CaseName(const ::testing::TestParamInfo<SnapshotFramingTest::ParamType>& info)
		{
			// Gives names such as HealthComponentAtSaveKind2. GoogleTest requires them to be
			// unique within a suite and free of spaces and punctuation.
			return std::string(std::get<0>(info.param).typeName) + "AtSaveKind" +
				std::to_string(std::get<1>(info.param));
		}

		INSTANTIATE_TEST_SUITE_P(HealthAndAttack, SnapshotFramingTest,
			::testing::Combine(::testing::ValuesIn(snapshotKinds), ::testing::Values(0, 1, 2)), CaseName);
		// Kind 0 is left out because its block has no section to skip or to alter. That is why
		// these tests have a fixture class of their own: a suite is instantiated by its class.
		INSTANTIATE_TEST_SUITE_P(HealthAndAttack, SnapshotSectionTest,
			::testing::Combine(::testing::ValuesIn(snapshotKinds), ::testing::Values(1, 2)), CaseName);
	}
}
