#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/AbstractSingleton.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Mutex.h"
#include "Common/Shared/StringHash.h"
#include "Common/Shared/Variant.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	// The values a number setting allows, for each component of a vector
	// alike; unbounded unless the definition gives "Minimum" or "Maximum". A
	// "bool" allows 0 and 1. Only stored values are held to it.
	struct SettingRange
	{
		double minimum = -std::numeric_limits<double>::infinity();
		double maximum = std::numeric_limits<double>::infinity();
	};

	// The program's named, typed options ("System.UpdatesPerSecond",
	// "Screen.VSync", "MusicVolume"). Each setting has a current value, a
	// default, a description, a persistence (how long it lives) and a
	// visibility (who may see it). Settings are declared at start-up, in code
	// and from the definition files of the bundle; the player's values are then
	// read back from "settings.xml" in the save folder and written there again
	// whenever a stored setting has changed.
	//
	// Any thread may read or change settings. Change notifications are queued
	// while the handler's lock is held and run after it is released, on the
	// thread that made the change, so a listener may read and set settings
	// itself.
	class SettingsHandler : public AbstractSingleton<SettingsHandler>
	{
	public:
		// Bit flags, read from the definition text.
		enum Persistence : uint32_t
		{
			Temporary = 1,		  // "temporary": never stored, reset by LoadDefaults
			Persistent = 2,		  // "persistent": stored, reset by LoadDefaults
			Permanent = 4,		  // "permanent": stored, kept by LoadDefaults
			Profile = 8,		  // "profile": never stored, kept by LoadDefaults
			OtherPersistence = 9, // any other text: never stored, reset by LoadDefaults
		};

		// Kept with the setting for the menus; nothing here depends on it.
		enum Visibility : uint32_t
		{
			Internal = 0,		 // "internal"
			Public = 1,			 // "public"
			OtherVisibility = 2, // any other text
		};

		// The definition files that the framework reads when the game has set no
		// hook of its own (SetDefinitionsHook), in this order.
		static constexpr const char* DefinitionFile = "Definitions/settings.xml";
		static constexpr const char* PlatformDefinitionFile = "Definitions/settings_platform.xml";
		// The player's values, in the save folder.
		static constexpr const char* StoredFile = "settings.xml";

		using ChangeEvent = Event<const Variant&>;

		using Range = SettingRange;

		struct Setting
		{
			// Whatever alternative the last change stored: Set does not convert to
			// the declared type, the getters convert when reading.
			Variant value;
			Variant defaultValue;
			std::string description;
			uint32_t persistence = Temporary;
			uint32_t visibility = Internal;
			Range range;
			// Made on the first GetChangeEvent. Shared so that a notification
			// queued before the setting was declared again still has its event.
			std::shared_ptr<ChangeEvent> changeEvent;
		};

		// The handler's lock together with the notifications to make once it is
		// released. Construction locks; destruction unlocks first and then runs
		// the queued calls in order, on the same thread. A call that throws
		// leaves the rest unmade and the exception goes on to the caller.
		class DeferredLock
		{
		public:
			explicit DeferredLock(Mutex& mutex);
			~DeferredLock() noexcept(false);
			DeferredLock(const DeferredLock&) = delete;
			DeferredLock& operator=(const DeferredLock&) = delete;

			void Defer(std::function<void()> call);

		private:
			Mutex& mutex_;
			std::vector<std::function<void()>> deferred_;
		};

		// The game's way of declaring its settings at start-up: it reads the
		// definition files it wants with LoadDefinitions. Without a hook the
		// framework reads DefinitionFile and then PlatformDefinitionFile.
		using DefinitionsHook = std::function<void(SettingsHandler& settings)>;
		// Set once at start-up, before any thread but the main one runs; an empty
		// function removes the hook.
		static void SetDefinitionsHook(DefinitionsHook hook);
		// Runs the hook, or reads the framework's two files. FatalError as
		// LoadDefinitions throws it.
		void LoadSettingDefinitions();

		// Fired with (name, old value, new value) after every change made by
		// Set, LoadDefaults and the GetAndReset getters; not by Load.
		Event<const std::string&, const Variant&, const Variant&> OnSettingChanged;

		// No settings, nothing changed; registers the console command "set".
		SettingsHandler();
		~SettingsHandler() override;

		// Declares a setting with a copy of the default as its value. A name that
		// exists is replaced whole and loses its change event: declare every
		// setting before anyone asks for change events.
		void Register(const std::string& name, const std::string& description, const Variant& defaultValue,
			uint32_t persistence, uint32_t visibility, const Range& range = {});

		// The current value converted to the type, when it converts; otherwise
		// the default converted; otherwise (and for an undeclared name) the zero
		// value of the type.
		bool GetBool(std::string_view name) const;
		int32_t GetInt(std::string_view name) const;
		float GetFloat(std::string_view name) const;
		std::string GetString(std::string_view name) const;
		fpVector2 GetVector2(std::string_view name) const;

		// A copy of the current value as it is held (right after declaring, of the
		// default in its declared type); empty for an undeclared name.
		Variant GetValue(std::string_view name) const;

		// Stores the value in its own alternative. A value equal to the current
		// one (same alternative, same value) changes nothing and notifies no one;
		// an undeclared name is ignored silently.
		void Set(std::string_view name, const Variant& value);

		// Stores the setting's default as Set would (changed flag, change event);
		// an undeclared name is ignored silently.
		void Reset(std::string_view name);

		bool Exists(std::string_view name) const;

		// Whether the text, read as the current value's alternative, equals it;
		// with no current value, whether the text is empty. False for an
		// undeclared name.
		bool Equals(std::string_view name, const std::string& text) const;

		// The setting's own change event, fired with the new value. An undeclared
		// name gets one shared event that never fires. The reference stays valid
		// while the setting is not declared again.
		ChangeEvent& GetChangeEvent(std::string_view name);

		// Read as GetBool / GetFloat, then put the setting back to its default
		// (with notifications); false / 0 for an undeclared name.
		bool GetAndResetBool(std::string_view name);
		float GetAndResetFloat(std::string_view name);

		// Puts every setting back to its default except the permanent and the
		// profile ones, with notifications.
		void LoadDefaults();

		// True when a persistent or permanent setting changed since the last load
		// or successful save. Read without the lock.
		bool IsDirty() const { return dirty_.load(std::memory_order_acquire); }

		// Declares every setting of a definition file of the bundle, a number
		// with the range its optional "Minimum" and "Maximum" give. Any error (a
		// missing or broken file, an element without one of its six attributes,
		// a bound that is no number or a "Minimum" above the "Maximum") is FATAL
		// "Could not read settings definition <path>, reason: ..." and throws
		// FatalError; the settings declared before it stay declared.
		void LoadDefinitions(const std::string& path);

		// Reads the player's values from the save folder. Never throws: a missing
		// or broken file leaves the defaults; an unknown key warns; a value that
		// does not parse leaves the setting as it was. A number that is not
		// finite takes the default, one outside the setting's range the nearest
		// value in it, each with a WARNING naming the key and the stored text;
		// the settings then count as changed, so the next save writes what is
		// used. Fires the change event of every stored setting read, and
		// otherwise clears the changed flag.
		void Load();

		// Writes the persistent and permanent settings to the save folder when
		// something changed; true when nothing needed writing or the write
		// succeeded. After a failed write the settings still count as changed,
		// so a later save tries again.
		bool Save();

		// The console command "set": the first argument names the setting, the
		// second is stored in it as a string.
		void SetCommand(const std::vector<std::string>& arguments);

	private:
		// The program's string hash over the name's characters, so that a
		// lookup by a string_view needs no std::string.
		struct NameHash
		{
			uint32_t operator()(std::string_view name) const { return HashRange(name.data(), name.size()); }
		};
		using SettingMap = HashMapRH<std::string, Setting, NameHash, std::equal_to<>>;

		// The shared body of every change: stores the value, marks the settings
		// changed when the setting is stored, and queues the setting's event and
		// OnSettingChanged on the lock.
		void SetValue(DeferredLock& lock, const Variant& newValue, const std::string& name, Setting& record);

		// Null when the name is not declared. Under the lock.
		Setting* Find(std::string_view name);
		const Setting* Find(std::string_view name) const;

		// The number of declared settings, under the lock.
		std::size_t Count() const;

		SettingMap settings_;
		std::atomic<bool> dirty_{false};
		mutable Mutex lock_;
		// Makes saves one at a time, so that an older snapshot of the values
		// never replaces a newer one on disk. Taken before lock_, never inside it.
		Mutex saveLock_;
		// The "set" command reaches the handler through this; it goes with the
		// handler, so a command run after the handler is gone does nothing.
		std::shared_ptr<SettingsHandler*> commandTarget_;
	};

	// Whether the persistence is written to "settings.xml" and marks the
	// settings changed: persistent or permanent.
	inline bool IsStoredPersistence(uint32_t persistence)
	{
		return (persistence & (SettingsHandler::Persistent | SettingsHandler::Permanent)) != 0;
	}

	// The persistence and visibility of their definition texts.
	uint32_t ParsePersistence(const std::string& text);
	uint32_t ParseVisibility(const std::string& text);
}
