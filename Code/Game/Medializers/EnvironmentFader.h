#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"

#include <boost/unordered_map.hpp>

#include <cstdint>
#include <optional>

namespace vek
{
	class IMusicPlayer;
	struct UpdateContext;

	// Directs the level's music over the program's two music players, the
	// decks: every update it picks the most urgent music that is asked for
	// (alarm, then an override, then the lamp-out music, then the level's),
	// starts it on the other deck and cross-fades the decks; over the chosen
	// music it blends the strongest music zone of an entity near the player.
	// The in-game state owns one and lends it to each game object. A fader
	// without decks keeps its choices and plays nothing. Its calls stay
	// virtual so that tests can put a recording stand-in in its place.
	// Main thread only.
	class EnvironmentFader
	{
	public:
		// One music with its fade: owned by the slot that holds it.
		struct MusicRequest
		{
			mapped_const_string_ref name;
			// Seconds of the cross-fade; in a zone the zone's current weight.
			float fadeTime = 0.0f;
			float elapsed = 0.0f;
			// The cue's music volume (1 when the cue lists none).
			float volume = 1.0f;
			// 1 loops, 0 plays once.
			int32_t loop = 1;
		};

		// Plays nothing.
		EnvironmentFader() = default;
		// Over the two decks, which must outlive the fader; either may be null.
		EnvironmentFader(IMusicPlayer* firstDeck, IMusicPlayer* secondDeck);
		// On the main thread both decks are stopped at once and set back to
		// full volume; elsewhere they are left alone.
		virtual ~EnvironmentFader();
		EnvironmentFader(const EnvironmentFader&) = delete;
		EnvironmentFader& operator=(const EnvironmentFader&) = delete;

		virtual void Update(const UpdateContext& time);
		// Music that wins over the lamp-out and level music. A negative fade
		// time takes the constants' cross-fade; exactly 0 cuts a running fade.
		// With skipFade the fade ends almost at once. The same name changes
		// nothing, an empty one clears it.
		virtual void SetPendingEnvironment(mapped_const_string_ref name, bool loop, float fadeTime, bool skipFade);
		// Pausing silences the music and drops the zones; the selection starts
		// again the constants' fade-out after the pause ends.
		virtual void SetPaused(bool paused);
		// An empty cue clears it. The level music also ends the reset phase.
		virtual void SetMusicCue(mapped_const_string_ref cue);
		virtual void SetNoLightCue(mapped_const_string_ref cue);
		virtual void SetAlarmCue(mapped_const_string_ref cue);
		// Ignored while resetMark is set.
		virtual void SetNoLight(bool noLight);
		virtual void SetAlarm(bool alarm);
		// The entity's music zone at the weight; a weight of 0 or less
		// withdraws it. Ignored while resetMark is set.
		virtual void SetZone(EntityId entity, mapped_const_string_ref music, float weight);
		// At a level change: the override and the zones dropped, zone, alarm
		// and lamp-out changes ignored until the next SetMusicCue. The decks
		// play on.
		virtual void Reset();

		// What the front deck plays (or the back deck fades in), and what
		// fades out or is kept for a return.
		const std::optional<MusicRequest>& GetCurrent() const { return current_; }
		const std::optional<MusicRequest>& GetPrevious() const { return previous_; }
		const std::optional<MusicRequest>& GetZoneMusic() const { return zoneMusic_; }
		// The deck holding the current music once a fade is over: 0 the first
		// deck given, 1 the second.
		int GetFrontIndex() const { return front_; }

		// Set by a reset; cleared when a level is entered.
		bool resetMark = false;
		// Multiplies the volume of everything the fader plays: 1 normal, 0
		// while a scripted transmission blanks the screen.
		float ambienceLevel = 1.0f;

	private:
		// Empty request: silence.
		void StartMusic(const MusicRequest& request);
		void SetSlot(std::optional<MusicRequest>& slot, mapped_const_string_ref name, float fadeTime, int32_t loop);
		bool FadingIn() const;
		void UpdateFade(float dt);
		void UpdateSteady(float dt);
		void EndPlayOnce();

		IMusicPlayer* Deck(int index) const { return decks_[index]; }
		void Stop(int deck, float fadeTime) const;
		void SetVolume(int deck, float volume) const;
		bool IsPlaying(int deck) const;
		void SwapDecks() { std::swap(front_, back_); }

		IMusicPlayer* decks_[2] = {nullptr, nullptr};
		int front_ = 0;
		int back_ = 1;
		std::optional<MusicRequest> levelMusic_;
		std::optional<MusicRequest> noLightMusic_;
		std::optional<MusicRequest> alarmMusic_;
		std::optional<MusicRequest> overrideMusic_;
		std::optional<MusicRequest> zoneMusic_;
		std::optional<MusicRequest> current_;
		std::optional<MusicRequest> previous_;
		boost::unordered_map<EntityId, MusicRequest> zones_{11};
		bool noLight_ = false;
		bool alarm_ = false;
		bool restartPending_ = false;
		bool skipFade_ = false;
		float delay_ = 0.0f;
		bool paused_ = false;
	};
}
