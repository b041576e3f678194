#include "Common/Shared/Log.h"

#include "Common/Shared/Mutex.h"
#include "Posix/System/LocalTime.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <streambuf>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr std::size_t PlaceTextWidth = 25;
		constexpr int LevelNameWidth = 7;
		constexpr const char* GenericChannelName = "Generic";
		// Room a line buffer starts with: most entries fit, so few ever grow one.
		constexpr std::size_t LineRoom = 512;

		// The line's digits, in a buffer of the caller's.
		std::string_view LineDigits(std::int32_t line, std::array<char, 16>& digits)
		{
			const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), line);
			return {digits.data(), static_cast<std::size_t>(result.ptr - digits.data())};
		}

		// The base name cut so that name, ':' and the line fit 25 characters.
		std::string_view PlaceText(std::string_view baseName, std::string_view digits,
			std::array<char, PlaceTextWidth + 16>& place)
		{
			const std::size_t room = digits.size() + 1 < PlaceTextWidth ? PlaceTextWidth - digits.size() - 1 : 0;
			const std::size_t nameSize = std::min(baseName.size(), room);
			std::memcpy(place.data(), baseName.data(), nameSize);
			place[nameSize] = ':';
			std::memcpy(place.data() + nameSize + 1, digits.data(), digits.size());
			return {place.data(), nameSize + 1 + digits.size()};
		}
	}

	// Appends whatever is streamed to a string that keeps its room.
	class LogLine::Buffer : public std::streambuf
	{
	public:
		Buffer() { text.reserve(LineRoom); }

		std::string text;
		bool busy = false;

	protected:
		int_type overflow(int_type c) override
		{
			if (!traits_type::eq_int_type(c, traits_type::eof()))
				text.push_back(traits_type::to_char_type(c));
			return traits_type::not_eof(c);
		}

		std::streamsize xsputn(const char* s, std::streamsize count) override
		{
			text.append(s, static_cast<std::size_t>(count));
			return count;
		}
	};

	namespace
	{
		// Set when the thread's buffer is destroyed at the thread's end, so that
		// an entry logged after it (a later destructor's) gets one of its own.
		thread_local bool threadBufferGone = false;

		struct ThreadBuffer
		{
			~ThreadBuffer() { threadBufferGone = true; }
			LogLine::Buffer buffer;
		};

		LogLine::Buffer* FreeThreadBuffer()
		{
			if (threadBufferGone)
				return nullptr;
			thread_local ThreadBuffer threadBuffer;
			return threadBuffer.buffer.busy ? nullptr : &threadBuffer.buffer;
		}

		LogLine::Buffer* TakeBuffer(std::unique_ptr<LogLine::Buffer>& own)
		{
			LogLine::Buffer* buffer = FreeThreadBuffer();
			if (buffer == nullptr)
			{
				own = std::make_unique<LogLine::Buffer>();
				buffer = own.get();
			}
			buffer->busy = true;
			buffer->text.clear();
			return buffer;
		}
	}

	LogLine::LogLine() : buffer_(TakeBuffer(own_)), stream_(buffer_) {}

	LogLine::~LogLine() { buffer_->busy = false; }

	std::string_view LogLine::Text() const { return buffer_->text; }

	struct LogHandler::Sink
	{
		std::int32_t id = 0;
		LogPattern pattern;
		Callback callback;
		FlushCallback flush;
		std::int32_t channel = 0;
		// One minimum level per channel.
		std::vector<LevelType> minimumLevels;
	};

	struct LogHandler::SinkTable
	{
		std::map<std::int32_t, Sink> sinks;
		std::int32_t idCounter = 0;
		std::int32_t channelCount = 1;
		// Held for the whole of a dispatch, sink callbacks included: that is what
		// keeps the lines of two threads apart. Not re-entrant, so no callback may
		// log.
		Mutex lock;
		// Each sink's line is built here in turn; the lock guards it too.
		std::string line;
	};

	LogHandler::LogHandler() : LogHandler(&GetSystemTimeAsFileTime) {}

	LogHandler::LogHandler(Clock clock, bool addDebugOutputSink)
		: table_(std::make_unique<SinkTable>()), clock_(std::move(clock))
	{
		table_->line.reserve(LineRoom);
		if (addDebugOutputSink)
			AddSink(&LogHandler::WriteToDebugOutput, DebugOutputPattern(), AllChannels, LevelAll);
	}

	LogHandler::~LogHandler() = default;

	std::int32_t LogHandler::AddSink(const Callback& callback, const LogPattern& pattern, std::int32_t channel,
		LevelType minimumLevel, const FlushCallback& flush)
	{
		Mutex::ScopedLock lock(table_->lock);
		Sink sink{.id = ++table_->idCounter,
			.pattern = pattern,
			.callback = callback,
			.flush = flush,
			.channel = channel,
			.minimumLevels = std::vector<LevelType>(static_cast<std::size_t>(table_->channelCount), minimumLevel)};
		const std::int32_t id = sink.id;
		table_->sinks.emplace(id, std::move(sink));
		return id;
	}

	void LogHandler::Dispatch(LevelType level, std::string_view message, const char* file, std::int32_t line,
		const char* levelName)
	{
		Mutex::ScopedLock lock(table_->lock);

		const std::int32_t channel = GenericChannel;
		auto accepts = [&](const Sink& sink) {
			return (sink.channel == table_->channelCount || sink.channel == channel)
				&& sink.minimumLevels[static_cast<std::size_t>(channel)] <= level;
		};
		bool anyAccepts = false;
		for (const auto& entry : table_->sinks)
			anyAccepts = anyAccepts || accepts(entry.second);
		// An entry nobody wants costs a lock and a scan, no text.
		if (!anyAccepts)
			return;

		// Every field is built once per entry, on the stack: the time of day is
		// short enough for the string's own room.
		const std::string_view baseName = LogBaseName(file);
		std::array<char, 16> digits;
		const std::string_view lineText = LineDigits(line, digits);
		std::array<char, PlaceTextWidth + 16> placeText;
		const std::string_view place = PlaceText(baseName, lineText, placeText);
		const std::string time = FormatLocalTime(clock_());
		const std::array<std::string_view, LogPattern::FieldCount> fields = {message, baseName, lineText,
			GenericChannelName, levelName != nullptr ? levelName : "", place, time};

		for (auto& entry : table_->sinks)
		{
			Sink& sink = entry.second;
			if (!accepts(sink))
				continue;
			table_->line.clear();
			sink.pattern.AppendTo(table_->line, fields);
			sink.callback(table_->line, level);
		}
	}

	void LogHandler::FlushSinks()
	{
		Mutex::ScopedLock lock(table_->lock);
		for (auto& entry : table_->sinks)
			if (entry.second.flush)
				entry.second.flush();
	}

	void LogHandler::WriteToDebugOutput(const std::string& line, const LevelType&)
	{
		WriteDebugOutput(line.c_str());
	}

	LogPattern LogHandler::DebugOutputPattern()
	{
		LogPattern pattern("%6% %5%: %1%");
		pattern.RightAlign(LogPattern::Place, static_cast<std::int32_t>(PlaceTextWidth));
		pattern.RightAlign(LogPattern::Level, LevelNameWidth);
		return pattern;
	}

	std::string_view LogBaseName(const char* path)
	{
		if (path == nullptr)
			return {};
		const char* slash = std::strrchr(path, '/');
		const char* backslash = std::strrchr(path, '\\');
		const char* last = slash > backslash ? slash : backslash;
		return last != nullptr ? std::string_view(last + 1) : std::string_view(path);
	}

	void LogMessage(LogHandler::LevelType level, std::string_view message, const char* file, std::int32_t line,
		const char* levelName)
	{
		if (LogHandler* handler = LogHandler::Instance())
		{
			handler->Dispatch(level, message, file, line, levelName);
			return;
		}
		std::stringstream text;
		text << (file != nullptr ? file : "") << ":" << line << " " << (levelName != nullptr ? levelName : "") << ": "
			 << message;
		WriteDebugOutput(text.str().c_str());
	}

	void LogFatal(const char* file, std::int32_t line, std::string_view message)
	{
		if (LogHandler* handler = LogHandler::Instance())
		{
			handler->Dispatch(LogHandler::LevelFatal, message, file, line, "FATAL");
			// The file log's buffer reaches the disk before anything unwinds.
			handler->FlushSinks();
		}
		else
		{
			std::stringstream text;
			text << (file != nullptr ? file : "") << ":" << line << " FATAL: " << message;
			WriteDebugOutput(text.str().c_str());
		}
		throw FatalError(std::string(message));
	}

	void WriteDebugOutput(const char* text)
	{
		if (text == nullptr)
			return;
		// One call per line: stdio's own lock keeps lines from different threads
		// whole even when no LogHandler serialises them.
		std::fwrite(text, 1, std::strlen(text), stderr);
		std::fflush(stderr);
	}
}
