/*
 * Builds a small tile level in memory and offers the helpers with which level simulator tests lay
 * tiles, hit them and read the outcome. Definition tables are loaded once, then each test's
 * constructor builds a world, a tileset with one tile per kind and an all-open layer, and last the
 * simulator over them. A tile's state is spread over the layer's cell, the flag grid and the table
 * of buried items, which Put and Bury keep in step. Hits go through a simulator that records its
 * calls, so a test can check the requests made during an update as well as its own.
 */
#pragma once

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/MaterialDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/TileDamageComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/World/Tileset.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestGameWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// An 8 × 6 tile level of one foreground layer at (0, 0), the real birth
	// simulator among recording stand-ins and a level simulator over them
	// that keeps every tile hit it was asked for, its own re-entries too.
	class LevelSimulatorFixture : public GameComponentTypesFixture
	{
	protected:
		// The tile kinds of the test tileset, by index.
		enum Kind : uint16_t
		{
			// Kind 0, so a freshly zeroed layer is open throughout.
			Open = 0,
			Rock,        // Health 10, Hardness 1, material "ld_rock"
			Hard,        // Hardness 5
			Single,      // SingleHit
			FissureRock, // Fissure "right"
			Snake,       // a chained tile, Health 3
			Regrowing,   // Health 1, RegenTime 5
			Diesel,      // Health 1, Hardness 2
			Sinking,     // SinkDPS 2
			FacingLeft,  // Fissure "left"
			Bedrock,     // Hardness 50
			// Not a tile: the number of kinds, used to size the tileset.
			KindCount,
		};

		// Refuses the damage entity when asked to, as a definition table
		// without it would.
		class RefusingBirthSimulator : public BirthSimulator
		{
		public:
			using BirthSimulator::BirthSimulator;
			Entity* CreateEntity(mapped_const_string_ref type, const fpVector2& position, const fpVector2& direction,
				EntityId id, const fpRect& area) override
			{
				// Only the damage entity is refused. Other types are still created while refuse is
				// set, so a test can single out the case of a tile that has nowhere to keep its
				// damage.
				if (refuse && type == InternString("tile_damage"))
					return nullptr;
				return BirthSimulator::CreateEntity(type, position, direction, id, area);
			}
			bool refuse = false;
		};

		// Records the hits that reach DamageTile. As the method is virtual, hits the base class
		// makes on itself while updating or breaking a chain land here too.
		class CapturingLevelSimulator : public LevelSimulator
		{
		public:
			struct Call
			{
				iVector2 tile;
				TileDamageRequest request;
				TileDamageResult result;
			};
			using LevelSimulator::LevelSimulator;
			TileDamageResult DamageTile(const iVector2& tile, const TileDamageRequest& request, bool quietBlock,
				bool silent) override
			{
				const TileDamageResult result = LevelSimulator::DamageTile(tile, request, quietBlock, silent);
				// Recorded after the base call because the result is part of the record. A hit
				// made from within another hit therefore stands before the outer one in the list.
				calls.push_back({tile, request, result});
				return result;
			}
			std::vector<Call> calls;
		};

		// The type "pick" is the one ld_rock has hit feedback for. The default hardness of 1
		// equals that of plain rock, while Hard (5), Diesel (2) and Bedrock (50) are above it.
		static DamageParameters Pick(int32_t hardness = 1)
		{
			DamageParameters damage;
			damage.tileHardness = hardness;
			damage.damageMaterialType = InternString("pick");
			return damage;
		}

		static void SetUpTestSuite()
		{
			GameComponentTypesFixture::SetUpTestSuite();
			TestGameWorld::LoadTestLevels();
			// The initialiser of a function-local static runs once per process, so several suites
			// built on this fixture do not load the same definitions into the shared tables again.
			static const bool loaded = [] {
				// The loader's returned list is compared with an empty one, so a single reported
				// message fails the test. ld_odd_ore names a material that the material table
				// below does not define.
				EXPECT_EQ(LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(), R"(<EntityDefinitions>
					<Entity Name="tile_damage" Persistent="false"><Texture/><TileDamage/></Entity>
					<Entity Name="ld_ore" Persistent="false"><Embedded><SpecialType>resource</SpecialType><ExtraTileHealth>2</ExtraTileHealth>
						<HitSound>ld_ore_hit</HitSound></Embedded><Physics/><Pickup><Resource>ld_gem</Resource></Pickup></Entity>
					<Entity Name="ld_pebble" Persistent="false"><Embedded><HitSound>ld_pebble_hit</HitSound></Embedded></Entity>
					<Entity Name="ld_copper" Persistent="false"><Embedded><SpecialType>resource</SpecialType></Embedded>
						<Physics><Material>ld_copper</Material></Physics></Entity>
					<Entity Name="ld_odd_ore" Persistent="false"><Embedded><SpecialType>resource</SpecialType></Embedded>
						<Physics><Material>ld_no_such_material</Material></Physics></Entity>
					<Entity Name="ld_decal" Persistent="false"/>
					<Entity Name="ld_tile_decal" Persistent="false"><Texture/><TileDecal/></Entity>
					<Entity Name="ld_key" Persistent="false"><Physics/><Pickup><RequiredForLevelDone>true</RequiredForLevelDone></Pickup></Entity>
					<Entity Name="ld_coin" Persistent="false"><Physics/><Pickup/></Entity>
					<Entity Name="ld_keybox" Persistent="false"><Drop><DropEntity>ld_key</DropEntity></Drop></Entity>
					<Entity Name="ld_podium" Persistent="false"><Interactable><Action>upgradepodium</Action></Interactable></Entity>
					<Entity Name="ld_door" Persistent="false"><Door/></Entity>
					<Entity Name="ld_guard" Persistent="false"><Physics/><Health><PreventLevelDone>true</PreventLevelDone></Health></Entity>
					<Entity Name="ld_buried" Persistent="false"><Embedded/><Physics><CollisionType>tilemap</CollisionType>
						<Bounds>-50;-50;100;100</Bounds></Physics></Entity>
					<Entity Name="ld_loose" Persistent="false"><Physics><CollisionType>tilemap</CollisionType>
						<Bounds>-50;-50;100;100</Bounds></Physics><Pickup/></Entity>
					<Entity Name="ld_crate" Persistent="false"><Physics><CollisionType>block</CollisionType>
						<Bounds>-50;-50;100;100</Bounds><Material>ld_wood</Material></Physics></Entity>
					<Entity Name="ld_attacker" Persistent="false"><Physics><Bounds>-10;-10;20;20</Bounds></Physics></Entity>
					</EntityDefinitions>)"),
					std::vector<std::string>{});
				// ld_rock is the material the constructor gives to every tile kind. ld_copper
				// exists but has neither hit feedback nor damage textures.
				EXPECT_EQ(LoadTableFromText(DefinitionTable<MaterialDefinition>::Instance(), R"(<MaterialDefinitions>
					<Material Name="ld_rock"><HitFeedback DamageMaterialType="pick"><Effect>ld_fx</Effect>
						<Cue>ld_hit</Cue><WeakCue>ld_weak</WeakCue></HitFeedback>
						<DamageTextures><Texture>ld_crack0</Texture><Texture>ld_crack1</Texture></DamageTextures>
					</Material>
					<Material Name="ld_copper"/></MaterialDefinitions>)"),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<ResourceDefinition>::Instance(),
							  "<ResourceDefinitions><Resource Name=\"ld_gem\"><CanDouble>true</CanDouble></Resource>"
							  "</ResourceDefinitions>"),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
					<Upgrade Name="backpack.double_resources"><Tier><Value>1</Value></Tier></Upgrade>
					<Upgrade Name="pressurebomb.water_pickup"><Tier><Value>1</Value></Tier></Upgrade>
					<Upgrade Name="ld_drill"><Tier><Value>1</Value></Tier></Upgrade>
					</UpgradeDefinitions>)"),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
		}

		LevelSimulatorFixture()
		{
			// Set before BuildWorld, so that the world is built with the refusing birth simulator.
			// The collection gets ownership through the returned pointer; birth_ is only a
			// borrowed view, taken before the move empties the local one.
			game_.fakes.overrides.birth = [this](SimulatorCollection& collection, GameWorld& world) {
				auto birth = std::make_unique<RefusingBirthSimulator>(collection, world);
				birth_ = birth.get();
				return std::unique_ptr<BirthSimulator>(std::move(birth));
			};
			game_.BuildWorld();
			LevelState& level = Level();
			auto tileset = std::make_shared<Tileset>();
			tileset->tiles.resize(KindCount);
			auto& tiles = tileset->tiles;
			// All kinds start as solid rock and the lines below change only what sets a kind
			// apart. Open thus keeps its health and material and merely stops being solid.
			for (TilesetTile& tile : tiles)
			{
				tile.solid = true;
				tile.hardness = 1;
				tile.health = 10;
				tile.material = InternString("ld_rock");
			}
			tiles[Open].solid = false;
			tiles[Hard].hardness = 5;
			tiles[Single].singleHit = true;
			tiles[FissureRock].fissure = FissureRight;
			tiles[Snake].specialTile = SpecialTileSnake;
			tiles[Snake].health = 3;
			tiles[Regrowing].health = 1;
			tiles[Regrowing].regenTime = 5.0f;
			tiles[Diesel].health = 1;
			tiles[Diesel].hardness = 2;
			tiles[Sinking].specialTile = SpecialTileSinkstone;
			tiles[Sinking].sinkDps = 2.0f;
			tiles[FacingLeft].fissure = FissureLeft;
			tiles[Bedrock].hardness = 50;
			auto layer = std::make_shared<TilemapLayer>();
			layer->width = 8;
			layer->height = 6;
			layer->tileset = tileset;
			// 8 * 6 cells, zeroed and therefore Open. The flag grid is sized to match, so one
			// index, y * 8 + x, serves both.
			layer->cells = std::make_unique<uint16_t[]>(48);
			level.level.layers.push_back(layer);
			level.level.foregroundIndex = 0;
			level.tileFlags.Resize({8, 6});
			// Borrowed pointers: the level's layer list owns the layer and the layer owns the
			// tileset. They hold only while that layer stays in the level.
			layer_ = layer.get();
			tileset_ = tileset.get();
			// Built last, since its constructor reads the foreground layer to make the flag grid.
			simulator_ = std::make_unique<CapturingLevelSimulator>(*game_.collection, *game_.world);
		}

		LevelState& Level() { return game_.world->levelState; }
		CapturingLevelSimulator& Simulator() { return *simulator_; }

		// Writes the cell and its solid flag together, so the simulator sees a consistent tile.
		// The kind must be below KindCount, as it indexes the tileset; marks for the cell's upper
		// bits go in extraBits.
		void Put(int32_t x, int32_t y, uint16_t kind, uint16_t extraBits = 0)
		{
			layer_->cells[std::size_t(y * 8 + x)] = static_cast<uint16_t>(kind | extraBits);
			uint8_t& flags = Level().tileFlags.GetCells()[std::size_t(y * 8 + x)];
			// Only bit 0x01 follows the kind and the other flag bits stay, whereas the cell above
			// is replaced whole, marks included.
			flags = tileset_->tiles[kind].solid ? uint8_t(flags | 0x01) : uint8_t(flags & ~0x01);
		}
		void Fill(uint16_t kind)
		{
			for (int32_t y = 0; y < 6; ++y)
				for (int32_t x = 0; x < 8; ++x)
					Put(x, y, kind);
		}
		// A buried item is noted in three places: cell bit 0x0400, flag bit 0x80 and the type in
		// the tile table. Call it after Put, which would overwrite the cell and lose the first of
		// them.
		void Bury(int32_t x, int32_t y, const char* type)
		{
			layer_->cells[std::size_t(y * 8 + x)] |= 0x0400;
			Level().tileFlags.GetCells()[std::size_t(y * 8 + x)] |= 0x80;
			Level().tileTable[iVector2{x, y}] = InternString(type);
		}
		uint16_t CellAt(int32_t x, int32_t y) const { return layer_->cells[std::size_t(y * 8 + x)]; }
		uint8_t FlagsAt(int32_t x, int32_t y) { return Level().tileFlags.Get(x, y, 0); }

		TileDamageResult Hit(iVector2 tile, const DamageParameters& damage, fpVector2 direction = {1.0f, 0.0f},
			EntityId source = 0, bool quietBlock = false, bool silent = false)
		{
			TileDamageRequest request;
			request.damage = damage;
			request.direction = direction;
			// The centre of the tile: (3, 3) gives (420, 420).
			request.hitPosition = {120.0f * float(tile.x) + 60.0f, 120.0f * float(tile.y) + 60.0f};
			request.sourceId = source;
			return Simulator().DamageTile(tile, request, quietBlock, silent);
		}
		// Hits until the tile breaks; the number of hits, 0 when it never did.
		int32_t HitsToBreak(iVector2 tile, const DamageParameters& damage)
		{
			// The limit of 100 ends the loop for a tile that cannot be broken, such as one harder
			// than the damage.
			for (int32_t hit = 1; hit <= 100; ++hit)
				if (Hit(tile, damage) == TileDamageResult::Destroyed)
					return hit;
			return 0;
		}
		// Goes through the tile record to the damage entity, where a tile's remaining health is
		// kept. The result is -1 when there is no such component, which cannot be mistaken for a
		// health of 0.
		float HealthOf(iVector2 tile)
		{
			const TileDamageComponent* damage = Level().entitySystem.GetComponent<TileDamageComponent>(
				Simulator().GetTileRecord(tile).damageEntityId);
			return damage ? damage->health : -1.0f;
		}
		int32_t Count(const char* type)
		{
			int32_t count = 0;
			const ComponentListHandle all = Level().entitySystem.GetAll<Entity>();
			for (const auto& entry : *all)
			{
				const Entity& entity = static_cast<const Entity&>(*entry.component);
				// Entities without a definition have no type name to compare and are passed over.
				if (entity.definition && entity.definition->name == InternString(type))
					++count;
			}
			return count;
		}
		// The tiles the simulator was asked to hit, in order.
		std::vector<iVector2> HitTiles() const
		{
			std::vector<iVector2> tiles;
			for (const CapturingLevelSimulator::Call& call : simulator_->calls)
				tiles.push_back(call.tile);
			return tiles;
		}
		// One update of dt seconds of the level simulation.
		void Step(float dt) { Simulator().Update(UpdateContext{dt, 0.0}); }

		LogCapture log_;
		TestGameWorld game_;
		RefusingBirthSimulator* birth_ = nullptr;
		TilemapLayer* layer_ = nullptr;
		Tileset* tileset_ = nullptr;
		// Declared after game_ and so destroyed before it, while the collection and world it was
		// built from still exist.
		std::unique_ptr<CapturingLevelSimulator> simulator_;
	};
}
