#pragma once

#include "Common/Shared/AbstractSingleton.h"
#include "Common/Shared/LogPattern.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vek
{
	// Thrown by LogFatal once the entry is logged; what() is the message alone.
	class FatalError : public std::runtime_error
	{
	public:
		explicit FatalError(const std::string& message) : std::runtime_error(message) {}
	};

	// The program-wide log: hands every entry to the sinks that accept it. Any
	// thread may log. The constructor adds the debug-output sink (standard
	// error); the file log adds the other.
	class LogHandler : public AbstractSingleton<LogHandler>
	{
	public:
		enum LevelType : std::int32_t
		{
			LevelAll = 0,  // as a minimum level: every entry
			LevelInfo = 1,
			LevelWarning = 2,
			LevelError = 3,
			LevelFatal = 4,
		};

		// The one channel, "Generic", and the channel number that listens to all.
		static constexpr std::int32_t GenericChannel = 0;
		static constexpr std::int32_t AllChannels = 1;

		using Callback = std::function<void(const std::string& line, const LevelType& level)>;
		// Writes out what a sink has buffered; run under the sink table's lock.
		using FlushCallback = std::function<void()>;
		// The current time as a file time (see Posix/System/LocalTime.h).
		using Clock = std::function<std::uint64_t()>;

		struct Sink;
		struct SinkTable;

		LogHandler();
		// A clock other than the system's, and optionally no debug-output sink:
		// for tests that stamp entries with a known time or keep standard error
		// quiet.
		explicit LogHandler(Clock clock, bool addDebugOutputSink = true);
		~LogHandler() override;

		// Adds a sink with copies of the callback and the pattern; returns its id
		// (the first sink gets 1). The pattern's directives %1% to %7% are the
		// message (with its newline), the source file's base name, the line, the
		// channel name, the level name, the place text ("File.cpp:12", at most 25
		// characters) and the local time of day; a pattern may use any of them.
		// Sinks are never removed.
		std::int32_t AddSink(const Callback& callback, const LogPattern& pattern, std::int32_t channel,
			LevelType minimumLevel, const FlushCallback& flush = {});

		// Formats the entry for every sink that accepts it. The line a callback
		// gets lives in a buffer the handler reuses: valid for the call only.
		void Dispatch(LevelType level, std::string_view message, const char* file, std::int32_t line,
			const char* levelName);

		// Runs every sink's flush callback under the sink table's lock, so a flush
		// never overlaps a line another thread is writing.
		void FlushSinks();

		// The debug-output sink's callback and its pattern: the place text
		// right-aligned in 25 columns, the level name right-aligned in 7.
		static void WriteToDebugOutput(const std::string& line, const LevelType& level);
		static LogPattern DebugOutputPattern();

	private:
		std::unique_ptr<SinkTable> table_;
		Clock clock_;
	};

	// The part of a path after its last '/' or '\', whichever comes later.
	std::string_view LogBaseName(const char* path);

	// Logs through the LogHandler; without one, writes
	// "<file>:<line> <level name>: <message>" to the debug output.
	void LogMessage(LogHandler::LevelType level, std::string_view message, const char* file, std::int32_t line,
		const char* levelName);

	// Logs at "FATAL" to every sink, flushes the sinks and throws FatalError.
	[[noreturn]] void LogFatal(const char* file, std::int32_t line, std::string_view message);

	// The text of one entry as the macros below write it: a stream with the
	// default formatting state over a buffer of the calling thread that keeps
	// its room, so a warm thread's entry allocates nothing. An entry written
	// while the thread is writing another (a value whose << logs) gets a buffer
	// of its own.
	class LogLine
	{
	public:
		class Buffer;

		LogLine();
		~LogLine();
		LogLine(const LogLine&) = delete;
		LogLine& operator=(const LogLine&) = delete;

		std::ostream& Stream() { return stream_; }
		std::string_view Text() const;

	private:
		std::unique_ptr<Buffer> own_;
		Buffer* buffer_;
		std::ostream stream_;
	};

	// Writes a UTF-8 text to standard error in one piece. It never logs, so a
	// sink may call it while the sink table's lock is held.
	void WriteDebugOutput(const char* text);
}

// The call sites' way to log: the message is anything that can be streamed,
// joined with <<, and ends with a newline added here.
//     VEK_LOG_ERROR("Missing definition: " << name);
// (Prefixed: <syslog.h> already defines LOG_INFO, LOG_WARNING and LOG_ERR.)
#define VEK_LOG_AT(level, levelName, message) \
	do \
	{ \
		::vek::LogLine vekLogLine_; \
		vekLogLine_.Stream() << message << '\n'; \
		::vek::LogMessage(level, vekLogLine_.Text(), __FILE__, __LINE__, levelName); \
	} while (false)

#define VEK_LOG_INFO(message) VEK_LOG_AT(::vek::LogHandler::LevelInfo, "INFO", message)
#define VEK_LOG_WARNING(message) VEK_LOG_AT(::vek::LogHandler::LevelWarning, "WARNING", message)
#define VEK_LOG_ERROR(message) VEK_LOG_AT(::vek::LogHandler::LevelError, "ERROR", message)

// Never returns: throws FatalError after logging.
#define VEK_LOG_FATAL(message) \
	do \
	{ \
		::vek::LogLine vekLogLine_; \
		vekLogLine_.Stream() << message << '\n'; \
		::vek::LogFatal(__FILE__, __LINE__, vekLogLine_.Text()); \
	} while (false)
