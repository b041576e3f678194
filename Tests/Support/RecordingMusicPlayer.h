#pragma once

#include "Common/Audio/IMusicPlayer.h"

#include <sstream>
#include <string>
#include <vector>

namespace vek::test
{
	// A music player that plays nothing and writes each call into its log as
	// a short line ("load X", "play 1 0", "stop 2", "volume 0.5"), for tests of
	// what drives the music. It plays from Play until Stop; a test ends a
	// piece by clearing playing.
	class RecordingMusicPlayer : public IMusicPlayer
	{
	public:
		void Stop(float fadeTime) override
		{
			Add("stop", fadeTime);
			playing = false;
		}
		void Load(const std::string& music) override
		{
			log.push_back("load " + music);
			loaded = music;
		}
		void Play(std::int32_t loop, float fadeInTime) override
		{
			std::ostringstream line;
			line << "play " << loop << ' ' << fadeInTime;
			log.push_back(line.str());
			playing = true;
		}
		void Switch(const std::string& music, std::int32_t, float) override { log.push_back("switch " + music); }
		void SetPaused(bool paused) override { log.push_back(paused ? "pause" : "resume"); }
		bool IsPlaying() const override { return playing; }
		void SetVolume(float value, bool) override
		{
			volume = value;
			++volumeCalls;
		}

		// The log since the last call, which empties it.
		std::vector<std::string> Take()
		{
			std::vector<std::string> taken;
			taken.swap(log);
			return taken;
		}

		std::vector<std::string> log;
		std::string loaded;
		bool playing = false;
		// The last volume set; volumes are not logged, they change every update.
		float volume = 1.0f;
		int volumeCalls = 0;

	private:
		void Add(const char* what, float value)
		{
			std::ostringstream line;
			line << what << ' ' << value;
			log.push_back(line.str());
		}
	};
}
