#pragma once

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Audio/Playback/AudioCues.h"
#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Mutex.h"
#include "Common/Shared/StringHash.h"
#include "Common/Shared/Variant.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	// The sound player on OpenAL: a fixed pool of sources (voices) shared out
	// among the sound groups of the audio definitions, one buffer per loaded
	// sample, and one master gain from the "SoundVolume" setting and the window
	// focus. Always held by a std::shared_ptr.
	//
	// Threads: LoadGroup runs as a job on the work queue's worker; it decodes
	// and fills buffers outside the lock and takes the lock only to publish a
	// buffer. Play takes it to look a sample up. Everything else, voices
	// included, is the main thread's.
	class OALSoundPlayer : public ISoundPlayer, public std::enable_shared_from_this<OALSoundPlayer>
	{
	public:
		// Samples are read from JoinPath(audioRoot, "Sounds"). The cue table is
		// built from the audio definitions loaded so far; no OpenAL object is made.
		explicit OALSoundPlayer(const std::string& audioRoot);
		~OALSoundPlayer() override;
		OALSoundPlayer(const OALSoundPlayer&) = delete;
		OALSoundPlayer& operator=(const OALSoundPlayer&) = delete;

		// Once, with OpenAL's context current: makes one source per voice, reads
		// "SoundVolume" and listens to its changes and to the window focus.
		void Init();

		std::int32_t Play(const std::string& cue, std::int32_t loop, const fpVector3& position, float volume,
			float pitch, std::int32_t reserved) override;
		void Stop(std::int32_t handle) override;
		void StopAll() override;
		void SetPitch(std::int32_t handle, float pitch) override;
		void SetVolumeAndPosition(std::int32_t handle, const fpVector3& position, float volume) override;
		bool IsPlaying(std::int32_t handle) const override;
		// Applies a changed volume setting or focus to every voice.
		void Update(UpdateContext& update) override;
		// Loads the samples of the group (every group for the empty or an unknown
		// name) that are not loaded yet; ERROR "Failed to load sound <file>
		// (<path>)" for each that fails, which a later call tries again.
		void LoadGroup(const std::string& group) override;

		std::size_t GetVoiceCount() const { return voices_.size(); }
		std::size_t GetLoadedSampleCount() const;
		// The OpenAL source of a valid handle, 0 for any other.
		std::uint32_t GetSource(std::int32_t handle) const;

	private:
		struct Voice
		{
			std::uint32_t source = 0;
			// The buffer the source holds; setting it again would make OpenAL
			// allocate the source's buffer queue anew.
			std::uint32_t buffer = 0;
			float cueVolume = 1.0f;
			float volume = 1.0f;
			float cuePitch = 1.0f;
			double startTime = 0.0;
			std::uint16_t playCount = 0;
			bool loop = false;
		};

		struct GroupSlot
		{
			std::int32_t firstVoice = 0;
			std::int32_t lastUsedVoice = 0;
			std::int32_t maxSounds = 0;
			bool uninterruptible = false;
		};

		struct NameHash
		{
			std::uint32_t operator()(std::string_view name) const { return HashRange(name.data(), name.size()); }
		};

		// The voice of a valid handle, else null.
		Voice* Find(std::int32_t handle);
		const Voice* Find(std::int32_t handle) const;
		// A free voice of the group, else the oldest one it may cut off; -1 for none.
		std::int32_t ChooseVoice(GroupSlot& slot) const;
		// Decodes one sample into a new buffer; 0 when it cannot.
		std::uint32_t LoadSample(const std::string& file, const std::string& path) const;

		void OnSoundVolumeChanged(const Variant& value);
		void OnFocusLost();
		void OnFocusGained();

		std::string sampleFolder_;
		AudioCues cues_;
		std::atomic<float> soundVolume_{1.0f};
		float appliedGain_ = 1.0f;
		std::atomic<bool> focusMuted_{false};
		HashMapRH<std::string, std::uint32_t, NameHash, std::equal_to<>> loaded_;
		mutable Mutex loadedLock_;
		std::vector<Voice> voices_;
		std::vector<GroupSlot> groups_;
	};
}
