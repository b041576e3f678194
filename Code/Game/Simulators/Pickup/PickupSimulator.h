#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/PickupComponentDefinition.h"
#include "Game/World/Level/LevelState.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class CollectibleDefinition;
	class GameWorld;
	class IEntityComponent;
	class PickupComponent;
	class SimulatorCollection;
	struct UpdateContext;

	// Turns touching a pickup into its reward (resources into the backpack,
	// orbs into the player's needs, cogs, blueprints and collectibles into the
	// upgrades and the collection) and moves the pickups that must reach the
	// player: placed collectibles hover, orbs scatter, circle and home in, and
	// with the backpack's magnetic pull resources near the player are drawn
	// along free tiles. Game update thread only; the handlers run inside the
	// physics step's contact callback and the entity system's events.
	// Warnings are logged with this simulator's files as source.
	class PickupSimulator
	{
	public:
		// Process-wide, off at start: "game cheats" "giveCollectible" gives the
		// first collectible the player does not own, then switches itself off.
		inline static bool giveCollectible = false;

		// Connects to the upgrade changes and the pickup component events, and
		// reads the upgrades once.
		PickupSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~PickupSimulator();
		PickupSimulator(const PickupSimulator&) = delete;
		PickupSimulator& operator=(const PickupSimulator&) = delete;

		// The cheat check, then the motion of every pickup in the update list.
		virtual void Update(const UpdateContext& time);
		// The player touched the pickup (its body, or the hook hit it).
		virtual void HandlePickup(PickupComponent& pickup);
		// Adds the collectible to the collection (once) and announces it.
		void CollectCollectible(const CollectibleDefinition& collectible, const fpVector2& position);

		void OnUpgradesChanged();
		void OnPickupAdded(IEntityComponent& component);
		void OnPickupRemoved(IEntityComponent& component);

		// Solid, or not solid but holding something hard; answered once per
		// tile and update.
		bool IsTileBlocked(const iVector2& tile);
		// The unit direction from the pickup towards the next tile on the way
		// to the player; false when the way is blocked or unknown.
		bool FindPullDirection(const fpVector2& pickup, const fpVector2& player, fpVector2& direction);

		// True when the pickup refills a need: such pickups fly as orbs.
		static bool IsOrb(const PickupComponent& pickup);

		SimulatorCollection& collection;
		GameWorld& world;
		// The player owns "backpack.magnetic_pull".
		bool magneticPull = false;

		// The distance map of the pull: built around mapCentre, rebuilt when
		// the player changes tile or mapTimer runs out. Steps 0 to 20, -1 for
		// a blocked tile; tiles further away are not in it.
		iVector2 mapCentre;
		float mapTimer = 0.0f;
		HashMapRH<iVector2, int32_t, LevelState::TilePositionHash> distanceMap{0.89f};

	private:
		void UpdateOrb(PickupComponent& pickup, const fpVector2& target, float dt);
		void UpdateResource(PickupComponent& pickup, const fpVector2& target, bool pullActive, float range, float dt);
		void RebuildDistanceMap(const iVector2& centre);
		int32_t DistanceAt(const iVector2& tile) const;
		void PullCandidates(const fpVector2& target, float range);

		std::vector<EventConnection> connections_;
		// The tiles tested for blocking in this update, each with whether it
		// was found blocked. Kept allocated between updates.
		HashMapRH<iVector2, bool, LevelState::TilePositionHash> testedTiles_{0.89f};
		// Reused between updates.
		std::vector<PickupComponent*> candidates_;
		std::vector<iVector2> ring_;
		std::vector<iVector2> nextRing_;
	};
}
