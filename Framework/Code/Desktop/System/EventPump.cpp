/*
 * Empties SDL's event queue and sorts out what concerns the program itself before the input layer
 * sees the rest. Window events update the stored display, the window size or the focus flag and
 * are then passed on as well. The focus flag lives here between calls, so the main loop can ask
 * for it after pumping.
 */
#include "Desktop/System/EventPump.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/System/SystemEvents.h"
#include "Desktop/System/GameWindow.h"
#include "Desktop/System/SDLInput.h"

#include <SDL2/SDL.h>

namespace vek
{
	namespace
	{
		bool unfocused = false;

		void FireSystemEvent(Event<> SystemEvents::*event)
		{
			// With no SystemEvents instance the event is dropped.
			if (SystemEvents* events = SystemEvents::Instance())
				(events->*event).Fire();
		}

		// The keyboard's state, or the modifiers the event itself carries
		// (an event made by the program, not typed, has only those).
		bool IsAltHeld(const SDL_KeyboardEvent& event)
		{
			if (event.keysym.mod & KMOD_ALT)
				return true;
			const Uint8* keys = SDL_GetKeyboardState(nullptr);
			return keys && (keys[SDL_SCANCODE_LALT] || keys[SDL_SCANCODE_RALT]);
		}

		void HandleWindowEvent(const SDL_WindowEvent& event)
		{
			switch (event.event)
			{
			case SDL_WINDOWEVENT_MOVED:
				if (SettingsHandler* settings = SettingsHandler::Instance())
				{
					// CreateGameWindow reads this index to choose the display to open on.
					if (SDL_Window* window = GetGameWindow().window)
						settings->Set(ScreenSettings::Display, Variant(SDL_GetWindowDisplayIndex(window)));
				}
				break;
			case SDL_WINDOWEVENT_RESIZED:
				HandleWindowResize();
				break;
			case SDL_WINDOWEVENT_FOCUS_GAINED:
				FireSystemEvent(&SystemEvents::focusGained);
				unfocused = false;
				SDL_DisableScreenSaver();
				break;
			case SDL_WINDOWEVENT_FOCUS_LOST:
				FireSystemEvent(&SystemEvents::focusLost);
				unfocused = true;
				SDL_EnableScreenSaver();
				break;
			default:
				break;
			}
		}
	}

	bool PumpEvents(SDLInput& input)
	{
		SDL_Event event;
		// Key repeats fail the test below, so holding Alt+Enter switches the mode once.
		while (SDL_PollEvent(&event))
		{
			if (event.type == SDL_QUIT)
				return false;
			if (event.type == SDL_WINDOWEVENT)
				HandleWindowEvent(event.window);
			else if (event.type == SDL_KEYDOWN && !event.key.repeat && IsAltHeld(event.key))
			{
				if (event.key.keysym.scancode == SDL_SCANCODE_RETURN)
				{
					// Only the setting is changed here; the window itself switches later, in
					// ApplyFullscreen, once desiredFullscreen differs from the current mode.
					if (SettingsHandler* settings = SettingsHandler::Instance())
						settings->Set(ScreenSettings::Fullscreen, Variant(!GetGameWindow().currentFullscreen));
					// Skips HandleEvent, so the input layer gets no Enter press from the shortcut.
					continue;
				}
				if (event.key.keysym.scancode == SDL_SCANCODE_F4)
					return false;
			}
			input.HandleEvent(event);
		}
		return true;
	}

	bool IsWindowUnfocused()
	{
		return unfocused;
	}
}
