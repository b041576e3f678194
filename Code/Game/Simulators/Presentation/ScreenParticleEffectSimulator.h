#pragma once

#include "Common/Shared/Event.h"

#include <vector>

namespace vek
{
	class GameWorld;
	class ScreenParticleEffectComponent;
	class SimulatorCollection;

	// Keeps one particle effect per component fixed on the screen: made
	// through the world's particle handler as always updated and never
	// culled, moved on every fixed update to the world point under the
	// viewport's centre, switched on and off by scripts and interactables.
	// A switched-off effect drains its live particles and is then let go.
	// Main thread only.
	class ScreenParticleEffectSimulator
	{
	public:
		// Hears every new screen particle effect component.
		ScreenParticleEffectSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~ScreenParticleEffectSimulator() = default;
		ScreenParticleEffectSimulator(const ScreenParticleEffectSimulator&) = delete;
		ScreenParticleEffectSimulator& operator=(const ScreenParticleEffectSimulator&) = delete;

		// Every component of the level, in table order, not only those updated.
		virtual void Update();
		// Switches emission; switching on without an effect makes one.
		virtual void SetActive(ScreenParticleEffectComponent& component, bool active);
		// Makes the component's effect, stopped unless the component is
		// active; an unknown effect name leaves it without one.
		void CreateEffect(ScreenParticleEffectComponent& component);
		void OnComponentAdded(ScreenParticleEffectComponent& component);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		std::vector<EventConnection> connections_;
	};
}
