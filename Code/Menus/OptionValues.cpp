/*
 * Converts between the stored settings and what the options' sliders and toggles show, and carries
 * out a language change and a full reset. A language change lives in one shared state:
 * RequestLanguageChange fills it, UpdateLanguageChange counts its delay down and calls the loader,
 * and FinishLanguageChange clears it whether the load worked or not. A reset starts with a yes/no
 * popup and ends in FinishReset, on the main-thread queue when there is one. Without a settings
 * handler, numbers read as 0, toggles as off, and writes are dropped.
 */
#include "Menus/OptionValues.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Input/InputContext.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Log.h"
#include "Common/System/SystemEvents.h"
#include "Common/Thread/WorkQueues.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Menus/MenuLines.h"
#include "Menus/OptionsMenu.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace vek
{
	namespace
	{
		SettingsHandler* Settings() { return SettingsHandler::Instance(); }

		float GetFloat(const char* name)
		{
			const SettingsHandler* settings = Settings();
			return settings != nullptr ? settings->GetFloat(name) : 0.0f;
		}

		// Takes a double so that the callers' arithmetic is rounded to float only once, when it is
		// stored.
		void SetFloat(const char* name, double value)
		{
			if (SettingsHandler* settings = Settings())
				settings->Set(name, Variant(static_cast<float>(value)));
		}

		void SetFlag(const std::string& name, bool on)
		{
			if (SettingsHandler* settings = Settings())
				settings->Set(name, Variant(static_cast<std::int32_t>(on ? 1 : 0)));
		}

		// Without constants the scale is 0, which leads both the getter and the setter into their
		// branch for an unusable scale.
		float MusicScale() { return Constants::Current != nullptr ? Constants::Current->volume.musicScale : 0.0f; }
		float SoundScale() { return Constants::Current != nullptr ? Constants::Current->volume.soundScale : 0.0f; }

		// A volume shows the stored value times the scale; a scale of 0 or less
		// would make the setter divide by it, so the position is stored as it is.
		float ScaledVolume(const char* setting, float scale)
		{
			return scale > 0.0f ? GetFloat(setting) * scale : 0.0f;
		}

		void StoreScaledVolume(const char* setting, const char* scaleName, float scale, float position)
		{
			if (scale > 0.0f)
			{
				// The inverse of ScaledVolume: at a scale of 0.5, position 0.25 is stored as 0.5
				// and shows as 0.25 again.
				SetFloat(setting, static_cast<double>(position) / static_cast<double>(scale));
				return;
			}
			VEK_LOG_WARNING("The volume scale " << scaleName << " is " << scale << "; " << setting
													<< " stores the slider's position.");
			SetFloat(setting, std::clamp(static_cast<double>(position), 0.0, 1.0));
		}

		void DefaultLanguageLoader(const std::string& file, std::function<void(bool)> done)
		{
			LocalizationHandler* localization = LocalizationHandler::Instance();
			PumpedWorkQueue* mainQueue = WorkQueues::GetMainThreadQueue();
			if (localization == nullptr || mainQueue == nullptr)
			{
				// done has to be called even though no load starts, or the change would stay busy
				// and its popup open.
				VEK_LOG_ERROR("The language cannot change without the localisation and the main-thread queue.");
				done(false);
				return;
			}
			// Must come before the load, which is given no file name of its own.
			localization->SetRequestedLanguage(file);
			localization->LoadLanguageAsync(done, *mainQueue);
		}

		OptionValues::LanguageLoader& Loader()
		{
			// Created at the first use and returned by reference, so SetLanguageLoader can replace
			// it in place.
			static OptionValues::LanguageLoader loader = &DefaultLanguageLoader;
			return loader;
		}

		bool IsListedLanguage(const std::string& file)
		{
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			if (localization == nullptr)
				return false;
			for (const LanguageDefinition& language : localization->GetLanguages())
			{
				if (language.File == file)
					return true;
			}
			return false;
		}

		void FireControlsChanged()
		{
			if (SystemEvents* events = SystemEvents::Instance())
				events->controlsChanged.Fire();
		}
	}

	namespace OptionValues
	{
		float GetMusicVolume() { return ScaledVolume("MusicVolume", MusicScale()); }
		void SetMusicVolume(float position) { StoreScaledVolume("MusicVolume", "MusicScale", MusicScale(), position); }
		float GetSoundVolume() { return ScaledVolume("SoundVolume", SoundScale()); }
		void SetSoundVolume(float position) { StoreScaledVolume("SoundVolume", "SoundScale", SoundScale(), position); }

		// A stored margin of 0.05 shows as 1 - 0.05 / 0.2 = 0.75. The min keeps a margin above 0.2
		// from giving a position below 0.
		float GetSafeAreaScale() { return 1.0f - std::min(GetFloat("Screen.SafeAreaScale"), 0.2f) / 0.2f; }
		void SetSafeAreaScale(float position)
		{
			// The way back: position 0.75 stores (1 - 0.75) * 0.2 = 0.05.
			SetFloat("Screen.SafeAreaScale", (1.0 - static_cast<double>(position)) * 0.2);
		}

		// Spreads the stored 0.5 to 1 over the whole slider: 0.75 shows as 0.5, and the setter
		// turns 0.5 back into 0.75.
		float GetCustomScale() { return GetFloat("Screen.CustomScale") * 2.0f - 1.0f; }
		void SetCustomScale(float position) { SetFloat("Screen.CustomScale", static_cast<double>(position) * 0.5 + 0.5); }

		float GetResolutionScale() { return GetFloat("Visualizer.ResolutionScale") * 2.0f - 1.0f; }
		void SetResolutionScale(float position)
		{
			SetFloat("Visualizer.ResolutionScale", static_cast<double>(position) * 0.5 + 0.5);
		}

		// Brightness and rumble are stored as the slider's position, so they need no conversion.
		float GetBrightness() { return GetFloat("Screen.Brightness"); }
		void SetBrightness(float position) { SetFloat("Screen.Brightness", position); }
		float GetRumbleFactor() { return GetFloat("Input.RumbleFactor"); }
		void SetRumbleFactor(float position) { SetFloat("Input.RumbleFactor", position); }

		bool GetVSync()
		{
			const SettingsHandler* settings = Settings();
			return settings != nullptr && settings->GetInt("Screen.VSync") == 1;
		}
		void SetVSync(bool on) { SetFlag("Screen.VSync", on); }

		std::function<bool()> BoolGetter(const std::string& setting)
		{
			// The name is captured by value, so the getter may outlive the string it was made
			// from, and the handler is looked up anew at each call.
			return [setting] {
				const SettingsHandler* settings = Settings();
				return settings != nullptr && settings->GetBool(setting);
			};
		}

		std::function<void(bool)> BoolSetter(const std::string& setting)
		{
			return [setting](bool on) { SetFlag(setting, on); };
		}

		LanguageChange& GetLanguageChange()
		{
			static LanguageChange change;
			return change;
		}

		void SetLanguageLoader(LanguageLoader loader)
		{
			// An empty function brings the default back, so UpdateLanguageChange has a loader to
			// call either way.
			Loader() = loader ? std::move(loader) : LanguageLoader(&DefaultLanguageLoader);
		}

		bool IsCurrentLanguage(const std::string& file)
		{
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			return localization != nullptr && localization->GetLanguage() == file;
		}

		void RequestLanguageChange(bool on, const std::string& file)
		{
			LanguageChange& change = GetLanguageChange();
			// busy stays set until FinishLanguageChange, so a second request cannot replace the
			// popup or the pending file of the first.
			if (!on || change.busy)
				return;
			if (!IsListedLanguage(file))
			{
				VEK_LOG_ERROR("No language of the list has the file \"" << file << "\".");
				return;
			}
			change.busy = true;
			change.popup = ShowPopup(LineOf("menu_options_changing_language"), LineOf("menu_options_pleasewait"), -1.0f);
			change.popup->minimumTime = LanguagePopupMinimumTime;
			change.delay = LanguageChangeDelay;
			change.pendingLanguage = file;
		}

		void UpdateLanguageChange(float frameTime)
		{
			LanguageChange& change = GetLanguageChange();
			// A delay of 0 means that nothing was asked for or that the load is already under way;
			// neither leaves anything to count.
			if (change.delay <= 0.0f || change.pendingLanguage.empty())
				return;
			// With the delay of 0.25 s and frames of 0.1 s, the load starts in the third update.
			change.delay -= frameTime;
			if (change.delay > 0.0f)
				return;
			// The file stays pending until the completion, so the load starts once.
			change.delay = 0.0f;
			try
			{
				Loader()(change.pendingLanguage, [](bool success) { FinishLanguageChange(success); });
			}
			catch (const std::exception& error)
			{
				// Catches what the loader throws before it returns; a load that fails later
				// reports through the callback instead.
				VEK_LOG_ERROR("The language load failed: " << error.what());
				FinishLanguageChange(false);
			}
		}

		void FinishLanguageChange(bool success)
		{
			LanguageChange& change = GetLanguageChange();
			if (success)
			{
				if (SettingsHandler* settings = Settings())
				{
					// Stores the language the handler reports as its own rather than the pending
					// file name.
					if (const LocalizationHandler* localization = LocalizationHandler::Instance())
						settings->Set("Language.Custom", Variant(localization->GetLanguage()));
				}
			}
			// Set after a failure too, since the toggles must then show the language still in use.
			change.optionsNeedRefresh = true;
			change.busy = false;
			change.delay = 0.0f;
			change.pendingLanguage.clear();
			// Taken out of the state before it is closed, so whatever Close sets off finds the
			// change finished and busy false.
			const PopupPtr popup = std::move(change.popup);
			change.popup.reset();
			if (popup)
				popup->Close();
		}
	}

	void OptionsMenu::AskReset()
	{
		const PopupPtr popup =
			ShowYesNoPopup(LineOf("menu_options_reset_title"), LineOf("menu_options_reset_text"), -1.0f);
		connections.push_back(popup->resultChosen.Connect([this](std::int32_t answer) { OnResetAnswer(answer); }));
	}

	void OptionsMenu::OnResetAnswer(std::int32_t answer)
	{
		// Only "yes": a popup closed without an answer (-1) must not reset
		// every setting and the controls.
		if (answer != 0 || busy)
			return;
		// Holds until the end of FinishReset, so another "yes" before the queued part has run is
		// dropped.
		busy = true;
		if (SettingsHandler* settings = Settings())
		{
			// These three go back at once; the other settings wait for LoadDefaults in
			// FinishReset.
			for (const char* name : {"SoundVolume", "MusicVolume", "Input.RumbleFactor"})
				settings->Reset(name);
		}
		// The rest fires change events whose listeners talk to the window, the
		// graphics and the audio, and touches the widgets: the main thread's,
		// at its next pass, while busy keeps the player out.
		if (PumpedWorkQueue* mainQueue = WorkQueues::GetMainThreadQueue())
			mainQueue->Enqueue([this, alive = alive_] {
				// Reads the lambda's own copy of alive_, not the member: the menu may be gone when
				// the queue gets here, and this must not be touched then.
				if (*alive)
					FinishReset();
			});
		else
			FinishReset();
	}

	// Runs from the queue, or directly from OnResetAnswer when there is no main-thread queue.
	void OptionsMenu::FinishReset()
	{
		if (SettingsHandler* settings = Settings())
			settings->LoadDefaults();
		const MenuDefinition* menuDefinition =
			DefinitionTable<MenuDefinition>::Instance().Find(InternString("default"));
		// Without the default menu definition, or when it has inputOptions off, the bindings stay
		// as they are and no event fires.
		if (menuDefinition != nullptr && menuDefinition->inputOptions)
		{
			if (const std::shared_ptr<InputContext> controls = Controls())
				controls->ResetToDefaults();
			controlsChanged = true;
			FireControlsChanged();
		}
		// Comes after the settings and bindings have their defaults, so what is read from here on
		// is the new state. The range check covers a menu with no category selected.
		if (currentCategory >= 0 && currentCategory < static_cast<std::int32_t>(categories.size()))
		{
			SelectCategory(currentCategory, !optionsFocused, false);
			SelectCategory(currentCategory, !optionsFocused, false);
		}
		busy = false;
	}
}
