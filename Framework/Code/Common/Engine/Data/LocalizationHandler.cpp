/*
 * Reads language files into a table of keys and texts, makes that table current and answers
 * lookups from it. Start-up goes through SelectLanguage, a switch at run time through
 * LoadLanguageAsync; both end in LoadLanguage, which lists the files, has ParseFile fill
 * pendingLines_ and leaves the exchange with lines_ to ApplyLoadedLanguage on the main thread.
 * Lookups read only lines_, so a load in progress or a failed one does not disturb the texts
 * shown. pendingLines_ has no lock: a second load must not start before the first one's exchange
 * has run.
 */
#include "Common/Engine/Data/LocalizationHandler.h"

#include "Common/Containers/HashSetRH.h"
#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/SharedByteArray.h"
#include "Common/Shared/StringTools.h"
#include "Common/Shared/Timer.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Posix/Engine/FileHandler.h"
#include "Posix/System/UserLanguage.h"

#include <utf8.h>

#include <algorithm>
#include <utility>

namespace vek
{
	bool LocalizationHandler::LanguageLongestSwitch = false;
	bool LocalizationHandler::LanguageShortestSwitch = false;

	namespace
	{
		std::string GetSetting(const char* name)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			return settings ? settings->GetString(name) : std::string();
		}

		// The start-up loads run on the main thread with an empty callback, so
		// the queue is never used; one is needed all the same when the program's
		// queues are not made yet.
		IWorkQueue& MainQueue()
		{
			if (PumpedWorkQueue* queue = WorkQueues::GetMainThreadQueue())
				return *queue;
			static PumpedWorkQueue unused;
			return unused;
		}

		// The fallback setting goes into a path, and the player may edit it:
		// only a name of the language folder itself is taken.
		bool IsPlainLanguageName(const std::string& name)
		{
			// The last test refuses a drive prefix such as "C:", which the two searches before it
			// would let through.
			return name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos &&
				(name.size() < 2 || name[1] != ':');
		}

		// Counts code points, not bytes: "é" takes two bytes in UTF-8 but counts one, so a text
		// does not win the longest-text comparison by its encoding.
		std::size_t CountCodePoints(const std::string& text)
		{
			try
			{
				return static_cast<std::size_t>(utf8::distance(text.begin(), text.end()));
			}
			catch (const utf8::exception&)
			{
				// Malformed text counts one per byte that does not continue a sequence.
				return static_cast<std::size_t>(
					std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
			}
		}

		bool IsLineEndSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

		std::string FamilyOf(const std::string& name)
		{
			return name.substr(0, name.find('-'));
		}
	}

	const std::string& LocalizationHandler::MissingLine()
	{
		static const std::string placeholder = "!MISSING LINE!";
		return placeholder;
	}

	LocalizationHandler::LocalizationHandler(const DefinitionTable<LanguageDefinition>& languages)
		: languages_(languages)
	{
		const DebugSwitchKey longestKey(DebugSwitchKey::Toggle, LongestSwitchName, SwitchGroup);
		const DebugSwitchKey shortestKey(DebugSwitchKey::Toggle, ShortestSwitchName, SwitchGroup);
		static_cast<void>(longestKey);
		static_cast<void>(shortestKey);
		SetLineLookup(this);
	}

	LocalizationHandler::LocalizationHandler() : LocalizationHandler(DefinitionTable<LanguageDefinition>::Instance()) {}

	LocalizationHandler::~LocalizationHandler()
	{
		// Another handler may have installed itself since, and its lookup must survive the end of
		// this one.
		if (GetLineLookup() == this)
			SetLineLookup(nullptr);
	}

	const std::string& LocalizationHandler::GetString(const char* key) const
	{
		const auto found = lines_.find(key);
		if (found != lines_.end())
			return found->second;
		VEK_LOG_WARNING("Missing line \"" << key << "\"!");
		return MissingLine();
	}

	void LocalizationHandler::ForEachLine(
		const std::function<void(const char* key, const std::string& text)>& visit) const
	{
		// visit must not load a language on this thread: ApplyLoadedLanguage would swap lines_
		// under the running loop.
		for (const auto& [key, text] : lines_)
			visit(key.c_str(), text);
	}

	bool LocalizationHandler::TryGetString(const char* key, std::string& text) const
	{
		const auto found = lines_.find(key);
		if (found == lines_.end())
			return false;
		text = found->second;
		return true;
	}

	const std::string* LocalizationHandler::FindLine(const char* key) const
	{
		const auto found = lines_.find(key);
		return found != lines_.end() ? &found->second : nullptr;
	}

	void LocalizationHandler::SelectLanguage()
	{
		// With the old name kept, LoadLanguage would answer "already set" for it and read no file.
		currentLanguage_.clear();

		const std::string custom = GetSetting("Language.Custom");
		if (!custom.empty())
		{
			if (const LanguageDefinition* language = languages_.Find(InternStdString(custom)))
			{
				if (LoadLanguage(language->File, Callback(), MainQueue()))
					return;
			}
			else
			{
				VEK_LOG_WARNING(
					"Custom language not in language definition, using default instead. Language.Custom=" << custom);
			}
		}

		const std::string user = GetUserLanguage();
		// The full name goes first so that a regional definition wins: "pt-BR" if it is defined,
		// otherwise "pt".
		const LanguageDefinition* language = languages_.Find(InternStdString(user));
		if (language == nullptr && user.find('-') != std::string::npos)
			language = languages_.Find(InternStdString(FamilyOf(user)));
		if (language != nullptr && LoadLanguage(language->File, Callback(), MainQueue()))
			return;

		// The fallback is used directly as a file base name, so it needs no entry in the language
		// definitions.
		const std::string fallback = GetSetting("Language.Fallback");
		if (!IsPlainLanguageName(fallback))
			VEK_LOG_WARNING("Language.Fallback is not a plain language name, ignored: " << fallback);
		else if (LoadLanguage(fallback, Callback(), MainQueue()))
			return;
		VEK_LOG_FATAL("Default language file not present.");
	}

	std::string LocalizationHandler::GetUserLanguage()
	{
		const std::string name = GetUserInterfaceLanguage();
		return name.empty() ? GetSetting("Language.Fallback") : name;
	}

	std::vector<std::string> LocalizationHandler::ListFiles(const std::string& name) const
	{
		std::vector<std::string> paths;
		const const_string_range where(folder);
		if (LanguageLongestSwitch || LanguageShortestSwitch)
		{
			// The debug switches compare languages with each other, so the files of each defined
			// language go into one list, whatever name was asked for.
			auto collect = [&](const std::string& language) {
				FileHandler::FindFiles(FileHandler::RootPath::Bundle, paths, where, (language + ".csv").c_str(), true);
				FileHandler::FindFiles(FileHandler::RootPath::Bundle, paths, where, (language + "_*.csv").c_str(), true);
			};
			if (languages_.Size() == 0)
			{
				VEK_LOG_ERROR("No languages defined");
				collect(name);
			}
			for (const LanguageDefinition& language : languages_)
				collect(language.File);
		}
		else
		{
			// Listed without checking that it exists: if it is missing, ParseFile reports it, and
			// an extra file can still make the load succeed.
			const std::string mainPath = JoinPath(where, const_string_range(name)) + ".csv";
			VEK_LOG_INFO("Trying to load language \"" << name << "\" at " << mainPath);
			paths.push_back(mainPath);
			FileHandler::FindFiles(FileHandler::RootPath::Bundle, paths, where, (name + "_*.csv").c_str(), true);
		}
		// Sorting from the second path on keeps the main file first, so that "en_a.csv" and then
		// "en_b.csv" can replace its texts.
		if (paths.size() > 1)
			std::sort(paths.begin() + 1, paths.end());
		return paths;
	}

	bool LocalizationHandler::LoadLanguage(const std::string& name, const Callback& callback, IWorkQueue& resultQueue)
	{
		if (name == currentLanguage_)
		{
			VEK_LOG_INFO("Language already set: \"" << name << "\"");
			if (callback)
				resultQueue.Enqueue([callback] { callback(true); });
			return true;
		}

		const std::vector<std::string> paths = ListFiles(name);
		// A load that threw may have left lines here, which would mix into this language.
		pendingLines_.clear();
		bool loaded = false;
		// ParseFile stands before the || so that it runs for each path; the other way round, the
		// files after the first success would be skipped.
		for (const std::string& path : paths)
			loaded = ParseFile(path) || loaded;

		if (!loaded)
		{
			pendingLines_.clear();
			VEK_LOG_INFO("- Failure.");
			if (name.find('-') != std::string::npos)
			{
				// The family has no '-', so this recurses at most once: "zh-Hans" tries "zh", then
				// gives up. The callback goes along and is queued by the inner call, not here as
				// well.
				const std::string family = FamilyOf(name);
				VEK_LOG_INFO("Try language family: " << family);
				return LoadLanguage(family, callback, resultQueue);
			}
			if (callback)
				resultQueue.Enqueue([callback] { callback(false); });
			return false;
		}

		VEK_LOG_INFO("- Success (uses space word wrap? " << (name == "ja" || name == "zh-Hans" ? 0 : 1) << ")");
		// On the main thread the new lines are current when this returns; elsewhere true only
		// means that they were read and the exchange is queued. That job holds a reference to
		// resultQueue, which must live until it has run.
		if (Thread::IsMainThread())
			ApplyLoadedLanguage(name, callback, resultQueue);
		else
			MainQueue().Enqueue([this, name, callback, &resultQueue] { ApplyLoadedLanguage(name, callback, resultQueue); });
		return true;
	}

	void LocalizationHandler::LoadLanguageAsync(const Callback& callback, IWorkQueue& resultQueue)
	{
		// The name is taken now, on the caller's thread, so that the worker never
		// reads what the menu may store next.
		const std::string name = requestedLanguage_;
		auto job = [this, name, callback, &resultQueue] {
			// A load that throws still reports, so a caller waiting behind a
			// popup is never left waiting; the worker then logs the error.
			try
			{
				LoadLanguage(name, callback, resultQueue);
			}
			catch (...)
			{
				if (callback)
					resultQueue.Enqueue([callback] { callback(false); });
				throw;
			}
		};
		if (ThreadedWorkQueue* worker = WorkQueues::GetThreadedQueue())
			worker->Enqueue(job);
		else
			job();
	}

	void LocalizationHandler::ApplyLoadedLanguage(
		const std::string& language, const Callback& callback, IWorkQueue& resultQueue)
	{
		lines_.swap(pendingLines_);
		// The name and the wrap flag are set before the event, so that listeners laying out their
		// texts again see the new values.
		currentLanguage_ = language;
		usesSpaceWordWrap_ = language != "ja" && language != "zh-Hans";
		languageChanged.Fire();
		// The old lines go here, on the main thread that read them, once the
		// listeners have looked their texts up again.
		pendingLines_.clear();
		if (callback)
			resultQueue.Enqueue([callback] { callback(true); });
	}

	// Rewrites the field from front to back; an escape is two characters in and one out, so the
	// write position never passes the read position. For example, the 11 characters "a ""b"" c"
	// become the 7 characters a "b" c: the outer quotes are cut off and each inner pair becomes
	// one.
	const_string_range LocalizationHandler::UnescapeField(char* field, std::size_t size)
	{
		if (size == 0)
			return const_string_range(field, 0u);
		char* begin = field;
		char* end = field + size;
		if (*field == '"')
		{
			// The search backwards ends at field[0] at the latest, which is a quote; a field of
			// that single quote gives an empty text.
			char* lastQuote = end - 1;
			while (*lastQuote != '"')
				--lastQuote;
			begin = field + 1;
			end = lastQuote > field ? lastQuote : begin;
		}

		// Copied before the loop overwrites the bytes, and only when a quote is inside, since only
		// then can the warning need it.
		std::string original;
		if (std::find(begin, end, '"') != end)
			original.assign(field, size);
		char* out = begin;
		for (char* in = begin; in < end; ++in)
		{
			if (*in == '"' && in + 1 < end && in[1] == '"')
			{
				*out++ = '"';
				++in;
			}
			else if (*in == '\\' && in + 1 < end && in[1] == 'n')
			{
				*out++ = '\n';
				++in;
			}
			else
			{
				if (*in == '"')
					VEK_LOG_WARNING("Stray \" in \"" << original
													 << "\"; quotes must be in encapsulated strings and doubled");
				*out++ = *in;
			}
		}
		return const_string_range(begin, static_cast<std::uint32_t>(out - begin));
	}

	bool LocalizationHandler::ParseFile(const std::string& path)
	{
		const ProfileTimer timer("LocalizationHandler::ParseFile");
		SharedByteArray bytes;
		const int size = FileHandler::ReadFile(path, bytes, FileHandler::RootPath::Bundle, false);
		if (size <= 0)
		{
			VEK_LOG_ERROR(path << " has no data");
			return false;
		}

		const bool debugMerge = LanguageLongestSwitch || LanguageShortestSwitch;
		// The keys this file has replaced: each at most once per file.
		HashSetRH<mapped_const_string_ref> overwritten;
		bool heldLine = false;
		std::int32_t row = 0;
		char* text = reinterpret_cast<char*>(bytes.get());
		for (const const_string_range& rawLine : SplitLines(const_string_range(text, static_cast<std::uint32_t>(size))))
		{
			++row;
			std::size_t length = rawLine.size();
			// Tabs are trimmed too, so a key followed by just a tab shrinks to one field and is
			// rejected below; with "" after the tab the line is valid and its text empty.
			while (length > 0 && IsLineEndSpace(rawLine.data()[length - 1]))
				--length;
			if (length == 0 || rawLine.data()[0] == '#')
				continue;
			heldLine = true;
			char* line = const_cast<char*>(rawLine.data());
			// Kept for the messages, because unescaping changes the bytes of the line.
			const std::string lineText(line, length);

			const_string_range rest(line, length);
			const_string_range fields[3];
			std::size_t count = 0;
			// Runs on to a fourth field, which is counted but not stored, so that a line with
			// three tabs ends with a count of 4 and is rejected.
			while (!rest.empty() && count <= 3)
			{
				const const_string_range field = SplitAtTab(rest);
				if (count < 3)
					fields[count] = field;
				++count;
			}
			if (count < 2 || count > 3)
			{
				VEK_LOG_ERROR("Bad line \"" << lineText << "\", row " << row
											<< ": invalid number of tokens. Make sure there are exactly two tabs and 3 "
											   "strings of text per line.");
				continue;
			}

			auto unescape = [&](const const_string_range& field) {
				return UnescapeField(const_cast<char*>(field.data()), field.size());
			};
			// The key is interned and the text copied because both ranges point into bytes, which
			// this method holds only until it ends.
			const mapped_const_string_ref key = InternStringRange(unescape(fields[0]));
			const const_string_range value = unescape(fields[1]);

			const auto inserted = pendingLines_.Insert(key, value.ToStdString());
			if (inserted.second)
				continue;
			std::string& stored = inserted.first->second;
			if (debugMerge)
			{
				std::string candidate = value.ToStdString();
				// With both switches set, the longest text is kept. Only a strictly longer one
				// replaces, so of two equally long texts the one read first stays.
				if (LanguageLongestSwitch)
				{
					if (CountCodePoints(candidate) > CountCodePoints(stored))
						stored = std::move(candidate);
				}
				else if (!candidate.empty() && CountCodePoints(candidate) < CountCodePoints(stored))
				{
					stored = std::move(candidate);
				}
				continue;
			}
			if (!overwritten.Insert(key).second)
			{
				VEK_LOG_ERROR("Bad line \"" << lineText << "\", row " << row << ": key already registered.");
				continue;
			}
			stored = value.ToStdString();
		}
		return heldLine;
	}
}
