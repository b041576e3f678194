#pragma once

#include <memory>

namespace vek
{
	class MenuComponents;
	struct DrawContext;
	struct UpdateContext;
	struct UserInput;

	// Shows the queued popups one at a time. The front end owns one and the
	// game object another, made over the game's components. Its calls are
	// virtual and neutral until the popups are written, so that tests can put
	// a recording stand-in in its place.
	class PopupMenu
	{
	public:
		explicit PopupMenu(const std::shared_ptr<MenuComponents>& components) : components(components) {}
		virtual ~PopupMenu() = default;
		PopupMenu(const PopupMenu&) = delete;
		PopupMenu& operator=(const PopupMenu&) = delete;

		// The unscaled step.
		virtual void Update(const UpdateContext& /*time*/) {}
		virtual bool HandleInput(UserInput& /*input*/) { return false; }
		virtual void Draw(DrawContext& /*view*/) {}
		// A popup is shown.
		virtual bool IsOpen() const { return false; }

		std::shared_ptr<MenuComponents> components;
	};
}
