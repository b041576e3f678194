#pragma once

namespace vek
{
	struct DrawContext;

	// The full-screen tutorial pages shown over the game. Made by the menu
	// handler; its draw is virtual and draws nothing until the pages are
	// written, so that tests can put a recording stand-in in its place.
	class ScreenTutorial
	{
	public:
		ScreenTutorial() = default;
		virtual ~ScreenTutorial() = default;
		ScreenTutorial(const ScreenTutorial&) = delete;
		ScreenTutorial& operator=(const ScreenTutorial&) = delete;

		virtual void Draw(DrawContext& /*view*/) {}
	};
}
