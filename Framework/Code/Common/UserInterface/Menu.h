#pragma once

#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Event.h"
#include "Common/UserInterface/MenuItem.h"
#include "Common/UserInterface/MenuSelection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek
{
	// The root widget of a screen: built from one sprite of a sprite set,
	// laid out to fill its view less the safe-area margin, optionally scaled
	// down to fit the window, with keyboard and controller selection among
	// its direct children. It plays "intro" when it opens (then loops
	// "idle") and "outro" when it closes; a menu without "outro" closes at
	// once.
	class Menu : public MenuItem
	{
	public:
		// Sets the batch's projection to the orthographic view of the
		// rectangle (virtual units, depth −1024 to 1024, identity view). The
		// drawing layer installs it; a scaled menu calls it around its own
		// drawing, and without it the projection stays as it is.
		using ProjectionHook = std::function<void(DrawContext& context, const fpRect& rect)>;
		inline static ProjectionHook setProjection;
		// The view of sprites labelled "bottom_screen"; 0 on the desktop.
		inline static std::int32_t secondScreenIndex = 0;

		// The sprite of that name from the folder's sprite set (through the
		// components' asset cache); a missing one gives a menu without a sprite.
		Menu(MenuComponents& components, const std::string& spriteSetName, const std::string& spriteName);
		// A menu without a sprite on the view (debug menus).
		Menu(MenuComponents& components, std::int32_t screenIndex);
		~Menu() override;

		// Lay the menu out again when the window's size changes, or when
		// "Screen.CustomScale" changes; owners call them once after building.
		// Neither does anything while "DisableScreenScaling" is on.
		void TrackScreenSize();
		void TrackCustomScale();
		// Rebuilds the scaled view (or drops it when the scale is 1).
		void Relayout();

		// The selected child first, then the selection's moves, then the
		// children; everything is swallowed while the outro plays.
		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		// Only on its own view, unless it is a combo-screen menu.
		void Draw(DrawContext& context) override;
		void OnAnimationEvent(const std::string& eventName) override;

		virtual void PlayOutro();
		virtual bool IsPlayingOutro() const;
		// Fits the rectangle to the view less the margin.
		virtual void Layout();
		virtual void OnClosed();

		// The entry of the view list at screenIndex (an empty one past its end).
		const Viewport& GetOwnViewport() const;

		std::function<void()> onClosed;
		bool closed = false;
		std::int32_t screenIndex = 0;
		bool comboScreen = false;
		// The share of the view's width and height kept free (half on each side).
		float safeAreaScale = 0.0f;
		std::unique_ptr<MenuSelection> selection;
		std::vector<EventConnection> connections;
		bool tracksScreenSize = false;
		bool tracksCustomScale = false;
		// The view, rescaled, while a scale other than 1 applies.
		std::optional<Viewport> customView;

	protected:
		// The menu's own drawing: its sprite synced on every draw, then the
		// children (on a combo screen only those of this view).
		void DrawItems(DrawContext& context);

	private:
		struct Source
		{
			SpriteRef sprite;
			std::int32_t screenIndex = 0;
			bool comboScreen = false;
		};
		static Source LoadSource(MenuComponents& components, const std::string& spriteSetName,
			const std::string& spriteName);
		Menu(MenuComponents& components, Source source);
		void Init();
		void ConnectScreenSize();
	};
}
