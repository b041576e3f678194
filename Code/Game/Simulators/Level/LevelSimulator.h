#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Common/Shared/Vector3.h"
#include "Game/Simulators/Level/TileAreaDamageRequest.h"
#include "Game/Simulators/Level/TileDamageRequest.h"
#include "Game/World/Level/LevelState.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class ByteGrid;
	class GameWorld;
	class LevelDefinition;
	class PhysicsComponent;
	class SimulatorCollection;
	class TileDamageComponent;
	class TileDecalComponent;
	struct TilemapLayer;
	struct TilesetTile;
	struct UpdateContext;

	// How many hits a tile needs, before the damage's own reductions.
	struct TileHits
	{
		int32_t hits = 0;
		// From an item buried in the tile; > 0 makes the tile a resource tile.
		int32_t extraHealth = 0;
		// 0: no cap.
		int32_t maxHits = 0;
	};

	// The tile's fissure sides as the level shows them: a cell mirrored left to
	// right (0x0800) swaps "right" and "left", one mirrored top to bottom
	// (0x1000) swaps "above" and "below".
	int32_t OrientFissureFlags(int32_t fissure, uint16_t cell);

	// The tiles a world rectangle touches: a rectangle lying on tile borders
	// covers exactly its tiles, any overlap into a tile takes that tile in. A
	// zero-size rectangle inside a tile gives that tile, one on a corner none.
	iRect WorldRectToTileRect(const fpRect& rect);
	// The row (moving mostly up or down) or column of tiles just beyond the
	// leading edge of a rectangle moving in the direction.
	iRect TileStripAhead(const fpVector2& direction, const fpRect& rect);
	// Appends the column of tiles beside or under a body, columnOffset columns
	// left of its centre's, from its top row to its bottom row; duplicates are
	// kept as they come.
	void CollectTileColumn(std::vector<iVector2>& list, int32_t columnOffset, float x, float y, float width,
		float height);
	// Marks a buried resource (0x80); nothing outside the grid.
	void SetResourceFlag(int32_t x, int32_t y, ByteGrid& grid);

	// The level simulator's debug switches (group "game debug", and "game
	// cheats" for destroyTiles), off at start.
	struct LevelSimulatorSwitches
	{
		uint8_t patches = 0;
		uint8_t showEmbeddedResources = 0;
		uint8_t traceSolid = 0;
		// Each update breaks one more row of tiles, top to bottom and round.
		uint8_t destroyTiles = 0;
	};

	// Damages, digs, regrows and crumbles the level's foreground tiles, answers
	// the other simulations' questions about them in world units and decides
	// when a challenge cave is done. Tile coordinates are those of the tile
	// flag grid; a tile's cell is found at (y − layer.y) × width + (x −
	// layer.x) of the foreground layer. Built with the collection and the
	// world, which it keeps; construction derives the flag grid from the
	// foreground layer and hooks the "tile_damage" and decal components and
	// the world's store event. The calls the collection, the game and the
	// other simulators make are virtual so that tests can put recording
	// stand-ins in its place. Main thread only.
	class LevelSimulator
	{
	public:
		// Process-wide, off at start.
		inline static LevelSimulatorSwitches switches;

		LevelSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~LevelSimulator();
		LevelSimulator(const LevelSimulator&) = delete;
		LevelSimulator& operator=(const LevelSimulator&) = delete;

		// Outside a cutscene: advances the clock, regrows the tiles whose time
		// has come and lets the tiles of both crumble lists dissolve.
		virtual void Update(const UpdateContext& time);
		// The level-start calls of a fresh start and of a restore, in this
		// order with other work between them.
		virtual void RegrowInitialTiles();
		virtual void RegisterEmbeddedEntities();
		virtual void RebuildTileDecals();
		// For a challenge cave: re-evaluates the level's done flag, unless it
		// is set already and force is false, and counts a cave that becomes
		// done towards "cntr_caves_completed". A cave already done when looked
		// at again is not counted twice.
		virtual void RecheckLevelDone(bool force);
		// Nothing that the level needs is left: no required pickup (placed,
		// buried or to be dropped), no unbought podium upgrade, no unfinished
		// challenge cave behind a door, nothing that prevents it, no colossus.
		bool IsLevelDone();
		// The one entry through which anything hurts a tile. quietBlock drops
		// the cue of a blocked hit; silent drops all hit feedback, the crack
		// picture and the destroy effect. Re-enters itself for chained tiles
		// and a resource tile's blast. A level without a foreground layer, or
		// a "tile_damage" type that cannot be spawned, hurts nothing: the
		// first gives NoTile, the second Blocked.
		virtual TileDamageResult DamageTile(const iVector2& tile, const TileDamageRequest& request, bool quietBlock,
			bool silent);

		// The tile kind of the cell (column, row), or null outside the
		// foreground layer; an index the tileset lacks gives a kind without
		// a name.
		const TilesetTile* FindTileKind(const iVector2& tile) const;

		// Whether this hit can hurt the tile at all: hard enough, single-hit
		// only where asked, and through an open side of a fissure tile when
		// the hit has a source.
		bool CanDamageTile(const iVector2& tile, const TileDamageRequest& request);
		// An open cell, or an already cracked fissure tile.
		bool IsNeighbourOpen(const iVector2& tile);
		// All 0 for a tile that is not solid.
		TileHits GetTileHits(const iVector2& tile) const;
		// Created empty when missing.
		LevelState::TileEntityRecord& GetTileRecord(const iVector2& tile);
		// The tile grows back delay seconds of level time from now.
		void ScheduleRegrowth(const iVector2& tile, float delay);

		// Seconds of level time.
		double GetClock() const { return clock_; }

		// The area front-ends: each solid tile gets one DamageTile call
		// (quietBlock and silent false); the result is the largest of them,
		// NoTile when no tile was solid. Rectangles go row by row and stop
		// after maxTiles tiles were hit; circles hit the tiles whose nearest
		// point lies strictly inside, with falloff scaling Amount, AmountEasy
		// and PercentAmount down with that point's distance.
		TileDamageResult DamageTilesInRect(const fpRect& rect, const TileAreaDamageRequest& request);
		// circle: centre x, y and radius.
		TileDamageResult DamageTilesInCircle(const fpVector3& circle, const TileAreaDamageRequest& request);
		// The strip just beyond a body moving in request.direction.
		TileDamageResult DamageTilesAhead(const fpRect& rect, const TileDamageRequest& request);
		// Every solid tile under the rectangle can be hurt by the request
		// (true for none).
		bool CanDamageRect(const fpRect& rect, const TileDamageRequest& request);
		// The first solid tile under the rectangle, columns left to right and
		// rows top to bottom in each.
		bool FindSolidTileInRect(const fpRect& rect, iVector2& tile);
		// The first tile along the ray that lies outside the layer or is harder
		// than 2; false when the ray ends first, and for a zero direction or a
		// length of 0 or less.
		bool FindHardTileOnRay(const fpVector2& start, const fpVector2& direction, float length, iVector2& tile);
		// The first solid tile (flag bit 0x01) that the ray from start along
		// the direction meets within the length, the start's own tile first;
		// false when it meets none, and for a zero direction or a length of 0
		// or less.
		bool RaycastTile(const fpVector2& start, const fpVector2& direction, float length, iVector2& tile) const;
		// Steps from start until a tile outside the layer or harder than 1;
		// a zero step returns start.
		iVector2& WalkUntilHardTile(iVector2& tile, const iVector2& start, const iVector2& step);
		// The material at a world point: the tile's, else that of a hard
		// object there, else the level's static solid material over a static
		// solid; empty for none.
		virtual mapped_const_string_ref GetMaterialAt(const fpVector2& point) const;

		// Event handlers, connected at construction.
		void OnTileDamageAdded(TileDamageComponent& component);
		void OnTileDecalAdded(TileDecalComponent& component);
		// Collapses what waits in the chain list, then rechecks the cave.
		void OnBeforeLevelStored();

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void BuildFlagGrid();
		// A physical object of the categories that keep a tile from growing
		// back stands in its square.
		bool IsRegrowthBlocked(const iVector2& tile) const;
		void RegrowTile(const iVector2& tile);
		void RunRegrowth();
		void Crumble(std::vector<iVector2>& list, float dt);
		void DropBodies(const iVector2& tile, const TileDamageRequest& request);
		void RunDebugSwitches();
		const LevelDefinition* Definition() const;
		// The foreground layer, or null for a level without one.
		const TilemapLayer* Foreground() const;
		// The tile's cell, or null outside the foreground layer.
		uint16_t* Cell(const iVector2& tile) const;
		// The tile kind of the cell; a default tile for an index the tileset
		// does not have.
		const TilesetTile& KindOf(uint16_t cell) const;
		int32_t RowIndex(const iVector2& tile) const;
		// The crumble pass' chain list holds the tile.
		bool IsChained(const iVector2& tile) const;
		void SpreadAlongChain(const iVector2& tile, const TilesetTile& kind, const TileDamageRequest& request,
			float health, int32_t hitCount, bool quietBlock, bool silent);
		void BreakTile(const iVector2& tile, const TilesetTile& kind, const TileDamageRequest& request,
			int32_t extraHealth, bool silent);
		void ReleaseEmbedded(const iVector2& tile, uint16_t& cell);
		// What a pick hitting the tile digs into: the material of the buried
		// item when its physics names one the material table has (ore in the
		// rock), otherwise the tile's own.
		mapped_const_string_ref DugMaterial(const iVector2& tile, uint16_t cell, const TilesetTile& kind) const;
		void ExplodeNeighbours(const iVector2& tile, const TileDamageRequest& request, bool silent);
		float UpgradeValue(mapped_const_string_ref upgrade) const;

		std::vector<EventConnection> connections_;
		// Reused by the falling-body query.
		std::vector<PhysicsComponent*> scratch_;
		double clock_ = 0.0;
	};
}
