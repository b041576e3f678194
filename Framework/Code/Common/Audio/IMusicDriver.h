#pragma once

#include <cstdint>
#include <string>

namespace vek
{
	// The commands a music driver takes. Play once and play looping start the
	// open piece, or resume it after a pause; the focus codes are only told.
	enum MusicCommand : std::int32_t
	{
		MusicCommand_PlayOnce = 0,
		MusicCommand_PlayLooping = 1,
		MusicCommand_Stop = 2,
		MusicCommand_Pause = 3,
		MusicCommand_FocusLost = 4,
		MusicCommand_FocusRegained = 5,
	};

	// The low-level music output under a music player: one piece open at a
	// time, commands, a gain and a per-frame wake-up. Every operation returns
	// at once; what it asks for happens at the driver's next pass.
	class IMusicDriver
	{
	public:
		virtual ~IMusicDriver() = default;

		// The piece's name relative to the driver's music folder, normally
		// without an extension. Drops the commands not yet carried out.
		virtual void Open(const std::string& music) = 0;
		// A MusicCommand code; an unknown code is queued and ignored.
		virtual void Command(std::int32_t command) = 0;
		virtual void SetVolume(float gain) = 0;
		// Whether the player's volume is absolute rather than scaled by its
		// setting; no driver does anything with it.
		virtual void SetVolumeMode(bool /*absolute*/) {}
		// Once per frame, after the gain: lets the driver's next pass run now.
		virtual void Update() = 0;
		// True from a play command until a stop, a pause, an Open or the end
		// of a piece played once.
		virtual bool IsPlaying() const = 0;
	};

	// The driver when there is no sound: it takes everything and never plays.
	class NullMusicDriver : public IMusicDriver
	{
	public:
		void Open(const std::string&) override {}
		void Command(std::int32_t) override {}
		void SetVolume(float) override {}
		void Update() override {}
		bool IsPlaying() const override { return false; }
	};
}
