#pragma once

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// Places the entities' textures each frame. Built with the collection and the
	// world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class TextureSimulator
	{
	public:
		TextureSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~TextureSimulator() = default;
		TextureSimulator(const TextureSimulator&) = delete;
		TextureSimulator& operator=(const TextureSimulator&) = delete;

		virtual void UpdateFrame(float /*interpolation*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
