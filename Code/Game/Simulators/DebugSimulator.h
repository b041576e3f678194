#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vek
{
	struct DrawContext;
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;
	struct UserInput;

	// Owns the one debug menu open over the running level and routes its picks. Built
	// with the collection and the world, which it keeps; the calls that the collection
	// and the game make are virtual and change nothing until the simulation itself is
	// written, so that tests can put recording stand-ins in its place.
	class DebugSimulator
	{
	public:
		using PickCallback = std::function<bool(const std::string& entry)>;

		DebugSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~DebugSimulator() = default;
		DebugSimulator(const DebugSimulator&) = delete;
		DebugSimulator& operator=(const DebugSimulator&) = delete;

		// Updated by the game before the collection's fixed step.
		virtual void Update(const UpdateContext& /*time*/) {}
		virtual bool HasOpenMenu() const { return false; }
		// An open menu takes every input.
		virtual bool HandleMenuInput(UserInput& /*input*/) { return false; }
		// Over the last view.
		virtual void DrawMenu(DrawContext& /*view*/) {}
		virtual void CloseMenu() {}
		// Opens a list menu of the entries (replacing an open menu); a pick calls
		// pick with the entry's text, and a true answer closes the menu.
		virtual void OpenDebugListMenu(const std::string& /*title*/, const std::vector<std::string>& /*entries*/,
			PickCallback /*pick*/)
		{}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
