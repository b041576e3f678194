#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/SandstormComponentDefinition.h"

namespace vek
{
	class GameWorld;
	class SandstormComponent;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs the sandstorms: while the player stands in a storm's area (or its
	// fading border) the storm's timelines, picked by how far the player has
	// crossed the area from left to right, drive the wind of its force
	// generator, its scrolling overlay, its screen particles and three sound
	// loops on the player. Built with the collection and the world, which it
	// keeps; its update stays virtual so that tests can put a recording
	// stand-in in its place. Main thread only.
	class SandstormSimulator
	{
	public:
		// Creates the debug switch "showSandstormInfo" of "game debug".
		SandstormSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~SandstormSimulator() = default;
		SandstormSimulator(const SandstormSimulator&) = delete;
		SandstormSimulator& operator=(const SandstormSimulator&) = delete;

		virtual void Update(const UpdateContext& time);

		// The timeline's value at time t with its point times scaled by s; it
		// loops over its scaled duration, and before the first point it runs
		// from the last point's value to the first's.
		static float SampleTimeline(const SandstormComponentDefinition::Timeline& timeline, float s, double t);
		// 1 inside the area, falling smoothly to 0 across the border band.
		static float BorderFactor(const fpRect& area, fpVector2 border, fpVector2 point);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void UpdateStorm(SandstormComponent& storm, fpVector2 player, float dt);
	};
}
