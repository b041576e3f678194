/*
 * Paces the program: each pass pumps events, measures the time since the last drawn frame, and
 * then either updates and draws or waits. Time moves into an accumulator that fixed steps use up,
 * and the remainder tells the drawing how far it is between two updates. Clock, sleep, input and
 * drawing are reached through the host, while the limits are derived from the settings beforehand.
 */
#include "Desktop/System/MainLoop.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Shared/Log.h"
#include "Desktop/System/DesktopSwitches.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek
{
	namespace
	{
		constexpr float Infinity = std::numeric_limits<float>::infinity();
		constexpr float HighestFrameRate = 1000.0f;
		// Waits this short spin instead of sleeping.
		constexpr double ShortestSleep = 0.001;
	}

	LoopSettings LoopSettings::Read()
	{
		LoopSettings settings;
		SettingsHandler* handler = SettingsHandler::Instance();
		// Without a handler the structure's own defaults are used.
		if (!handler)
			return settings;
		settings.maxFramesPerSecond = handler->GetFloat("System.MaxFramesPerSecond");
		settings.minFramesPerSecond = handler->GetFloat("System.MinFramesPerSecond");
		settings.updatesPerSecond = handler->GetFloat("System.UpdatesPerSecond");
		settings.busyWait = handler->GetBool("System.BusyWait");
		return settings;
	}

	bool LoopConstants::HasFixedStep() const
	{
		// An infinite step is the mark for one update per frame.
		return std::isfinite(updateStep);
	}

	LoopConstants DeriveLoopConstants(const LoopSettings& settings)
	{
		LoopConstants constants;
		constants.busyWait = settings.busyWait;

		float updatesPerSecond = settings.updatesPerSecond;
		if (updatesPerSecond < 0.0f)
		{
			VEK_LOG_WARNING("System.UpdatesPerSecond " << updatesPerSecond
													  << " is negative: updating once per frame instead");
			updatesPerSecond = 0.0f;
		}
		constants.updateStep = updatesPerSecond > 0.0f ? 1.0f / updatesPerSecond : Infinity;

		float minimumRate = settings.minFramesPerSecond;
		if (minimumRate <= 0.0f)
		{
			VEK_LOG_WARNING("System.MinFramesPerSecond " << minimumRate
														<< " is not positive: frame times are not capped");
			minimumRate = 0.0f;
			constants.maximumFrameTime = Infinity;
		}
		else
			constants.maximumFrameTime = 1.0f / minimumRate;

		// A limit of 0 means the highest rate, 1000. Others stay above the minimum rate: with a
		// minimum of 10, a limit of 5 becomes 11. The inner min keeps clamp's lower bound from
		// passing its upper one.
		float frameRate = HighestFrameRate;
		if (settings.maxFramesPerSecond != 0.0f)
			frameRate = std::clamp(settings.maxFramesPerSecond, std::min(minimumRate + 1.0f, HighestFrameRate),
				HighestFrameRate);
		constants.minimumFrameInterval = 1.0f / frameRate;
		return constants;
	}

	MainLoop::MainLoop(IMainLoopHost& host, const LoopConstants& constants) : host_(host), constants_(constants)
	{
	}

	void MainLoop::Run()
	{
		Start();
		if (host_.ShouldQuit())
			return;
		while (RunPass())
		{
		}
	}

	void MainLoop::Start()
	{
		lastFrameCounter_ = host_.GetCounter();
		accumulator_ = 0.0f;
	}

	bool MainLoop::RunPass()
	{
		// Taken before the events are pumped, so the time spent on them and on drawing counts
		// towards the next frame.
		const std::uint64_t counter = host_.GetCounter();
		if (!host_.PumpEvents())
			return false;
		host_.ApplyFullscreen();

		// Signed, so that a clock that went backwards is seen as such.
		const std::int64_t elapsed = static_cast<std::int64_t>(counter - lastFrameCounter_);
		// At least 1, to rule out a division by zero.
		const std::uint64_t frequency = std::max<std::uint64_t>(host_.GetFrequency(), 1);
		float frameTime = static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(frequency));
		// Time beyond the cap is dropped, which limits the updates after a stall: at a minimum
		// rate of 10, a 0.5 s pause counts as 0.1 s.
		frameTime = std::min(frameTime, constants_.maximumFrameTime);
		if (DesktopSwitches::capture)
			frameTime = CapturedFrameTime;

		if (frameTime > constants_.minimumFrameInterval)
			DrawFrame(counter, frameTime);
		else
			Wait(counter, frameTime);

		// The switch disableSleep overrides both reasons, and sleepALot's length wins when both
		// apply.
		if ((host_.IsUnfocused() || DesktopSwitches::sleepALot) && !DesktopSwitches::disableSleep)
			host_.Sleep(DesktopSwitches::sleepALot ? SleepALotMilliseconds : UnfocusedSleepMilliseconds);
		return !host_.ShouldQuit();
	}

	void MainLoop::DrawFrame(std::uint64_t counter, float frameTime)
	{
		accumulator_ += frameTime;
		lastFrameCounter_ = counter;
		const bool fixed = constants_.HasFixedStep();
		// Without a fixed step the whole accumulator is one step, so the loop below runs once and
		// leaves 0.
		const float step = fixed ? constants_.updateStep : accumulator_;
		// With 60 updates per second, a 0.04 s frame from an empty accumulator updates twice and
		// leaves about 0.0067, an interpolation of 0.4.
		while (accumulator_ >= step)
		{
			accumulator_ -= step;
			host_.Update(step);
		}
		host_.DrawFrame(fixed ? accumulator_ / constants_.updateStep : 1.0f, frameTime);
	}

	void MainLoop::Wait(std::uint64_t counter, float frameTime)
	{
		if (frameTime < 0.0f)
		{
			VEK_LOG_WARNING("Warning: Time went backwards");
			// Restarts the measurement from the new clock value; otherwise no frame would come
			// until the clock caught up.
			lastFrameCounter_ = counter;
			return;
		}
		if (constants_.busyWait || DesktopSwitches::disableSleep)
			return;
		const std::optional<double> resolution = host_.GetTimerResolution();
		if (!resolution)
			return;
		// At 60 frames per second with 0.004 s gone, about 0.0127 s remain and the sleep is 12 ms.
		// Rounding down avoids oversleeping by design; further passes spin through the rest, as
		// lastFrameCounter_ has not moved.
		const double remaining = static_cast<double>(constants_.minimumFrameInterval) - frameTime - *resolution;
		if (remaining > ShortestSleep)
			host_.Sleep(static_cast<std::uint32_t>(remaining * 1000.0));
	}
}
