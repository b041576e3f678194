#pragma once

#include "Common/Audio/IRumblePlayer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vek::test
{
	// A rumble player that keeps every call. Handles count from 1 in the order
	// of Play; a rumble plays until the test finishes it or it is stopped.
	class RecordingRumblePlayer : public IRumblePlayer
	{
	public:
		struct Call
		{
			std::string name;
			RumbleSource source;
		};
		struct Aim
		{
			std::uint32_t handle = 0;
			RumbleSource source;
		};

		std::uint32_t Play(const std::string& name, const RumbleSource& source) override
		{
			calls.push_back({name, source});
			const auto handle = static_cast<std::uint32_t>(calls.size());
			playing.push_back(handle);
			return handle;
		}
		void SetSource(std::uint32_t handle, const RumbleSource& source) override { aims.push_back({handle, source}); }
		void Stop(std::uint32_t handle) override
		{
			stopped.push_back(handle);
			Finish(handle);
		}
		void StopAll() override { playing.clear(); }
		bool IsPlaying(std::uint32_t handle) const override
		{
			++isPlayingCalls;
			return std::find(playing.begin(), playing.end(), handle) != playing.end();
		}
		// The rumble has run out.
		void Finish(std::uint32_t handle) { std::erase(playing, handle); }
		std::size_t CallCount() const { return calls.size() + aims.size() + stopped.size() + isPlayingCalls; }

		std::vector<Call> calls;
		std::vector<Aim> aims;
		std::vector<std::uint32_t> stopped;
		std::vector<std::uint32_t> playing;
		mutable std::size_t isPlayingCalls = 0;
	};
}
