/*
 * Builds patch sources by hand, runs the birth simulator's CreatePatchEntities over them and
 * checks what each record or shape turned into: an entity, a tile table entry, a level rectangle,
 * a camera limit or the player's start. A test fills the foreground layer through Source, may name
 * an entrance through Enter, and then runs a pass chosen by EntitySelection. Results are read from
 * the level state, the log, the fake physics and the entity counter. Sources stay in the level
 * between passes, so a test can run a second pass over the same records, while the table-driven
 * loops clear them before each case.
 */
#include "Code/Game/Simulators/EntityLevelFixture.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/EditorShapeComponent.h"
#include "Game/Entities/MinimapComponent.h"
#include "Game/State/Persistent.h"
#include "Game/World/Patchset.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace vek
{
	namespace
	{
		class BirthSimulatorPatchesTest : public test::EntityLevelFixture
		{
		protected:
			// A patch layer placed at the tile, as a source of the foreground.
			Patchset::Layer& Source(const char* patch, iVector2 tile = {0, 0})
			{
				// The source below keeps a bare pointer to this entry, so the entry must outlive
				// the call and must not move when later sources are added.
				LevelDefinition::Patch& entry = entries_.emplace_back();
				entry.name = InternString(patch);
				entry.id = InternString((std::string(patch) + "_id").c_str());
				auto layer = std::make_shared<Patchset::Layer>();
				LayerSource source;
				source.entry = &entry;
				source.layer = layer;
				source.position = tile;
				// Sources are appended, so the order of Source calls is the order the tests rely
				// on when they speak of a later source.
				Level().level.layers[0]->sources.push_back(source);
				// The layer outlives the local pointer because the pushed source shares ownership
				// of it. The reference is good only while that source stays in the level.
				return *layer;
			}

			// The position is relative to the source's origin, not to the world. The id needs to
			// be unique only within its patch, as lookups pair it with the patch id.
			static Patchset::CustomEntity Record(const char* type, fpVector2 position, uint32_t id,
				const char* name = "", fpVector2 direction = {1.0f, 0.0f})
			{
				Patchset::CustomEntity record;
				record.definition = InternString(type);
				record.position = position;
				record.id = id;
				record.name = name;
				record.direction = direction;
				return record;
			}

			// The position is the rectangle's centre, so its near corner is the centre minus half
			// the size: centre (50, 20) and size (100, 40) give corner (0, 0).
			static Patchset::ShapeEntity Shape(const char* name, int32_t kind, fpVector2 centre, fpVector2 size,
				uint32_t id = 1)
			{
				Patchset::ShapeEntity shape;
				shape.name = name;
				shape.kind = kind;
				shape.position = centre;
				shape.size = size;
				shape.id = id;
				return shape;
			}

			void Enter(const char* entrance) { game_.persistent->entrance = InternString(entrance); }

			// Builds the same "_id" key that Source gives the entry, so the two must change
			// together. A result of 0 means that no entity is held under the key.
			EntityId PatchEntity(const char* patch, int32_t id)
			{
				return Level().GetPatchEntityId({InternString((std::string(patch) + "_id").c_str()), id});
			}

			// A deque, because growing it at the end leaves the existing elements in place; a
			// vector could move them and leave the sources' entry pointers dangling.
			std::deque<LevelDefinition::Patch> entries_;
		};

		TEST_F(BirthSimulatorPatchesTest, TheLaterPlayerStartWinsUnlessTheLevelIsEnteredByName)
		{
			// The foreground layer stands at tile (3, 2): a source at (1, 0)
			// has its origin at (480, 240).
			Source("first", {1, 0}).customEntities = {Record("player_start", {10.0f, 20.0f}, 1)};
			Source("second").customEntities = {Record("player_start", {30.0f, 40.0f}, 1, "", {-1.0f, 0.0f})};
			Birth().CreatePatchEntities(EntitySelection::NonPersistentOnly);
			// The second source's start wins: (360 + 30, 240 + 40). The first one would have given
			// (490, 260).
			EXPECT_EQ(Level().spawnPosition, (fpVector2{390.0f, 280.0f}));
			EXPECT_EQ(Level().spawnDirection, (fpVector2{-1.0f, 0.0f}));
			// A player start only sets the level's spawn values; it takes no entity id.
			EXPECT_EQ(System().lastId, 0u);

			// Cleared so that the start found by the first pass cannot pass for a result of the
			// second.
			Level().spawnPosition = {};
			Enter("somewhere");
			Birth().CreatePatchEntities(EntitySelection::NonPersistentOnly);
			EXPECT_EQ(Level().spawnPosition, (fpVector2{0.0f, 0.0f}));
		}

		TEST_F(BirthSimulatorPatchesTest, AnEntranceNoEntityHasStartsThePlayerAtTheLevelsStart)
		{
			// A save can name a way in that a later build renamed: the player
			// must not start at the origin, in the dark.
			Source("p").customEntities = {Record("player_start", {30.0f, 40.0f}, 1, "", {-1.0f, 0.0f}),
				Record("el_door", {100.0f, 100.0f}, 2, "gate")};
			Enter("old_gate");
			// Both halves of the selection run, so the entrance has been sought among persistent
			// and nonpersistent records before the fallback is asked for.
			Birth().CreatePatchEntities(EntitySelection::PersistentOnly);
			Birth().CreatePatchEntities(EntitySelection::NonPersistentOnly);
			EXPECT_EQ(Level().spawnPosition, (fpVector2{0.0f, 0.0f})) << "the passes alone";
			Birth().StartAtTheStartWithoutTheEntrance();
			EXPECT_EQ(Level().spawnPosition, (fpVector2{390.0f, 280.0f}));
			EXPECT_EQ(Level().spawnDirection, (fpVector2{-1.0f, 0.0f}));
			EXPECT_TRUE(log_.Contains("No entrance \"old_gate\""));

			// A way in that is there keeps the player at it, with no warning.
			const std::size_t warned = log_.CountContaining("No entrance");
			Level().spawnPosition = {};
			Enter("gate");
			Birth().CreatePatchEntities(EntitySelection::NonPersistentOnly);
			Birth().StartAtTheStartWithoutTheEntrance();
			EXPECT_NE(Level().spawnPosition, (fpVector2{390.0f, 280.0f}));
			EXPECT_EQ(log_.CountContaining("No entrance"), warned);
		}

		TEST_F(BirthSimulatorPatchesTest, AnEntryEntityOutsideThePassIsNeitherMadeNorAStart)
		{
			Enter("gate");
			// A door is not persistent, so the persistent pass leaves it out. Its name matches the
			// entrance, yet a record that is left out must not place the player either.
			Source("p").customEntities = {Record("el_door", {100.0f, 100.0f}, 7, "gate")};
			Birth().CreatePatchEntities(EntitySelection::PersistentOnly);
			EXPECT_EQ(System().lastId, 0u);
			EXPECT_EQ(Level().spawnPosition, (fpVector2{0.0f, 0.0f}));
		}

		TEST_F(BirthSimulatorPatchesTest, AFilterUpgradeThePlayerOwnsSkipsTheRecord)
		{
			Source("p").customEntities = {Record("el_filtered", {0.0f, 0.0f}, 1)};
			Birth().CreatePatchEntities(EntitySelection::NonPersistentOnly);
			EXPECT_NE(PatchEntity("p", 1), 0u);

			// The first pass left its id under this key; without the clearing, the lookup would
			// find that id even if the second pass skipped the record.
			Level().patchEntityIds.clear();
			game_.persistent->upgrades.SetTier(InternString("el_upgrade"), 1, true);
			Birth().CreatePatchEntities(EntitySelection::NonPersistentOnly);
			EXPECT_EQ(PatchEntity("p", 1), 0u);
		}

		TEST_F(BirthSimulatorPatchesTest, EmbeddedItemsInSolidTilesLiveInTheTileTable)
		{
			struct Case
			{
				const char* type;
				bool solid;
				EntitySelection pass;
				bool inTable;
				bool spawned;
			};
			// A solid tile puts the ore in the table instead of making an entity, and a pass
			// without persistent entities does neither. In an open tile the ore is an ordinary
			// entity. The blocker gets both a table entry and an entity.
			const Case cases[] = {
				{"el_ore", true, EntitySelection::PersistentOnly, true, false},
				{"el_ore", true, EntitySelection::AllEntities, true, false},
				{"el_ore", true, EntitySelection::NonPersistentOnly, false, false},
				{"el_ore", false, EntitySelection::PersistentOnly, false, true},
				{"el_blocker", true, EntitySelection::AllEntities, true, true},
			};
			for (const Case& c : cases)
			{
				Level().level.layers[0]->sources.clear();
				Level().tileTable.clear();
				// Ids keep counting from case to case, so a spawn shows as a change of the counter
				// and not as a fixed value.
				const uint32_t before = System().lastId;
				// The tile is taken half a unit above the position: (420, 240),
				// with the layer's origin (360, 240) added, lies in tile (3, 1).
				Source("p").customEntities = {Record(c.type, {60.0f, 0.0f}, 1)};
				// Cells are stored row by row, 50 to a row, so this is column 3 of row 1. At y =
				// 240 exactly the tile would be in row 2; the half unit makes it 239.5 and so row
				// 1.
				Level().tileFlags.GetCells()[3 + 1 * 50] = c.solid ? 0x01 : 0x00;
				Birth().CreatePatchEntities(c.pass);
				const auto found = Level().tileTable.find(iVector2{3, 1});
				EXPECT_EQ(found != Level().tileTable.end(), c.inTable) << c.type << " " << int(c.pass);
				if (found != Level().tileTable.end())
				{
					EXPECT_EQ(found->second.ToStdString(), c.type);
				}
				EXPECT_EQ(System().lastId != before, c.spawned) << c.type << " " << int(c.pass);
			}
		}

		TEST_F(BirthSimulatorPatchesTest, CameraLimitRectanglesGiveTheirLineAndFlags)
		{
			// The side named picks the edge and its direction: north runs right to left, west
			// downwards, south left to right and east upwards. The extent is the rectangle's size
			// across that edge, 40 for north and south, 100 for west and east. Flags are 2 by
			// default; "hard" adds 1 and "small_screen" adds 4, while "more" changes nothing.
			// "disabled" clears only the enabled value, and an unknown side makes no limit.
			struct Case
			{
				const char* name;
				bool made;
				fpVector2 from;
				fpVector2 to;
				float extent;
				int32_t flags;
				uint8_t enabled;
			};
			// The rectangle (x, y, w, h) = (360 + 0, 240 + 0, 100, 40) in world units.
			const Case cases[] = {
				{"camera_limit_north_more", true, {460.0f, 240.0f}, {360.0f, 240.0f}, 40.0f, 2, 1},
				{"camera_limit_w_hard", true, {360.0f, 240.0f}, {360.0f, 280.0f}, 100.0f, 3, 1},
				{"camera_limit_e_small_screen", true, {460.0f, 280.0f}, {460.0f, 240.0f}, 100.0f, 6, 1},
				{"camera_limit_s_disabled", true, {360.0f, 280.0f}, {460.0f, 280.0f}, 40.0f, 2, 0},
				{"camera_limit_x", false, {}, {}, 0.0f, 0, 0},
			};
			for (const Case& c : cases)
			{
				Level().level.layers[0]->sources.clear();
				Level().level.cameraLimits.clear();
				Source("p").shapeEntities = {Shape(c.name, Patchset::ShapeRectangle, {50.0f, 20.0f}, {100.0f, 40.0f})};
				Birth().CreatePatchEntities(EntitySelection::NonPersistentOnly);
				// Asserted, not just expected, since the checks below read element 0.
				ASSERT_EQ(Level().level.cameraLimits.size(), c.made ? 1u : 0u) << c.name;
				if (!c.made)
					continue;
				const CameraLimit& limit = Level().level.cameraLimits[0];
				EXPECT_EQ(limit.name, c.name);
				EXPECT_EQ(limit.from, c.from) << c.name;
				EXPECT_EQ(limit.to, c.to) << c.name;
				EXPECT_EQ(limit.extent, c.extent) << c.name;
				EXPECT_EQ(limit.flags, c.flags) << c.name;
				EXPECT_EQ(limit.enabled, c.enabled) << c.name;
			}
			EXPECT_EQ(System().lastId, 0u);
		}

		TEST_F(BirthSimulatorPatchesTest, SolidRectanglesGetABodyPerSourceBeforeTheNextSourcesEntities)
		{
			Source("a").shapeEntities = {Shape("solid_a", Patchset::ShapeRectangle, {60.0f, 60.0f}, {120.0f, 120.0f})};
			Source("b").customEntities = {Record("el_temp", {0.0f, 0.0f}, 1)};
			// Centred on the source's origin, both shapes begin at (360 - 10, 240 - 5) = (350,
			// 235). Only the solid one counts towards a body; the other goes to its own list.
			Source("c").shapeEntities = {Shape("solid_c", Patchset::ShapeRectangle, {0.0f, 0.0f}, {20.0f, 10.0f}),
				Shape("no_teleport_c", Patchset::ShapeRectangle, {0.0f, 0.0f}, {20.0f, 10.0f})};
			Birth().CreatePatchEntities(EntitySelection::NonPersistentOnly);

			const auto& physics = *game_.fakes.physics;
			ASSERT_EQ(physics.staticSolids.size(), 2u);
			EXPECT_EQ(physics.staticSolids[0], (std::vector<fpRect>{fpRect{360.0f, 240.0f, 120.0f, 120.0f}}));
			// The first body was made with no entities present and the second after source b's one
			// entity, so solids are not gathered up until the end of the pass.
			EXPECT_EQ(physics.entitiesBeforeSolids, (std::vector<uint32_t>{0, 1}));
			EXPECT_EQ(Level().level.solidRects.size(), 2u);
			EXPECT_EQ(Level().level.noTeleportRects, (std::vector<fpRect>{fpRect{350.0f, 235.0f, 20.0f, 10.0f}}));
		}

		// The same solid name that gives a rectangle in the nonpersistent pass gives an entity
		// here. It stands at the shape's centre, (360 + 60, 240 + 60), and not at a corner. Kind 2
		// is logged and leaves no id.
		TEST_F(BirthSimulatorPatchesTest, OutsideTheSecondPassShapesAreEditorShapeEntities)
		{
			Source("p").shapeEntities = {Shape("solid_a", Patchset::ShapeRectangle, {60.0f, 60.0f}, {120.0f, 80.0f}, 4),
				Shape("odd", 2, {0.0f, 0.0f}, {1.0f, 1.0f}, 5)};
			Birth().CreatePatchEntities(EntitySelection::AllEntities);
			EXPECT_TRUE(Level().level.solidRects.empty());
			EXPECT_TRUE(log_.Contains("Unknown shape type."));
			Entity* entity = System().GetComponent<Entity>(PatchEntity("p", 4));
			ASSERT_NE(entity, nullptr);
			EXPECT_EQ(entity->position, (fpVector2{420.0f, 300.0f}));
			const EditorShapeComponent& shape = *entity->GetComponentIfPresent<EditorShapeComponent>();
			EXPECT_EQ(shape.name, "solid_a");
			EXPECT_EQ(shape.patch.ToStdString(), "p_id");
			EXPECT_EQ(shape.id, 4u);
			EXPECT_EQ(shape.kind, EditorShapeKind::Rectangle);
			EXPECT_EQ(shape.size, (fpVector2{120.0f, 80.0f}));
			EXPECT_EQ(PatchEntity("p", 5), 0u);
		}

		TEST_F(BirthSimulatorPatchesTest, EntryDoorsPlaceAndTurnThePlayerAndStartTheWalkOut)
		{
			struct Case
			{
				const char* exitDistance;
				fpVector2 start;
				fpVector2 direction;
				int32_t walkX;
			};
			// The door stands at (400, 300) facing (1, 0).
			const Case cases[] = {
				{"50", {450.0f, 300.0f}, {1.0f, 0.0f}, 1},
				{"-50", {350.0f, 300.0f}, {-1.0f, 0.0f}, -1},
				{"0", {400.0f, 300.0f}, {1.0f, 0.0f}, -1},
			};
			for (const Case& c : cases)
			{
				Level().level.layers[0]->sources.clear();
				// Reset so that a pending request can only come from this case's door.
				Level().exitDoorRequest = {};
				Enter("gate");
				Patchset::CustomEntity door = Record("el_door", {40.0f, 60.0f}, 1, "gate");
				door.properties.Set("ExitDistance", Variant(std::string(c.exitDistance)));
				Source("p").customEntities = {door};
				Birth().CreatePatchEntities(EntitySelection::NonPersistentOnly);
				EXPECT_EQ(Level().spawnPosition, c.start) << c.exitDistance;
				EXPECT_EQ(Level().spawnDirection, c.direction) << c.exitDistance;
				const LevelState::ExitDoorRequest& walk = Level().exitDoorRequest;
				EXPECT_TRUE(walk.pending);
				EXPECT_EQ(walk.directionX, c.walkX) << c.exitDistance;
				EXPECT_EQ(walk.directionY, 0);
				EXPECT_EQ(walk.walkTime, 0.5f);
			}
			// The way in is not pinged on the map.
			int32_t unpinged = 0;
			const ComponentListHandle minimaps = System().GetAll<MinimapComponent>();
			for (const ComponentList::Entry& entry : *minimaps)
				unpinged += entry.Get<MinimapComponent>().disableMapPing ? 1 : 0;
			EXPECT_GE(unpinged, 1);
		}

		// The shape's centre is (420, 300) in the world, and half its size of (40, 20) is added:
		// the corner is the one with the larger x and y, (440, 310).
		TEST_F(BirthSimulatorPatchesTest, AnEntryShapeStartsThePlayerAtItsCornerFacingRight)
		{
			Enter("arrival");
			Source("p").shapeEntities = {Shape("arrival", Patchset::ShapeRectangle, {60.0f, 60.0f}, {40.0f, 20.0f})};
			// Set to the left first, so that facing right has to come from the entry shape.
			Level().spawnDirection = {-1.0f, 0.0f};
			Birth().CreatePatchEntities(EntitySelection::AllEntities);
			EXPECT_EQ(Level().spawnPosition, (fpVector2{440.0f, 310.0f}));
			EXPECT_EQ(Level().spawnDirection, (fpVector2{1.0f, 0.0f}));
		}

		// An unknown record is passed over without ending the pass, so the record after it still
		// gets its entity. The warning gives the patch's name, not its id.
		TEST_F(BirthSimulatorPatchesTest, UnknownTypesAreWarnedAboutWithTheirPatch)
		{
			Source("p").customEntities = {Record("el_unheard_of", {0.0f, 0.0f}, 1), Record("el_temp", {0.0f, 0.0f}, 2)};
			Birth().CreatePatchEntities(EntitySelection::NonPersistentOnly);
			EXPECT_TRUE(log_.Contains("Unknown entity definition \"el_unheard_of\" found in patch: p"));
			EXPECT_NE(PatchEntity("p", 2), 0u);
		}

		TEST_F(BirthSimulatorPatchesTest, CombinedEntitiesBecomeOneEntityPerRegion)
		{
			// A zero direction has no heading; the entity made from it is expected to face right,
			// (1, 0).
			Patchset::CustomEntity still = Record("el_pool", {0.0f, 0.0f}, 1, "", {0.0f, 0.0f});
			Patchset::CustomEntity beside = Record("el_pool", {120.0f, 0.0f}, 2, "", {0.0f, 0.0f});
			Source("p").customEntities = {still, beside};
			Birth().CreatePatchEntities(EntitySelection::NonPersistentOnly);
			const EntityId id = PatchEntity("p", 1);
			ASSERT_NE(id, 0u);
			// Both records' keys lead to the one entity, so a lookup by either still works after
			// the merge.
			EXPECT_EQ(PatchEntity("p", 2), id);
			Entity& entity = *System().GetComponent<Entity>(id);
			EXPECT_EQ(entity.direction, (fpVector2{1.0f, 0.0f}));
			EXPECT_EQ(entity.position, (fpVector2{360.0f, 240.0f}));
			// Bounds are relative to the entity's position: two adjoining tiles of 120 make 240 by
			// 120, starting at (0, 0).
			EXPECT_EQ(entity.bounds, (fpRect{0.0f, 0.0f, 240.0f, 120.0f}));
			EXPECT_EQ(entity.GetComponentIfPresent<CombineComponent>()->region.tiles.size(), 2u);
		}
	}
}
