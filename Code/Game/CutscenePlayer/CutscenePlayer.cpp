/*
 * Plays a sprite movie with music, voice cues, subtitles, backgrounds, particles and camera shake.
 * Construction turns frame labels and instance names into timed lists; Begin starts the music and
 * the sprite, and Update then advances a clock, time, by which the lists are read. The clock runs
 * beside the sprite's own frame, so a jump must move both, as the segment loop and SkipToTag do.
 * Finish only marks the end and starts the fade; a later Update stops the players and fires
 * Finished once. Draw leaves the playback as it is.
 */
#include "Game/CutscenePlayer/CutscenePlayer.h"

#include "Common/Audio/IMusicPlayer.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/Indicator.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuProperties.h"
#include "Common/UserInterface/MenuTools.h"
#include "Game/CutscenePlayer/CutsceneLayout.h"
#include "Game/Definitions/MenuDefinition.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/ViewProjection.h"
#include "OpenGL/PostProcess/PostProcessor.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace vek
{
	namespace
	{
		// The movie's frame rate: tags are turned into seconds at this rate.
		constexpr float FramesPerSecond = 60.0f;
		// How long the skip prompt stays up; PromptAlpha's curve spans the same time.
		constexpr float PromptSeconds = 3.0f;
		// The fade after a confirmed skip, then the one after the movie has run out.
		constexpr float SkipFadeSeconds = 0.2f;
		constexpr float EndFadeSeconds = 1.0f;
		constexpr float TrackFadeSeconds = 0.1f;
		// How fast the camera shake's amplitude follows its target, per second.
		constexpr float ShakeFollowRate = 360.0f;
		constexpr const char* SubtitleFontName = "body_medium";
		// Bottom centre ("s").
		constexpr std::int32_t SubtitleAlignment = 5;
		// The renderer's blend modes: premultiplied alpha, and the one the
		// particles add themselves with.
		constexpr std::int32_t AlphaBlend = 1;
		constexpr std::int32_t ParticleBlend = 6;

		// Returns a reference, so the fallback is a static string that outlives the call.
		const std::string& LineOf(const std::string& key)
		{
			static const std::string none;
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			return localization != nullptr ? localization->GetString(key.c_str()) : none;
		}

		MenuSounds DefaultMenuSounds()
		{
			// Without a "default" menu definition the menu components get empty sounds.
			const MenuDefinition* menus = DefinitionTable<MenuDefinition>::Instance().Find(InternString("default"));
			return menus != nullptr ? menus->defaultMenuSounds : MenuSounds{};
		}

		// The view at the index, or none outside the list.
		const Viewport* ViewAt(std::int32_t index)
		{
			const std::vector<Viewport>& views = GetViewports();
			return index >= 0 && static_cast<std::size_t>(index) < views.size() ? &views[static_cast<std::size_t>(index)]
																				  : nullptr;
		}

		// The post-processor when the cutscene asks for bloom and there is one.
		PostProcessor* BloomPass(const CutsceneDefinition& definition)
		{
			return definition.bloomEnabled && PostProcessor::Exists() ? &PostProcessor::Instance() : nullptr;
		}

		// Closes a batch a caller left open, so that each part here starts its
		// own with its blend mode.
		void CloseQuads(DrawContext& frame)
		{
			if (frame.quadBatch != nullptr && frame.quadBatch->IsOpen())
				frame.quadBatch->End();
		}

		// The fallback serves only when there is no settings handler; a name the handler does not
		// know is its own affair.
		float ReadSettingFloat(const char* name, float fallback)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr ? settings->GetFloat(name) : fallback;
		}

		bool ReadSettingBool(const char* name, bool fallback)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr ? settings->GetBool(name) : fallback;
		}

		// A segment needs both of its tags past frame 0; one alone is reported
		// and the pair dropped.
		void CheckSegment(float& start, float& end, const char* warning)
		{
			if (start > 0.0f && end > 0.0f)
				return;
			if (start > 0.0f || end > 0.0f)
				VEK_LOG_WARNING(warning << "\n");
			// 0 stands for no segment from here on: UpdateSegment waits only for a start above 0.
			start = 0.0f;
			end = 0.0f;
		}

		void PlaceEffect(ParticleEffect& effect, const Sprite& sprite)
		{
			const SpriteKeyframe frame = sprite.GetCurrentKeyframe();
			effect.SetPosition(fpVector2{sprite.position.x + frame.offset.x, sprite.position.y + frame.offset.y});
			// An effect takes a single scale, so the sprite's x scale stands for both axes.
			effect.SetScale(sprite.scale.x * frame.scale.x);
			effect.SetRotation(sprite.rotation + 2.0f * frame.rotation);
		}
	}

	CutscenePlayer::Factory CutscenePlayer::factory;

	std::unique_ptr<CutscenePlayer> CutscenePlayer::Create(const CutsceneDefinition& definition,
		SystemComponents& components)
	{
		// Without a factory set the result is null, so the caller has to test it.
		return factory ? factory(definition, components) : nullptr;
	}

	std::unique_ptr<CutscenePlayer> CutscenePlayer::MakeDefault(const CutsceneDefinition& definition,
		SystemComponents& components)
	{
		return std::make_unique<CutscenePlayer>(definition, components);
	}

	// An effect maker passed in replaces the particle manager, which is then not created. The
	// phase starts at random between -3600 and 3600, so that the shake differs from one showing to
	// the next; a random value of 0.25 gives -1800, and without a generator 0.5 gives 0.
	CutscenePlayer::CutscenePlayer(const CutsceneDefinition& definition, SystemComponents& components,
		EffectMaker effectMaker)
		: definition(&definition), components(components), effectMaker_(std::move(effectMaker))
	{
		if (components.fonts != nullptr)
			subtitleFont = components.fonts->GetFont(SubtitleFontName);
		Random* random = GetGlobalRandom();
		const float r = random != nullptr ? random->NextUnit() : 0.5f;
		shakePhase = std::min(r, 0.99999994f) * 7200.0f - 3600.0f;
		Load();
	}

	CutscenePlayer::~CutscenePlayer()
	{
		// The sprite first, so that the flush below lets the set and its
		// textures go.
		skipPrompt.reset();
		subtitleLayout.reset();
		// The spawners and the logo point into the sprite's tree, so they are dropped before it.
		particleSpawners.clear();
		logo = nullptr;
		sprite.reset();
		particles_.reset();
		if (components.assetHandler != nullptr)
			components.assetHandler->Flush(0);
	}

	// Either player may be absent, so each use tests for null. Voice lines have a player of their
	// own, which lets a cue switch tracks without cutting the music.
	IMusicPlayer* CutscenePlayer::Music() const { return components.musicPlayer.get(); }

	IMusicPlayer* CutscenePlayer::Voice() const { return components.secondMusicPlayer.get(); }

	// A cubic curve over the remaining time: 0 at 3 s, 0.875 at 2.25 s, 1 at 1.5 s and back to 0
	// at the end, so the prompt comes and goes quickly and stays nearly solid between.
	float CutscenePlayer::PromptAlpha(float timer)
	{
		const float x = std::fabs(timer - PromptSeconds / 2.0f) / (PromptSeconds / 2.0f);
		return 1.0f - x * x * x;
	}

	// Sets up the menu parts and the subtitle strip first, then the sprite. Every way out after
	// that leaves the sprite null, which Begin turns into an immediate finish.
	void CutscenePlayer::Load()
	{
		menuComponents = std::make_unique<MenuComponents>(components, DefaultMenuSounds());
		// The prompt's glyphs come from the button sprite sets of the cache.
		if (components.assetHandler != nullptr)
			skipPrompt = std::make_unique<Indicator>(*menuComponents, "skip", LineOf("skip"), Indicator::AlignCentre, 0);
		if (const Viewport* view = ViewAt(0))
		{
			// Without a font the strip has no height, and DrawSubtitles leaves the bar out.
			const float line = subtitleFont != nullptr ? static_cast<float>(subtitleFont->lineHeight) : 0.0f;
			const fpRect& r = view->marginRect;
			subtitleStrip = fpRect{r.x, r.Bottom() - line, r.width, line};
		}
		if (components.assetHandler == nullptr || definition->spriteSet.empty())
			return;
		std::shared_ptr<SpriteManager> manager;
		try
		{
			manager = components.assetHandler->Get<SpriteManager>(definition->spriteSet);
		}
		catch (const std::exception& e)
		{
			// A cutscene whose set is missing is skipped, not the front end.
			VEK_LOG_WARNING("Cutscene " << definition->name << " has no sprite set: " << e.what());
		}
		// The catch above also ends here, with the manager still null.
		if (!manager || !manager->IsLoaded() || !manager->GetSet())
			return;
		sprite = manager->CreateSprite(definition->sprite.c_str());
		if (sprite)
			BuildTimeline();
	}

	// Reads the settings an artist wrote into a sprite's instance name and files the sprite under
	// the effects they ask for. The lists keep plain pointers into the tree, valid as long as the
	// main sprite lives.
	void CutscenePlayer::ReadInstanceProperties(Sprite& descendant)
	{
		MenuProperties properties;
		MenuTools::ParseInstanceName(properties, descendant.instance->name);

		// Depth is given in hundredths of a camera unit. The sprite plane lies one unit from the
		// eye, so a depth of 100 doubles the distance and halves the size; anything above 400
		// counts as 400.
		const float depth = std::clamp(properties.GetFloat("depth", 0.0f) / 100.0f, 0.0f, 4.0f);
		descendant.z += depth;

		const std::string effectName = properties.GetString("particle");
		if (!effectName.empty())
		{
			const bool loop = properties.GetBool("loop", false);
			// The particle manager is created for the first sprite that names an effect, so a
			// movie without particles loads none.
			if (!effectMaker_)
			{
				if (!particles_ && components.assetHandler != nullptr)
				{
					particles_ =
						std::make_shared<ParticleManager>(*components.assetHandler, ParticleManager::DefaultSetName);
					particles_->LoadDefinitions();
				}
				if (particles_)
				{
					// The lambda holds its own share of the manager, so the maker does not depend
					// on the member.
					const std::shared_ptr<ParticleManager> manager = particles_;
					effectMaker_ = [manager](const std::string& name) { return manager->CreateEffect(name); };
				}
			}
			if (effectMaker_)
			{
				// Made even for a one-shot effect, where it only shows that the name works: a name
				// that yields nothing gets no spawner.
				if (std::shared_ptr<ParticleEffect> effect = effectMaker_(effectName))
				{
					CutsceneParticleSpawner spawner;
					spawner.sprite = &descendant;
					spawner.effectName = effectName;
					spawner.loop = loop;
					// A looping effect keeps one instance for good; a one-shot one
					// gets a fresh instance at each appearance.
					if (loop)
						spawner.instances.push_back(std::move(effect));
					particleSpawners.push_back(std::move(spawner));
				}
			}
		}

		// Speed is given in thousandths, so the default of 1000 moves the noise phase by 1 per
		// second. The amplitude is in reference units, as ShakeOffset divides it by the reference
		// size.
		if (properties.GetBool("camerashake", false))
			cameraShakes.push_back(CutsceneCameraShake{&descendant, properties.GetFloat("amplitude", 100.0f),
				properties.GetFloat("speed", 1000.0f) / 1000.0f});

		if (properties.GetBool("forceAspectRatio", false))
			forceAspectSprites.push_back(&descendant);
	}

	// Walks the frames once and turns their labels into times. A label that names an entry is
	// taken as that alone; the others are compared with the skip, credits, ranking and loop tags.
	void CutscenePlayer::BuildTimeline()
	{
		sprite->interpolate = 1;
		sprite->SetInterpolation(true);
		// The root is put at a neutral place, since the camera alone frames the picture.
		sprite->scale = fpVector2{1.0f, 1.0f};
		sprite->position = fpVector2{0.0f, 0.0f};
		sprite->z = 0.0f;

		std::vector<Sprite*> descendants;
		sprite->CollectDescendants(descendants);
		for (Sprite* descendant : descendants)
			if (descendant->instance != nullptr)
				ReadInstanceProperties(*descendant);

		// The last frame is never read: the movie stops there, so nothing can
		// start on it.
		const std::map<std::uint32_t, mapped_const_string_ref>& tags = sprite->definition->labelsByFrame;
		for (std::uint32_t frame = 0; frame < sprite->lastFrameIndex; ++frame)
		{
			const auto tagged = tags.find(frame);
			const std::string tag = tagged != tags.end() ? tagged->second.ToStdString() : std::string();
			// Frame 90 becomes 1.5 s.
			const float t = static_cast<float>(frame) / FramesPerSecond;
			if (const CutsceneEntry* entry = definition->FindEntry(tag))
			{
				if (!entry->audio.empty())
					soundCues.push_back(CutsceneSoundCue{entry->audio, t, false});
				// The offset delays the text, not the audio. Lines follow one another: at 2 s with
				// an offset of 0.5 and durations of 3 and 2, they run from 2.5 to 5.5 and from 5.5
				// to 7.5.
				float start = t + entry->startOffset;
				for (const CutsceneTextLine& line : entry->texts)
				{
					subtitleLines.push_back(CutsceneSubtitleLine{line.key, start, line.duration});
					start += line.duration;
				}
				// Frames are visited in order, so this list is sorted by time, which
				// UpdateBackground needs to step through it.
				if (!entry->background.texture.empty())
					backgroundChanges.push_back(CutsceneBackgroundChange{t, entry->background});
				continue;
			}
			if (tag.empty())
				continue;
			if (tag == definition->skipToTag)
				skipTime = t;
			else if (tag == definition->credits.startTag)
				creditsStart = t;
			else if (tag == definition->credits.endTag)
				creditsEnd = t;
			else if (tag == definition->ranking.startTag)
				rankingStart = t;
			else if (tag == definition->ranking.endTag)
				rankingEnd = t;
			else if (tag == definition->loop.startTag)
				loopStart = t;
			else if (tag == definition->loop.endTag)
				loopEnd = t;
		}
		CheckSegment(creditsStart, creditsEnd, "Did not find both credits tags");
		CheckSegment(rankingStart, rankingEnd, "Did not find both ranking tags");
		CheckSegment(loopStart, loopEnd, "Did not find both loop tags");
		ChooseNextSegment();
	}

	// Chooses the segment UpdateSegment waits for. No distances are compared: among the segments
	// whose start still lies ahead the last in the table wins, so the table's order is the
	// priority.
	void CutscenePlayer::ChooseNextSegment()
	{
		ClearPendingSegment();
		struct Candidate
		{
			float start;
			float end;
			const CutsceneSegment& segment;
			Event<>& event;
		};
		// Later candidates win, so the nearest of credits, ranking and loop
		// ahead is waited for first.
		const Candidate candidates[] = {
			{loopStart, loopEnd, definition->loop, LoopReached},
			{rankingStart, rankingEnd, definition->ranking, RankingReached},
			{creditsStart, creditsEnd, definition->credits, CreditsReached},
		};
		for (const Candidate& candidate : candidates)
		{
			if (candidate.start <= time)
				continue;
			pendingStart = candidate.start;
			pendingEnd = candidate.end;
			pendingMusic = InternStdString(candidate.segment.music);
			pendingVolume = candidate.segment.musicVolume;
			// The event is a member of this player, so the pointer stays good as long as the
			// player does.
			pendingEvent = &candidate.event;
		}
	}

	void CutscenePlayer::ClearPendingSegment()
	{
		pendingStart = 0.0f;
		pendingEnd = 0.0f;
		pendingMusic = mapped_const_string_ref();
		pendingVolume = 1.0f;
		pendingEvent = nullptr;
		// Lets the next pending segment fire its event; while set, the event and the music switch
		// are not repeated.
		segmentStarted = false;
	}

	// Puts the sprite and its children back to the first frame. Stopping at the end matters:
	// Update takes the sprite's finished flag as the signal for the closing fade.
	void CutscenePlayer::RestartSprite()
	{
		sprite->Play(0, false);
		sprite->time = 0.0f;
		sprite->RestartChildren();
		sprite->ResetTimeline();
		sprite->playing = true;
		sprite->stopAtEnd = true;
		logo = sprite->FindDescendant("logo");
		if (logo != nullptr)
		{
			logoShown = true;
			// Used as the last frame of the idle part: Update sends the logo back to the start of
			// idle from there.
			logoIdleEnd = logo->FindAnimation(InternString("idle"));
			logo->Play(0, true);
		}
	}

	// Starts playback once the lists are built.
	void CutscenePlayer::Begin()
	{
		if (!definition->music.empty())
		{
			if (IMusicPlayer* music = Music())
			{
				music->Load(definition->music.ToStdString());
				music->SetVolume(definition->volume, false);
				music->Play(definition->looping ? 1 : 0, 0.0f);
			}
		}
		soundVolume = ReadSettingFloat("SoundVolume", 1.0f);
		// The options' slider changes the setting while the menu's movie
		// plays behind them: the player hears it at once, not at the next cue.
		if (SettingsHandler* settings = SettingsHandler::Instance())
			soundVolumeChange_ = settings->GetChangeEvent("SoundVolume").Connect([this](const Variant& value) {
				// A value that is not a number keeps the current volume.
				OnSoundVolumeChanged(value.ToFloat().value_or(soundVolume));
			});
		subtitlesEnabled = ReadSettingBool("Game.Subtitles", true);
		// Whatever the voice player still plays fades out before the first cue: a cue at 0.4 s
		// shortens the fade to 0.4 s, a later one leaves it at 1 s.
		if (IMusicPlayer* voice = Voice())
			voice->Stop(soundCues.empty() ? 1.0f : std::min(soundCues.front().time, 1.0f));
		// Without a sprite the movie counts as finished with no fade, so the next Update that runs
		// fires Finished and the owner is not left waiting.
		if (sprite)
			RestartSprite();
		else
			Finish(0.0f);
	}

	// One step of the movie. The clock moves first and UpdateSegment may set it back, so
	// everything after it, from particles to subtitles, sees the corrected time.
	void CutscenePlayer::Update(UpdateContext& context)
	{
		if (!ready)
			return;
		if (finished && !HasFade())
		{
			if (finishHandled)
				return;
			// Set before the event fires, so a handler that leads back here does not fire it
			// again. No member is used after the event.
			finishHandled = true;
			for (IMusicPlayer* player : {Music(), Voice()})
				if (player != nullptr)
					player->Stop(0.0f);
			// The volume returns to 1 for the next user of the players, after both have stopped,
			// so that the jump is not heard.
			for (IMusicPlayer* player : {Music(), Voice()})
				if (player != nullptr)
					player->SetVolume(1.0f, false);
			voiceAtSoundVolume = false;
			Finished.Fire();
			return;
		}
		const float dt = context.timeStep;
		if (HasFade())
		{
			fadeElapsed += dt;
			if (fadeElapsed >= fadeDuration)
			{
				// The fade ends here and the finish is handled at the next update; a Draw in
				// between shows plain black.
				fadeDuration = 0.0f;
				fadeElapsed = 0.0f;
				return;
			}
		}
		// The timer moves before the alpha is taken from it, so an expired prompt has alpha 0.
		promptTimer = std::max(promptTimer - dt, 0.0f);
		promptAlpha = PromptAlpha(promptTimer);
		UpdatePrompt(dt);
		if (!sprite)
			return;
		// The movie goes on moving under a running fade.
		time += dt;
		UpdateSegment(dt);
		UpdateParticles(dt);
		UpdateShakes(dt);
		if (!forceAspectSprites.empty())
			forceAspectActive = std::any_of(forceAspectSprites.begin(), forceAspectSprites.end(),
				[](const Sprite* s) { return s->IsVisibleInHierarchy(); });
		// Loops the idle part while the logo is shown. Once HideLogo clears the flag, the logo
		// plays on past it.
		if (logo != nullptr && logoShown && logoIdleEnd > 0 && static_cast<int>(logo->frame) >= logoIdleEnd)
			logo->PlayLabel("idle");
		UpdateBackground(context);
		// After Finish no new cue or subtitle starts; a line already on screen stays through the
		// fade.
		if (!finished)
		{
			PlayDueCues();
			if (subtitlesEnabled)
				UpdateSubtitles();
			// A started segment holds the movie open: it repeats until something else calls
			// Finish.
			if (sprite->finished && !HasFade() && !segmentStarted)
				Finish(EndFadeSeconds);
			if (PostProcessor* post = BloomPass(*definition))
				post->UpdateDebugMenu(context);
		}
	}

	void CutscenePlayer::UpdatePrompt(float dt)
	{
		if (!skipPrompt)
			return;
		// In the current view: the prompt belongs to the one view it is drawn in.
		if (const Viewport* view = ViewAt(GetCurrentViewIndex()))
		{
			const fpRect& r = view->marginRect;
			// Centred, 15 percent of the view's height below the margin's top: 162 units at a
			// height of 1080.
			skipPrompt->position = fpVector2{r.x + r.width / 2.0f, r.y + 0.15f * view->virtualSize.y};
		}
		skipPrompt->color.a = promptAlpha;
		skipPrompt->Update(dt);
	}

	// Advances the sprite, or loops it inside the pending segment. Reaching the start fires the
	// segment's event and switches the music once, as segmentStarted stays set over the repeats.
	void CutscenePlayer::UpdateSegment(float dt)
	{
		if (!segmentStarted && pendingStart > 0.0f && time >= pendingStart)
		{
			segmentStarted = true;
			// A segment without music of its own leaves the current track and volume alone.
			if (!pendingMusic.empty())
			{
				if (IMusicPlayer* music = Music())
				{
					music->SetVolume(pendingVolume, false);
					music->Switch(pendingMusic.ToStdString(), 1, TrackFadeSeconds);
				}
			}
			if (pendingEvent != nullptr)
				pendingEvent->Fire();
		}
		if (segmentStarted && time >= pendingEnd)
		{
			// Back to the segment's start; its cues play again on the next pass.
			sprite->SetFrame(static_cast<std::uint32_t>(pendingStart * FramesPerSecond));
			time = pendingStart;
			// Strictly after the start: a cue on the start frame itself is heard on the first pass
			// only.
			for (CutsceneSoundCue& cue : soundCues)
				if (cue.played && cue.time > pendingStart)
					cue.played = false;
			// The sprite is not advanced in this step, so the repeat begins on the frame just set.
			return;
		}
		sprite->Update(dt, false, true);
	}

	// Follows each spawner sprite's visibility. The active flag remembers the last step, so a
	// one-shot effect is made once per appearance and not on every update the sprite is visible.
	void CutscenePlayer::UpdateParticles(float dt)
	{
		for (CutsceneParticleSpawner& spawner : particleSpawners)
		{
			const bool visible = spawner.sprite->IsVisibleInHierarchy();
			if (!spawner.active && visible)
			{
				spawner.active = true;
				if (!spawner.loop && effectMaker_)
				{
					if (std::shared_ptr<ParticleEffect> effect = effectMaker_(spawner.effectName))
					{
						PlaceEffect(*effect, *spawner.sprite);
						spawner.instances.push_back(std::move(effect));
					}
				}
			}
			else if (spawner.active && !visible)
			{
				spawner.active = false;
			}
			if (spawner.loop)
			{
				// A hidden looping effect freezes where it was.
				if (spawner.active && !spawner.instances.empty())
				{
					PlaceEffect(*spawner.instances.front(), *spawner.sprite);
					spawner.instances.front()->Update(dt);
				}
				continue;
			}
			// One-shot effects stay where they were placed and run to their end even after the
			// sprite is hidden, so several from one spawner can overlap.
			for (const std::shared_ptr<ParticleEffect>& effect : spawner.instances)
				effect->Update(dt);
			std::erase_if(spawner.instances, [](const std::shared_ptr<ParticleEffect>& effect) {
				return effect->IsFinished();
			});
		}
	}

	// Moves the shake towards the strongest visible source, or towards 0 when none is visible.
	void CutscenePlayer::UpdateShakes(float dt)
	{
		if (cameraShakes.empty())
			return;
		float target = 0.0f;
		float targetSpeed = 0.0f;
		for (const CutsceneCameraShake& shake : cameraShakes)
		{
			// Strictly greater: of equal amplitudes the first one listed counts.
			if (shake.amplitude > target && shake.sprite->IsVisibleInHierarchy())
			{
				target = shake.amplitude;
				targetSpeed = shake.speed;
			}
		}
		const float step = ShakeFollowRate * dt;
		// Limits the change per update: at 60 updates a second it is 6 units, so an amplitude of
		// 100 takes 17 updates, under 0.3 s. The time step must not be negative, or the clamp's
		// bounds would cross.
		shakeAmplitude = std::clamp(target, shakeAmplitude - step, shakeAmplitude + step);
		// With no visible source the speed is 0, so the offset shrinks to nothing along one line
		// instead of trembling on.
		shakePhase += dt * targetSpeed;
	}

	// Animates the current background, then moves on to the next one if it is due. The index only
	// goes forward, one change per update: after a skip the changes passed over are caught up in
	// successive updates, and a segment jumping back keeps the last background.
	void CutscenePlayer::UpdateBackground(const UpdateContext& context)
	{
		if (!backgroundTexture.empty() && backgroundIndex >= 0)
		{
			const CutsceneBackground& current = backgroundChanges[static_cast<std::size_t>(backgroundIndex)].background;
			if (current.animateMode == BackgroundAnimateMode::Uv)
			{
				backgroundOffset.x += context.timeStep * current.animateSpeed.x;
				backgroundOffset.y += context.timeStep * current.animateSpeed.y;
			}
			else if (current.animateMode == BackgroundAnimateMode::Circle)
			{
				// The program's running time, so the circling goes on smoothly
				// across segment jumps.
				const float a = static_cast<float>(context.totalTime) * current.animateCircleRate;
				// The speed serves as the radii here: at angle 0 the offset is (0,
				// animateSpeed.y).
				backgroundOffset = fpVector2{std::sin(a) * current.animateSpeed.x, std::cos(a) * current.animateSpeed.y};
			}
		}
		const std::size_t next = static_cast<std::size_t>(backgroundIndex + 1);
		if (next < backgroundChanges.size() && backgroundChanges[next].time <= time)
		{
			backgroundIndex = static_cast<int>(next);
			const std::string& name = backgroundChanges[next].background.texture;
			// A change that keeps the texture keeps the offset as well, so a scroll runs on while
			// the scale or animation mode changes.
			if (next == 0 || backgroundChanges[next - 1].background.texture != name)
			{
				backgroundTexture = name;
				backgroundOffset = fpVector2{0.0f, 0.0f};
				TextureHandler* textures = components.assetHandler != nullptr
					? dynamic_cast<TextureHandler*>(components.assetHandler->GetTextureCache())
					: nullptr;
				// With a texture cache of another type the picture drawn so far stays.
				if (textures != nullptr)
					background = textures->GetTexture(const_string_range(name.c_str()));
			}
		}
	}

	// Starts the voice cues the clock has passed. The cues share one player, so when two fall due
	// in the same update the later in the list is the one left playing.
	void CutscenePlayer::PlayDueCues()
	{
		for (CutsceneSoundCue& cue : soundCues)
		{
			if (cue.played || cue.name.empty() || !(cue.time < time))
				continue;
			if (segmentStarted && cue.time >= pendingEnd)
				continue;
			if (IMusicPlayer* voice = Voice())
			{
				voice->SetVolume(soundVolume, true);
				voice->Switch(cue.name, 0, TrackFadeSeconds);
				// From here on the voice player's volume belongs to the cutscene and follows the
				// setting.
				voiceAtSoundVolume = true;
			}
			// Marked even without a voice player, so that the cue is not looked at again on every
			// update.
			cue.played = true;
		}
	}

	void CutscenePlayer::OnSoundVolumeChanged(float volume)
	{
		soundVolume = volume;
		// Before the first cue the player may still be fading out an earlier sound, whose volume
		// is left alone.
		if (!voiceAtSoundVolume)
			return;
		if (IMusicPlayer* voice = Voice())
			voice->SetVolume(soundVolume, true);
	}

	// Finds the line for the current time and lays it out only when its key changes.
	void CutscenePlayer::UpdateSubtitles()
	{
		const CutsceneSubtitleLine* shown = nullptr;
		for (const CutsceneSubtitleLine& line : subtitleLines)
		{
			// The end is exclusive, so a line ending at 5.5 s gives way to one starting at 5.5 s.
			// Of overlapping lines the first listed is shown.
			if (line.start <= time && time < line.start + line.duration)
			{
				shown = &line;
				break;
			}
		}
		if (shown == nullptr)
		{
			// Clearing the key lets the same line be laid out again when the clock returns to it.
			shownSubtitleKey.clear();
			subtitleLayout.reset();
			return;
		}
		if (shown->key == shownSubtitleKey)
			return;
		shownSubtitleKey = shown->key;
		++subtitleLayouts;
		const Viewport* view = ViewAt(0);
		if (subtitleFont == nullptr || view == nullptr)
			return;
		// Read as each line is laid out, so a changed safe area applies from the next line on.
		const float safeArea = ReadSettingFloat("Screen.SafeAreaScale", 0.0f);
		const fpRect box =
			CutsceneLayout::SubtitleBox(view->marginRect, safeArea, static_cast<float>(subtitleFont->lineHeight));
		FontLayoutPtr laidOut;
		FontLayout::Layout(menuComponents ? menuComponents->GetTextureHandler() : nullptr, *subtitleFont, laidOut,
			LineOf(shown->key), box, SubtitleAlignment, 0, nullptr, nullptr);
		subtitleLayout = laidOut;
	}

	// Draws the current background as one quad over the view, or nothing when the layout reports
	// there is no shape to draw.
	void CutscenePlayer::DrawBackground(DrawContext& frame, const fpRect& view)
	{
		if (background.IsEmpty() || backgroundIndex < 0 || frame.quadBatch == nullptr)
			return;
		const BackgroundScaleMode mode =
			backgroundChanges[static_cast<std::size_t>(backgroundIndex)].background.scaleMode;
		fpRect source;
		fpRect destination;
		if (!CutsceneLayout::BackgroundRects(mode, background.region, view, backgroundOffset, source, destination))
			return;
		// Turns texture units into the batch's coordinates: with a texelScale of 1/1024, a source
		// x of 512 becomes 0.5.
		const fpVector2 texel = background.physical->texelScale;
		GenericBatch& batch = *frame.quadBatch;
		// Opaque: nothing behind the picture shows through.
		batch.Begin(fpMatrix4::Identity(), 0);
		batch.SetTexture(background);
		CommonBatchQuad::Set(source.x * texel.x, source.y * texel.y, source.Right() * texel.x,
			source.Bottom() * texel.y, fpVector2{destination.x, destination.y},
			fpVector2{destination.Right(), destination.Bottom()}, 0.0f, *batch.NextQuad());
		batch.End();
	}

	// Draws the sprite through the cutscene camera, then the particles over it in a second batch,
	// since they need another blend mode.
	void CutscenePlayer::DrawScene(DrawContext& frame, float scale)
	{
		if (frame.quadBatch == nullptr)
			return;
		GenericBatch& batch = *frame.quadBatch;
		const Viewport viewport = frame.GetViewport();
		// The batch carries the camera only while the scene is drawn; the
		// quads before and after it keep the view's own projection.
		auto* quads = dynamic_cast<QuadBatch*>(&batch);
		const ViewProjection saved = quads != nullptr ? quads->view : ViewProjection{};
		// Any other kind of batch has no camera to set, and the sprite is drawn with the
		// projection it already has.
		if (quads != nullptr)
		{
			const fpVector2 shake = CutsceneLayout::ShakeOffset(shakePhase, shakeAmplitude, viewport.virtualSize);
			ViewProjection::PerspectiveHorizontalFov(quads->view, frame, CutsceneLayout::CameraView(scale, shake),
				CutsceneLayout::CameraFieldOfView, CutsceneLayout::CameraNear, CutsceneLayout::CameraFar, 1.0f);
		}
		batch.Begin(fpMatrix4::Identity(), AlphaBlend);
		sprite->Draw(batch);
		batch.End();
		if (!particleSpawners.empty())
		{
			batch.Begin(fpMatrix4::Identity(), ParticleBlend);
			// A hidden looping effect is left out, while one-shot effects are drawn until
			// UpdateParticles removes them.
			for (const CutsceneParticleSpawner& spawner : particleSpawners)
				if (spawner.active || !spawner.loop)
					for (const std::shared_ptr<ParticleEffect>& effect : spawner.instances)
						effect->Draw(batch);
			batch.End();
		}
		if (quads != nullptr)
			quads->view = saved;
	}

	void CutscenePlayer::DrawSubtitles(DrawContext& frame)
	{
		// The bar depends on the definition alone: it is drawn between lines and with subtitles
		// turned off too.
		if (definition->subtitlesBlackBar && subtitleStrip.width > 0.0f && subtitleStrip.height > 0.0f &&
			frame.primitiveBatch != nullptr)
		{
			frame.primitiveBatch->Begin(AlphaBlend, fpMatrix4::Identity());
			frame.primitiveBatch->AddRect(subtitleStrip, Color32::Black());
			frame.primitiveBatch->End();
		}
		if (subtitlesEnabled && subtitleLayout && frame.quadBatch != nullptr)
		{
			frame.quadBatch->Begin(fpMatrix4::Identity(), AlphaBlend);
			FontLayout::Draw(*subtitleLayout, *frame.quadBatch, Color32::White(), fpMatrix4::Identity());
			frame.quadBatch->End();
		}
	}

	void CutscenePlayer::DrawPrompt(DrawContext& frame)
	{
		// The view must be the one UpdatePrompt placed the prompt for, as its position is in that
		// view's units.
		if (finished || frame.viewIndex != GetCurrentViewIndex() || !(promptTimer > 0.0f) || !skipPrompt ||
			frame.quadBatch == nullptr)
			return;
		frame.quadBatch->Begin(fpMatrix4::Identity(), AlphaBlend);
		skipPrompt->Draw(frame);
		frame.quadBatch->End();
	}

	// Paints one view from back to front: background, scene, bloom copy, bars, subtitles, fade and
	// skip prompt. View 0 alone shows the movie; the others are filled with black, with the fade
	// and the prompt on top.
	void CutscenePlayer::Draw(DrawContext& frame)
	{
		if (!ready || frame.primitiveBatch == nullptr)
			return;
		CloseQuads(frame);
		const Viewport viewport = frame.GetViewport();
		CutsceneLayout::View view;
		view.rect = viewport.fillRect;
		view.reference = viewport.virtualSize;
		view.letterboxCapable = viewport.scalingMode != Viewport::FitHeight && viewport.scalingMode != Viewport::Unscaled;
		CommonPrimitiveBatch& batch = *frame.primitiveBatch;
		const auto fill = [&batch](const fpRect& rect, Color32 colour) {
			batch.Begin(AlphaBlend, fpMatrix4::Identity());
			batch.AddRect(rect, colour);
			batch.End();
		};
		// The screen stays black from the end of the fade until the owner removes the player.
		if (finished && !HasFade())
		{
			fill(view.rect, Color32::Black());
			return;
		}
		if (!sprite)
			return;
		if (frame.viewIndex == 0)
		{
			const CutsceneLayout::Camera camera = CutsceneLayout::ChooseCamera(view, forceAspectActive);
			PostProcessor* post = BloomPass(*definition);
			auto* quads = dynamic_cast<QuadBatch*>(frame.quadBatch);
			// Kept to undo what the post-processing pass does to the batch's projection, so that
			// the subtitles use the view's own again.
			const ViewProjection saved = quads != nullptr ? quads->view : ViewProjection{};
			if (post != nullptr)
			{
				const BloomParameters& bloom = definition->bloom;
				post->SetBloomAllowed(true);
				post->SetBloomSettings(bloom.preThreshold, bloom.power, bloom.postThreshold, bloom.blurSize,
					bloom.sourceFactor, bloom.sourceOverBurn, bloom.targetConstantFactor,
					bloom.targetInverseSourceFactor);
				post->SetUseResolutionScale(false);
				post->BeginFrame(frame);
			}
			// Until the first background change the picture stands on black.
			if (backgroundTexture.empty())
				fill(view.rect, Color32::Black());
			else
				DrawBackground(frame, view.rect);
			DrawScene(frame, camera.scale);
			if (post != nullptr)
			{
				// The copy to the screen with bloom; what follows lands on the
				// screen after it, so bars, subtitles and the prompt never bloom.
				post->EndFrame(frame);
				if (quads != nullptr)
					quads->view = saved;
			}
			// Takes the flag from the camera that drew the scene, so that strips and picture
			// agree.
			const std::vector<fpRect> bars = CutsceneLayout::Bars(view, camera.forced);
			if (!bars.empty())
			{
				batch.Begin(AlphaBlend, fpMatrix4::Identity());
				for (const fpRect& bar : bars)
					batch.AddRect(bar, Color32::Black());
				batch.End();
			}
			DrawSubtitles(frame);
		}
		else
		{
			fill(view.rect, Color32::Black());
		}
		if (HasFade())
		{
			Color32 shade = Color32::Black();
			// A quarter into the fade gives 63 of 255.
			shade.a = static_cast<std::uint8_t>(std::clamp(fadeElapsed / fadeDuration, 0.0f, 1.0f) * 255.0f);
			fill(view.rect, shade);
		}
		DrawPrompt(frame);
	}

	// Turns input into a skip. It reports input as handled only for the bloom menu; the skip
	// action is consumed on its own, and everything else passes on.
	bool CutscenePlayer::HandleInput(UserInput& input)
	{
		if (PostProcessor* post = BloomPass(*definition))
			if (post->HandleInput(input))
				return true;
		if (finished || !ready || !definition->skippable)
			return false;
		if (skipPrompt)
			skipPrompt->Refresh(input);
		bool anyPressed = false;
		for (const auto& action : input.actions)
			if ((action.second.flags & ActionPressed) != 0)
				anyPressed = true;
		// A click counts on release: the button going down is ruled out, so that one click does
		// not act twice.
		const bool press = (anyPressed && !input.leftPressed) || input.leftReleased;
		// With a skip tag a press jumps there at once, without a prompt. From the tag onwards
		// presses do nothing here.
		if (sprite && skipTime > 0.0f)
		{
			if (skipTime > time && press)
				SkipToTag();
			return false;
		}
		// Without a tag it takes two steps: the first press only shows the prompt for 3 s, and a
		// skip action or a click on the prompt within that time ends the movie.
		if (!(promptTimer > 0.0f))
		{
			if (press)
				promptTimer = PromptSeconds;
			return false;
		}
		bool onPrompt = false;
		if (input.leftReleased && skipPrompt)
		{
			const fpRect bounds = skipPrompt->GetBounds();
			onPrompt = input.pointer.x >= bounds.x && input.pointer.x < bounds.Right() && input.pointer.y >= bounds.y &&
				input.pointer.y < bounds.Bottom();
		}
		if (InputHandler::ConsumeActionPressed(input, "skip") || onPrompt)
			Finish(SkipFadeSeconds);
		return false;
	}

	// Jumps to the skip tag, with the same conditions as HandleInput so that a direct call keeps
	// to them. It does nothing once the clock has reached the tag, so it cannot move backwards.
	void CutscenePlayer::SkipToTag()
	{
		if (!ready || !sprite || !(skipTime > 0.0f) || !(skipTime > time) || !definition->skippable)
			return;
		if (IMusicPlayer* voice = Voice())
			voice->Stop(0.0f);
		const std::int32_t frame = sprite->FindLabel(InternStdString(definition->skipToTag));
		if (frame >= 0)
			sprite->SetFrame(static_cast<std::uint32_t>(frame));
		time = skipTime;
		// Cues before the tag count as played; otherwise PlayDueCues would start them all in the
		// next update. A cue on the tag itself is still heard.
		for (CutsceneSoundCue& cue : soundCues)
			if (!cue.played && cue.time < skipTime)
				cue.played = true;
	}

	// Marks the movie as finished and, given a time, fades sound and picture together. With 0 the
	// players are stopped by the next Update instead, just before Finished fires.
	void CutscenePlayer::Finish(float fadeSeconds)
	{
		if (fadeSeconds > 0.0f)
		{
			for (IMusicPlayer* player : {Music(), Voice()})
				if (player != nullptr)
					player->Stop(fadeSeconds);
			fadeDuration = fadeSeconds;
			fadeElapsed = 0.0f;
		}
		else
		{
			fadeDuration = 0.0f;
			fadeElapsed = 0.0f;
		}
		finished = true;
	}

	void CutscenePlayer::ShowLogo()
	{
		if (logo == nullptr || logoShown || !logo->IsVisibleInHierarchy())
			return;
		logoShown = true;
		const std::int32_t idle = logo->FindLabel(InternString("idle"));
		const std::int32_t frame = static_cast<std::int32_t>(logo->frame);
		// A logo already in its idle part stays there, so showing it again does not replay the
		// intro.
		if (frame < idle || frame > logoIdleEnd)
		{
			// Without an "intro" label the logo starts from its first frame.
			if (!logo->PlayLabel("intro"))
				logo->Play(0, true);
		}
	}

	void CutscenePlayer::HideLogo()
	{
		if (logo == nullptr || !logoShown || !logo->IsVisibleInHierarchy())
			return;
		logoShown = false;
		// Without an idle part there is nothing to leave, and only the flag changes.
		if (logoIdleEnd <= 0)
			return;
		const std::int32_t frame = static_cast<std::int32_t>(logo->frame);
		const mapped_const_string_ref intro = InternString("intro");
		// Only a logo still in its intro has to jump. In idle it is enough that the flag is
		// cleared, as Update then stops sending it back and it plays on past the idle part.
		if (frame >= logo->FindLabel(intro) && frame <= logo->FindAnimation(intro))
		{
			if (!logo->PlayLabel("outro"))
				logo->Play(static_cast<std::uint32_t>(logoIdleEnd), true);
		}
	}
}
