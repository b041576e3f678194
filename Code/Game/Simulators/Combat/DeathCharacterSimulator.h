#pragma once

#include "Common/Shared/Event.h"

#include <vector>

namespace vek
{
	class DeathCharacterComponent;
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs the characters that play a death: a moment after one arrives it
	// switches its animation input on, and once a quarter second has passed
	// and the animation has played out the entity goes. Main thread only.
	class DeathCharacterSimulator
	{
	public:
		// Hears every new death-character component.
		DeathCharacterSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~DeathCharacterSimulator() = default;
		DeathCharacterSimulator(const DeathCharacterSimulator&) = delete;
		DeathCharacterSimulator& operator=(const DeathCharacterSimulator&) = delete;

		virtual void Update(const UpdateContext& time);
		// Starts the short wait before the input is set.
		void OnDeathCharacterAdded(DeathCharacterComponent& component);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		std::vector<EventConnection> connections_;
	};
}
