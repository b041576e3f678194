#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"

#include <vector>

namespace vek
{
	class AudioComponent;
	class Entity;
	class GameWorld;
	struct LoopState;
	class SimulatorCollection;
	class SpawnSoundComponent;
	struct UpdateContext;

	// Keeps the sound state on the entities: the loops other simulators ask
	// for every update, faded in while asked for and out when the requests
	// stop (the audiolizer plays them); the spawn sounds of new entities; and
	// the weights of the music zones near the player, handed to the
	// environment fader. Built with the collection and the world, which it
	// keeps. Its calls stay virtual so that tests can put recording stand-ins
	// in its place. Main thread only.
	class AudioSimulator
	{
	public:
		AudioSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~AudioSimulator();
		AudioSimulator(const AudioSimulator&) = delete;
		AudioSimulator& operator=(const AudioSimulator&) = delete;

		// A step of 0 (a pause) empties the loop lists; the loops start again
		// when they are asked for.
		virtual void Update(const UpdateContext& time);
		// Keeps the entity's loop sounding for this step; the caller repeats it
		// every step the loop should play. A negative pitch or volume leaves
		// that value as it is. The loop's state, or null (with WARNING) when the
		// entity has no audio component or its definition no such loop.
		virtual LoopState* PlayLoop(EntityId entity, mapped_const_string_ref loop, float pitch, float volume);

		void OnSpawnSoundAdded(SpawnSoundComponent& component);
		void OnAudioComponentAdded(AudioComponent& component);
		void OnAudioComponentRemoved(AudioComponent& component);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void UpdateLoops(AudioComponent& audio, float dt, const Entity* player);
		void UpdateMusicZones(const Entity* player);

		std::vector<EventConnection> connections_;
		// The components whose definition names a zone music.
		std::vector<AudioComponent*> musicZones_;
	};
}
