#pragma once

#include "Common/EntitySystem/IEntityComponent.h"

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct DamageRequest;
	struct UpdateContext;

	// Runs the boss fights. Built with the collection and the world, which it keeps;
	// the calls that the collection and the game make are virtual and change nothing
	// until the simulation itself is written, so that tests can put recording stand-
	// ins in its place.
	class BossSimulator
	{
	public:
		BossSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~BossSimulator() = default;
		BossSimulator(const BossSimulator&) = delete;
		BossSimulator& operator=(const BossSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// A damaged entity: a boss fight may answer the hit. Nothing until the
		// fights are written.
		virtual void OnBossDamaged(const DamageRequest& /*request*/, EntityId /*entity*/) {}

		// A boss fight shows its health bar: buddy offers wait until it ends.
		bool bossBarVisible = false;

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
