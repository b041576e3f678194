#pragma once

#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Simulators/TileDamageRequest.h"

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Damages, digs, regrows and crumbles the level's tiles. Built with the collection
	// and the world, which it keeps; the calls that the collection and the game make
	// are virtual and change nothing until the simulation itself is written, so that
	// tests can put recording stand-ins in its place.
	class LevelSimulator
	{
	public:
		LevelSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~LevelSimulator() = default;
		LevelSimulator(const LevelSimulator&) = delete;
		LevelSimulator& operator=(const LevelSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// The level-start calls of a fresh start and of a restore.
		virtual void RegrowInitialTiles() {}
		virtual void RegisterEmbeddedEntities() {}
		virtual void RebuildTileDecals() {}
		// The one entry through which anything hurts a tile (level tile
		// coordinates). quietBlock drops the cue of a blocked hit; silent drops
		// all hit feedback.
		virtual TileDamageResult DamageTile(const iVector2& /*tile*/, const TileDamageRequest& /*request*/,
			bool /*quietBlock*/, bool /*silent*/)
		{
			return TileDamageResult::NoTile;
		}

		// The material at a world point: the tile's, else that of a static
		// solid there; empty for none.
		virtual mapped_const_string_ref GetMaterialAt(const fpVector2& /*point*/) const { return {}; }

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
