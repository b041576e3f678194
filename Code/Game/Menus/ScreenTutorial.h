#pragma once

#include <string>

namespace vek
{
	struct DrawContext;
	struct UpdateContext;
	struct UserInput;

	// The step-by-step guide shown over the game menus. The game makes the
	// real overlay; the calls here are neutral, so that tests can put a
	// recording stand-in in its place. A tutorial runs exactly while name is
	// not empty; emptying it ends the tutorial.
	class ScreenTutorial
	{
	public:
		ScreenTutorial() = default;
		virtual ~ScreenTutorial() = default;
		ScreenTutorial(const ScreenTutorial&) = delete;
		ScreenTutorial& operator=(const ScreenTutorial&) = delete;

		bool IsRunning() const { return !name.empty(); }
		void End() { name.clear(); }

		virtual void Draw(DrawContext& /*view*/) {}
		virtual void Update(UpdateContext& /*context*/) {}
		virtual bool HandleInput(UserInput& /*input*/) { return false; }
		// Starts the tutorial of that name at its first step.
		virtual void Start(const std::string& tutorial) { name = tutorial; }
		// The next step, or the end after the last.
		virtual void AdvanceStep() { name.clear(); }

		std::string name;
	};
}
