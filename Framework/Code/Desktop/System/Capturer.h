#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class ThreadedWorkQueue;

	// Records the game's picture as numbered uncompressed TGA files
	// "Captures/capture%07d.tga" in the save folder: every second call of
	// CaptureFrame draws the screen again into the framebuffer, reads view 0
	// back and hands the pixels to a worker thread of its own, which writes the
	// file. A run continues after the highest number already in the folder.
	//
	// Each picture keeps the size it was read at, so a window resized while
	// capturing gives pictures of the new size and never a short buffer.
	// CaptureFrame and the OpenGL calls stay on the main thread; the files are
	// written one after another, in the order taken.
	class Capturer
	{
	public:
		// Draws the screen once more, without the gamma pass, into the bound
		// framebuffer after it was cleared and the GL viewport set to view 0.
		using DrawScreen = std::function<void()>;

		static constexpr std::uint32_t FramesPerPicture = 2;
		static constexpr std::size_t HeaderSize = 18;

		// Creates the worker and queues the job that makes the folder and finds
		// the next number. The framebuffer is the one drawn into and read
		// (0: the window's).
		explicit Capturer(DrawScreen drawScreen, std::uint32_t framebuffer = 0);
		// Stops the worker after the job it is running; pictures still queued
		// are not written.
		~Capturer();
		Capturer(const Capturer&) = delete;
		Capturer& operator=(const Capturer&) = delete;

		// True when this call recorded a picture: only the last frame of each
		// cycle of FramesPerPicture does.
		bool CaptureFrame();

		// Whether queued jobs have not finished; tests wait for it to clear.
		bool HasPendingWrites() const;
		std::int32_t GetNextPictureNumber() const { return *nextPicture_; }

		// "Captures/capture0000012.tga" for 12.
		static std::string GetPictureName(std::int32_t number);
		// The TGA header of a BGRA picture stored bottom row first.
		static std::vector<std::uint8_t> MakeHeader(std::int32_t width, std::int32_t height);

	private:
		DrawScreen drawScreen_;
		std::uint32_t framebuffer_;
		std::uint32_t frameCounter_ = 0;
		// Changed only by the worker's jobs; shared with them, so a job never
		// outlives what it writes to.
		std::shared_ptr<std::atomic<std::int32_t>> nextPicture_;
		std::unique_ptr<ThreadedWorkQueue> queue_;
	};

	// The main loop's use of the switches "capture" and "capture one": before
	// a frame is drawn the capturer is made the first time either is on; after
	// the frame was shown it captures, and a recorded picture turns "capture
	// one" off (which can take two frames).
	void EnsureCapturer(std::unique_ptr<Capturer>& owner, const Capturer::DrawScreen& drawScreen,
		std::uint32_t framebuffer = 0);
	void CaptureIfSwitched(Capturer* capturer);
}
