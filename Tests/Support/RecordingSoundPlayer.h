#pragma once

#include "Common/Audio/ISoundPlayer.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vek::test
{
	// A sound player that plays nothing and keeps every Play call with its
	// arguments, for tests of what starts sounds (sprites, menus, widgets).
	class RecordingSoundPlayer : public ISoundPlayer
	{
	public:
		struct Call
		{
			std::string cue;
			std::int32_t loop = 0;
			fpVector3 position;
			float volume = 0.0f;
			float pitch = 0.0f;
			std::int32_t reserved = 0;
		};

		// Answers each call with the next handle, from 1 (0 while refusing).
		std::int32_t Play(const std::string& cue, std::int32_t loop, const fpVector3& position, float volume,
			float pitch, std::int32_t reserved) override
		{
			calls.push_back({cue, loop, position, volume, pitch, reserved});
			return refusing ? 0 : static_cast<std::int32_t>(calls.size());
		}

		// The cues played, in order.
		std::vector<std::string> Cues() const
		{
			std::vector<std::string> cues;
			for (const Call& call : calls)
				cues.push_back(call.cue);
			return cues;
		}

		void LoadGroup(const std::string& group) override
		{
			std::lock_guard<std::mutex> hold(groupsLock);
			loadedGroups.push_back(group);
		}

		std::vector<std::string> LoadedGroups() const
		{
			std::lock_guard<std::mutex> hold(groupsLock);
			return loadedGroups;
		}

		void Stop(std::int32_t handle) override { stopped.push_back(handle); }
		void StopAll() override { ++stopAllCount; }
		void SetPitch(std::int32_t handle, float pitch) override { pitches.push_back({handle, pitch}); }
		void SetVolumeAndPosition(std::int32_t handle, const fpVector3& position, float volume) override
		{
			moves.push_back({handle, position, volume});
		}
		// Only the handles the test lists sound; with playsUntilStopped every
		// handle given out sounds until it is stopped.
		bool IsPlaying(std::int32_t handle) const override
		{
			if (playsUntilStopped)
				return handle > 0 && handle <= static_cast<std::int32_t>(calls.size()) &&
					std::find(stopped.begin(), stopped.end(), handle) == stopped.end();
			return std::find(playing.begin(), playing.end(), handle) != playing.end();
		}
		// The last volume sent for the handle; -1 when none was.
		float LastVolume(std::int32_t handle) const
		{
			for (auto move = moves.rbegin(); move != moves.rend(); ++move)
				if (move->handle == handle)
					return move->volume;
			return -1.0f;
		}
		void Update(UpdateContext&) override { ++updateCount; }

		struct Move
		{
			std::int32_t handle = 0;
			fpVector3 position;
			float volume = 0.0f;
		};

		std::vector<Call> calls;
		std::vector<std::int32_t> stopped;
		int stopAllCount = 0;
		std::vector<std::pair<std::int32_t, float>> pitches;
		std::vector<Move> moves;
		int updateCount = 0;
		std::vector<std::int32_t> playing;
		bool playsUntilStopped = false;
		bool refusing = false;
		// LoadGroup runs on the worker thread.
		mutable std::mutex groupsLock;
		std::vector<std::string> loadedGroups;
	};
}
