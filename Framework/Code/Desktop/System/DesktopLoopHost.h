#pragma once

#include "Desktop/System/MainLoop.h"

#include <memory>

namespace vek
{
	class Capturer;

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
