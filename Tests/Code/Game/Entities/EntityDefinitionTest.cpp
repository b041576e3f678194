/*
 * Checks how entity XML becomes an ordered list of component records plus a mask of component
 * bits. Read parses an element over a copy of a starting definition, and TypesOf, BitsOf, RecordOf
 * and CellOf turn the result into values that are easy to compare. The first tests cover
 * dependencies, content and flags without named templates. The table tests then resolve Template
 * and Definition attributes against entries loaded once into the global entity table, and compare
 * record pointers to tell shared records from copied ones.
 */
#include "Common/EntitySystem/EntityDefinition.h"

#include "Game/Entities/CellComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/TurretComponent.h"

#include "Common/EntitySystem/ECComponentType.h"
#include "GameComponentTypesFixture.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The type names of the records, in order.
		std::vector<std::string> TypesOf(const EntityDefinition& definition)
		{
			std::vector<std::string> names;
			for (const ComponentRecord& record : definition.records)
				names.push_back(ECComponentType::GetType(record.type).name.c_str());
			return names;
		}

		// Lists the set bits in ascending order. It looks at bits 0 to 95, so a component index of
		// 96 or more would go unnoticed.
		std::vector<int32_t> BitsOf(const ComponentMask& mask)
		{
			std::vector<int32_t> bits;
			for (int32_t i = 0; i < 96; ++i)
				if (mask.Test(i))
					bits.push_back(i);
			return bits;
		}

		// Gives the first record of that type. Null can mean that there is no such record or that
		// the record has no definition, as with a plain Entity record.
		const IDefinition* RecordOf(const EntityDefinition& definition, int32_t type)
		{
			for (const ComponentRecord& record : definition.records)
				if (record.type == type)
					return record.definition.get();
			return nullptr;
		}

		const CellComponentDefinition& CellOf(const EntityDefinition& definition)
		{
			// The fallback is static because a reference to it is returned. With it a missing cell
			// shows up as wrong values in a check instead of a null dereference.
			static const CellComponentDefinition none;
			const IDefinition* record = RecordOf(definition, CellComponent::ComponentTypeIndex);
			return record ? static_cast<const CellComponentDefinition&>(*record) : none;
		}

		// An entity element read over a copy of start, as the table reads an
		// item over the copy of its template.
		EntityDefinition Read(const std::string& xml, const EntityDefinition& start = EntityDefinition(),
			bool abstract = false)
		{
			// Name and abstract are set after the copy, which would otherwise keep those of start,
			// and before parsing, which uses both. The name "e" appears in the expected warnings.
			// Resetting abstract matters for edt_base: a read over it must count as a concrete
			// entity and have its dependencies resolved.
			EntityDefinition definition = start;
			definition.name = InternString("e");
			definition.abstract = abstract;
			test::ParseInto(definition, xml.c_str());
			return definition;
		}

		using EntityDependencyTest = test::GameComponentTypesFixture;

		TEST_F(EntityDependencyTest, MissingDependenciesAreAddedAndEveryRecordFollowsWhatItNeeds)
		{
			const std::vector<std::string> player{"Entity", "AttackComponent", "PhysicsComponent", "HealthComponent",
				"MovementComponent", "PlayerMovementComponent", "InterpolatedEntityComponent",
				"RigidCharacterComponent", "LightComponent", "PlayerComponent"};
			// Warnings come in a different order from the finished records.
			// InterpolatedEntityComponent is among the player's records but has no warning here,
			// so a component can be added silently.
			std::vector<std::string> playerWarnings;
			for (const char* type : {"MovementComponent", "PlayerMovementComponent", "AttackComponent",
					 "HealthComponent", "LightComponent", "PhysicsComponent", "RigidCharacterComponent"})
				playerWarnings.push_back(
					std::string("WARNING: Entity definition e missing dependent component ") + type + " from PlayerComponent\n");
			// Both spellings of the player element must give the same result. In the Health and
			// Physics case nothing is missing and nothing is reported, but physics moves ahead of
			// health, which depends on it.
			struct Case
			{
				const char* xml;
				std::vector<std::string> types;
				std::vector<std::string> warnings;
			} cases[] = {
				{"<Entity><Player/></Entity>", player, playerWarnings},
				{"<Entity><PlayerComponent/></Entity>", player, playerWarnings},
				{"<Entity><Turret/></Entity>",
					{"Entity", "ActorComponent", "AttackComponent", "InterpolatedEntityComponent",
						"RigidCharacterComponent", "TurretComponent"},
					{"WARNING: Entity definition e missing dependent component ActorComponent from TurretComponent\n",
						"WARNING: Entity definition e missing dependent component AttackComponent from TurretComponent\n",
						"WARNING: Entity definition e missing dependent component RigidCharacterComponent from "
						"TurretComponent\n"}},
				{"<Entity><Health/><Physics/></Entity>", {"Entity", "PhysicsComponent", "HealthComponent"}, {}},
				{"<Entity/>", {"Entity"}, {}},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const EntityDefinition definition = Read(c.xml);
				EXPECT_EQ(TypesOf(definition), c.types) << c.xml;
				EXPECT_EQ(log.Problems(), c.warnings) << c.xml;

				std::vector<int32_t> bits;
				for (const ComponentRecord& record : definition.records)
				{
					// Type 0 is the entity itself; its record stays without a definition here
					// because no element supplies one.
					bits.push_back(record.type);
					// Added ones too have their record of defaults.
					EXPECT_EQ(record.definition != nullptr,
						record.type != 0 && ECComponentType::GetType(record.type).HasDefinition())
						<< c.xml << " " << ECComponentType::GetType(record.type).name;
				}
				// Records stand in dependency order while BitsOf counts upwards, so the types are
				// sorted first. A component recorded twice would appear twice here but only once
				// in the mask, and would fail the comparison.
				std::sort(bits.begin(), bits.end());
				EXPECT_EQ(BitsOf(definition.components), bits) << c.xml;
			}
		}

		TEST_F(EntityDependencyTest, AnAbstractDefinitionKeepsItsTemplatesMaskAndOrder)
		{
			test::LogCapture log;
			const EntityDefinition physics = Read("<Entity><Physics/></Entity>");
			// Turret and Health are appended in the order of their elements, and the turret's
			// dependencies are neither added nor reported. The mask still holds just the entity
			// and the template's physics, so for an abstract definition records and mask do not
			// match.
			const EntityDefinition abstract = Read("<Entity><Turret/><Health/></Entity>", physics, true);
			EXPECT_EQ(TypesOf(abstract),
				(std::vector<std::string>{"Entity", "PhysicsComponent", "TurretComponent", "HealthComponent"}));
			EXPECT_EQ(BitsOf(abstract.components), (std::vector<int32_t>{0, PhysicsComponent::ComponentTypeIndex}));
			EXPECT_TRUE(log.Problems().empty());
		}

		// HasContent decides whether an element needs a record of its own. Template and Definition
		// only say where the record comes from, so they do not count; attribute names are
		// case-sensitive, so a lower-case "template" does.
		TEST(EntityDefinitionContentTest, OnlyChildElementsAndOtherAttributesAreContent)
		{
			struct Case
			{
				const char* xml;
				bool content;
			} cases[] = {
				{"<Cell/>", false},
				{"<Cell Template='t' Definition='d'/>", false},
				{"<Cell>text alone</Cell>", false},
				{"<Cell><!-- a remark --></Cell>", false},
				{"<Cell><Bounds/></Cell>", true},
				{"<Cell Template='t' Speed='1'/>", true},
				{"<Cell template='t'/>", true},
			};
			for (const Case& c : cases)
			{
				pugi::xml_document document;
				// By default pugixml drops comments while parsing. Without the extra flag the
				// remark case would be just another empty element.
				ASSERT_TRUE(document.load_string(c.xml, pugi::parse_default | pugi::parse_comments));
				EXPECT_EQ(HasContent(document.document_element()), c.content) << c.xml;
			}
		}

		TEST(EntityDefinitionFlagsTest, PresentFlagAttributesReplaceTheInheritedValues)
		{
			// Both start values are false and true on purpose: persistent has no attribute and
			// must stay false, while AlwaysUpdate='no' must turn an inherited true off.
			EntityDefinition start;
			start.persistent = false;
			start.alwaysUpdate = true;
			EntityDefinition read = start;
			test::ParseInto(read, "<Entity PersistentInCaves='1' AllowedInsideOfSolidTiles='true' AlwaysUpdate='no'/>");
			EXPECT_FALSE(read.persistent);
			EXPECT_TRUE(read.persistentInCaves);
			EXPECT_TRUE(read.allowedInsideOfSolidTiles);
			EXPECT_FALSE(read.alwaysUpdate);
		}

		// Entity templates come from the program's table, read from a small
		// file once per suite; every name in it is this test's.
		class EntityDefinitionTableTest : public test::GameComponentTypesFixture
		{
		protected:
			// The table keeps what it read for the rest of the process, so the
			// file is read only once, also when the suite runs again.
			static void SetUpTestSuite()
			{
				// This function hides the base class's function of the same name, so the base
				// setup has to be called by hand. It comes before the load so that the fixture's
				// own setup is done when the XML is read.
				GameComponentTypesFixture::SetUpTestSuite();
				static const std::vector<std::string> problems = LoadOnce();
				loadProblems_ = &problems;
			}

			// Returns the problems reported while loading. The entries form a chain, edt_base to
			// edt_mover to edt_mover_sketch, with edt_plain standing apart as an entity that has
			// no components.
			static std::vector<std::string> LoadOnce()
			{
				return test::LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(), R"(<EntityDefinitions>
					<Entity Name="edt_base" Abstract="true" Persistent="false">
						<Cell><CollisionType>texture</CollisionType><Bounds>-10;-20;40;60</Bounds></Cell>
						<Health/>
					</Entity>
					<Entity Name="edt_mover" Template="edt_base" AlwaysUpdate="true"><Physics/></Entity>
					<Entity Name="edt_mover_sketch" Template="edt_mover" Abstract="true"><Turret/></Entity>
					<Entity Name="edt_plain"/>
					</EntityDefinitions>)");
			}

			// Uses FindByName, which also returns abstract entries, whereas Find hides them. An
			// unknown name is recorded as a failure and yields the fallback, so the caller still
			// gets a valid reference.
			static const EntityDefinition& Entry(const char* name)
			{
				const DefinitionBase* entry = DefinitionTable<EntityDefinition>::Instance().FindByName(name);
				EXPECT_NE(entry, nullptr) << name;
				return entry ? static_cast<const EntityDefinition&>(*entry) : DefinitionTable<EntityDefinition>::GetFallback();
			}

			// Points at the static list inside SetUpTestSuite and is null until that has run.
			static inline const std::vector<std::string>* loadProblems_ = nullptr;
		};

		TEST_F(EntityDefinitionTableTest, TemplatesResolveAndAbstractEntriesAreNeverSpawned)
		{
			// edt_base has health without the physics it needs, and the sketch has a turret
			// without its dependencies. Both are abstract, so neither may cause a warning.
			EXPECT_TRUE(loadProblems_->empty());
			auto& table = DefinitionTable<EntityDefinition>::Instance();
			const EntityDefinition* mover = table.Find(InternString("edt_mover"));
			ASSERT_NE(mover, nullptr);
			// Cell and health come from the template and physics from the entry itself, yet
			// physics ends up before health because the finished list is ordered by dependency.
			EXPECT_EQ(TypesOf(*mover),
				(std::vector<std::string>{"Entity", "CellComponent", "PhysicsComponent", "HealthComponent"}));
			// BitsOf counts upwards, so this list relies on the type indices of cell, health and
			// physics rising in that order.
			EXPECT_EQ(BitsOf(mover->components),
				(std::vector<int32_t>{0, CellComponent::ComponentTypeIndex, HealthComponent::ComponentTypeIndex,
					PhysicsComponent::ComponentTypeIndex}));
			EXPECT_FALSE(mover->persistent);
			EXPECT_TRUE(mover->alwaysUpdate);
			// The template's records are shared, not copied.
			EXPECT_EQ(RecordOf(*mover, CellComponent::ComponentTypeIndex),
				RecordOf(Entry("edt_base"), CellComponent::ComponentTypeIndex));
			EXPECT_EQ(CellOf(*mover).filter, 0x100000u);
			EXPECT_EQ(CellOf(*mover).bounds, (fpRect{-10, -20, 40, 60}));

			// Abstract entries: seen by templates only.
			EXPECT_TRUE(Entry("edt_mover_sketch").abstract);
			// The sketch adds a turret record, but its mask remains the one copied from edt_mover.
			EXPECT_EQ(Entry("edt_mover_sketch").components, mover->components);
			for (const char* name : {"edt_base", "edt_mover_sketch"})
			{
				// A fresh capture for each name, because the two lookups together must leave
				// exactly one line: a miss is logged by one of them and silent in the other.
				test::LogCapture log;
				EXPECT_EQ(table.Find(InternString(name)), nullptr) << name;
				EXPECT_EQ(&table.Get(InternString(name)), &DefinitionTable<EntityDefinition>::GetFallback()) << name;
				EXPECT_EQ(log.Problems(), std::vector<std::string>{"ERROR: EntityDefinitions '" + std::string(name)
											  + "' not found.\n"});
			}
			EXPECT_NE(table.Find(InternString("edt_plain")), nullptr);
			EXPECT_EQ(TypesOf(*table.Find(InternString("edt_plain"))), std::vector<std::string>{"Entity"});
		}

		TEST_F(EntityDefinitionTableTest, ComponentElementsFindTheirTypeOnceWithOrWithoutTheSuffix)
		{
			test::LogCapture log;
			// Physics and PhysicsComponent name the same type, so the second element finds the
			// first one's record. Foo matches no type and is passed over with a warning, without
			// ending the read.
			const EntityDefinition both = Read("<Entity><Physics/><PhysicsComponent/><Foo/></Entity>");
			EXPECT_EQ(TypesOf(both), (std::vector<std::string>{"Entity", "PhysicsComponent"}));
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"WARNING: Entity definition e uses missing component Foo\n"});
		}

		TEST_F(EntityDefinitionTableTest, TemplateAndDefinitionAttributesReportWhatTheyCannotFind)
		{
			const std::string name = "WARNING: Entity definition e uses ";
			// The rows separate the ways a reference can fail: the template exists but lacks the
			// component, the template is unknown, the component type takes no named definitions,
			// or the named definition is unknown.
			struct Case
			{
				const char* xml;
				const char* warning;
			} cases[] = {
				{"<Entity><Physics Template='edt_plain'/></Entity>",
					"component template edt_plain with missing PhysicsComponent\n"},
				{"<Entity><Physics Template='edt_nowhere'/></Entity>", "missing component template edt_nowhere\n"},
				{"<Entity><Physics Definition='edt_mover'/></Entity>",
					"unsupported component definition for PhysicsComponent\n"},
				{"<Entity><Collector Definition='edt_no_collector'/></Entity>",
					"missing component definition edt_no_collector\n"},
				// A template is looked up first; the definition is not read then.
				{"<Entity><Physics Template='edt_nowhere' Definition='x'/></Entity>",
					"missing component template edt_nowhere\n"},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const EntityDefinition definition = Read(c.xml);
				EXPECT_EQ(log.Problems(), std::vector<std::string>{name + c.warning}) << c.xml;
				// The element still gets its record, of defaults.
				ASSERT_EQ(definition.records.size(), 2u) << c.xml;
				EXPECT_NE(definition.records[1].definition, nullptr) << c.xml;
			}
		}

		TEST_F(EntityDefinitionTableTest, ElementsWithoutContentShareTheirRecordAndOthersParseACopy)
		{
			test::LogCapture log;
			const EntityDefinition& base = Entry("edt_base");
			const IDefinition* baseCell = RecordOf(base, CellComponent::ComponentTypeIndex);
			const int32_t cell = CellComponent::ComponentTypeIndex;

			// Shared: an empty element over the template's copy, only a
			// Template or Definition, or text alone.
			for (const char* xml : {"<Entity><Cell/></Entity>", "<Entity><Cell>words</Cell></Entity>"})
				EXPECT_EQ(RecordOf(Read(xml, base), cell), baseCell) << xml;
			// edt_mover took its cell from edt_base without copying it, so going through edt_mover
			// must still lead to the very same object.
			EXPECT_EQ(RecordOf(Read("<Entity><Cell Template='edt_mover'/></Entity>"), cell), baseCell);
			// An inner Entity element refers to the entity's own record at index 0, which then
			// holds the table's shared definition itself, not a copy.
			const EntityDefinition named = Read("<Entity><Entity Definition='edt_mover'/></Entity>");
			EXPECT_EQ(named.records[0].definition,
				DefinitionTable<EntityDefinition>::Instance().FindShared(InternString("edt_mover")));

			// A child or any other attribute: an own copy, parsed over the
			// template's values, which stay as they were.
			const EntityDefinition moved = Read("<Entity><Cell><Bounds>0;0;8;8</Bounds></Cell></Entity>", base);
			ASSERT_NE(RecordOf(moved, cell), baseCell);
			// Only Bounds was given, so the filter set by the template's CollisionType must
			// survive in the copy.
			EXPECT_EQ(CellOf(moved).filter, 0x100000u);
			EXPECT_EQ(CellOf(moved).bounds, (fpRect{0, 0, 8, 8}));
			EXPECT_EQ(CellOf(base).bounds, (fpRect{-10, -20, 40, 60}));
			// Tag changes none of the values checked here, but as an attribute other than Template
			// and Definition it is enough to force a copy.
			const EntityDefinition marked = Read("<Entity><Cell Template='edt_mover' Tag='1'/></Entity>");
			EXPECT_NE(RecordOf(marked, cell), baseCell);
			EXPECT_EQ(CellOf(marked).bounds, (fpRect{-10, -20, 40, 60}));

			// A repeated element finds the same record and reads over the
			// first one's values.
			const EntityDefinition twice = Read(
				"<Entity><Cell Template='edt_mover'/><Cell><CollisionType>effect</CollisionType></Cell></Entity>");
			EXPECT_EQ(TypesOf(twice), (std::vector<std::string>{"Entity", "CellComponent"}));
			// The first element shares the template's record and the second has content, so the
			// record must be copied before "effect" is written to it. The bounds come through from
			// the first element, and the last check confirms that the shared filter was left
			// alone.
			EXPECT_EQ(CellOf(twice).filter, 0x200000u);
			EXPECT_EQ(CellOf(twice).bounds, (fpRect{-10, -20, 40, 60}));
			EXPECT_EQ(CellOf(base).filter, 0x100000u);
			// Only the reads over the template, whose health needs physics, said
			// anything.
			EXPECT_EQ(log.CountContaining("missing dependent component PhysicsComponent from HealthComponent"),
				log.Problems().size());
		}
	}
}
