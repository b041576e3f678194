#pragma once

#include "Common/Graphics/FontLayout.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Definitions/CutsceneDefinition.h"

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Font;
	class IMusicPlayer;
	class Indicator;
	class MenuComponents;
	class ParticleEffect;
	class ParticleManager;
	class Sprite;
	class SystemComponents;
	struct DrawContext;
	struct UpdateContext;
	struct UserInput;

	struct CutsceneSubtitleLine
	{
		std::string key;
		float start = 0.0f;
		float duration = 0.0f;
	};

	struct CutsceneSoundCue
	{
		std::string name;
		float time = 0.0f;
		bool played = false;
	};

	// A descendant that shows a particle effect while it is visible.
	struct CutsceneParticleSpawner
	{
		Sprite* sprite = nullptr;
		std::string effectName;
		std::vector<std::shared_ptr<ParticleEffect>> instances;
		bool active = false;
		bool loop = false;
	};

	struct CutsceneCameraShake
	{
		Sprite* sprite = nullptr;
		float amplitude = 0.0f;
		float speed = 0.0f;
	};

	struct CutsceneBackgroundChange
	{
		float time = 0.0f;
		CutsceneBackground background;
	};

	// Plays a sprite-set movie behind the front-end menus: the frame tags of
	// its sprite become a timeline of sound cues, subtitles, background
	// changes and the credits, ranking and loop segments, and its owner hears
	// through four events when a segment begins and when the cutscene has
	// ended. The operations are virtual so that a test's double stands in.
	// Main thread only.
	class CutscenePlayer
	{
	public:
		using Factory =
			std::function<std::unique_ptr<CutscenePlayer>(const CutsceneDefinition&, SystemComponents&)>;
		// Makes the effect of a "particle" descendant; empty for one it lacks.
		using EffectMaker = std::function<std::shared_ptr<ParticleEffect>(const std::string&)>;

		// The player for the definition, made by the installed factory (the
		// game's, or a test's); none without one, which the owner treats as a
		// cutscene not found.
		static std::unique_ptr<CutscenePlayer> Create(const CutsceneDefinition& definition,
			SystemComponents& components);
		static Factory factory;
		// The factory the game installs.
		static std::unique_ptr<CutscenePlayer> MakeDefault(const CutsceneDefinition& definition,
			SystemComponents& components);

		// Loads the sprite and builds the timeline. Without an effect maker the
		// particle effects come from the program's particle set.
		CutscenePlayer(const CutsceneDefinition& definition, SystemComponents& components,
			EffectMaker effectMaker = {});
		virtual ~CutscenePlayer();
		CutscenePlayer(const CutscenePlayer&) = delete;
		CutscenePlayer& operator=(const CutscenePlayer&) = delete;

		// Starts the music and the sprite; the owner then sets ready.
		virtual void Begin();
		// Nothing before ready; the end is announced here.
		virtual void Update(UpdateContext& context);
		// One view's picture: in view 0 the background, the sprite through the
		// cutscene camera with its particles (inside the bloom pass when the
		// definition asks for bloom), the bars, the subtitle strip and text;
		// black in the other views; then in every view the closing fade and,
		// in the prompt's view, the skip prompt. Black everywhere once ended.
		virtual void Draw(DrawContext& context);
		// True when the input was used; the owner offers it only in the end game.
		virtual bool HandleInput(UserInput& input);
		// Jumps to the definition's skip tag when it lies ahead.
		virtual void SkipToTag();
		// Ends the cutscene after a fade of that many seconds (none for 0 or less).
		virtual void Finish(float fadeSeconds);
		// Waits for the next of the credits, ranking and loop segments ahead.
		virtual void ChooseNextSegment();
		virtual void ClearPendingSegment();
		// A menu of the owner's has gone from over the cutscene, or covers it.
		virtual void ShowLogo();
		virtual void HideLogo();

		// The skip prompt's opacity for its timer: it fades in and out over its
		// 3 seconds.
		static float PromptAlpha(float promptTimer);

		Event<> CreditsReached;
		Event<> RankingReached;
		Event<> LoopReached;
		Event<> Finished;

		const CutsceneDefinition* definition;
		SystemComponents& components;
		std::vector<CutsceneSubtitleLine> subtitleLines;
		std::vector<CutsceneSoundCue> soundCues;
		std::vector<CutsceneParticleSpawner> particleSpawners;
		float time = 0.0f;
		float promptTimer = 0.0f;
		float promptAlpha = 0.0f;
		// The "SoundVolume" setting, followed while the cutscene plays so that
		// a change in the options reaches a voice already speaking.
		float soundVolume = 1.0f;
		// The voice player holds the sound volume: a cue has set it since the
		// beginning, and the end has not yet put it back to 1.
		bool voiceAtSoundVolume = false;
		bool subtitlesEnabled = true;
		// The key of the subtitle on screen; empty for none.
		std::string shownSubtitleKey;
		// Counts each time a subtitle was laid out anew.
		int subtitleLayouts = 0;
		// The subtitles' font, "body_medium"; none without the font set.
		const Font* subtitleFont = nullptr;
		// The subtitle on screen; none while no line shows.
		FontLayoutPtr subtitleLayout;
		// The black bar behind the subtitles: one line high at the bottom of
		// view 0.
		fpRect subtitleStrip;
		// The player's own widget services, for the skip prompt.
		std::unique_ptr<MenuComponents> menuComponents;
		// The button prompt of the action "skip"; none without an asset cache.
		std::unique_ptr<Indicator> skipPrompt;
		boost::intrusive_ptr<Sprite> sprite;
		// Set by the owner once it has begun the player and listens to it.
		bool ready = false;
		bool finished = false;
		bool finishHandled = false;
		// The closing fade to black: its length and how much of it has run;
		// no fade while the length is 0.
		float fadeDuration = 0.0f;
		float fadeElapsed = 0.0f;
		bool segmentStarted = false;
		float skipTime = 0.0f;
		float creditsStart = 0.0f;
		float creditsEnd = 0.0f;
		float rankingStart = 0.0f;
		float rankingEnd = 0.0f;
		float loopStart = 0.0f;
		float loopEnd = 0.0f;
		float pendingStart = 0.0f;
		float pendingEnd = 0.0f;
		mapped_const_string_ref pendingMusic;
		float pendingVolume = 1.0f;
		Event<>* pendingEvent = nullptr;
		Sprite* logo = nullptr;
		int logoIdleEnd = 0;
		bool logoShown = false;
		float shakePhase = 0.0f;
		float shakeAmplitude = 0.0f;
		std::vector<CutsceneCameraShake> cameraShakes;
		std::vector<Sprite*> forceAspectSprites;
		bool forceAspectActive = false;
		// The current background's texture name; empty before the first change.
		std::string backgroundTexture;
		Texture background;
		std::vector<CutsceneBackgroundChange> backgroundChanges;
		int backgroundIndex = -1;
		fpVector2 backgroundOffset{0.0f, 0.0f};

	private:
		void Load();
		void BuildTimeline();
		void ReadInstanceProperties(Sprite& descendant);
		void RestartSprite();
		void UpdateSegment(float dt);
		void UpdateParticles(float dt);
		void UpdateShakes(float dt);
		void UpdateBackground(const UpdateContext& context);
		void UpdateSubtitles();
		void PlayDueCues();
		void DrawBackground(DrawContext& frame, const fpRect& view);
		void DrawScene(DrawContext& frame, float scale);
		void DrawSubtitles(DrawContext& frame);
		void DrawPrompt(DrawContext& frame);
		void UpdatePrompt(float dt);
		bool HasFade() const { return fadeDuration > 0.0f; }
		IMusicPlayer* Music() const;
		IMusicPlayer* Voice() const;

		void OnSoundVolumeChanged(float volume);

		EffectMaker effectMaker_;
		std::shared_ptr<ParticleManager> particles_;
		EventConnection soundVolumeChange_;
	};
}
