#pragma once

#include "Common/Shared/Event.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class GameWorld;
	class InterpolatedEntityComponent;
	class SimulatorCollection;

	// Records, once per fixed step, the positions and directions that drawn
	// frames blend between, for the interpolated entities of the step's update
	// list. Counts its steps, so that a component that missed one (it was away
	// from the list) snaps instead of sliding from a stale place. Main thread
	// only.
	class InterpolatedEntitySimulator
	{
	public:
		// Hears every new interpolated entity component.
		InterpolatedEntitySimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~InterpolatedEntitySimulator() = default;
		InterpolatedEntitySimulator(const InterpolatedEntitySimulator&) = delete;
		InterpolatedEntitySimulator& operator=(const InterpolatedEntitySimulator&) = delete;

		virtual void Update();
		// Interpolation alone never keeps an entity alive: its bit leaves the
		// entity's keepAlive, and an entity left with none is killed.
		void OnComponentAdded(InterpolatedEntityComponent& component);

		// The steps recorded so far; the next update records step + 1.
		int32_t GetStep() const { return step_; }

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		int32_t step_ = 0;
		std::vector<EventConnection> connections_;
	};
}
