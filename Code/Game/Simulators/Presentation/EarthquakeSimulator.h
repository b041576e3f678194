#pragma once

#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <optional>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Shakes the camera. Built with the collection and the world, which it keeps; the
	// calls that the collection and the game make are virtual and change nothing until
	// the simulation itself is written, so that tests can put recording stand-ins in
	// its place.
	class EarthquakeSimulator
	{
	public:
		EarthquakeSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~EarthquakeSimulator() = default;
		EarthquakeSimulator(const EarthquakeSimulator&) = delete;
		EarthquakeSimulator& operator=(const EarthquakeSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// Starts the shake, or restarts it when it runs.
		virtual void TriggerEarthquake(mapped_const_string_ref /*earthquake*/, float /*strength*/,
			std::optional<fpVector2> /*position*/)
		{}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
