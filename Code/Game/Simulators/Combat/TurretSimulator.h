#pragma once

#include "Common/Shared/Event.h"

#include <vector>

namespace vek
{
	class GameWorld;
	class IEntityComponent;
	class SimulatorCollection;
	class TurretComponent;
	struct UpdateContext;

	// Aims and fires the turrets: each scans for an actor of an opposing
	// faction, turns its aim bone towards it at a limited speed within its
	// arc, fires its weapon when the aim is close enough, and lets the target
	// go when it leaves the range or the angle. Main thread only.
	class TurretSimulator
	{
	public:
		// Hears the turrets come and declares "showTurretDebug" (off).
		TurretSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~TurretSimulator() = default;
		TurretSimulator(const TurretSimulator&) = delete;
		TurretSimulator& operator=(const TurretSimulator&) = delete;

		virtual void Update(const UpdateContext& time);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void UpdateTurret(TurretComponent& turret, float dt);
		// The arc holds a saved aim that lies outside it.
		void OnAdded(IEntityComponent& component);

		std::vector<EventConnection> connections_;
	};
}
