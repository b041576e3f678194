/*
 * Runs every registered component type through saving and loading in one entity, so that a newly
 * registered type cannot go untested. A table of fillers gives the components values that differ
 * from those at creation; the entity is then saved, loaded and saved again, and the bytes are
 * compared section by section. The two name sets state which types write no section, and
 * HasSection combines them with the save kind into the expectation that the tests use. The save
 * kinds come in as the test parameter.
 */
#include "Common/EntitySystem/ECComponentType.h"
#include "ComponentData.h"
#include "Support/AllComponentTypes.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;

		// The types whose record is empty at every save kind.
		const std::set<std::string> withoutRecord = {"CellComponent", "CollectorComponent", "CutsceneFreezeComponent",
			"DropShadowComponent", "EffectComponent", "FilterComponent", "InterpolatedEntityComponent",
			"LadderComponent", "LiquidComponent", "SandstormComponent", "SecretAreaNotificationComponent",
			"SpawnSoundComponent", "SpeakerComponent", "TextureOverlayComponent", "VendorComponent"};
		// Those that also write nothing into a level's persistent data.
		const std::set<std::string> onlyInSnapshots = {"AttackComponent", "HealthComponent", "AnimationComponent"};

		// The names are read from the registry at run time and not listed by hand, so the tests
		// follow the registry when a type is added.
		std::vector<std::string> RegisteredTypeNames()
		{
			std::vector<std::string> names;
			for (int32_t i = 0; i < ECComponentType::GetTypeCount(); ++i)
				names.push_back(ECComponentType::GetType(i).name.c_str());
			return names;
		}

		class AllComponentTypesTest : public test::ComponentDataFixture, public ::testing::WithParamInterface<int>
		{
		protected:
			uint8_t SaveKind() const { return static_cast<uint8_t>(GetParam()); }

			// Built on first use and then reused, so that all entities a test spawns share one
			// definition. The fixture is created anew for each test, and the pointer with it.
			const EntityDefinition& AllTypes()
			{
				if (!allTypes_)
				{
					allTypes_ = &Define("<Entity/>");
					test::ReadAllComponentTypes(*allTypes_);
				}
				return *allTypes_;
			}

			Entity& SpawnFilled()
			{
				Entity& entity = Spawn(AllTypes());
				test::FillAllComponentTypes(entity);
				return entity;
			}

			// AttackComponent, for example, has no section at save kind 0 but has one at 1 and 2,
			// while CellComponent has none at any kind.
			bool HasSection(const std::string& type) const
			{
				return !withoutRecord.contains(type) && (SaveKind() != 0 || !onlyInSnapshots.contains(type));
			}

			// Takes the system as an argument because the tests also save from systems other than
			// the fixture's own.
			static Bytes SaveOf(EntitySystem& system, std::vector<Entity*> entities, uint8_t saveKind)
			{
				OutputArchive out;
				system.Save(entities, saveKind, out);
				return test::BytesOf(out);
			}

		private:
			EntityDefinition* allTypes_ = nullptr;
		};

		// This is a TEST_F and has no parameter, so it must not call SaveKind or HasSection.
		TEST_F(AllComponentTypesTest, TheTableHasEveryRegisteredTypeOnceAndTheEntityHasThemAll)
		{
			// A multiset keeps repeats, so a type listed twice in the table makes the comparison
			// fail.
			std::multiset<std::string> inTable;
			for (const test::ComponentFiller& filler : test::allComponentFillers)
				inTable.insert(filler.typeName);
			const std::vector<std::string> registered = RegisteredTypeNames();
			// A fixed count: registering or removing a type needs this number changed as well as
			// the table.
			EXPECT_EQ(registered.size(), 66u);
			EXPECT_EQ(inTable, std::multiset<std::string>(registered.begin(), registered.end()));
			// A type has no fill function exactly when it is in withoutRecord, so the two lists
			// cannot drift apart.
			for (const test::ComponentFiller& filler : test::allComponentFillers)
				EXPECT_EQ(filler.fill == nullptr, withoutRecord.contains(filler.typeName)) << filler.typeName;

			const EntityDefinition& kind = AllTypes();
			EXPECT_EQ(kind.records.size(), registered.size());
			for (const std::string& name : registered)
				EXPECT_TRUE(kind.components.Test(ECComponentType::FindIndex(name.c_str()))) << name;
		}

		TEST_P(AllComponentTypesTest, OnlyTheEmptyRecordsLeaveNoSectionAndEveryOtherShowsTheFilling)
		{
			Entity& filled = SpawnFilled();
			// The same entity as creation left it, under the same id, so that
			// the sections differ only where the records do.
			EntitySystem fresh;
			test::EntitySpawner spawner(fresh);
			Entity& created = spawner.Spawn(AllTypes(), {}, filled.id);
			const Bytes filledBlock = SaveOf(system_, {&filled}, SaveKind());
			const Bytes createdBlock = SaveOf(fresh, {&created}, SaveKind());
			for (const std::string& type : RegisteredTypeNames())
			{
				const Bytes section = test::SectionOf(filledBlock, type.c_str());
				EXPECT_EQ(!section.empty(), HasSection(type)) << type << " at save kind " << GetParam();
				if (!section.empty())
				{
					// Equal sections would mean that the filler left the record as creation made
					// it, and the round trip would then prove nothing for this type.
					EXPECT_NE(section, test::SectionOf(createdBlock, type.c_str())) << type << " was not filled";
				}
			}
		}

		TEST_P(AllComponentTypesTest, ASaveOfTheLoadedEntityEqualsTheFirstByteForByte)
		{
			Entity& filled = SpawnFilled();
			const Bytes first = Save(SaveKind());
			const Reloaded reloaded = Load(first);
			ASSERT_EQ(reloaded.error, "");
			const Bytes second = SaveOf(*reloaded.system, {reloaded.Get<Entity>(filled.id)}, SaveKind());
			EXPECT_TRUE(test::SameBytes(second, first));
			// The whole blocks were compared above; going through the sections again names the
			// type that differs.
			for (const std::string& type : RegisteredTypeNames())
				EXPECT_TRUE(test::SameBytes(test::SectionOf(second, type.c_str()), test::SectionOf(first, type.c_str())))
					<< type;
		}

		TEST_P(AllComponentTypesTest, RecordsOfAnEntityWithoutTheComponentsAreSkippedWholeOncePerType)
		{
			const EntityDefinition& bare = Define("<Entity/>");
			Entity& gone = SpawnFilled();
			Entity& kept = SpawnFilled();
			const Bytes block = Save(SaveKind());
			test::LogCapture log;
			// Loads one of the two entities with a definition that has no components, while the
			// other keeps its full one.
			const Reloaded reloaded = Load(block, {{gone.id, &bare}});
			ASSERT_EQ(reloaded.error, "");
			for (const std::string& type : RegisteredTypeNames())
			{
				// The bare entity still has this record, so no warning is due for it.
				if (type == "Entity")
					continue;
				const std::string warning = "Entity " + std::to_string(gone.id) + " has " + type +
					" data in snapshot, but component does not exist";
				EXPECT_EQ(log.CountContaining(warning), HasSection(type) ? 1u : 0u) << type;
			}
			// If skipping a record consumed the wrong number of bytes, the data behind it would be
			// misread. The other entity must therefore save to the same bytes as before.
			EXPECT_TRUE(test::SameBytes(SaveOf(*reloaded.system, {reloaded.Get<Entity>(kept.id)}, SaveKind()),
				SaveOf(system_, {&kept}, SaveKind())));
		}

		// The generated names use letters and digits only, as GoogleTest does not accept other
		// characters except the underscore.
		INSTANTIATE_TEST_SUITE_P(SaveKinds, AllComponentTypesTest, ::testing::Values(0, 1, 2),
			[](const ::testing::TestParamInfo<int>& info) { return "SaveKind" + std::to_string(info.param); });
	}
}
