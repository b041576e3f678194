#pragma once

#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Shared/Color.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

namespace vek
{
	class SpriteManager;
	class SystemComponents;
	struct DrawContext;

	// The loading screen: the animated "loader" of "Menus/loader" in the
	// middle of a black view, with an optional line of text under it. It stays
	// invisible for a delay after it is shown (so a quick load never flashes
	// it), then fades in; its owner closes it by setting fadingOut and a
	// closing time in timer, which then runs down. Always held by a
	// std::shared_ptr: its background load keeps only a weak reference, so a
	// loading screen destroyed before its sprites arrive is simply forgotten.
	// Main thread, but for that load.
	class LoadingMenu : public std::enable_shared_from_this<LoadingMenu>
	{
	public:
		static constexpr const char* LayoutName = "Menus/loader";
		static constexpr const char* SpriteName = "loader";
		static constexpr const char* FontName = "ingame_small";
		static constexpr float Delay = 0.3f;
		static constexpr float LongDelay = 3.0f;
		static constexpr float FadeInTime = 0.15f;

		explicit LoadingMenu(SystemComponents* components);
		virtual ~LoadingMenu();
		LoadingMenu(const LoadingMenu&) = delete;
		LoadingMenu& operator=(const LoadingMenu&) = delete;

		// Loads the sprite group on the worker; OnLoaded follows on the main
		// thread while this loading screen still exists.
		virtual void Init();
		// Keeps the group (persistence at least 2) and makes its "loader" the
		// sprite, playing at the centre of the first view. The timer, the delay,
		// the text and fadingOut stay as the owner's Show left them.
		void OnLoaded(const std::shared_ptr<SpriteManager>& group);
		// Opens it with the text (empty for none): the timer from 0, the delay
		// 3.0 s with the flag, else 0.3 s; the sprite's animation from its start.
		virtual void Show(const std::string& text, bool delayed);
		// The timer runs up, or down while fading out; the sprite and the text
		// take the opacity.
		virtual void Update(float step);
		// Black over the whole view in every view; the sprite and the text in
		// the first.
		virtual void Draw(DrawContext& context);

		// 0 while the timer is below the delay, then up to 1 over FadeInTime.
		float GetOpacity() const;
		bool IsVisible() const { return GetOpacity() > 0.0f; }

		SystemComponents* components;
		std::shared_ptr<SpriteManager> group;
		boost::intrusive_ptr<Sprite> sprite;
		FontLayoutPtr text;
		std::string caption;
		// The text's colour: the opacity in all four channels (premultiplied white).
		Color32 color{0, 0, 0, 0};
		float timer = 0.0f;
		float delay = Delay;
		bool fadingOut = false;
	};
}
