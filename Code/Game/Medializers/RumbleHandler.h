#pragma once

#include <memory>

namespace vek
{
	class GameComponents;

	// Plays the level's controller rumble. Made by the game object over the
	// game's components; its update is virtual and does nothing until the
	// presentation is written, so that tests can put a recording stand-in in
	// its place.
	class RumbleHandler
	{
	public:
		explicit RumbleHandler(const std::shared_ptr<GameComponents>& components) : components(components) {}
		virtual ~RumbleHandler() = default;
		RumbleHandler(const RumbleHandler&) = delete;
		RumbleHandler& operator=(const RumbleHandler&) = delete;

		virtual void Update() {}

		std::shared_ptr<GameComponents> components;
	};
}
