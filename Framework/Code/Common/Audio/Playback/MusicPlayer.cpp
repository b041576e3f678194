/*
 * Turns play, stop and switch requests into driver commands and works out the gain from the volume
 * setting, the caller's volume, the focus and two fades. Update has to run every frame: it counts
 * the fades down, starts the queued piece when a fade-out ends, and wakes the driver last. A fade
 * runs while its remaining time is above zero. Initialize needs the player to be owned by a
 * shared_ptr already, because it calls shared_from_this.
 */
#include "Common/Audio/Playback/MusicPlayer.h"

#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Variant.h"
#include "Common/System/SystemEvents.h"

#include <optional>

namespace vek
{
	namespace
	{
		constexpr const char* MusicVolumeSetting = "MusicVolume";
		constexpr const char* LostFocusPauseSetting = "Game.LostFocusPause";
		// The share of the setting's range that music gets next to sounds.
		constexpr float MusicLevel = 0.35f;
	}

	MusicPlayer::MusicPlayer(std::shared_ptr<IMusicDriver> driver) : driver_(std::move(driver)) {}

	void MusicPlayer::Initialize()
	{
		SettingsHandler* settings = SettingsHandler::Instance();
		if (settings)
			musicVolumeSetting_ = settings->GetFloat(MusicVolumeSetting);
		ApplyGain();

		const std::shared_ptr<MusicPlayer> self = std::static_pointer_cast<MusicPlayer>(shared_from_this());
		if (settings)
			settings->GetChangeEvent(MusicVolumeSetting).Connect(self, &MusicPlayer::OnMusicVolumeChanged);
		if (SystemEvents* events = SystemEvents::Instance())
		{
			events->focusLost.Connect(self, &MusicPlayer::OnFocusLost);
			events->focusGained.Connect(self, &MusicPlayer::OnFocusGained);
		}
	}

	void MusicPlayer::ApplyGain()
	{
		float fade = 1.0f;
		if (fadeOutLeft_ > 0.0f && fadeOutDuration_ > 0.0f)
			fade = fadeOutLeft_ / fadeOutDuration_;
		if (fadeInLeft_ > 0.0f && fadeInDuration_ > 0.0f)
			fade *= 1.0f - fadeInLeft_ / fadeInDuration_;
		// With a setting of 0.8 and a volume of 1, the level is 0.8 * 0.35 = 0.28; halfway through
		// a fade-out the driver gets 0.14. An absolute volume skips the setting and the music
		// share but is still faded and muted.
		float level = absolute_ ? volume_ : musicVolumeSetting_ * MusicLevel * volume_;
		if (focusMuted_)
			level = 0.0f;
		driver_->SetVolume(level * fade);
	}

	void MusicPlayer::OnMusicVolumeChanged(const Variant& value)
	{
		// A value without a number form keeps the volume as it was.
		if (const std::optional<float> volume = value.ToFloat())
			musicVolumeSetting_ = *volume;
		ApplyGain();
	}

	// The focus handlers leave the gain to the next Update.
	void MusicPlayer::OnFocusLost()
	{
		driver_->Command(MusicCommand_FocusLost);
		const SettingsHandler* settings = SettingsHandler::Instance();
		focusMuted_ = DefinitionTable<FrameworkConstants>::Instance().GetDefault().allowLostFocusPause && settings
			&& settings->GetBool(LostFocusPauseSetting);
	}

	void MusicPlayer::OnFocusGained()
	{
		driver_->Command(MusicCommand_FocusRegained);
		focusMuted_ = false;
	}

	void MusicPlayer::Stop(float fadeTime)
	{
		if (fadeTime > 0.0f)
		{
			VEK_LOG_INFO("Fading out music: " << currentMusic_);
			// The driver plays on for now; Update sends the stop command when the time has run
			// out.
			fadeOutDuration_ = fadeOutLeft_ = fadeTime;
		}
		else
		{
			VEK_LOG_INFO("Stopping music: " << currentMusic_);
			driver_->Command(MusicCommand_Stop);
		}
		queuedMusic_.clear();
	}

	void MusicPlayer::Load(const std::string& music)
	{
		VEK_LOG_INFO("Loading music: " << music);
		if (music == currentMusic_)
			return;
		driver_->Open(music);
		currentMusic_ = music;
	}

	void MusicPlayer::Play(std::int32_t loop, float fadeInTime)
	{
		VEK_LOG_INFO("Playing music: " << currentMusic_);
		// Ends a running fade-out, which would otherwise stop the newly started piece when it ran
		// out.
		fadeOutLeft_ = 0.0f;
		fadeInDuration_ = fadeInLeft_ = fadeInTime;
		// Sent before the play command, so that a fade-in starts from silence and not from the
		// previous level.
		ApplyGain();
		driver_->Command(loop == 1 ? MusicCommand_PlayLooping : MusicCommand_PlayOnce);
		loop_ = loop;
	}

	void MusicPlayer::Switch(const std::string& music, std::int32_t loop, float fadeTime)
	{
		if (!driver_->IsPlaying())
		{
			Load(music);
			Play(loop, fadeTime);
			return;
		}
		const bool fadingOut = fadeOutLeft_ > 0.0f;
		// Nothing to do if the piece is playing on, or is fading out but already queued to start
		// again.
		if (music == currentMusic_ && (!fadingOut || queuedMusic_ == music))
			return;
		if (music == currentMusic_ && fadeTime > 0.0f)
		{
			// The fade reverses: the level climbs back from where it is.
			fadeInDuration_ = fadeOutDuration_;
			// With 0.5 s left of a 2 s fade-out the level is 0.25; a fade-in with 1.5 s of 2 s
			// left gives 1 - 0.75 = 0.25, so there is no jump.
			fadeInLeft_ = fadeOutDuration_ - fadeOutLeft_;
			fadeOutDuration_ = fadeOutLeft_ = 0.0f;
			queuedMusic_.clear();
			ApplyGain();
			return;
		}
		if (fadeTime <= 0.0f)
		{
			// Without a fade there is no fade-out to wait for: queuing the piece
			// for its end would leave the music silent.
			Stop(0.0f);
			fadeOutLeft_ = 0.0f;
			Load(music);
			Play(loop, 0.0f);
			return;
		}
		Stop(fadeTime);
		// Set after Stop, which clears the queue.
		queuedMusic_ = music;
		queuedLoop_ = loop;
		queuedFadeIn_ = fadeTime;
	}

	void MusicPlayer::SetPaused(bool paused)
	{
		if (paused)
			driver_->Command(MusicCommand_Pause);
		else
			driver_->Command(loop_ == 1 ? MusicCommand_PlayLooping : MusicCommand_PlayOnce);
	}

	bool MusicPlayer::IsPlaying() const { return driver_->IsPlaying(); }

	void MusicPlayer::SetVolume(float volume, bool absolute)
	{
		if (volume == volume_ && absolute == absolute_)
			return;
		volume_ = volume;
		absolute_ = absolute;
		driver_->SetVolumeMode(absolute);
		ApplyGain();
	}

	void MusicPlayer::Update(float timeStep)
	{
		if (fadeOutLeft_ > 0.0f)
		{
			fadeOutLeft_ -= timeStep;
			if (fadeOutLeft_ <= 0.0f)
			{
				fadeOutLeft_ = -1.0f;
				// Taken out before Stop, which would clear it.
				const std::string next = std::move(queuedMusic_);
				Stop(0.0f);
				if (!next.empty())
				{
					Load(next);
					Play(queuedLoop_, queuedFadeIn_);
				}
			}
		}
		if (fadeInLeft_ > 0.0f)
		{
			fadeInLeft_ -= timeStep;
			if (fadeInLeft_ < 0.0f)
				fadeInLeft_ = 0.0f;
		}
		ApplyGain();
		driver_->Update();
	}
}
