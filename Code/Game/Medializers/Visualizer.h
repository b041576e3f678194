#pragma once

#include <memory>

namespace vek
{
	class GameComponents;
	class GenericBatch;
	struct DrawContext;
	struct UpdateContext;
	struct UserInput;

	// Draws the level: its tile map, entities and lighting. Made by the game
	// object over the game's components; its calls are virtual and draw
	// nothing until the presentation is written, so that tests can put a
	// recording stand-in in its place.
	class Visualizer
	{
	public:
		explicit Visualizer(const std::shared_ptr<GameComponents>& components) : components(components) {}
		virtual ~Visualizer() = default;
		Visualizer(const Visualizer&) = delete;
		Visualizer& operator=(const Visualizer&) = delete;

		virtual void EnterLevel() {}
		// The scaled step.
		virtual void Update(const UpdateContext& /*time*/) {}
		// Once per drawn frame, with the scaled frame time and the frame's quad
		// batch (null without a context), which the off-screen passes draw
		// through.
		virtual void Prepare(float /*frameTime*/, float /*interpolation*/, GenericBatch* /*frameBatch*/ = nullptr) {}
		virtual void Draw(DrawContext& /*view*/) {}
		virtual bool HandleInput(UserInput& /*input*/) { return false; }

		std::shared_ptr<GameComponents> components;
	};
}
