/*
 * Turns what the level state holds into sound calls: queued cue requests, the loop states of audio
 * components and the ambient sounds placed in the level's patchsets. The constructor gathers the
 * placed emitters once, and Update then runs the steps in a fixed order. The listener and the
 * decay factors come first, so that this update's sounds are placed and scaled by current values.
 * UpdateLoops marks the loop voices still wanted and gathers the ambient amounts, which
 * UpdateAmbientVoices and StopStaleLoops then use up, so neither may run before it. Rumbling cues
 * are mostly handed on through the level's rumble queue.
 */
#include "Game/Medializers/Presentation/AudiolizerImpl.h"

#include "Common/Audio/IRumblePlayer.h"
#include "Common/Definitions/RumbleDefinition.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/GameAudioCueDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/World/Level/LevelState.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace AudioSwitches
	{
		bool muteLoops = false;
	}

	namespace
	{
		constexpr float TileSize = 120.0f;
		// In levels that update everywhere, positional cues this far from the
		// camera are not worth a voice.
		constexpr float FarCueDistanceSquared = 2000.0f * 2000.0f;
		constexpr float QuietestLoop = 0.001f;

		// Looks the constants up at each call, so a replaced set counts from the next update; the
		// defaults stand in while none is current.
		const Constants::GameSoundSpace& Falloff()
		{
			static const Constants defaults;
			return (Constants::Current ? *Constants::Current : defaults).gameSoundSpace;
		}

		// A half turn about the x axis: the screen's downward y points up for
		// the listener.
		fpQuaternion HalfTurn()
		{
			// The sine of a quarter turn is 1 and its cosine about 0, so the result is nearly (1,
			// 0, 0, 0), which turns (x, y, z) into (x, -y, -z).
			const float half = 3.14159265358979f / 2.0f;
			return fpQuaternion{std::sin(half), 0.0f, 0.0f, std::cos(half)};
		}

		float Distance(const fpVector2& a, const fpVector2& b) { return (a - b).Length(); }
	}

	// Both sound spaces are built from the dereferenced soundPlayer_, so silence_ and soundPlayer_
	// must stay declared before them in the class. The player and world pointers are plain ones
	// into the components and are not owned here.
	AudiolizerImpl::AudiolizerImpl(const std::shared_ptr<GameComponents>& components)
		: Audiolizer(components),
		  soundPlayer_(components && components->soundPlayer ? components->soundPlayer.get() : &silence_),
		  rumblePlayer_(components ? components->rumblePlayer.get() : nullptr),
		  world_(components ? components->world : nullptr),
		  worldSpace_(*soundPlayer_),
		  screenSpace_(*soundPlayer_)
	{
		loopIndex_.max_load_factor(1.0f);
		ambientVoices_.max_load_factor(1.0f);
		ambientAmounts_.max_load_factor(1.0f);
		decay_.max_load_factor(1.0f);
		for (const char* name : {"showCues", "showLoops", "showAmbient", "muteLoops"})
			(void)DebugSwitchKey(DebugSwitchKey::Toggle, name, "audio");
		// Set once and never moved: flat cues play at the origin, so each is one unit from this
		// listener.
		screenSpace_.SetListener({0.0f, 0.0f, 1.0f}, HalfTurn());
		CollectAmbientEmitters();
	}

	// The sound spaces stop their own voices as they go; the ones played
	// straight on the sound player are left to it.
	AudiolizerImpl::~AudiolizerImpl() = default;

	// A cue without an entry is at full volume, because UpdateDecay erases entries once they are
	// back at 1.
	float AudiolizerImpl::GetDecay(const GameAudioCueDefinition* cue) const
	{
		const auto found = decay_.find(cue);
		return found == decay_.end() ? 1.0f : found->second;
	}

	// Emitter positions are the sound's own offset plus its source's tile position: a sound at x
	// 50 in a source at tile 3 lands at 50 + 3 * 120 = 410.
	void AudiolizerImpl::CollectAmbientEmitters()
	{
		if (!world_)
			return;
		for (const auto& layer : world_->levelState.level.layers)
		{
			if (!layer)
				continue;
			for (const LayerSource& source : layer->sources)
			{
				if (!source.layer)
					continue;
				const std::vector<Patchset::AmbientSound>& sounds = source.layer->ambientSounds;
				emitters_.reserve(emitters_.size() + sounds.size());
				for (const Patchset::AmbientSound& sound : sounds)
				{
					// The range is a divisor in UpdateAmbientEmitters, so only positive ones may
					// pass.
					if (sound.cue.empty() || sound.range <= 0.0f)
						continue;
					const float x = sound.position.x + static_cast<float>(source.position.x) * TileSize;
					const float y = sound.position.y + static_cast<float>(source.position.y) * TileSize;
					// Keeps a pointer into the patchset's sound list, which must neither move nor
					// go while the emitters are in use.
					emitters_.push_back({&sound, x, y, 0});
				}
			}
		}
	}

	void AudiolizerImpl::Update(const UpdateContext& time)
	{
		// The steps below use the world without testing it and rely on this return.
		if (!world_)
			return;
		const float dt = time.timeStep;
		UpdateListener();
		UpdateContext step = time;
		worldSpace_.Update(step);
		screenSpace_.Update(step);
		UpdateDecay(dt);
		UpdateAmbientEmitters();
		PlayQueuedCues();
		UpdateLoops(dt);
		UpdateAmbientVoices();
		StopStaleLoops();
	}

	void AudiolizerImpl::UpdateListener()
	{
		const Constants::GameSoundSpace& falloff = Falloff();
		const fpVector2 camera = world_->levelState.camera.position;
		worldSpace_.SetListener({camera.x, camera.y, falloff.listenerDistance}, HalfTurn());
		worldSpace_.nearDistance = falloff.minDistance;
		worldSpace_.farDistance = falloff.maxDistance;
		worldSpace_.nearVolume = falloff.nearVolume;
		worldSpace_.farVolume = falloff.farVolume;
	}

	// Factors recover linearly: one at 0.5 with a refresh rate of 0.25 is back at 1 after two
	// seconds and is dropped.
	void AudiolizerImpl::UpdateDecay(float dt)
	{
		for (auto entry = decay_.begin(); entry != decay_.end();)
		{
			entry->second += entry->first->decayRefreshRate * dt;
			if (entry->second >= 1.0f)
				entry = decay_.erase(entry);
			else
				++entry;
		}
	}

	void AudiolizerImpl::UpdateAmbientEmitters()
	{
		const fpVector2 camera = world_->levelState.camera.position;
		for (AmbientEmitter& emitter : emitters_)
		{
			const Patchset::AmbientSound& sound = *emitter.source;
			// Linear falloff: 200 units away with a range of 500 and a volume of 0.5 gives (1 -
			// 0.4) * 0.5 = 0.3. At the range or beyond, the voice is given up and started anew on
			// return.
			const float volume = (1.0f - Distance(camera, {emitter.x, emitter.y}) / sound.range) * sound.volume;
			if (volume <= 0.0f)
			{
				if (emitter.voice != 0)
				{
					worldSpace_.Stop(emitter.voice);
					emitter.voice = 0;
				}
			}
			else if (emitter.voice != 0)
				worldSpace_.SetVolumeAndPosition(emitter.voice, {emitter.x, emitter.y, 0.0f}, volume);
			else
				emitter.voice =
					worldSpace_.Play(sound.cue.ToStdString(), 1, {emitter.x, emitter.y, 0.0f}, volume, 1.0f, 0);
		}
	}

	void AudiolizerImpl::PlayQueuedCues()
	{
		LevelState& level = world_->levelState;
		const fpVector2 camera = level.camera.position;
		const bool dropFar = level.currentLevel && level.currentLevel->globalAlwaysUpdate;
		const auto& cues = DefinitionTable<GameAudioCueDefinition>::Instance();
		const auto& rumbles = DefinitionTable<RumbleDefinition>::Instance();
		for (const LevelState::AudioRequest& request : level.audioRequests)
		{
			const GameAudioCueDefinition* definition = cues.Find(request.cue);
			if (!definition)
			{
				VEK_LOG_WARNING("Tried to play missing audio cue " << request.cue.c_str());
				continue;
			}
			float volume = request.volume;
			if (definition->decayFactor < 1.0f)
			{
				// Each request plays at the factor left by those before it: with a decay factor of
				// 0.5, three in one update play at 1, 0.5 and 0.25 of their volume. A cue dropped
				// below for its distance has lowered the factor too.
				float& factor = decay_.try_emplace(definition, 1.0f).first->second;
				volume *= factor;
				factor *= definition->decayFactor;
			}
			const bool rumble = rumbles.Find(request.cue) != nullptr;
			const std::string cue = request.cue.ToStdString();
			if (request.voice == 1)
			{
				// Voice 1 bypasses both spaces, and its rumble goes straight to the player,
				// centred and equal in both bands, instead of through the queue.
				soundPlayer_->Play(cue, 0, {0.0f, 0.0f, 0.0f}, volume, request.pitch, 0);
				if (rumble && rumblePlayer_)
					rumblePlayer_->Play(cue, RumbleSource{volume, 0.0f, volume, 0.0f});
				continue;
			}
			LevelState::RumbleRequest shake;
			shake.rumble = request.cue;
			shake.strength = volume;
			shake.pan = 0.0f;
			if (request.positional)
			{
				// Skips the rumble request below as well as the sound.
				if (dropFar && (request.position - camera).LengthSquared() >= FarCueDistanceSquared)
					continue;
				worldSpace_.PlayScaled(cue, 0, {request.position.x, request.position.y, 0.0f}, volume, request.pitch,
					definition->distanceMultiplier, 0);
				// The flag makes the rumble handler merge requests of one name and fade them by
				// their distance from the view's centre.
				shake.flag = 1;
				shake.position = request.position;
			}
			else
				screenSpace_.Play(cue, 0, {0.0f, 0.0f, 0.0f}, volume, request.pitch, 0);
			if (rumble)
				level.rumbleRequests.push_back(shake);
		}
		level.audioRequests.clear();
	}

	void AudiolizerImpl::UpdateLoops(float dt)
	{
		for (LoopVoice& voice : loopVoices_)
			voice.alive = false;
		ambientAmounts_.clear();
		LevelState& level = world_->levelState;
		// With no update list every loop stays unmarked and no amounts are gathered, so the later
		// steps stop all entity loops and unique ambients.
		if (!level.updateList)
			return;
		const fpVector2 camera = level.camera.position;
		// The loops come in the update list's order, which an update seldom
		// changes, and their voices were started in it: the voice after the
		// last one found is tried before the index, whose nodes lie anywhere.
		std::size_t next = 0;
		const ComponentListHandle audios = ComponentList::Filter<AudioComponent>(level.updateList);
		for (const ComponentList::Entry& entry : *audios)
		{
			const AudioComponent& audio = entry.Get<AudioComponent>();
			const Entity* entity = audio.owner;
			if (!entity || !audio.definition)
				continue;
			const AudioComponentDefinition& definition = *audio.definition;
			for (const LoopState& state : audio.activeLoops)
			{
				const AudioComponentDefinition::Loop& loop = definition.FindLoop(state.loopName.c_str());
				// A loop without a range stays at the camera's place, at its own volume.
				fpVector3 position{camera.x, camera.y, 0.0f};
				float volume = state.currentVolume;
				if (AudioSwitches::muteLoops)
					volume = 0.0f;
				else if (loop.range > 0.0f)
				{
					// The fade is quadratic: halfway through the range, t is 0.5 and the loop
					// keeps 0.75 of its volume.
					const float t = std::clamp(Distance(entity->position, camera) / loop.range, 0.0f, 1.0f);
					volume = (1.0f - t * t) * state.currentVolume;
					position = {entity->position.x, entity->position.y, 0.0f};
				}
				// Leaving the voice unmarked is what stops it in StopStaleLoops; a muted loop ends
				// this way too.
				if (volume < QuietestLoop)
					continue;
				std::size_t at = next;
				if (at >= loopVoices_.size() || loopVoices_[at].entity != entity->id || loopVoices_[at].name != state.loopName)
				{
					// The key holds the name's address, not its text, so lookups work only with
					// interned names. The list's size stands for "not found".
					const auto found = loopIndex_.find(LoopKey{entity->id, state.loopName.c_str()});
					at = found != loopIndex_.end() ? found->second : loopVoices_.size();
				}
				if (at < loopVoices_.size())
				{
					next = at + 1;
					LoopVoice& voice = loopVoices_[at];
					voice.alive = true;
					worldSpace_.SetVolumeAndPosition(voice.voice, position, volume);
					worldSpace_.SetPitch(voice.voice, state.pitchFactor);
					continue;
				}
				const std::int32_t handle = worldSpace_.Play(loop.cue, 1, position, volume, state.pitchFactor, 0);
				// The index entry takes the size before the append, which is the new voice's
				// place.
				loopIndex_.emplace(LoopKey{entity->id, state.loopName.c_str()}, loopVoices_.size());
				loopVoices_.push_back({entity->id, state.loopName.ToStdString(), handle, true, state.loopName});
			}

			// An update with no time step gathers nothing, so the unique ambients stop until time
			// runs again.
			if (dt > 0.0f && audio.uniqueAmbientEnabled && !definition.uniqueAmbientCue.empty() &&
				definition.uniqueAmbientRange > 0.0f)
			{
				const float left = entity->position.x + entity->bounds.x;
				const float top = entity->position.y + entity->bounds.y;
				// The point of the entity's bounds closest to the camera, so a camera inside them
				// hears the full amount. The max keeps the upper limit from falling below the
				// lower one, which std::clamp requires.
				const fpVector2 nearest{std::clamp(camera.x, left, std::max(left, left + entity->bounds.width)),
					std::clamp(camera.y, top, std::max(top, top + entity->bounds.height))};
				const float amount = 1.0f - Distance(camera, nearest) / definition.uniqueAmbientRange;
				if (amount > 0.0f)
				{
					// Contributors do not add up: amounts of 0.25 and 0.6 for one cue give 0.6.
					auto [slot, inserted] = ambientAmounts_.try_emplace(definition.uniqueAmbientCue, amount);
					if (!inserted)
						slot->second = std::max(slot->second, amount);
				}
			}
		}
	}

	void AudiolizerImpl::UpdateAmbientVoices()
	{
		const fpVector2 camera = world_->levelState.camera.position;
		const fpVector3 at{camera.x, camera.y, 0.0f};
		for (auto entry = ambientVoices_.begin(); entry != ambientVoices_.end();)
		{
			const auto amount = ambientAmounts_.find(entry->first);
			if (amount != ambientAmounts_.end())
			{
				worldSpace_.SetVolumeAndPosition(entry->second, at, amount->second);
				// Taking out the amounts that already have a voice leaves just the cues to be
				// started below.
				ambientAmounts_.erase(amount);
				++entry;
				continue;
			}
			worldSpace_.Stop(entry->second);
			entry = ambientVoices_.erase(entry);
		}
		// A voice of 0 is not stored, so such a cue is tried again next update.
		for (const auto& [cue, amount] : ambientAmounts_)
			if (const std::int32_t voice = worldSpace_.Play(cue.ToStdString(), 1, at, amount, 1.0f, 0))
				ambientVoices_.emplace(cue, voice);
	}

	void AudiolizerImpl::StopStaleLoops()
	{
		bool erased = false;
		// Runs backwards so that an erase shifts only entries already visited. Erasing in place,
		// rather than swapping with the last, keeps the order that UpdateLoops' first guess
		// depends on.
		for (std::size_t i = loopVoices_.size(); i-- > 0;)
		{
			if (loopVoices_[i].alive)
				continue;
			worldSpace_.Stop(loopVoices_[i].voice);
			loopVoices_.erase(loopVoices_.begin() + static_cast<std::ptrdiff_t>(i));
			erased = true;
		}
		if (!erased)
			return;
		// Erasing moved later voices down, so the stored places are rebuilt before the next
		// lookup.
		loopIndex_.clear();
		for (std::size_t i = 0; i < loopVoices_.size(); ++i)
			loopIndex_.emplace(LoopKey{loopVoices_[i].entity, loopVoices_[i].name.c_str()}, i);
	}
}
