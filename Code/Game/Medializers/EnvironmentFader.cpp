/*
 * Mixes a level's music on two decks. The setters mostly record wishes in slots and flags, and
 * Update turns them into deck calls: it waits out the delay and the pause, lets a running fade go
 * on or cuts it, otherwise picks a slot, and then has UpdateFade or UpdateSteady set the volumes.
 * A faded start plays on the back deck while the front one sinks, and the two swap roles at the
 * end. Zone music borrows the back deck between fades.
 */
#include "Game/Medializers/EnvironmentFader.h"

#include "Common/Audio/IMusicPlayer.h"
#include "Common/Audio/Playback/AudioDefinition.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Thread/Thread.h"
#include "Game/Definitions/Constants.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		const Constants::Music& Timing()
		{
			static const Constants defaults;
			return (Constants::Current ? *Constants::Current : defaults).music;
		}

		// The silence cue stops the deck unless the music cues give it a
		// volume of its own.
		bool IsSilence(const mapped_const_string_ref& name)
		{
			if (name.empty())
				return true;
			return name.ToStdString() == "silent" && AudioDefinition::GetMusicVolume("silent") == 1.0f;
		}
	}

	EnvironmentFader::EnvironmentFader(IMusicPlayer* firstDeck, IMusicPlayer* secondDeck)
		: decks_{firstDeck, secondDeck}
	{
		zones_.max_load_factor(1.0f);
	}

	EnvironmentFader::~EnvironmentFader()
	{
		if (!Thread::IsMainThread())
			return;
		for (IMusicPlayer* deck : decks_)
			if (deck)
			{
				deck->Stop(0.0f);
				deck->SetVolume(1.0f, false);
			}
	}

	void EnvironmentFader::Stop(int deck, float fadeTime) const
	{
		if (IMusicPlayer* player = Deck(deck))
			player->Stop(fadeTime);
	}

	void EnvironmentFader::SetVolume(int deck, float volume) const
	{
		if (IMusicPlayer* player = Deck(deck))
			player->SetVolume(volume, false);
	}

	bool EnvironmentFader::IsPlaying(int deck) const
	{
		const IMusicPlayer* player = Deck(deck);
		return player && player->IsPlaying();
	}

	void EnvironmentFader::SetSlot(std::optional<MusicRequest>& slot, mapped_const_string_ref name, float fadeTime,
		int32_t loop)
	{
		if (name.empty())
		{
			slot.reset();
			return;
		}
		// Asking again for the same music keeps the slot as it is, with its first fade time and
		// loop, so a repeated call does not restart anything.
		if (slot && slot->name == name)
			return;
		slot = MusicRequest{name, fadeTime, 0.0f, AudioDefinition::GetMusicVolume(name.ToStdString()), loop};
	}

	bool EnvironmentFader::FadingIn() const { return current_ && current_->fadeTime > current_->elapsed; }

	void EnvironmentFader::SetMusicCue(mapped_const_string_ref cue)
	{
		resetMark = false;
		SetSlot(levelMusic_, cue, Timing().crossFade, 1);
	}

	void EnvironmentFader::SetNoLightCue(mapped_const_string_ref cue)
	{
		// A lamp-out music replaced while it still fades in would leave the
		// decks between two pieces: the fade starts over.
		const bool changes = !noLightMusic_ ? !cue.empty() : noLightMusic_->name != cue;
		// Tested before SetSlot, which overwrites the old name that the running fade is compared
		// with.
		if (changes && noLightMusic_ && FadingIn() && current_->name == noLightMusic_->name)
			restartPending_ = true;
		SetSlot(noLightMusic_, cue, Timing().noLightCrossFade, 1);
	}

	void EnvironmentFader::SetAlarmCue(mapped_const_string_ref cue) { SetSlot(alarmMusic_, cue, Timing().alarmCrossFade, 1); }

	void EnvironmentFader::SetNoLight(bool noLight)
	{
		if (resetMark)
			return;
		// The lamp's return matters to a running fade only when that fade brings in the lamp-out
		// music; Update then cuts it rather than finishing it first.
		if (noLight_ && !noLight && noLightMusic_ && FadingIn() && current_->name == noLightMusic_->name)
			restartPending_ = true;
		noLight_ = noLight;
	}

	void EnvironmentFader::SetAlarm(bool alarm)
	{
		if (resetMark)
			return;
		if (alarm_ && !alarm && alarmMusic_ && FadingIn() && current_->name == alarmMusic_->name)
			restartPending_ = true;
		alarm_ = alarm;
	}

	void EnvironmentFader::SetPendingEnvironment(mapped_const_string_ref name, bool loop, float fadeTime, bool skipFade)
	{
		if (name.empty())
		{
			overrideMusic_.reset();
			return;
		}
		if (overrideMusic_ && overrideMusic_->name == name)
			return;
		SetSlot(overrideMusic_, name, fadeTime >= 0.0f ? fadeTime : Timing().crossFade, loop ? 1 : 0);
		if (fadeTime == 0.0f)
			restartPending_ = true;
		skipFade_ = skipFade;
	}

	void EnvironmentFader::SetZone(EntityId entity, mapped_const_string_ref music, float weight)
	{
		if (resetMark)
			return;
		if (weight <= 0.0f)
		{
			zones_.erase(entity);
			return;
		}
		const auto found = zones_.find(entity);
		if (found != zones_.end() && found->second.name == music)
		{
			// A zone keeps its weight in fadeTime, not seconds. UpdateSteady leaves 1 - weight for
			// the music beneath, so the weight should not exceed 1.
			found->second.fadeTime = weight;
			return;
		}
		zones_[entity] = MusicRequest{music, weight, 0.0f, AudioDefinition::GetMusicVolume(music.ToStdString()), 1};
	}

	void EnvironmentFader::SetPaused(bool paused)
	{
		if (paused)
		{
			const float fadeOut = Timing().fadeOut;
			// An empty request has no fade time and counts as silence, so StartMusic stops both
			// decks over the fade-out. The slots stay filled, and with current_ empty the
			// selection later starts its music anew.
			StartMusic(MusicRequest{});
			current_.reset();
			previous_.reset();
			if (zoneMusic_)
			{
				Stop(back_, fadeOut);
				zoneMusic_.reset();
			}
			zones_.clear();
			delay_ = fadeOut;
		}
		paused_ = paused;
	}

	void EnvironmentFader::Reset()
	{
		// The level, lamp-out and alarm slots and current_ are left as they are, so the music goes
		// on until Update chooses another.
		resetMark = true;
		overrideMusic_.reset();
		zones_.clear();
		zoneMusic_.reset();
	}

	// With a fade time the music starts on the back deck, nearly silent, and the front deck plays
	// on for UpdateFade to lower. Without one it replaces the music on the front deck at its cue
	// volume, and the back deck is stopped. The callers set current_ and previous_ themselves.
	void EnvironmentFader::StartMusic(const MusicRequest& request)
	{
		const bool fading = request.fadeTime > 0.0f;
		const int incoming = fading ? back_ : front_;
		const int outgoing = fading ? front_ : back_;
		const float fadeOut = Timing().fadeOut;
		if (IsSilence(request.name))
			Stop(incoming, fadeOut);
		else if (IMusicPlayer* deck = Deck(incoming))
		{
			deck->Load(request.name.ToStdString());
			deck->Play(request.loop, 0.0f);
			deck->SetVolume(request.volume, false);
		}
		if (fading)
			SetVolume(incoming, 0.01f);
		else
			Stop(outgoing, fadeOut);
	}

	void EnvironmentFader::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		if (delay_ > 0.0f)
		{
			delay_ -= dt;
			return;
		}
		if (paused_)
			return;

		// No new choice is made during a fade, since both decks are in use: an alarm raised
		// halfway through waits for the end unless a restart is pending.
		if (FadingIn())
		{
			if (restartPending_)
			{
				// Both decks go quiet; the next update selects afresh.
				StartMusic(MusicRequest{});
				restartPending_ = false;
				current_.reset();
				previous_.reset();
				SwapDecks();
				return;
			}
		}
		else
		{
			const std::optional<MusicRequest>* wanted = nullptr;
			if (alarm_ && alarmMusic_)
				wanted = &alarmMusic_;
			else if (overrideMusic_)
				wanted = &overrideMusic_;
			else if (noLight_ && noLightMusic_)
				wanted = &noLightMusic_;
			else if (levelMusic_)
				wanted = &levelMusic_;

			// Zones are blended only over a chosen music, so the return below leaves them out too.
			if (!wanted)
			{
				if (current_)
				{
					StartMusic(MusicRequest{});
					current_.reset();
					previous_.reset();
				}
				return;
			}
			const MusicRequest& slot = **wanted;
			// Slots are compared by name: if the level cue and the override name the same music,
			// moving between them starts nothing.
			if (!current_ || current_->name != slot.name)
			{
				if (wanted == &levelMusic_ && previous_ && previous_->name == slot.name)
				{
					// The level music still runs on the back deck: fade it
					// back in where it is.
					previous_ = current_;
					current_ = slot;
					current_->elapsed = 0.0f;
				}
				else
				{
					const MusicRequest started = slot;
					StartMusic(started);
					previous_ = current_;
					current_ = started;
					// The override's own start keeps the flag; the next other music started here
					// uses it up. With a fade time of 2 seconds elapsed begins at 1.9, so 0.1
					// seconds remain.
					if (skipFade_ && !(overrideMusic_ && overrideMusic_->name == current_->name))
					{
						skipFade_ = false;
						current_->elapsed = current_->fadeTime - 0.1f;
					}
				}
			}
		}

		if (FadingIn())
			UpdateFade(dt);
		else
			UpdateSteady(dt);
		EndPlayOnce();
	}

	void EnvironmentFader::UpdateFade(float dt)
	{
		MusicRequest& current = *current_;
		current.elapsed += dt;
		// A skipped fade of no length is over rather than dividing by it.
		const float t = current.fadeTime > 0.0f ? std::clamp(current.elapsed / current.fadeTime, 0.0f, 1.0f) : 1.0f;
		SetVolume(front_, (1.0f - t) * ambienceLevel * (previous_ ? previous_->volume : 1.0f));
		SetVolume(back_, ambienceLevel * t * current.volume);
		if (current.elapsed < current.fadeTime)
			return;
		// The level music keeps running under what replaced it, so that a
		// short alarm or lamp-out can hand back to it where it was.
		const bool keepOutgoing = levelMusic_ && (!previous_ || previous_->name == levelMusic_->name);
		if (!keepOutgoing)
		{
			Stop(front_, 0.0f);
			previous_.reset();
		}
		SwapDecks();
	}

	void EnvironmentFader::UpdateSteady(float dt)
	{
		const float fadeOut = Timing().fadeOut;
		const float currentVolume = current_ ? current_->volume : 1.0f;
		if (!zones_.empty() && !noLight_)
		{
			restartPending_ = false;
			const MusicRequest* strongest = nullptr;
			// The weights do not add up: only the strongest zone sounds, and of equal ones the
			// first met in the map.
			for (const auto& [entity, zone] : zones_)
				if (!strongest || zone.fadeTime > strongest->fadeTime)
					strongest = &zone;
			const float weight = strongest->fadeTime;
			if (!zoneMusic_ || zoneMusic_->name != strongest->name)
			{
				zoneMusic_ = MusicRequest{strongest->name, weight, 0.0f, strongest->volume, 1};
				previous_ = zoneMusic_;
				if (IMusicPlayer* deck = Deck(back_))
				{
					deck->Load(strongest->name.ToStdString());
					// A faint zone starts as faint as it is.
					deck->Play(1, weight < 0.1f ? 0.0f : fadeOut);
				}
			}
			zoneMusic_->fadeTime = weight;
			SetVolume(front_, currentVolume * ambienceLevel * (1.0f - weight));
			SetVolume(back_, zoneMusic_->volume * ambienceLevel * weight);
			return;
		}
		if (zoneMusic_ && !noLight_)
		{
			// A zone's elapsed time counts only here, once no zone is left. With a last weight of
			// 0.8 and a fade-out of 2 seconds, one second gives a share of 0.8 * (1 - 1 / 2) =
			// 0.4: the music is back at 0.6 of its volume and the zone down to 0.4.
			zoneMusic_->elapsed += dt;
			// No fade-out time: the zone stops at once rather than dividing
			// by it.
			const float share = fadeOut > 0.0f ? zoneMusic_->fadeTime * (1.0f - zoneMusic_->elapsed / fadeOut) : 0.0f;
			if (share < 0.02f)
			{
				Stop(back_, 0.0f);
				zoneMusic_.reset();
				previous_.reset();
				return;
			}
			SetVolume(front_, currentVolume * ambienceLevel * (1.0f - share));
			SetVolume(back_, zoneMusic_->volume * ambienceLevel * share);
			return;
		}
		SetVolume(front_, ambienceLevel * currentVolume);
		restartPending_ = false;
		if (previous_ && IsPlaying(back_))
		{
			Stop(back_, fadeOut);
			previous_.reset();
		}
	}

	// Drops a play-once override when the deck tested for it no longer plays, so that the next
	// update can choose lamp-out or level music again. In the second case other music, such as the
	// alarm's, has already replaced it, and current_ goes on untouched.
	void EnvironmentFader::EndPlayOnce()
	{
		if (current_ && current_->loop == 0 && overrideMusic_ && overrideMusic_->name == current_->name)
		{
			if (!IsPlaying(front_))
			{
				overrideMusic_.reset();
				current_.reset();
			}
		}
		else if (previous_ && previous_->loop == 0 && overrideMusic_ && overrideMusic_->name == previous_->name)
		{
			if (!IsPlaying(back_))
			{
				overrideMusic_.reset();
				previous_.reset();
			}
		}
	}
}
