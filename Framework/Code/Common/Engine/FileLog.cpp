#include "Common/Engine/FileLog.h"

#include "Posix/Engine/FileHandler.h"

#include <cstdint>
#include <fstream>
#include <mutex>

namespace vek::FileLog
{
	namespace
	{
		constexpr int PlaceTextWidth = 25;

		struct State
		{
			// Taken inside the sink table's lock (the sink writes and flushes under
			// it) and alone by Create, Close and direct calls; Create releases it
			// before it touches the LogHandler, so the order is always the same.
			std::mutex lock;
			std::ofstream stream;
			// Counts the opens. A sink writes only while the file it was added for
			// is the open one: the LogHandler never removes a sink, and a Create
			// after a Close must not leave two sinks writing each line.
			std::uint64_t session = 0;
		};

		State& GetState()
		{
			static State state;
			return state;
		}

		// Built before the program's entry runs, so it outlives anything that logs.
		[[maybe_unused]] State& stateAtStartUp = GetState();

		LogPattern FilePattern()
		{
			LogPattern pattern("%6% %5%: %1%");
			pattern.RightAlign(LogPattern::Place, PlaceTextWidth);
			return pattern;
		}
	}

	void Create(const std::string& fileName)
	{
		LogHandler* handler = LogHandler::Instance();
		// Without a LogHandler no entry could reach the file.
		if (handler == nullptr)
			return;
		const std::string fullPath = FileHandler::GetFullPath(fileName, FileHandler::RootPath::SaveData);
		std::uint64_t session = 0;
		{
			State& state = GetState();
			std::lock_guard<std::mutex> lock(state.lock);
			if (state.stream.is_open())
				return;
			state.stream.clear();
			// The path is UTF-8 already, which is what this platform's files take.
			// Other processes may read and write the file while it is open.
			state.stream.open(fullPath, std::ios::out | std::ios::trunc);
			if (!state.stream.is_open())
			{
				state.stream.clear();
				return;
			}
			session = ++state.session;
		}

		const LogHandler::Callback write = [session](const std::string& line, const LogHandler::LevelType&) {
			State& state = GetState();
			std::lock_guard<std::mutex> lock(state.lock);
			if (state.session == session && state.stream.is_open())
				state.stream << line;
		};
		handler->AddSink(write, FilePattern(), LogHandler::AllChannels, LogHandler::LevelAll, &Flush);
		VEK_LOG_INFO("FileLog created: " << fullPath);
	}

	bool IsOpen()
	{
		State& state = GetState();
		std::lock_guard<std::mutex> lock(state.lock);
		return state.stream.is_open();
	}

	void WriteLine(const std::string& line, const LogHandler::LevelType&)
	{
		State& state = GetState();
		std::lock_guard<std::mutex> lock(state.lock);
		if (state.stream.is_open())
			state.stream << line;
	}

	void Flush()
	{
		State& state = GetState();
		std::lock_guard<std::mutex> lock(state.lock);
		if (state.stream.is_open())
			state.stream.flush();
	}

	void Close()
	{
		State& state = GetState();
		std::lock_guard<std::mutex> lock(state.lock);
		if (!state.stream.is_open())
			return;
		state.stream.flush();
		state.stream.close();
	}
}
