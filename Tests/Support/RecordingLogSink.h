#pragma once

#include "Common/Shared/Log.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vek::test
{
	// A log sink that keeps every line it is given, for tests that assert on what
	// was logged. Lines are formatted with DefaultPattern unless told otherwise:
	// "ERROR: the message\n". Safe to read while other threads log, and safe to
	// destroy before the LogHandler it is attached to (which cannot remove it).
	class RecordingLogSink
	{
	public:
		static constexpr const char* DefaultPattern = "%5%: %1%";

		struct Entry
		{
			std::string line;
			LogHandler::LevelType level;
		};

		explicit RecordingLogSink(LogHandler& handler, LogHandler::LevelType minimumLevel = LogHandler::LevelAll,
			const LogPattern& pattern = DefaultPattern);

		std::vector<Entry> Entries() const;
		std::vector<std::string> Lines() const;
		// Lines of entries at or above the level.
		std::vector<std::string> Lines(LogHandler::LevelType minimumLevel) const;
		std::size_t Count() const;
		// Lines that contain text anywhere.
		std::size_t CountContaining(std::string_view text) const;
		bool Contains(std::string_view text) const { return CountContaining(text) > 0; }
		void Clear();

	private:
		struct State
		{
			mutable std::mutex mutex;
			std::vector<Entry> entries;
		};
		std::shared_ptr<State> state_;
	};

	// Makes a LogHandler the program's instance for its own lifetime, with a
	// recording sink on it: the usual way a test watches what code logs. The
	// handler has no debug-output sink unless asked, so tests stay quiet.
	class LogCapture
	{
	public:
		explicit LogCapture(bool debugOutput = false);
		~LogCapture();
		LogCapture(const LogCapture&) = delete;
		LogCapture& operator=(const LogCapture&) = delete;

		LogHandler& Handler() { return *handler_; }
		RecordingLogSink& Sink() { return *sink_; }

		std::vector<std::string> Lines() const { return sink_->Lines(); }
		// What went wrong: the lines at WARNING and above, without the INFO chatter
		// of start-up code (thread counts, mounted folders).
		std::vector<std::string> Problems() const { return sink_->Lines(LogHandler::LevelWarning); }
		bool Contains(std::string_view text) const { return sink_->Contains(text); }
		std::size_t CountContaining(std::string_view text) const { return sink_->CountContaining(text); }

	private:
		LogHandler* handler_;
		std::unique_ptr<RecordingLogSink> sink_;
	};
}
