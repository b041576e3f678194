#pragma once

#include "Common/Audio/IMusicDriver.h"
#include "Common/Shared/Mutex.h"
#include "Common/Thread/Thread.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	// The music driver on OpenAL: one source fed from a ring of at most three
	// buffers of PCM, decoded chunk by chunk on a thread of the driver's own
	// ("OALMusicDriver"). Every OpenAL call on the source and its buffers is
	// made on that thread; the caller's operations only touch the fields under
	// the lock and return at once. Needs OpenAL's context current for the
	// whole life of the driver.
	//
	// A piece that cannot be opened leaves nothing open (the sound-file
	// factory logs why) and its play requests end with IsPlaying false; a
	// looping read that comes back short (a damaged file) logs ERROR "Music
	// file is truncated or io error, file <path>" and drops the file.
	class OALMusicDriver : public IMusicDriver
	{
	public:
		// One decode chunk at most: a third of a second of 16-bit stereo at
		// 44.1 kHz.
		static constexpr std::uint32_t ChunkBytes = 58800;
		static constexpr std::int32_t QueuedBuffers = 3;

		// What the streaming thread has done so far, for checks from outside.
		struct StreamStats
		{
			std::int32_t passes = 0;
			std::int32_t mostQueued = 0;
			std::uint32_t largestChunk = 0;
			// Whether every chunk given to OpenAL held whole frames.
			bool wholeFrames = true;
			std::int32_t buffersMade = 0;
			std::int32_t opens = 0;
			// The OpenAL source, for tests that ask it its state.
			std::uint32_t source = 0;
		};

		// Pieces are read from JoinPath(audioRoot, "Music"); the thread starts here.
		explicit OALMusicDriver(const std::string& audioRoot);
		// Ends the thread within its current pass and joins it; the thread
		// deletes its source and buffers before it ends.
		~OALMusicDriver() override;
		OALMusicDriver(const OALMusicDriver&) = delete;
		OALMusicDriver& operator=(const OALMusicDriver&) = delete;

		// The piece already open or pending (the same name with or without
		// an extension) is kept: it goes on playing, and commands given before
		// in the same frame still count. Any other name drops the commands not
		// yet carried out and turns IsPlaying false.
		void Open(const std::string& music) override;
		void Command(std::int32_t command) override;
		void SetVolume(float gain) override;
		void Update() override;
		bool IsPlaying() const override;

		StreamStats GetStats() const;

	private:
		struct Stream;

		void Run();
		// One pass of the thread over what it took from the locked fields.
		void Pass(Stream& stream, std::int32_t requests, float volume);
		// Clears the playing flag unless a newer play request came in since
		// the pass began.
		void EndPlaying(std::int32_t requests);

		std::string musicFolder_;
		mutable Mutex lock_;
		Condition wake_;
		// Guarded by lock_.
		std::vector<std::int32_t> commands_;
		std::int32_t playRequests_ = 0;
		bool playing_ = false;
		std::string pendingMusic_;
		// The last piece given to Open without its extension, which the thread
		// has open or is about to open.
		std::string openedMusic_;
		float volume_ = 1.0f;
		bool wakeUp_ = false;
		bool quit_ = false;
		StreamStats stats_;
		// Last, so that it starts once everything it reads exists.
		std::unique_ptr<Thread> thread_;
	};
}
