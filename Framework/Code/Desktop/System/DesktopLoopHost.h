#pragma once

#include "Desktop/System/MainLoop.h"

#include <cstdint>
#include <memory>

namespace vek
{
	class Capturer;

	// What the main thread has spent in the host's updates and drawn frames
	// since the program started: their counts and the thread's CPU time in
	// each, for a measuring run to take differences of.
	struct LoopTimes
	{
		std::uint64_t updates = 0;
		std::uint64_t drawnFrames = 0;
		double updateSeconds = 0.0;
		double drawSeconds = 0.0;
	};
	const LoopTimes& GetLoopTimes();

	// The main loop's host in the program: SDL's clock and events, the input
	// layer's poll, the system's step and the drawing of each frame through
	// the gamma pass into the window, then the swap and the frame capture.
	class DesktopLoopHost : public IMainLoopHost
	{
	public:
		explicit DesktopLoopHost(const bool& quitFlag) : quit_(quitFlag) {}

		std::uint64_t GetCounter() override;
		std::uint64_t GetFrequency() override;
		void Sleep(std::uint32_t milliseconds) override;
		std::optional<double> GetTimerResolution() override;
		bool PumpEvents() override;
		void ApplyFullscreen() override;
		bool IsUnfocused() override;
		bool ShouldQuit() override { return quit_; }
		void Update(float step) override;
		void DrawFrame(float interpolation, float frameTime) override;

	private:
		const bool& quit_;
	};

	// The capturer, made on the first frame that asks for one and kept until
	// the program shuts down.
	std::unique_ptr<Capturer>& GetCapturer();

	// The loop with the settings read now; returns when the program quits.
	void RunMainLoop(const bool& quitFlag);
}
