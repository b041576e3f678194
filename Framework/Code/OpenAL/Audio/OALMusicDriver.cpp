/*
 * Streams one piece of music at a time through an OpenAL source that a thread of its own keeps
 * fed. The public methods leave their wishes in fields under lock_; Run takes them over once per
 * pass, releases the lock and lets Pass carry them out. Pass opens the file, applies the commands,
 * takes back played buffers and refills the queue. News travels back through playing_ and stats_,
 * again under the lock, and a count of play requests keeps the end of an old piece from cancelling
 * a newer request.
 */
#include "OpenAL/Audio/OALMusicDriver.h"

#include "Common/Audio/Playback/SoundFile.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"

#include <AL/al.h>

#include <algorithm>

namespace vek
{
	namespace
	{
		// A pass runs at least this often without a wake-up.
		constexpr double PassSeconds = 0.1;

		std::string WithoutExtension(const std::string& path)
		{
			std::string stripped = path;
			RemoveExtension(stripped);
			return stripped;
		}

		ALint SourceInt(ALuint source, ALenum what)
		{
			ALint value = 0;
			alGetSourcei(source, what, &value);
			return value;
		}
	}

	OALMusicDriver::OALMusicDriver(const std::string& audioRoot) : musicFolder_(JoinPath(audioRoot, "Music"))
	{
		thread_ = std::make_unique<Thread>([this] { Run(); }, "OALMusicDriver");
	}

	OALMusicDriver::~OALMusicDriver()
	{
		{
			// Set under the lock, so the thread either sees quit_ before it waits or is already
			// waiting and gets the signal.
			Mutex::ScopedLock hold(lock_);
			quit_ = true;
			wake_.WakeOne();
		}
		// Joined with the lock released: the thread needs lock_ to leave its wait, and holding it
		// here would deadlock.
		thread_->Join();
		thread_.reset();
	}

	void OALMusicDriver::Open(const std::string& music)
	{
		Mutex::ScopedLock hold(lock_);
		const std::string stripped = WithoutExtension(music);
		// After "theme.ogg", a call with "theme" returns here. An empty name never counts as the
		// same piece.
		if (!music.empty() && stripped == openedMusic_)
			return;
		openedMusic_ = stripped;
		pendingMusic_ = music;
		// Commands meant for the previous piece must not act on the new one.
		commands_.clear();
		playing_ = false;
	}

	void OALMusicDriver::Command(std::int32_t command)
	{
		Mutex::ScopedLock hold(lock_);
		if (command == MusicCommand_PlayOnce || command == MusicCommand_PlayLooping)
		{
			// The flag turns true at once, before the thread has opened or decoded anything, so a
			// caller asking right after its play command gets true.
			++playRequests_;
			playing_ = true;
		}
		else if (command == MusicCommand_Stop || command == MusicCommand_Pause)
			playing_ = false;
		commands_.push_back(command);
	}

	void OALMusicDriver::SetVolume(float gain)
	{
		Mutex::ScopedLock hold(lock_);
		volume_ = gain;
	}

	void OALMusicDriver::Update()
	{
		Mutex::ScopedLock hold(lock_);
		// The flag backs up the signal: if the thread is busy in Pass, nobody is waiting for the
		// signal, but the flag makes Run skip its next wait.
		wakeUp_ = true;
		wake_.WakeOne();
	}

	bool OALMusicDriver::IsPlaying() const
	{
		Mutex::ScopedLock hold(lock_);
		return playing_;
	}

	OALMusicDriver::StreamStats OALMusicDriver::GetStats() const
	{
		Mutex::ScopedLock hold(lock_);
		return stats_;
	}

	// What the streaming thread alone touches.
	struct OALMusicDriver::Stream
	{
		SharedByteArray decoded{new unsigned char[ChunkBytes]};
		std::vector<ALuint> allBuffers;
		std::vector<ALuint> freeBuffers;
		ALuint source = 0;
		std::shared_ptr<SoundFile> file;
		std::string music;
		std::vector<std::int32_t> commands;
		bool active = false;
		bool loop = false;
	};

	void OALMusicDriver::EndPlaying(std::int32_t requests)
	{
		Mutex::ScopedLock hold(lock_);
		// If a pass took over count 3 and another play command has since made it 4, the flag
		// belongs to the newer request and stays true.
		if (playRequests_ == requests)
			playing_ = false;
	}

	void OALMusicDriver::Run()
	{
		Stream stream;
		stream.allBuffers.assign(QueuedBuffers, 0);
		alGenBuffers(QueuedBuffers, stream.allBuffers.data());
		stream.freeBuffers = stream.allBuffers;
		alGenSources(1, &stream.source);
		{
			Mutex::ScopedLock hold(lock_);
			stats_.buffersMade = QueuedBuffers;
			stats_.source = stream.source;
		}

		while (true)
		{
			std::int32_t requests = 0;
			float volume = 1.0f;
			{
				Mutex::ScopedLock hold(lock_);
				// The wait has a time limit, so the queue is refilled even when Update is not
				// called.
				if (!wakeUp_ && !quit_)
					wake_.Wait(lock_, PassSeconds);
				// Clearing, then swapping empties the shared field and drops what the last pass
				// handled, so no command runs twice.
				stream.music.clear();
				stream.music.swap(pendingMusic_);
				stream.commands.clear();
				stream.commands.swap(commands_);
				requests = playRequests_;
				volume = volume_;
				wakeUp_ = false;
				if (quit_)
					break;
			}
			// Runs without the lock, so slow file reading does not block the caller's methods.
			Pass(stream, requests, volume);
			Mutex::ScopedLock hold(lock_);
			++stats_.passes;
		}

		// The source goes first, since OpenAL refuses to delete buffers still attached to one.
		alSourceStop(stream.source);
		alDeleteSources(1, &stream.source);
		alDeleteBuffers(static_cast<ALsizei>(stream.allBuffers.size()), stream.allBuffers.data());
	}

	void OALMusicDriver::Pass(Stream& stream, std::int32_t requests, float volume)
	{
		if (!stream.music.empty())
		{
			const std::string path = JoinPath(musicFolder_, stream.music);
			if (!stream.file || WithoutExtension(stream.file->GetPath()) != WithoutExtension(path))
			{
				alSourceStop(stream.source);
				stream.active = false;
				VEK_LOG_INFO("Open new music: " << path);
				stream.file = SoundFile::Create(path);
				Mutex::ScopedLock hold(lock_);
				++stats_.opens;
			}
		}

		if (!stream.file)
		{
			// Without a file nothing will ever reach its end, so a play request must be ended here
			// or IsPlaying would stay true.
			if (std::any_of(stream.commands.begin(), stream.commands.end(), [](std::int32_t command) {
					return command == MusicCommand_PlayOnce || command == MusicCommand_PlayLooping;
				}))
				EndPlaying(requests);
			stream.active = false;
		}
		else
		{
			for (const std::int32_t command : stream.commands)
			{
				const ALint state = SourceInt(stream.source, AL_SOURCE_STATE);
				switch (command)
				{
				case MusicCommand_PlayOnce:
				case MusicCommand_PlayLooping:
					// A paused source resumes with its queue intact, so the file position must
					// stay. Otherwise reading restarts at the beginning, while chunks already
					// queued on a playing source are heard first.
					if (state != AL_PAUSED)
						stream.file->Rewind();
					stream.active = true;
					stream.loop = command == MusicCommand_PlayLooping;
					break;
				case MusicCommand_Stop:
					// Stopping marks the queued buffers as processed, so the loop below takes them
					// all back.
					alSourceStop(stream.source);
					stream.active = false;
					break;
				case MusicCommand_Pause:
					if (state == AL_PLAYING)
						alSourcePause(stream.source);
					stream.active = false;
					break;
				default:
					break;
				}
			}
		}

		alSourcef(stream.source, AL_GAIN, volume);

		for (ALint processed = SourceInt(stream.source, AL_BUFFERS_PROCESSED); processed > 0; --processed)
		{
			ALuint buffer = 0;
			alSourceUnqueueBuffers(stream.source, 1, &buffer);
			stream.freeBuffers.push_back(buffer);
		}

		// Also keeps a paused source paused, as the start at the end of this function is not
		// reached. Chunks already queued on a playing source still play out.
		if (!stream.active)
			return;
		const std::uint32_t blockAlign = static_cast<std::uint32_t>(std::max(stream.file->GetBlockAlign(), 1));
		// Rounded down to whole frames: a block of 32 bytes gives 58800 - 16 = 58784. The minimum
		// of 1 above prevents a division by zero.
		const std::uint32_t chunk = ChunkBytes - ChunkBytes % blockAlign;
		while (SourceInt(stream.source, AL_BUFFERS_QUEUED) < QueuedBuffers)
		{
			const std::int32_t read = stream.file->Read(chunk, stream.loop, stream.decoded);
			if (read > 0)
			{
				ALuint buffer = 0;
				if (!stream.freeBuffers.empty())
				{
					buffer = stream.freeBuffers.back();
					stream.freeBuffers.pop_back();
				}
				else
				{
					alGenBuffers(1, &buffer);
					// Kept in the full list too, which is what Run deletes at the end.
					stream.allBuffers.push_back(buffer);
				}
				// OpenAL copies the data, so the decode buffer is free for the next chunk at once.
				alBufferData(buffer, stream.file->GetFormat(), stream.decoded.get(), read, stream.file->GetSampleRate());
				alSourceQueueBuffers(stream.source, 1, &buffer);
				const ALint queued = SourceInt(stream.source, AL_BUFFERS_QUEUED);
				Mutex::ScopedLock hold(lock_);
				stats_.mostQueued = std::max<std::int32_t>(stats_.mostQueued, queued);
				stats_.largestChunk = std::max<std::uint32_t>(stats_.largestChunk, static_cast<std::uint32_t>(read));
				stats_.wholeFrames = stats_.wholeFrames && static_cast<std::uint32_t>(read) % blockAlign == 0;
				stats_.buffersMade = static_cast<std::int32_t>(stream.allBuffers.size());
			}
			if (read < 0 || static_cast<std::uint32_t>(read) < chunk)
			{
				if (stream.loop)
				{
					// A looping read only comes back short on a damaged or
					// unreadable file.
					VEK_LOG_ERROR("Music file is truncated or io error, file " << stream.file->GetPath());
					stream.file.reset();
				}
				// The last chunk is only queued at this point, so IsPlaying turns false while up
				// to three chunks are still to be heard.
				stream.active = false;
				EndPlaying(requests);
				break;
			}
		}

		// This starts a new piece, resumes after a pause and restarts after an
		// underrun; a piece whose end was read in this very pass (one shorter
		// than the queue) starts too, and then plays out.
		if (stream.file && SourceInt(stream.source, AL_SOURCE_STATE) != AL_PLAYING
			&& SourceInt(stream.source, AL_BUFFERS_QUEUED) > 0)
			alSourcePlay(stream.source);
	}
}
