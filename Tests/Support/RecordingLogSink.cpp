/*
 * Collects formatted log lines and their levels for tests to query, and can install a log handler
 * for the length of a test. The sink callback and the queries share one state whose mutex guards
 * the list; queries return copies or counts, so no caller holds on to the list after the lock is
 * gone.
 */
#include "Support/RecordingLogSink.h"

#include "Posix/System/LocalTime.h"

#include <gtest/gtest.h>

namespace vek::test
{
	RecordingLogSink::RecordingLogSink(LogHandler& handler, LogHandler::LevelType minimumLevel,
		const LogPattern& pattern)
		: state_(std::make_shared<State>())
	{
		// The handler outlives nothing it cannot reach: the callback shares the state.
		std::shared_ptr<State> state = state_;
		handler.AddSink(
			[state](const std::string& line, const LogHandler::LevelType& level) {
				std::lock_guard<std::mutex> lock(state->mutex);
				state->entries.push_back({line, level});
			},
			pattern, LogHandler::AllChannels, minimumLevel);
	}

	std::vector<RecordingLogSink::Entry> RecordingLogSink::Entries() const
	{
		std::lock_guard<std::mutex> lock(state_->mutex);
		return state_->entries;
	}

	std::vector<std::string> RecordingLogSink::Lines() const
	{
		std::lock_guard<std::mutex> lock(state_->mutex);
		std::vector<std::string> lines;
		lines.reserve(state_->entries.size());
		for (const Entry& entry : state_->entries)
			lines.push_back(entry.line);
		return lines;
	}

	std::vector<std::string> RecordingLogSink::Lines(LogHandler::LevelType minimumLevel) const
	{
		std::lock_guard<std::mutex> lock(state_->mutex);
		std::vector<std::string> lines;
		for (const Entry& entry : state_->entries)
		{
			if (entry.level >= minimumLevel)
				lines.push_back(entry.line);
		}
		return lines;
	}

	std::size_t RecordingLogSink::Count() const
	{
		std::lock_guard<std::mutex> lock(state_->mutex);
		return state_->entries.size();
	}

	std::size_t RecordingLogSink::CountContaining(std::string_view text) const
	{
		std::lock_guard<std::mutex> lock(state_->mutex);
		std::size_t count = 0;
		// Counts entries, not occurrences: a line with the text twice adds one. An empty text
		// matches every line.
		for (const Entry& entry : state_->entries)
			if (entry.line.find(text) != std::string::npos)
				++count;
		return count;
	}

	void RecordingLogSink::Clear()
	{
		std::lock_guard<std::mutex> lock(state_->mutex);
		state_->entries.clear();
	}

	LogCapture::LogCapture(bool debugOutput) : handler_(new LogHandler(&GetSystemTimeAsFileTime, debugOutput))
	{
		// This check does not stop the constructor: the test is marked as failed, and the new
		// handler still replaces the installed one.
		EXPECT_EQ(LogHandler::Instance(), nullptr) << "a LogHandler is already installed";
		LogHandler::SetInstance(handler_);
		sink_ = std::make_unique<RecordingLogSink>(*handler_);
	}

	LogCapture::~LogCapture()
	{
		// Uninstalled first, so that Instance no longer gives out the handler while it is being
		// deleted. The sink is destroyed after this body and touches only its shared state.
		LogHandler::SetInstance(nullptr);
		delete static_cast<AbstractSingleton<LogHandler>*>(handler_);
	}
}
