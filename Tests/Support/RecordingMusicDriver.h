#pragma once

#include "Common/Audio/IMusicDriver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek::test
{
	// A music driver that plays nothing and keeps what it was told: the pieces
	// opened, the commands, every gain and the wake-ups. It reports playing the
	// way a driver does between its passes: from a play command until a stop,
	// a pause or an Open.
	class RecordingMusicDriver : public IMusicDriver
	{
	public:
		void Open(const std::string& music) override
		{
			opened.push_back(music);
			playing = false;
		}
		void Command(std::int32_t command) override
		{
			commands.push_back(command);
			if (command == MusicCommand_PlayOnce || command == MusicCommand_PlayLooping)
				playing = true;
			else if (command == MusicCommand_Stop || command == MusicCommand_Pause)
				playing = false;
		}
		void SetVolume(float gain) override { gains.push_back(gain); }
		void SetVolumeMode(bool absolute) override { modes.push_back(absolute); }
		void Update() override { ++updates; }
		bool IsPlaying() const override { return playing; }

		float LastGain() const { return gains.empty() ? -1.0f : gains.back(); }

		std::vector<std::string> opened;
		std::vector<std::int32_t> commands;
		std::vector<float> gains;
		std::vector<bool> modes;
		int updates = 0;
		bool playing = false;
	};
}
