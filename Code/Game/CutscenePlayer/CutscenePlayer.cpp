#include "Game/CutscenePlayer/CutscenePlayer.h"

#include "Common/Audio/IMusicPlayer.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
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
#include "Common/UserInterface/MenuProperties.h"
#include "Common/UserInterface/MenuTools.h"
#include "Game/CutscenePlayer/CutsceneLayout.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace vek
{
	namespace
	{
		// The movie's frame rate: tags are turned into seconds at this rate.
		constexpr float FramesPerSecond = 60.0f;
		constexpr float PromptSeconds = 3.0f;
		constexpr float SkipFadeSeconds = 0.2f;
		constexpr float EndFadeSeconds = 1.0f;
		constexpr float TrackFadeSeconds = 0.1f;
		// How fast the camera shake's amplitude follows its target, per second.
		constexpr float ShakeFollowRate = 360.0f;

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
			start = 0.0f;
			end = 0.0f;
		}

		void PlaceEffect(ParticleEffect& effect, const Sprite& sprite)
		{
			const SpriteKeyframe frame = sprite.GetCurrentKeyframe();
			effect.SetPosition(fpVector2{sprite.position.x + frame.offset.x, sprite.position.y + frame.offset.y});
			effect.SetScale(sprite.scale.x * frame.scale.x);
			effect.SetRotation(sprite.rotation + 2.0f * frame.rotation);
		}
	}

	CutscenePlayer::Factory CutscenePlayer::factory;

	std::unique_ptr<CutscenePlayer> CutscenePlayer::Create(const CutsceneDefinition& definition,
		SystemComponents& components)
	{
		return factory ? factory(definition, components) : nullptr;
	}

	std::unique_ptr<CutscenePlayer> CutscenePlayer::MakeDefault(const CutsceneDefinition& definition,
		SystemComponents& components)
	{
		return std::make_unique<CutscenePlayer>(definition, components);
	}

	CutscenePlayer::CutscenePlayer(const CutsceneDefinition& definition, SystemComponents& components,
		EffectMaker effectMaker)
		: definition(&definition), components(components), effectMaker_(std::move(effectMaker))
	{
		Random* random = GetGlobalRandom();
		const float r = random != nullptr ? random->NextUnit() : 0.5f;
		shakePhase = std::min(r, 0.99999994f) * 7200.0f - 3600.0f;
		Load();
	}

	CutscenePlayer::~CutscenePlayer()
	{
		// The sprite first, so that the flush below lets the set and its
		// textures go.
		particleSpawners.clear();
		logo = nullptr;
		sprite.reset();
		particles_.reset();
		if (components.assetHandler != nullptr)
			components.assetHandler->Flush(0);
	}

	IMusicPlayer* CutscenePlayer::Music() const { return components.musicPlayer.get(); }

	IMusicPlayer* CutscenePlayer::Voice() const { return components.secondMusicPlayer.get(); }

	float CutscenePlayer::PromptAlpha(float timer)
	{
		const float x = std::fabs(timer - PromptSeconds / 2.0f) / (PromptSeconds / 2.0f);
		return 1.0f - x * x * x;
	}

	void CutscenePlayer::Load()
	{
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
		if (!manager || !manager->IsLoaded() || !manager->GetSet())
			return;
		sprite = manager->CreateSprite(definition->sprite.c_str());
		if (sprite)
			BuildTimeline();
	}

	void CutscenePlayer::ReadInstanceProperties(Sprite& descendant)
	{
		MenuProperties properties;
		MenuTools::ParseInstanceName(properties, descendant.instance->name);

		const float depth = std::clamp(properties.GetFloat("depth", 0.0f) / 100.0f, 0.0f, 4.0f);
		descendant.z += depth;

		const std::string effectName = properties.GetString("particle");
		if (!effectName.empty())
		{
			const bool loop = properties.GetBool("loop", false);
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
					const std::shared_ptr<ParticleManager> manager = particles_;
					effectMaker_ = [manager](const std::string& name) { return manager->CreateEffect(name); };
				}
			}
			if (effectMaker_)
			{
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

		if (properties.GetBool("camerashake", false))
			cameraShakes.push_back(CutsceneCameraShake{&descendant, properties.GetFloat("amplitude", 100.0f),
				properties.GetFloat("speed", 1000.0f) / 1000.0f});

		if (properties.GetBool("forceAspectRatio", false))
			forceAspectSprites.push_back(&descendant);
	}

	void CutscenePlayer::BuildTimeline()
	{
		sprite->interpolate = 1;
		sprite->SetInterpolation(true);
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
			const float t = static_cast<float>(frame) / FramesPerSecond;
			if (const CutsceneEntry* entry = definition->FindEntry(tag))
			{
				if (!entry->audio.empty())
					soundCues.push_back(CutsceneSoundCue{entry->audio, t, false});
				float start = t + entry->startOffset;
				for (const CutsceneTextLine& line : entry->texts)
				{
					subtitleLines.push_back(CutsceneSubtitleLine{line.key, start, line.duration});
					start += line.duration;
				}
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
		segmentStarted = false;
	}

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
			logoIdleEnd = logo->FindAnimation(InternString("idle"));
			logo->Play(0, true);
		}
	}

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
		subtitlesEnabled = ReadSettingBool("Game.Subtitles", true);
		if (IMusicPlayer* voice = Voice())
			voice->Stop(soundCues.empty() ? 1.0f : std::min(soundCues.front().time, 1.0f));
		if (sprite)
			RestartSprite();
		else
			Finish(0.0f);
	}

	void CutscenePlayer::Update(UpdateContext& context)
	{
		if (!ready)
			return;
		if (finished && !HasFade())
		{
			if (finishHandled)
				return;
			finishHandled = true;
			for (IMusicPlayer* player : {Music(), Voice()})
				if (player != nullptr)
					player->Stop(0.0f);
			for (IMusicPlayer* player : {Music(), Voice()})
				if (player != nullptr)
					player->SetVolume(1.0f, false);
			Finished.Fire();
			return;
		}
		const float dt = context.timeStep;
		if (HasFade())
		{
			fadeElapsed += dt;
			if (fadeElapsed >= fadeDuration)
			{
				fadeDuration = 0.0f;
				fadeElapsed = 0.0f;
				return;
			}
		}
		promptTimer = std::max(promptTimer - dt, 0.0f);
		promptAlpha = PromptAlpha(promptTimer);
		if (!sprite)
			return;
		time += dt;
		UpdateSegment(dt);
		UpdateParticles(dt);
		UpdateShakes(dt);
		if (!forceAspectSprites.empty())
			forceAspectActive = std::any_of(forceAspectSprites.begin(), forceAspectSprites.end(),
				[](const Sprite* s) { return s->IsVisibleInHierarchy(); });
		if (logo != nullptr && logoShown && logoIdleEnd > 0 && static_cast<int>(logo->frame) >= logoIdleEnd)
			logo->PlayLabel("idle");
		UpdateBackground(context);
		if (!finished)
		{
			PlayDueCues();
			if (subtitlesEnabled)
				UpdateSubtitles();
			if (sprite->finished && !HasFade() && !segmentStarted)
				Finish(EndFadeSeconds);
		}
	}

	void CutscenePlayer::UpdateSegment(float dt)
	{
		if (!segmentStarted && pendingStart > 0.0f && time >= pendingStart)
		{
			segmentStarted = true;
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
			for (CutsceneSoundCue& cue : soundCues)
				if (cue.played && cue.time > pendingStart)
					cue.played = false;
			return;
		}
		sprite->Update(dt, false, true);
	}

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
			for (const std::shared_ptr<ParticleEffect>& effect : spawner.instances)
				effect->Update(dt);
			std::erase_if(spawner.instances, [](const std::shared_ptr<ParticleEffect>& effect) {
				return effect->IsFinished();
			});
		}
	}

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
		shakeAmplitude = std::clamp(target, shakeAmplitude - step, shakeAmplitude + step);
		shakePhase += dt * targetSpeed;
	}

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
				backgroundOffset = fpVector2{std::sin(a) * current.animateSpeed.x, std::cos(a) * current.animateSpeed.y};
			}
		}
		const std::size_t next = static_cast<std::size_t>(backgroundIndex + 1);
		if (next < backgroundChanges.size() && backgroundChanges[next].time <= time)
		{
			backgroundIndex = static_cast<int>(next);
			const std::string& name = backgroundChanges[next].background.texture;
			if (next == 0 || backgroundChanges[next - 1].background.texture != name)
			{
				backgroundTexture = name;
				backgroundOffset = fpVector2{0.0f, 0.0f};
				TextureHandler* textures = components.assetHandler != nullptr
					? dynamic_cast<TextureHandler*>(components.assetHandler->GetTextureCache())
					: nullptr;
				if (textures != nullptr)
					background = textures->GetTexture(const_string_range(name.c_str()));
			}
		}
	}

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
			}
			cue.played = true;
		}
	}

	void CutscenePlayer::UpdateSubtitles()
	{
		const CutsceneSubtitleLine* shown = nullptr;
		for (const CutsceneSubtitleLine& line : subtitleLines)
		{
			if (line.start <= time && time < line.start + line.duration)
			{
				shown = &line;
				break;
			}
		}
		if (shown == nullptr)
		{
			shownSubtitleKey.clear();
			return;
		}
		if (shown->key == shownSubtitleKey)
			return;
		shownSubtitleKey = shown->key;
		++subtitleLayouts;
	}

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

	void CutscenePlayer::Draw(DrawContext& frame)
	{
		if (!ready || frame.primitiveBatch == nullptr)
			return;
		const Viewport viewport = frame.GetViewport();
		CutsceneLayout::View view;
		view.rect = viewport.fillRect;
		view.reference = viewport.virtualSize;
		view.letterboxCapable = viewport.scalingMode != Viewport::FitHeight && viewport.scalingMode != Viewport::Unscaled;
		CommonPrimitiveBatch& batch = *frame.primitiveBatch;
		const auto fill = [&batch](const fpRect& rect, Color32 colour) {
			batch.Begin(1, fpMatrix4::Identity());
			batch.AddRect(rect, colour);
			batch.End();
		};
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
			const std::vector<fpRect> bars = CutsceneLayout::Bars(view, camera.forced);
			// Until the first background change the picture stands on black.
			DrawBackground(frame, view.rect);
			if (backgroundTexture.empty() || !bars.empty())
			{
				batch.Begin(1, fpMatrix4::Identity());
				if (backgroundTexture.empty())
					batch.AddRect(view.rect, Color32::Black());
				for (const fpRect& bar : bars)
					batch.AddRect(bar, Color32::Black());
				batch.End();
			}
		}
		else
		{
			fill(view.rect, Color32::Black());
		}
		if (HasFade())
		{
			Color32 shade = Color32::Black();
			shade.a = static_cast<std::uint8_t>(std::clamp(fadeElapsed / fadeDuration, 0.0f, 1.0f) * 255.0f);
			fill(view.rect, shade);
		}
	}

	bool CutscenePlayer::HandleInput(UserInput& input)
	{
		if (finished || !ready || !definition->skippable)
			return false;
		bool anyPressed = false;
		for (const auto& action : input.actions)
			if ((action.second.flags & ActionPressed) != 0)
				anyPressed = true;
		const bool press = (anyPressed && !input.leftPressed) || input.leftReleased;
		if (sprite && skipTime > 0.0f)
		{
			if (skipTime > time && press)
				SkipToTag();
			return false;
		}
		if (!(promptTimer > 0.0f))
		{
			if (press)
				promptTimer = PromptSeconds;
			return false;
		}
		if (InputHandler::ConsumeActionPressed(input, "skip"))
			Finish(SkipFadeSeconds);
		return false;
	}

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
		for (CutsceneSoundCue& cue : soundCues)
			if (!cue.played && cue.time < skipTime)
				cue.played = true;
	}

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
		if (frame < idle || frame > logoIdleEnd)
		{
			if (!logo->PlayLabel("intro"))
				logo->Play(0, true);
		}
	}

	void CutscenePlayer::HideLogo()
	{
		if (logo == nullptr || !logoShown || !logo->IsVisibleInHierarchy())
			return;
		logoShown = false;
		if (logoIdleEnd <= 0)
			return;
		const std::int32_t frame = static_cast<std::int32_t>(logo->frame);
		const mapped_const_string_ref intro = InternString("intro");
		if (frame >= logo->FindLabel(intro) && frame <= logo->FindAnimation(intro))
		{
			if (!logo->PlayLabel("outro"))
				logo->Play(static_cast<std::uint32_t>(logoIdleEnd), true);
		}
	}
}
