#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/AbstractSingleton.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/LineLookup.h"
#include "Common/Shared/StringHash.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vek
{
	class IWorkQueue;
	class LanguageDefinition;
	template<class T>
	class DefinitionTable;

	// The texts the game shows, by key, in the current language; the choice of
	// the language at start-up and its switch at run time.
	//
	// A language is a set of files in the folder: the main file, its name plus
	// ".csv", and every file of its name, "_", anything and ".csv" beside it,
	// read in that order (the extra ones in byte order of their paths), later
	// files replacing the texts of earlier ones. Each is tab-separated text,
	// one key, one text and an optional note a line; see ParseFile.
	//
	// Threads: lookups, the exchange of the lines, the current language and the
	// word-wrap flag belong to the main thread. A load may run on the worker:
	// it fills a table of its own and hands the result to the main thread,
	// which publishes it in ApplyLoadedLanguage. Only one load runs at a time.
	// Problems with the files are logged and never fatal, except that start-up
	// ends in FatalError "Default language file not present." when no language
	// at all can be read.
	class LocalizationHandler : public AbstractSingleton<LocalizationHandler>, public ILineLookup
	{
	public:
		using Callback = std::function<void(bool loaded)>;

		// The debug switches of the group "system" "languageLongest" and
		// "languageShortest": while one is set, a load reads the files of every
		// defined language and keeps, per key, the longest text (or the
		// shortest not empty one), so that layouts can be checked against every
		// language at once. Declared by the constructor, off at start; nothing
		// here sets them.
		static constexpr const char* SwitchGroup = "system";
		static constexpr const char* LongestSwitchName = "languageLongest";
		static constexpr const char* ShortestSwitchName = "languageShortest";
		static bool LanguageLongestSwitch;
		static bool LanguageShortestSwitch;

		// What a lookup of a missing key gives.
		static const std::string& MissingLine();

		// Installs itself as the line lookup of Format::FromLine. The languages
		// are looked up in the given table (the program's by default).
		explicit LocalizationHandler(const DefinitionTable<LanguageDefinition>& languages);
		LocalizationHandler();
		// Removes itself as the line lookup.
		~LocalizationHandler() override;

		// Fired on the main thread each time a loaded language's lines became
		// current: whoever shows texts looks them up again.
		Event<> languageChanged;

		// The folder of the language files below the data root ("Language").
		std::string folder;

		// The text of the key; for a missing key (or before any load) WARNING
		// Missing line "<key>"! and the placeholder "!MISSING LINE!". The
		// reference stays valid until the next language becomes current.
		const std::string& GetString(const char* key) const;
		// Copies the text of the key and returns true; false, silently, when
		// there is none.
		bool TryGetString(const char* key, std::string& text) const;
		// Calls visit with each key and text of the current language, in no
		// particular order (the bundle check reads every line drawn).
		void ForEachLine(const std::function<void(const char* key, const std::string& text)>& visit) const;
		// The file base name of the current language ("en", "zh-Hans"); empty
		// until a load succeeded.
		std::string GetLanguage() const { return currentLanguage_; }
		// The languages the handler chooses from.
		const DefinitionTable<LanguageDefinition>& GetLanguages() const { return languages_; }
		// False while the current language is "ja" or "zh-Hans", whose lines
		// break between any two characters rather than at spaces.
		bool UsesSpaceWordWrap() const { return usesSpaceWordWrap_; }

		// Start-up choice, on the main thread: "Language.Custom" when it names
		// a defined language, else the user's language (or its family, "en"
		// for "en-US") when defined, else "Language.Fallback" itself. FatalError
		// "Default language file not present." when none of them loads.
		void SelectLanguage();

		// The user's interface language, or "Language.Fallback" when the
		// system names none.
		static std::string GetUserLanguage();

		// Loads the language of the file base name. True when it loaded or was
		// current already. A language none of whose files can be read tries its
		// family (the part before the first '-'), else fails, leaving the
		// current lines as they are. The callback, when set, is queued on
		// resultQueue with the outcome, after the lines became current; when
		// called off the main thread, the exchange is queued on the main-thread
		// queue.
		bool LoadLanguage(const std::string& name, const Callback& callback, IWorkQueue& resultQueue);

		// The language that the next LoadLanguageAsync loads (the options menu
		// stores the player's choice here).
		void SetRequestedLanguage(const std::string& name) { requestedLanguage_ = name; }
		// Queues LoadLanguage of the requested language on the worker queue
		// (runs it here when there is none); the handler must outlive the job.
		// A load that throws queues the callback with false before the
		// exception goes on.
		void LoadLanguageAsync(const Callback& callback, IWorkQueue& resultQueue);

		// Reads one language file into the table of the load in progress. True
		// when it could be read and held at least one line that was not empty
		// or a comment, even a bad one.
		bool ParseFile(const std::string& path);

		// A field of a language file unescaped in place, as a part of the same
		// bytes: a field that begins with '"' is quoted and runs to its last
		// '"' (what follows is dropped); inside, '""' is one '"' and '\' 'n' a
		// line feed. Any other '"' stays, with a WARNING.
		static const_string_range UnescapeField(char* field, std::size_t size);

		// ILineLookup: the text of the key, or null.
		const std::string* FindLine(const char* key) const override;

	private:
		// Keys are interned; a lookup by a C string hashes and compares its
		// characters, so any pointer to the same text finds the line.
		struct LineHash
		{
			uint32_t operator()(const mapped_const_string_ref& key) const { return key.GetHash(); }
			uint32_t operator()(const char* key) const { return HashCString(key); }
		};
		struct LineEqual
		{
			bool operator()(const mapped_const_string_ref& stored, const mapped_const_string_ref& probe) const
			{
				return stored == probe;
			}
			bool operator()(const mapped_const_string_ref& stored, const char* probe) const
			{
				return std::strcmp(stored.c_str(), probe) == 0;
			}
		};
		using Lines = HashMapRH<mapped_const_string_ref, std::string, LineHash, LineEqual>;

		// The paths of a load, main file first.
		std::vector<std::string> ListFiles(const std::string& name) const;
		// Main thread: makes the loaded lines current and publishes the
		// language; then fires languageChanged and queues the callback.
		void ApplyLoadedLanguage(const std::string& language, const Callback& callback, IWorkQueue& resultQueue);

		const DefinitionTable<LanguageDefinition>& languages_;
		Lines lines_;         // main thread only
		Lines pendingLines_;  // the thread of the load in progress
		std::string currentLanguage_;  // main thread only
		bool usesSpaceWordWrap_ = true;  // main thread only
		std::string requestedLanguage_;
	};
}
