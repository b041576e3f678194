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
		// The "showSandstormInfo" switch: each storm around the player shows
		// its intensity, timelines, zones, loop volumes and place in the debug
		// draw.
		bool showSandstormInfo = false;

	private:
		// What one storm's update worked out, for its debug drawing.
		struct StormReading
		{
			const SandstormComponentDefinition::Zone* zones[2] = {nullptr, nullptr};
			int32_t zoneCount = 0;
			float intensity = 0.0f;
			float crossfade = 0.0f;
			float low = 0.0f;
			float traversal = 0.0f;
			float border = 0.0f;
		};

		void UpdateStorm(SandstormComponent& storm, fpVector2 player, float dt);
		void DrawInfo(const SandstormComponent& storm, const StormReading& reading, fpVector2 player) const;
	};
}
