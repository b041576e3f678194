/*
 * Plays short sounds from samples held whole in OpenAL buffers, on a fixed set of sources divided
 * among the audio groups. Init must run first to lay out the voices, and LoadGroup must have
 * loaded a sample before Play can use it. Play picks a sample of the cue, chooses a voice within
 * the sample's group and returns a handle; the later calls resolve that handle and do nothing once
 * the voice has been reused. Volume and focus events only record the new state, which Update then
 * applies to the sources. The table of loaded buffers has its own lock, so loading can go on
 * beside playing.
 */
#include "OpenAL/Audio/OALSoundPlayer.h"

#include "Common/Audio/Playback/SoundFile.h"
#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/Timer.h"
#include "Common/System/SystemEvents.h"

#include <AL/al.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>

namespace vek
{
	namespace
	{
		constexpr const char* SoundVolumeSetting = "SoundVolume";
		constexpr const char* LostFocusPauseSetting = "Game.LostFocusPause";
		// Samples are decoded this many bytes at a time, so that a file which
		// claims more than it holds never makes the player allocate the claim.
		constexpr std::uint32_t DecodeChunk = 64 * 1024;

		// Whether a sample path would leave the bundle: a drive letter, a
		// rooted path, or a ".." that climbs above the bundle's root.
		bool LeavesBundle(const std::string& file, const std::string& joined)
		{
			if (!file.empty() && (file.front() == '/' || file.front() == '\\'))
				return true;
			if (file.size() >= 2 && file[1] == ':')
				return true;
			// With the sample folder "Audio/Sounds", "../x.wav" becomes "Audio/x.wav" and stays
			// inside, while "../../../x.wav" becomes "../x.wav" and is refused. The slash in the
			// test lets a name that merely starts with two dots pass.
			const std::string normal = NormalizePath(joined);
			return normal == ".." || normal.rfind("../", 0) == 0;
		}
	}

	OALSoundPlayer::OALSoundPlayer(const std::string& audioRoot) : sampleFolder_(JoinPath(audioRoot, "Sounds")) {}

	OALSoundPlayer::~OALSoundPlayer()
	{
		// Sources before buffers, because a buffer still attached to a source cannot be deleted.
		for (const Voice& voice : voices_)
		{
			alSourceStop(voice.source);
			alDeleteSources(1, &voice.source);
		}
		Mutex::ScopedLock hold(loadedLock_);
		for (const auto& [file, buffer] : loaded_)
			alDeleteBuffers(1, &buffer);
	}

	// Needs the audio definitions loaded and a shared pointer owning this object. It is meant for
	// one call: a second would append the groups again.
	void OALSoundPlayer::Init()
	{
		std::int32_t total = 0;
		for (const AudioSourceGroup& group : AudioDefinition::GetGroups())
		{
			GroupSlot slot;
			// Groups own consecutive ranges: limits of 4 and 2 give first voices 0 and 4, and 6
			// voices in all.
			slot.firstVoice = slot.lastUsedVoice = total;
			slot.maxSounds = group.maxSimultaneousSounds;
			slot.uninterruptible = group.uninterruptible;
			// Added even when the group allows no sounds, since samples index this list by their
			// group number. A negative limit adds no voices to the total, and ChooseVoice then
			// finds none.
			groups_.push_back(slot);
			total += std::max(group.maxSimultaneousSounds, 0);
		}
		voices_.resize(static_cast<std::size_t>(total));
		for (Voice& voice : voices_)
			alGenSources(1, &voice.source);

		SettingsHandler* settings = SettingsHandler::Instance();
		soundVolume_ = settings ? settings->GetFloat(SoundVolumeSetting) : 1.0f;
		// Has to match what the sources will be given, as Update only acts when the target differs
		// from this value.
		appliedGain_ = focusMuted_ ? 0.0f : soundVolume_.load();

		const std::shared_ptr<OALSoundPlayer> self = shared_from_this();
		if (settings)
			settings->GetChangeEvent(SoundVolumeSetting).Connect(self, &OALSoundPlayer::OnSoundVolumeChanged);
		if (SystemEvents* events = SystemEvents::Instance())
		{
			events->focusLost.Connect(self, &OALSoundPlayer::OnFocusLost);
			events->focusGained.Connect(self, &OALSoundPlayer::OnFocusGained);
		}
	}

	void OALSoundPlayer::OnSoundVolumeChanged(const Variant& value)
	{
		// A value without a number form keeps the volume as it was.
		if (const std::optional<float> volume = value.ToFloat())
			soundVolume_ = *volume;
	}

	void OALSoundPlayer::OnFocusLost()
	{
		// Sounds are silenced, not paused: they run on at gain 0 and are heard again from wherever
		// they have got to. Both the framework's constants and the player's setting must allow it.
		const SettingsHandler* settings = SettingsHandler::Instance();
		focusMuted_ = DefinitionTable<FrameworkConstants>::Instance().GetDefault().allowLostFocusPause && settings
			&& settings->GetBool(LostFocusPauseSetting);
	}

	void OALSoundPlayer::OnFocusGained() { focusMuted_ = false; }

	OALSoundPlayer::Voice* OALSoundPlayer::Find(std::int32_t handle)
	{
		return const_cast<Voice*>(static_cast<const OALSoundPlayer&>(*this).Find(handle));
	}

	const OALSoundPlayer::Voice* OALSoundPlayer::Find(std::int32_t handle) const
	{
		// The low 16 bits are the voice index, the high 16 bits its play count at the time. Once a
		// voice has been played again its count has moved on, so an old handle finds nothing
		// instead of controlling someone else's sound.
		const std::uint32_t bits = static_cast<std::uint32_t>(handle);
		const std::uint32_t index = bits & 0xFFFFu;
		if (handle == 0 || index >= voices_.size())
			return nullptr;
		const Voice& voice = voices_[index];
		return voice.playCount == (bits >> 16) ? &voice : nullptr;
	}

	// Looks for an idle voice first and only then for one to take over. Returns -1 when the group
	// has no voices or may not interrupt itself.
	std::int32_t OALSoundPlayer::ChooseVoice(GroupSlot& slot) const
	{
		const std::int32_t count = slot.maxSounds;
		if (count < 1)
			return -1;
		std::int32_t oldest = -1;
		std::int32_t oldestLooping = -1;
		for (std::int32_t i = 0; i < count; ++i)
		{
			// Goes round the group's range, starting after the voice used last. With first voice
			// 4, three voices and 5 used last, the order is 6, 4, 5.
			const std::int32_t candidate = slot.firstVoice + (slot.lastUsedVoice - slot.firstVoice + 1 + i) % count;
			const Voice& voice = voices_[static_cast<std::size_t>(candidate)];
			ALint state = AL_STOPPED;
			alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
			if (state != AL_PLAYING)
				return candidate;
			// One-shots and loops are ranked separately by start time, so that a loop is only
			// sacrificed when every voice of the group is looping; a loop cut off would be missed
			// for longer.
			std::int32_t& best = voice.loop ? oldestLooping : oldest;
			if (best < 0 || voice.startTime < voices_[static_cast<std::size_t>(best)].startTime)
				best = candidate;
		}
		if (slot.uninterruptible)
			return -1;
		return oldest >= 0 ? oldest : oldestLooping;
	}

	// Returns 0 when nothing was started: no sample for the cue, a sample not loaded yet, a group
	// number out of range, or no voice to be had. It never loads a file itself.
	std::int32_t OALSoundPlayer::Play(const std::string& cue, std::int32_t loop, const fpVector3& position,
		float volume, float pitch, std::int32_t)
	{
		const AudioSample* sample = cues_.PickSample(cue);
		if (!sample)
			return 0;
		ALuint buffer = 0;
		{
			// Held for the lookup only; the buffer name is copied out before any OpenAL call.
			Mutex::ScopedLock hold(loadedLock_);
			const auto found = loaded_.find(sample->file);
			if (found == loaded_.end())
				return 0;
			buffer = found->second;
		}
		if (sample->groupIndex < 0 || static_cast<std::size_t>(sample->groupIndex) >= groups_.size())
			return 0;
		GroupSlot& slot = groups_[static_cast<std::size_t>(sample->groupIndex)];
		const std::int32_t index = ChooseVoice(slot);
		if (index < 0)
			return 0;

		Voice& voice = voices_[static_cast<std::size_t>(index)];
		// The random cue volume is kept apart from the caller's, so a later change scales the same
		// base: a cue at 0.8 with a caller's 0.5 plays at 0.4, and at 0.8 again when the caller
		// asks for 1.
		voice.cueVolume = sample->RandomVolume();
		voice.volume = voice.cueVolume * volume;
		voice.cuePitch = sample->RandomPitch();
		voice.startTime = GetElapsedSeconds();
		// This is what makes handles to the voice's previous sound stale.
		++voice.playCount;
		// Voice 0's count wrapping to 0 would make the handle 0, which says the
		// play failed: the caller could never stop the sound.
		if (voice.playCount == 0 && index == 0)
			voice.playCount = 1;
		// Only the value 1 loops; any other plays once.
		voice.loop = loop == 1;

		// Stopped before anything else, as OpenAL rejects a new buffer on a source that is playing
		// or paused.
		alSourceStop(voice.source);
		alSourcef(voice.source, AL_GAIN, appliedGain_ * voice.volume);
		alSourcef(voice.source, AL_PITCH, pitch * voice.cuePitch);
		alSource3f(voice.source, AL_POSITION, position.x, position.y, position.z);
		alSourcei(voice.source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
		if (voice.buffer != buffer)
		{
			alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
			voice.buffer = buffer;
		}
		alSourcePlay(voice.source);

		slot.lastUsedVoice = index;
		// Voice 5 on its third play gives 5 + 3 * 65536 = 196613. The index must fit in 16 bits,
		// or it would run into the count.
		return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) | std::uint32_t(voice.playCount) << 16);
	}

	void OALSoundPlayer::Stop(std::int32_t handle)
	{
		if (Voice* voice = Find(handle))
		{
			// The play count is left alone, so the handle stays valid until the voice is played
			// again.
			alSourceStop(voice->source);
			voice->loop = false;
		}
	}

	void OALSoundPlayer::StopAll()
	{
		for (Voice& voice : voices_)
		{
			alSourceStop(voice.source);
			voice.loop = false;
		}
	}

	void OALSoundPlayer::SetPitch(std::int32_t handle, float pitch)
	{
		// Scales the pitch picked at the start, not the current one, so repeated calls don't add
		// up.
		if (Voice* voice = Find(handle))
			alSourcef(voice->source, AL_PITCH, voice->cuePitch * pitch);
	}

	void OALSoundPlayer::SetVolumeAndPosition(std::int32_t handle, const fpVector3& position, float volume)
	{
		if (Voice* voice = Find(handle))
		{
			// Stored as well as applied, because Update works out the gain again from it when the
			// master volume changes.
			voice->volume = voice->cueVolume * volume;
			alSourcef(voice->source, AL_GAIN, appliedGain_ * voice->volume);
			alSource3f(voice->source, AL_POSITION, position.x, position.y, position.z);
		}
	}

	bool OALSoundPlayer::IsPlaying(std::int32_t handle) const
	{
		const Voice* voice = Find(handle);
		if (!voice)
			return false;
		ALint state = AL_STOPPED;
		alGetSourcei(voice->source, AL_SOURCE_STATE, &state);
		return state == AL_PLAYING;
	}

	void OALSoundPlayer::Update(UpdateContext&)
	{
		const float target = focusMuted_ ? 0.0f : soundVolume_.load();
		// An exact comparison is enough, as the applied gain is a copy of an earlier target. Most
		// updates end here without touching a source.
		if (target == appliedGain_)
			return;
		appliedGain_ = target;
		for (const Voice& voice : voices_)
			alSourcef(voice.source, AL_GAIN, voice.volume * appliedGain_);
	}

	// Decodes the whole file into memory and hands it to a new OpenAL buffer. Returns 0 on
	// failure, a name OpenAL does not give to a generated buffer.
	std::uint32_t OALSoundPlayer::LoadSample(const std::string& file, const std::string& path) const
	{
		if (LeavesBundle(file, path))
		{
			VEK_LOG_WARNING("Sound path outside the bundle refused: " << file);
			return 0;
		}
		const std::shared_ptr<SoundFile> sound = SoundFile::Create(path);
		if (!sound)
			return 0;
		const std::uint32_t size = sound->GetSize();
		std::vector<unsigned char> pcm;
		// Reserves 1 MiB at most; beyond that the vector grows only with data actually read.
		pcm.reserve(std::min(size, DecodeChunk * 16));
		SharedByteArray chunk(new unsigned char[DecodeChunk]);
		while (pcm.size() < size)
		{
			const std::uint32_t wanted = std::min<std::uint32_t>(DecodeChunk, size - static_cast<std::uint32_t>(pcm.size()));
			const std::int32_t got = sound->Read(wanted, false, chunk);
			if (got <= 0)
				break;
			pcm.insert(pcm.end(), chunk.get(), chunk.get() + got);
		}
		// A file that ends early is refused whole, not played cut short. The upper limit is there
		// because OpenAL takes the size as a signed number.
		if (pcm.size() != size || size > static_cast<std::uint32_t>(std::numeric_limits<ALsizei>::max()))
			return 0;
		ALuint buffer = 0;
		alGenBuffers(1, &buffer);
		alBufferData(buffer, sound->GetFormat(), pcm.data(), static_cast<ALsizei>(size), sound->GetSampleRate());
		return buffer;
	}

	void OALSoundPlayer::LoadGroup(const std::string& group)
	{
		// An index of -1 switches the filter below off, so the samples of every group are loaded.
		const std::int32_t groupIndex = AudioDefinition::GetGroupIndex(group);
		std::unordered_set<std::string> seen;
		for (const AudioCue& cue : AudioDefinition::GetCues())
		{
			for (const AudioSample& sample : cue.samples)
			{
				// The group first: a file that cues of two groups share is loaded
				// by whichever group asks, not only by the first group naming it.
				if (groupIndex != -1 && sample.groupIndex != groupIndex)
					continue;
				// Remembers failed files too, so one shared by several cues is tried and logged
				// once per call.
				if (!seen.insert(sample.file).second)
					continue;
				{
					// Released again before the file is read, so that Play does not wait for
					// decoding.
					Mutex::ScopedLock hold(loadedLock_);
					if (loaded_.contains(sample.file))
						continue;
				}
				const std::string path = JoinPath(sampleFolder_, sample.file);
				const std::uint32_t buffer = LoadSample(sample.file, path);
				if (buffer == 0)
				{
					VEK_LOG_ERROR("Failed to load sound " << sample.file << " (" << path << ")");
					continue;
				}
				Mutex::ScopedLock hold(loadedLock_);
				loaded_.Insert(sample.file, buffer);
			}
		}
	}

	std::uint32_t OALSoundPlayer::GetSource(std::int32_t handle) const
	{
		const Voice* voice = Find(handle);
		return voice ? voice->source : 0;
	}

	std::size_t OALSoundPlayer::GetLoadedSampleCount() const
	{
		Mutex::ScopedLock hold(loadedLock_);
		return loaded_.size();
	}
}
