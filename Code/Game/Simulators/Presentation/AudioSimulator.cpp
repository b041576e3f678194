/*
 * Tracks the volumes of looping sounds, weighs music zones by the player's distance and queues a
 * sound for entities that appear with one. Loops live by renewal: PlayLoop marks a loop as
 * requested, UpdateLoops uses the mark up, and a loop nobody asks for again fades out. Music zones
 * are kept as raw pointers that the component events add and remove, so the removed event has to
 * arrive before a component goes away.
 */
#include "Game/Simulators/Presentation/AudioSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/SpawnSoundComponent.h"
#include "Game/Medializers/EnvironmentFader.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		float Distance(const Entity& a, const Entity& b) { return (a.position - b.position).Length(); }
	}

	AudioSimulator::AudioSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// Declared for a debug front end; it reads as off.
		(void)DebugSwitchKey(DebugSwitchKey::Toggle, "showSpawnSounds", "audio");
		EntitySystem& entities = world.levelState.entitySystem;
		connections_.push_back(entities.GetSlot<SpawnSoundComponent>().added.Connect(
			CastedEntityEvent<SpawnSoundComponent>::Call(*this, &AudioSimulator::OnSpawnSoundAdded)));
		connections_.push_back(entities.GetSlot<AudioComponent>().added.Connect(
			CastedEntityEvent<AudioComponent>::Call(*this, &AudioSimulator::OnAudioComponentAdded)));
		connections_.push_back(entities.GetSlot<AudioComponent>().removed.Connect(
			CastedEntityEvent<AudioComponent>::Call(*this, &AudioSimulator::OnAudioComponentRemoved)));
	}

	AudioSimulator::~AudioSimulator() = default;

	// Has to be called again for every step in which the loop should sound. A negative pitch or
	// volume leaves the current value alone. The result points into the component's loop list, so
	// it holds only until that list next grows or shrinks.
	LoopState* AudioSimulator::PlayLoop(EntityId entity, mapped_const_string_ref loop, float pitch, float volume)
	{
		auto* audio = world.levelState.entitySystem.GetComponent<AudioComponent>(entity);
		if (!audio)
		{
			VEK_LOG_WARNING("Tried to play loop \"" << loop.c_str() << "\" on entity " << entity
													 << " without AudioComponent.");
			return nullptr;
		}
		// Static because the loop reference taken below may point into it. A component without a
		// definition thus ends in the same missing-loop warning as an unknown name.
		static const AudioComponentDefinition none;
		const AudioComponentDefinition& loops = audio->definition ? *audio->definition : none;
		const AudioComponentDefinition::Loop& definition = loops.FindLoop(loop.c_str());
		if (definition.cue.empty())
		{
			VEK_LOG_WARNING("Missing loop: " << loop.c_str()
											 << " - need to specify loop in Audio component for the entity.");
			return nullptr;
		}
		std::vector<LoopState>& states = audio->activeLoops;
		const std::string_view name = loop.c_str();
		auto state = std::find_if(
			states.begin(), states.end(), [&](const LoopState& s) { return std::string_view(s.loopName.c_str()) == name; });
		if (state == states.end())
		{
			states.emplace_back();
			states.back().loopName = loop;
			state = states.end() - 1;
		}
		if (pitch >= 0.0f)
			state->pitchFactor = pitch;
		if (volume >= 0.0f)
		{
			// UpdateLoops raises the volume only for loops with a fade-in time, so a loop without
			// one must get its full volume here.
			state->targetVolume = volume;
			if (definition.fadeIn <= 0.0f)
				state->currentVolume = volume;
		}
		state->requested = true;
		return &*state;
	}

	void AudioSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		LevelState& level = world.levelState;
		const Entity* player = level.playerId ? level.entitySystem.GetComponent<Entity>(level.playerId) : nullptr;
		if (level.updateList)
		{
			const ComponentListHandle audios = ComponentList::Filter<AudioComponent>(level.updateList);
			for (const ComponentList::Entry& entry : *audios)
				UpdateLoops(entry.Get<AudioComponent>(), dt, player);
		}
		// Goes through all registered zones, not the update list, so a zone whose entity is not
		// updated still follows the player's distance.
		UpdateMusicZones(player);
	}

	void AudioSimulator::UpdateLoops(AudioComponent& audio, float dt, const Entity* player)
	{
		std::vector<LoopState>& loops = audio.activeLoops;
		// A step in which no time passes drops every loop, including those just requested.
		if (dt <= 0.0f)
		{
			loops.clear();
			return;
		}
		if (!audio.definition)
			return;
		const AudioComponentDefinition& definition = *audio.definition;
		// Without a player nothing is near.
		if (!definition.nearbyLoop.empty() && player && audio.owner)
		{
			const AudioComponentDefinition::Loop& nearby = definition.FindLoop(definition.nearbyLoop.c_str());
			// PlayLoop may append to the very list walked below, which would invalidate the
			// iterator, so it has to run before that loop.
			if (!nearby.cue.empty() && Distance(*player, *audio.owner) < nearby.range)
				PlayLoop(audio.owner->id, definition.nearbyLoop, 1.0f, 1.0f);
		}
		for (auto state = loops.begin(); state != loops.end();)
		{
			const AudioComponentDefinition::Loop& loop = definition.FindLoop(state->loopName.c_str());
			if (state->requested)
			{
				// Volume rises by the target's share of the fade time: target 0.8, fadeIn 2 and a
				// step of 0.5 add 0.2, reaching the target after 2 seconds.
				if (loop.fadeIn > 0.0f)
					state->currentVolume = std::clamp(
						state->currentVolume + state->targetVolume * dt / loop.fadeIn, 0.0f, state->targetVolume);
				state->requested = false;
				++state;
				continue;
			}
			if (loop.fadeOut <= 0.0f)
			{
				// erase returns the following loop, so the iterator must not be advanced as well.
				state = loops.erase(state);
				continue;
			}
			state->currentVolume =
				std::clamp(state->currentVolume - state->targetVolume * dt / loop.fadeOut, 0.0f, state->targetVolume);
			if (state->currentVolume <= 0.0f)
				state = loops.erase(state);
			else
				++state;
		}
	}

	void AudioSimulator::UpdateMusicZones(const Entity* player)
	{
		for (AudioComponent* zone : musicZones_)
		{
			// Read unchecked because only components with a definition and a music cue are
			// registered as zones.
			const AudioComponentDefinition::Music& music = zone->definition->music;
			const EntityId id = zone->GetEntityId();
			// Without a player no zone is near: the active ones are withdrawn.
			const float distance = player && zone->owner ? Distance(*player, *zone->owner) : music.outerRange;
			if (player && zone->musicEnabled && distance < music.outerRange)
			{
				zone->musicAudible = true;
				float weight = music.innerAmount;
				if (distance > music.innerRange)
				{
					// Reached only between the two ranges, so the divisor is positive. With ranges
					// 100 and 300, a distance of 150 gives 0.25.
					const float t = (distance - music.innerRange) / (music.outerRange - music.innerRange);
					weight = music.innerAmount *
						MathTools::Interpolate(MathTools::InverseMethod(music.interpolationMethod), t);
				}
				world.environmentFader.SetZone(id, music.cue, weight);
			}
			else if (zone->musicAudible)
			{
				// The flag remembers that the fader knows this zone, so the withdrawal is sent
				// once and not at every step out of range.
				zone->musicAudible = false;
				world.environmentFader.SetZone(id, music.cue, -1.0f);
			}
		}
	}

	void AudioSimulator::OnSpawnSoundAdded(SpawnSoundComponent& component)
	{
		Entity* entity = component.owner;
		// A second listener (or a second added event) finds the bit gone: the
		// sound has played and the entity has been let go of.
		const int32_t bit = SpawnSoundComponent::ComponentTypeIndex;
		if (!entity || !entity->keepAlive.Test(bit))
			return;
		const SpawnSoundComponentDefinition* definition = component.definition;
		// Failing this test skips only the sound; the entity is still let go of below.
		if (entity->spawnState == 1 && definition && !definition->cue.empty() && definition->volume > 0.0f)
		{
			LevelState::AudioRequest request;
			request.cue = definition->cue;
			request.position = entity->position;
			request.volume = definition->volume;
			request.pitch = definition->pitch;
			request.positional = 1;
			request.voice = 0;
			world.levelState.audioRequests.push_back(request);
		}
		// The sound was the component's only work: the entity it kept alive goes.
		entity->keepAlive.Reset(bit);
		// Another component may still hold the entity; it is removed only when no bit is left.
		if (entity->keepAlive.None())
		{
			// Must be written before the removal, after which neither the entity nor this
			// component may be touched.
			entity->removalCause = 2;  // killed
			world.levelState.entitySystem.RemoveEntity(entity->id);
		}
	}

	void AudioSimulator::OnAudioComponentAdded(AudioComponent& component)
	{
		if (component.definition && !component.definition->music.cue.empty())
			musicZones_.push_back(&component);
	}

	void AudioSimulator::OnAudioComponentRemoved(AudioComponent& component)
	{
		// The zone is withdrawn before it is forgotten. Once off the list it is no longer visited,
		// and its last weight would stay with the fader.
		if (component.musicAudible)
		{
			component.musicAudible = false;
			world.environmentFader.SetZone(component.GetEntityId(), component.definition->music.cue, -1.0f);
		}
		std::erase(musicZones_, &component);
	}
}
