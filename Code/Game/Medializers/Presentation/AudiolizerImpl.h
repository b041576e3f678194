#pragma once

#include "Common/Audio/SoundSpace.h"
#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Game/Medializers/Audiolizer.h"
#include "Game/World/Patchset.h"

#include <boost/unordered_map.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	class GameAudioCueDefinition;
	class GameWorld;
	class IRumblePlayer;

	// The game's sound medializer: each update it plays the cues the level
	// state queued, turns the loop states the audio simulator keeps on the
	// audio components into voices, keeps one voice per unique ambient at its
	// loudest contributor and sounds the level's placed ambient emitters.
	// Positional sounds play in a space whose listener follows the camera, so
	// that they fall off with the distance on the screen plane; flat ones in a
	// second space that never moves, or straight on the sound player. A cue
	// that shares its name with a rumble definition also rumbles. Built by
	// the game object after the level is generated (its emitters are taken
	// then); its sound spaces stop what they started when it goes. Main thread
	// only.
	// The entity sounds' debug switches, group "audio"; they start off.
	// "muteLoops" takes every entity loop's volume as 0, so the loops stop.
	// "showCues", "showLoops" and "showAmbient" are declared for a debug front
	// end and show nothing.
	namespace AudioSwitches
	{
		extern bool muteLoops;
	}

	class AudiolizerImpl : public Audiolizer
	{
	public:
		// One entity loop that is playing.
		struct LoopVoice
		{
			EntityId entity = 0;
			std::string loopName;
			std::int32_t voice = 0;
			// Set again every update by a live request.
			bool alive = false;
			// The interned name, for the index.
			mapped_const_string_ref name;
		};

		// One placed ambient sound of the level.
		struct AmbientEmitter
		{
			const Patchset::AmbientSound* source = nullptr;
			float x = 0.0f;
			float y = 0.0f;
			// 0 while it does not play.
			std::int32_t voice = 0;
		};

		explicit AudiolizerImpl(const std::shared_ptr<GameComponents>& components);
		~AudiolizerImpl() override;

		void Update(const UpdateContext& time) override;

		const std::vector<LoopVoice>& GetLoopVoices() const { return loopVoices_; }
		const std::vector<AmbientEmitter>& GetEmitters() const { return emitters_; }
		// The stored decay factor of the cue's definition; 1 when none is kept.
		float GetDecay(const GameAudioCueDefinition* cue) const;

	private:
		struct NameHash
		{
			std::size_t operator()(const mapped_const_string_ref& name) const { return name.GetHash(); }
		};
		using LoopKey = std::pair<EntityId, const char*>;

		void CollectAmbientEmitters();
		void UpdateListener();
		void UpdateDecay(float dt);
		void UpdateAmbientEmitters();
		void PlayQueuedCues();
		void UpdateLoops(float dt);
		void UpdateAmbientVoices();
		void StopStaleLoops();

		std::vector<LoopVoice> loopVoices_;
		// Where each loop voice stands in loopVoices_, which keeps its order.
		boost::unordered_map<LoopKey, std::size_t> loopIndex_{11};
		std::vector<AmbientEmitter> emitters_;
		boost::unordered_map<mapped_const_string_ref, std::int32_t, NameHash> ambientVoices_{11};
		// This update's unique ambients: the loudest amount per cue.
		boost::unordered_map<mapped_const_string_ref, float, NameHash> ambientAmounts_{11};
		// Stands in when the components carry no sound player.
		NullSoundPlayer silence_;
		ISoundPlayer* soundPlayer_ = nullptr;
		IRumblePlayer* rumblePlayer_ = nullptr;
		GameWorld* world_ = nullptr;
		SoundSpace worldSpace_;
		SoundSpace screenSpace_;
		boost::unordered_map<const GameAudioCueDefinition*, float> decay_{11};
	};
}
