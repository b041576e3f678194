#pragma once

#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Simulators/TileDamageRequest.h"
#include "Game/World/LevelState.h"

#include <cstdint>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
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

	// Damages, digs, regrows and crumbles the level's foreground tiles. Tile
	// coordinates are those of the tile flag grid; a tile's cell is found at
	// (y − layer.y) × width + (x − layer.x) of the foreground layer. Built with
	// the collection and the world, which it keeps. The calls the collection,
	// the game and the other simulators make are virtual so that tests can put
	// recording stand-ins in its place. Main thread only.
	class LevelSimulator
	{
	public:
		LevelSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~LevelSimulator() = default;
		LevelSimulator(const LevelSimulator&) = delete;
		LevelSimulator& operator=(const LevelSimulator&) = delete;

		// Advances the level simulation's clock.
		virtual void Update(const UpdateContext& time);
		// The level-start calls of a fresh start and of a restore.
		virtual void RegrowInitialTiles() {}
		virtual void RegisterEmbeddedEntities() {}
		virtual void RebuildTileDecals() {}
		// Re-evaluates whether the level's cave counts as done; force re-runs
		// the check for a cave already marked done (after a restore).
		virtual void RecheckLevelDone(bool /*force*/) {}
		// The one entry through which anything hurts a tile. quietBlock drops
		// the cue of a blocked hit; silent drops all hit feedback, the crack
		// picture and the destroy effect. Re-enters itself for chained tiles
		// and a resource tile's blast. A level without a foreground layer, or
		// a "tile_damage" type that cannot be spawned, hurts nothing: the
		// first gives NoTile, the second Blocked.
		virtual TileDamageResult DamageTile(const iVector2& tile, const TileDamageRequest& request, bool quietBlock,
			bool silent);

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

		// The material at a world point: the tile's, else that of a static
		// solid there; empty for none.
		virtual mapped_const_string_ref GetMaterialAt(const fpVector2& /*point*/) const { return {}; }

		SimulatorCollection& collection;
		GameWorld& world;

	private:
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
		void ExplodeNeighbours(const iVector2& tile, const TileDamageRequest& request, bool silent);
		float UpgradeValue(mapped_const_string_ref upgrade) const;

		double clock_ = 0.0;
	};
}
