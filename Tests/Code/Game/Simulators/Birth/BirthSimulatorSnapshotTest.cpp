#include "Code/Game/Entities/ComponentData.h"
#include "Code/Game/Simulators/EntityLevelFixture.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/State/Persistent.h"
#include "Support/AllComponentTypes.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vek::test
{
	namespace
	{
		class BirthSimulatorSnapshotTest : public EntityLevelFixture
		{
		protected:
			Bytes Save(EntitySelection selection, uint8_t mode = 0)
			{
				OutputArchive out(64);
				Birth().SaveEntities(out, selection, mode);
				return BytesOf(out);
			}

			void Load(const Bytes& bytes, EntitySelection selection)
			{
				InputArchive in = ArchiveOf(bytes);
				Birth().LoadEntities(in, selection);
			}

			// Every entity gone, as in a level built anew.
			void EmptyLevel()
			{
				std::vector<EntityId> ids;
				const ComponentListHandle all = System().GetAll<Entity>();
				for (const ComponentList::Entry& entry : *all)
					ids.push_back(entry.id);
				for (EntityId id : ids)
					System().RemoveEntity(id);
				System().FlushRemovedEntities();
				System().lastId = 0;
			}

			std::vector<std::string> Names()
			{
				std::vector<std::string> names;
				const ComponentListHandle all = System().GetAll<Entity>();
				for (const ComponentList::Entry& entry : *all)
					names.push_back(std::to_string(entry.id) + " " + entry.Get<Entity>().definition->name.c_str());
				std::sort(names.begin(), names.end());
				return names;
			}

			static Bytes Concat(std::initializer_list<Bytes> parts)
			{
				Bytes all;
				for (const Bytes& part : parts)
					all.insert(all.end(), part.begin(), part.end());
				return all;
			}

			static Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
		};

		TEST_F(BirthSimulatorSnapshotTest, OneEntityWritesItsEntryTheCounterAndTheComponentBlock)
		{
			System().lastId = 4;
			ASSERT_EQ(Spawn("el_plain")->id, 5u);
			const Bytes bytes = Save(EntitySelection::AllEntities);
			const Bytes head = Concat({Text("ENTS"), {0x02, 0x01, 0x05, 0x08, 0x00}, Text("el_plain"),
				{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}, Text("ECSD")});
			ASSERT_GE(bytes.size(), head.size());
			EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + head.size()), head);
		}

		TEST_F(BirthSimulatorSnapshotTest, PersistentSectionHoldsNeitherSpawnerMadeNorExcludedEntities)
		{
			const EntityId plain = Spawn("el_plain", {10.0f, 20.0f})->id;
			const EntityId box = Spawn("el_box", {300.0f, 40.0f}, {0.0f, 1.0f})->id;
			Spawn("el_temp");
			Spawn("el_plain")->forceNotPersistent = true;
			Spawn("el_text")->excludeFromSnapshot = true;
			const Bytes bytes = Save(EntitySelection::PersistentOnly);

			EmptyLevel();
			Load(bytes, EntitySelection::AllEntities);
			EXPECT_EQ(Names(), (std::vector<std::string>{std::to_string(plain) + " el_plain",
								   std::to_string(box) + " el_box"}));
			const Entity* restored = System().GetComponent<Entity>(box);
			ASSERT_NE(restored, nullptr);
			EXPECT_EQ(restored->position, (fpVector2{300.0f, 40.0f}));
			EXPECT_EQ(restored->direction, (fpVector2{0.0f, 1.0f}));
			EXPECT_EQ(restored->spawnState, 3);
			EXPECT_TRUE(System().CheckConsistency());
		}

		TEST_F(BirthSimulatorSnapshotTest, PlacedEntityKeysComeBackWithTheirEntities)
		{
			const LevelState::NameIdKey east7{InternString("east"), 7};
			const LevelState::NameIdKey east8{InternString("east"), 8};
			const LevelState::NameIdKey east9{InternString("east"), 9};
			const LevelState::NameIdKey west7{InternString("west"), 7};
			struct Case
			{
				EntitySelection saved;
				EntitySelection loaded;
				bool temporaryKept;
			};
			const Case cases[] = {
				{EntitySelection::PersistentOnly, EntitySelection::PersistentOnly, false},
				{EntitySelection::AllEntities, EntitySelection::AllEntities, true},
				// The entry of the temporary entity is skipped, and its key with it.
				{EntitySelection::AllEntities, EntitySelection::PersistentOnly, false},
			};
			// Ids from 1, across a 64-bit word's end, and far beyond the
			// number of entities.
			for (const Case& c : cases)
				for (const uint32_t counter : {0u, 62u, 4000000000u})
				{
					// A kept entity under two keys (a combined region's members), a
					// temporary one and one excluded from every section; a key of an
					// id no entity has.
					EmptyLevel();
					Level().patchEntityIds.clear();
					System().lastId = counter;
					const EntityId kept = Spawn("el_plain")->id;
					const EntityId temporary = Spawn("el_temp")->id;
					Entity* excluded = Spawn("el_plain");
					excluded->excludeFromSnapshot = true;
					Level().patchEntityIds[east7] = kept;
					Level().patchEntityIds[east9] = kept;
					Level().patchEntityIds[east8] = temporary;
					Level().patchEntityIds[west7] = excluded->id;
					const LevelState::NameIdKey west8{InternString("west"), 8};
					Level().patchEntityIds[west8] = excluded->id + 1000;
					const Bytes bytes = Save(c.saved);

					EmptyLevel();
					Level().patchEntityIds.clear();
					Load(bytes, c.loaded);
					EXPECT_EQ(Level().GetPatchEntityId(east7), kept);
					EXPECT_EQ(Level().GetPatchEntityId(east9), kept);
					EXPECT_EQ(Level().GetPatchEntityId(east8), c.temporaryKept ? temporary : 0u);
					EXPECT_EQ(Level().GetPatchEntityId(west7), 0u);
					EXPECT_EQ(Level().GetPatchEntityId(west8), 0u);
				}
		}

		// A level's stored entities keep no motion: a body rebuilt from them
		// falls with its definition's gravity again, while one rebuilt from a
		// snapshot keeps the gravity it was saved with (a ladder's, a hook's).
		TEST_F(BirthSimulatorSnapshotTest, ABodyComesBackWithTheGravityItsSaveKeptOrElseItsOwn)
		{
			game_.constants.gravity = {0.0f, 2400.0f};
			struct Case
			{
				uint8_t mode;
				fpVector2 gravity;
			};
			const Case cases[] = {{0, {0.0f, 2400.0f}}, {1, {0.0f, 0.0f}}, {2, {0.0f, 0.0f}}};
			for (const Case& c : cases)
			{
				Entity* box = Spawn("el_box", {300.0f, 40.0f});
				ASSERT_NE(box, nullptr);
				const EntityId id = box->id;
				PhysicsComponent* body = box->GetComponentIfPresent<PhysicsComponent>();
				ASSERT_NE(body, nullptr);
				EXPECT_EQ(body->motion.gravity, (fpVector2{0.0f, 2400.0f}));
				body->motion.gravity = {0.0f, 0.0f};
				const Bytes bytes = Save(EntitySelection::PersistentOnly, c.mode);
				EmptyLevel();
				Load(bytes, EntitySelection::PersistentOnly);
				const Entity* restored = System().GetComponent<Entity>(id);
				ASSERT_NE(restored, nullptr) << int(c.mode);
				ASSERT_NE(restored->GetComponentIfPresent<PhysicsComponent>(), nullptr);
				EXPECT_EQ(restored->GetComponentIfPresent<PhysicsComponent>()->motion.gravity, c.gravity) << int(c.mode);
				EmptyLevel();
			}
		}

		TEST_F(BirthSimulatorSnapshotTest, FinishedComponentsAreNamedAndStayFinished)
		{
			Entity* running = Spawn("el_flash");
			Entity* finished = Spawn("el_flash");
			finished->keepAlive.Reset(EffectComponent::ComponentTypeIndex);
			const EntityId runningId = running->id;
			const EntityId finishedId = finished->id;
			const Bytes bytes = Save(EntitySelection::AllEntities);
			const std::string text(bytes.begin(), bytes.end());
			EXPECT_EQ(text.find(EffectComponent::ComponentTypeName.c_str()), text.rfind(EffectComponent::ComponentTypeName.c_str()))
				<< "only the finished entity names its component";

			EmptyLevel();
			Load(bytes, EntitySelection::AllEntities);
			EXPECT_TRUE(System().GetComponent<Entity>(runningId)->keepAlive.Test(EffectComponent::ComponentTypeIndex));
			EXPECT_FALSE(System().GetComponent<Entity>(finishedId)->keepAlive.Test(EffectComponent::ComponentTypeIndex));
		}

		TEST_F(BirthSimulatorSnapshotTest, EntriesTheSelectionDoesNotTakeAreIgnoredWithAWarning)
		{
			struct Case
			{
				const char* type;
				EntitySelection selection;
				const char* warning;
			};
			const Case cases[] = {
				{"el_temp", EntitySelection::PersistentOnly, "Unexpected nonpersistent entity 1 (el_temp) in snapshot; ignoring"},
				{"el_plain", EntitySelection::NonPersistentOnly, "Unexpected persistent entity 1 (el_plain) in snapshot; ignoring"},
			};
			for (const Case& c : cases)
			{
				EmptyLevel();
				Spawn(c.type);
				const Bytes bytes = Save(EntitySelection::AllEntities);
				EmptyLevel();
				log_.Sink().Clear();
				Load(bytes, c.selection);
				EXPECT_TRUE(log_.Contains(std::string("WARNING: ") + c.warning)) << ::testing::PrintToString(log_.Lines());
				EXPECT_TRUE(Names().empty()) << c.type;
			}
		}

		TEST_F(BirthSimulatorSnapshotTest, UnknownNamesAreLoggedAndSkipped)
		{
			// One entry of an unknown definition, then one of el_plain whose
			// finished list names a type nobody registered.
			const Bytes bytes = Concat({Text("ENTS"), {0x01, 0x02, 0x07, 0x06, 0x00}, Text("nobody"),
				{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00}, Text("el_plain"),
				{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00}, Text("Gone"), {0x09, 0x00, 0x00, 0x00},
				Text("ECSD"), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}});
			Load(bytes, EntitySelection::AllEntities);
			EXPECT_TRUE(log_.Contains("ERROR: EntityDefinitions 'nobody' not found.")) << ::testing::PrintToString(log_.Lines());
			EXPECT_TRUE(log_.Contains("WARNING: Entity 8 had reset keep alive bit for missing component Gone"));
			EXPECT_EQ(Names(), (std::vector<std::string>{"8 el_plain"}));
			EXPECT_EQ(System().lastId, 9u);
		}

		TEST_F(BirthSimulatorSnapshotTest, SpawnsAfterARestoreContinueFromTheStoredCounter)
		{
			struct Case
			{
				uint32_t counter;
				EntityId next;
			};
			for (const Case& c : {Case{40, 41}, Case{0xFFFFFFFFu, 1}})
			{
				EmptyLevel();
				Spawn("el_plain");
				System().lastId = c.counter;
				const Bytes bytes = Save(EntitySelection::AllEntities);
				EmptyLevel();
				Load(bytes, EntitySelection::AllEntities);
				EXPECT_EQ(Spawn("el_temp")->id, c.next);
			}
		}

		TEST_F(BirthSimulatorSnapshotTest, OnlyTheFirstEntityNamedLikeTheEntrancePlacesThePlayer)
		{
			for (float x : {100.0f, 700.0f})
				Spawn("el_door", {x, 240.0f})->GetComponentIfPresent<EditorComponent>()->name = "gate";
			// The section lists the entities in the table's order.
			std::vector<fpVector2> doors;
			{
				const ComponentListHandle all = System().GetAll<Entity>();
				for (const ComponentList::Entry& entry : *all)
					doors.push_back(entry.Get<Entity>().position);
			}
			ASSERT_EQ(doors.size(), 2u);
			ASSERT_NE(doors[0], doors[1]);
			const Bytes bytes = Save(EntitySelection::AllEntities);
			EmptyLevel();
			game_.persistent->entrance = InternString("gate");
			Level().spawnPosition = {0.0f, 0.0f};
			Load(bytes, EntitySelection::AllEntities);
			EXPECT_EQ(Level().spawnPosition, doors[0]);
			EXPECT_TRUE(Level().exitDoorRequest.pending) << "the door's walk-out applies";
		}

		TEST_F(BirthSimulatorSnapshotTest, DamagedSectionsThrowCorruptData)
		{
			Spawn("el_plain");
			Spawn("el_box");
			const Bytes good = Save(EntitySelection::AllEntities);
			Bytes badTag = good;
			badTag[0] = 'X';
			Bytes newer = good;
			newer[4] = 0x03;
			// The second entry's id made the first one's: it follows the first
			// id, its name (a length, 0 and the characters), the direction and a
			// finished count of 0.
			Bytes repeated = good;
			const std::size_t second = 6 + 1 + 2 + repeated[7] + 8 + 1;
			ASSERT_LT(second, repeated.size());
			ASSERT_EQ(repeated[second - 1], 0x00) << "nothing finished";
			ASSERT_NE(repeated[second], repeated[6]);
			repeated[second] = repeated[6];
			struct Case
			{
				const char* name;
				Bytes bytes;
				const char* message;
			};
			const Case cases[] = {
				{"tag", badTag, "Invalid tag"},
				{"version", newer, "Invalid version"},
				{"repeated id", repeated, "Duplicate key in map"},
				{"count beyond the bytes", Concat({Text("ENTS"), {0x01, 0x7F}}), "Unexpected end of stream"},
			};
			for (const Case& c : cases)
			{
				EmptyLevel();
				try
				{
					Load(c.bytes, EntitySelection::AllEntities);
					ADD_FAILURE() << c.name << " was read";
				}
				catch (const InputArchive::CorruptData& error)
				{
					EXPECT_STREQ(error.what(), c.message) << c.name;
				}
			}
			for (std::size_t cut = 0; cut < good.size(); ++cut)
			{
				EmptyLevel();
				EXPECT_THROW(Load(Bytes(good.begin(), good.begin() + cut), EntitySelection::AllEntities),
					InputArchive::CorruptData)
					<< "cut at " << cut;
				EXPECT_TRUE(System().CheckConsistency()) << "cut at " << cut;
			}
		}

		// The entity of every component type taken through the section and
		// back, with the simulators listening to the restore's "added" events:
		// a listener that starts a restored component over shows as a section
		// that the save after the load writes otherwise.
		class RestoredEntityTest : public BirthSimulatorSnapshotTest, public ::testing::WithParamInterface<int>
		{
		protected:
			// Adds "el_all", every component type, to the fixture's entity types.
			static void SetUpTestSuite()
			{
				BirthSimulatorSnapshotTest::SetUpTestSuite();
				static const bool loaded = [] {
					std::string all = AllComponentTypesXml();
					all.insert(std::string_view("<Entity").size(), " Name=\"el_all\"");
					// The bare elements of the types that need content say what they lack.
					EXPECT_EQ(LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(),
								  "<EntityDefinitions>" + all + "</EntityDefinitions>"),
						(std::vector<std::string>{"ERROR: No timelines defined for sandstorm\n",
							"ERROR: No zones defined for sandstorm\n",
							"WARNING: No default blocker entity in blocker definition\n"}));
					return true;
				}();
				(void)loaded;
			}

			// The component block, which follows the entries.
			static Bytes BlockOf(const Bytes& section)
			{
				const Bytes tag = Text("ECSD");
				return Bytes(std::search(section.begin(), section.end(), tag.begin(), tag.end()), section.end());
			}
		};

		TEST_P(RestoredEntityTest, ASaveOfTheRestoredEntityEqualsTheSaveItCameFrom)
		{
			const uint8_t mode = static_cast<uint8_t>(GetParam());
			Entity* entity = Spawn("el_all", {240.0f, 360.0f});
			ASSERT_NE(entity, nullptr);
			FillAllComponentTypes(*entity);
			// Whether a conversation waits is asked of the conversations again
			// at a restore; this one has none.
			Of<InteractableComponent>(*entity).hasConversation = false;
			const Bytes first = Save(EntitySelection::AllEntities, mode);
			EmptyLevel();
			Load(first, EntitySelection::AllEntities);
			const Bytes second = Save(EntitySelection::AllEntities, mode);

			// What the listeners rightly make anew from restored data: the
			// inputs an interactable and a podium set on the animation from
			// their own state (a level's stored data holds no animation), and
			// the collector's line of progress on its text.
			const std::set<std::string> remade = {"AnimationComponent", "TextComponent"};
			std::vector<std::string> changed;
			for (int32_t i = 0; i < ECComponentType::GetTypeCount(); ++i)
			{
				const char* type = ECComponentType::GetType(i).name.c_str();
				if (!remade.contains(type) && SectionOf(BlockOf(second), type) != SectionOf(BlockOf(first), type))
					changed.push_back(type);
			}
			EXPECT_EQ(changed, std::vector<std::string>{});
			// The entries before the block are the same too.
			EXPECT_TRUE(SameBytes(Bytes(second.begin(), second.end() - BlockOf(second).size()),
				Bytes(first.begin(), first.end() - BlockOf(first).size())));
		}

		INSTANTIATE_TEST_SUITE_P(SaveKinds, RestoredEntityTest, ::testing::Values(0, 1, 2),
			[](const ::testing::TestParamInfo<int>& info) { return "SaveKind" + std::to_string(info.param); });
	}
}
