#pragma once

#include <string>

namespace vek
{
	class SystemComponents;
	struct DrawContext;

	// The loading screen. It stays invisible for a delay after it is shown
	// (so a quick load never flashes it), then fades in; its owner closes it
	// by setting fadingOut and a closing time in timer, which then runs down.
	// So far it loads no layout and draws nothing: it keeps the timings the
	// in-game state relies on.
	class LoadingMenu
	{
	public:
		static constexpr const char* LayoutName = "Menus/loader";
		static constexpr float Delay = 0.3f;
		static constexpr float LongDelay = 3.0f;
		static constexpr float FadeInTime = 0.15f;

		explicit LoadingMenu(SystemComponents* components) : components(components) {}
		virtual ~LoadingMenu() = default;
		LoadingMenu(const LoadingMenu&) = delete;
		LoadingMenu& operator=(const LoadingMenu&) = delete;

		// Loads the layout.
		virtual void Init() { layout = LayoutName; }
		// Opens it with the caption (empty for none): the timer from 0, the
		// delay 3.0 s with the flag, else 0.3 s.
		virtual void Show(const std::string& text, bool delayed);
		// The timer runs up, or down while fading out.
		virtual void Update(float step);
		virtual void Draw(DrawContext&) {}

		// 0 while the timer is below the delay, then up to 1 over FadeInTime.
		float GetOpacity() const;
		bool IsVisible() const { return GetOpacity() > 0.0f; }

		SystemComponents* components;
		std::string layout;
		std::string caption;
		float timer = 0.0f;
		float delay = Delay;
		bool fadingOut = false;
	};
}
