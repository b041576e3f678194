#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vek
{
	// The program's music, as the game drives it: one piece at a time, with
	// fades between pieces. Held by std::shared_ptr; a player hands weak
	// references to itself to the events it listens to.
	class IMusicPlayer : public std::enable_shared_from_this<IMusicPlayer>
	{
	public:
		virtual ~IMusicPlayer() = default;

		// Fades the piece out over the time (at once for 0 or less) and forgets
		// any piece queued to follow.
		virtual void Stop(float fadeTime) = 0;
		// Opens the piece by name; the piece already loaded is kept as it is.
		virtual void Load(const std::string& music) = 0;
		// Starts the loaded piece, looping when loop is exactly 1, fading in
		// over the time.
		virtual void Play(std::int32_t loop, float fadeInTime) = 0;
		// Fades the current piece out and the named one in over the time;
		// switching to the piece already playing changes nothing.
		virtual void Switch(const std::string& music, std::int32_t loop, float fadeTime) = 0;
		virtual void SetPaused(bool paused) = 0;
		virtual bool IsPlaying() const = 0;
		// The caller's volume; absolute bypasses the music-volume setting.
		virtual void SetVolume(float volume, bool absolute) = 0;
	};
}
