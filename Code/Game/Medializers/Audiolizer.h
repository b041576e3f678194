#pragma once

#include <memory>

namespace vek
{
	class GameComponents;
	struct UpdateContext;

	// Plays the level's sounds: the audio cues the simulators queue. Made by
	// the game object over the game's components; its update is virtual and
	// plays nothing until the presentation is written, so that tests can put
	// a recording stand-in in its place.
	class Audiolizer
	{
	public:
		explicit Audiolizer(const std::shared_ptr<GameComponents>& components) : components(components) {}
		virtual ~Audiolizer() = default;
		Audiolizer(const Audiolizer&) = delete;
		Audiolizer& operator=(const Audiolizer&) = delete;

		// The scaled step.
		virtual void Update(const UpdateContext& /*time*/) {}

		std::shared_ptr<GameComponents> components;
	};
}
