#pragma once

#include "Common/Engine/Popup.h"

#include <functional>
#include <string>

namespace vek
{
	// What the options show of each setting and what they store: sliders
	// take and give positions 0 to 1, toggles bools; toggles store the int 0
	// or 1, sliders a float. Main thread.
	namespace OptionValues
	{
		// Volumes against the constants' "Volume" scales. A scale of 0 or less
		// shows 0 and stores the position itself, clamped to 0..1, with one
		// WARNING a run, so the stored value stays finite.
		float GetMusicVolume();
		void SetMusicVolume(float position);
		float GetSoundVolume();
		void SetSoundVolume(float position);
		// The largest margin, 0.2, shows at position 0; no margin at 1.
		float GetSafeAreaScale();
		void SetSafeAreaScale(float position);
		// 0.5 to 1 over the slider.
		float GetCustomScale();
		void SetCustomScale(float position);
		float GetResolutionScale();
		void SetResolutionScale(float position);
		float GetBrightness();
		void SetBrightness(float position);
		float GetRumbleFactor();
		void SetRumbleFactor(float position);
		// On only when the int is 1 (2, the adaptive sync, shows off).
		bool GetVSync();
		void SetVSync(bool on);

		// The plain toggles of a bool setting.
		std::function<bool()> BoolGetter(const std::string& setting);
		std::function<void(bool)> BoolSetter(const std::string& setting);

		// The language change: a buttonless popup at once, the load 0.25 s
		// later on the worker, the popup closed when it completes (shown at
		// least 0.58 s). The state outlives the menu that asked.
		inline constexpr float LanguageChangeDelay = 0.25f;
		inline constexpr float LanguagePopupMinimumTime = 0.58f;

		struct LanguageChange
		{
			bool busy = false;
			float delay = 0.0f;
			std::string pendingLanguage;
			PopupPtr popup;
			bool optionsNeedRefresh = false;
		};
		LanguageChange& GetLanguageChange();

		// Starts loading the language file; done(success) must run on the main
		// thread. The default asks the localisation handler to load it on the
		// worker with the completion posted to the main-thread queue; tests put
		// their own.
		using LanguageLoader = std::function<void(const std::string& file, std::function<void(bool)> done)>;
		void SetLanguageLoader(LanguageLoader loader);

		// True when the localisation handler's language is the file.
		bool IsCurrentLanguage(const std::string& file);
		// The language toggle's setter: nothing when off, while a change runs,
		// or for a file that is no language of the list.
		void RequestLanguageChange(bool on, const std::string& file);
		// The language timer of an open options menu: counts the delay down and
		// starts the load when it ran out. A loader that throws ends the change
		// as failed.
		void UpdateLanguageChange(float frameTime);
		// On the main thread: a success stores the current language in
		// "Language.Custom"; in any case the state is cleared, the popup closed
		// and the open options re-read their values.
		void FinishLanguageChange(bool success);
	}
}
