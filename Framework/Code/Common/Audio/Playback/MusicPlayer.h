#pragma once

#include "Common/Audio/IMusicDriver.h"
#include "Common/Audio/IMusicPlayer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vek
{
	class Variant;

	// The music player over one driver: the name of the current piece, fades
	// in and out, a switch that fades the current piece out before the next
	// one starts (pieces never overlap), pausing, and a gain made of the
	// "MusicVolume" setting (times 0.35), the caller's volume and silence while
	// the window has lost the focus. Main thread only; owned by a
	// std::shared_ptr before Initialize.
	class MusicPlayer : public IMusicPlayer
	{
	public:
		explicit MusicPlayer(std::shared_ptr<IMusicDriver> driver);

		// Reads "MusicVolume" and listens to its changes and to the window
		// focus for as long as the player lives.
		void Initialize();
		// Once per frame: runs the fades, starts a queued piece once the
		// fade-out ended, sends the gain and wakes the driver.
		void Update(float timeStep);

		void Stop(float fadeTime) override;
		void Load(const std::string& music) override;
		void Play(std::int32_t loop, float fadeInTime) override;
		void Switch(const std::string& music, std::int32_t loop, float fadeTime) override;
		void SetPaused(bool paused) override;
		bool IsPlaying() const override;
		void SetVolume(float volume, bool absolute) override;

		const std::string& GetCurrentMusic() const { return currentMusic_; }
		const std::string& GetQueuedMusic() const { return queuedMusic_; }

	private:
		void ApplyGain();
		void OnMusicVolumeChanged(const Variant& value);
		void OnFocusLost();
		void OnFocusGained();

		float musicVolumeSetting_ = 1.0f;
		float volume_ = 1.0f;
		bool absolute_ = false;
		float fadeOutLeft_ = 0.0f;
		float fadeOutDuration_ = 0.0f;
		float fadeInLeft_ = 0.0f;
		float fadeInDuration_ = 0.0f;
		bool focusMuted_ = false;
		std::string currentMusic_;
		std::string queuedMusic_;
		std::int32_t queuedLoop_ = 0;
		float queuedFadeIn_ = 0.0f;
		std::int32_t loop_ = 0;
		std::shared_ptr<IMusicDriver> driver_;
	};
}
