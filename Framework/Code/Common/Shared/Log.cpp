#include "Common/Shared/Log.h"

#include "Common/Shared/Mutex.h"
#include "Posix/System/LocalTime.h"

#include <boost/format.hpp>

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <map>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr std::size_t PlaceTextWidth = 25;
		constexpr int LevelNameWidth = 7;
		constexpr const char* GenericChannelName = "Generic";
	}

	struct LogHandler::Sink
	{
		std::int32_t id = 0;
		boost::format pattern;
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
	};

	LogHandler::LogHandler() : LogHandler(&GetSystemTimeAsFileTime) {}

	LogHandler::LogHandler(Clock clock, bool addDebugOutputSink)
		: table_(std::make_unique<SinkTable>()), clock_(std::move(clock))
	{
		if (addDebugOutputSink)
			AddSink(&LogHandler::WriteToDebugOutput, DebugOutputPattern(), AllChannels, LevelAll);
	}

	LogHandler::~LogHandler() = default;

	std::int32_t LogHandler::AddSink(const Callback& callback, const boost::format& pattern, std::int32_t channel,
		LevelType minimumLevel, const FlushCallback& flush)
	{
		Mutex::ScopedLock lock(table_->lock);
		Sink sink;
		sink.id = ++table_->idCounter;
		sink.pattern = pattern;
		// Patterns use only some of the seven arguments; every other error stays one.
		sink.pattern.exceptions(boost::io::all_error_bits ^ (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
		sink.callback = callback;
		sink.flush = flush;
		sink.channel = channel;
		sink.minimumLevels.assign(static_cast<std::size_t>(table_->channelCount), minimumLevel);
		const std::int32_t id = sink.id;
		table_->sinks.emplace(id, std::move(sink));
		return id;
	}

	void LogHandler::Dispatch(LevelType level, const std::stringstream& message, const char* file, std::int32_t line,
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

		const std::string text = message.str();
		const std::string baseName = LogBaseName(file);
		const std::string lineText = std::to_string(line);
		const std::string place = LogPlaceText(baseName, line);
		const std::string time = FormatLocalTime(clock_());
		const char* name = levelName != nullptr ? levelName : "";

		for (auto& entry : table_->sinks)
		{
			Sink& sink = entry.second;
			if (!accepts(sink))
				continue;
			sink.pattern.clear();
			sink.pattern % text % baseName % lineText % GenericChannelName % name % place % time;
			sink.callback(sink.pattern.str(), level);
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

	boost::format LogHandler::DebugOutputPattern()
	{
		boost::format pattern("%6% %5%: %1%");
		pattern.modify_item(1, std::setw(static_cast<int>(PlaceTextWidth)));
		pattern.modify_item(2, std::setw(LevelNameWidth));
		return pattern;
	}

	std::string LogBaseName(const char* path)
	{
		if (path == nullptr)
			return {};
		const char* slash = std::strrchr(path, '/');
		const char* backslash = std::strrchr(path, '\\');
		const char* last = slash > backslash ? slash : backslash;
		return last != nullptr ? std::string(last + 1) : std::string(path);
	}

	std::string LogPlaceText(const std::string& baseName, std::int32_t line)
	{
		const std::string digits = std::to_string(line);
		const std::size_t room = PlaceTextWidth - digits.size() - 1;
		return baseName.substr(0, room) + ":" + digits;
	}

	void LogMessage(LogHandler::LevelType level, const std::stringstream& message, const char* file,
		std::int32_t line, const char* levelName)
	{
		if (LogHandler* handler = LogHandler::Instance())
		{
			handler->Dispatch(level, message, file, line, levelName);
			return;
		}
		std::stringstream text;
		text << (file != nullptr ? file : "") << ":" << line << " " << (levelName != nullptr ? levelName : "") << ": "
			 << message.str();
		WriteDebugOutput(text.str().c_str());
	}

	void LogFatal(const char* file, std::int32_t line, const std::stringstream& message)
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
			text << (file != nullptr ? file : "") << ":" << line << " FATAL: " << message.str();
			WriteDebugOutput(text.str().c_str());
		}
		throw FatalError(message.str());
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
