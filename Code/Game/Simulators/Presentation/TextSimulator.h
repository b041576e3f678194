#pragma once

#include "Common/Shared/StringPool.h"

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	class TextComponent;

	// Places and ages the texts shown in the world. Built with the collection and the
	// world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class TextSimulator
	{
	public:
		TextSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~TextSimulator() = default;
		TextSimulator(const TextSimulator&) = delete;
		TextSimulator& operator=(const TextSimulator&) = delete;

		virtual void UpdateFrame(float /*frameTime*/) {}
		// Replaces the component's text and lays it out again.
		virtual void SetText(TextComponent& /*component*/, mapped_const_string_ref /*text*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
