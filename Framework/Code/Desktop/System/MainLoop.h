#pragma once

#include <cstdint>
#include <optional>

namespace vek
{
	// The loop's settings, read once when it starts: a change takes effect at
	// the next start of the program.
	struct LoopSettings
	{
		float maxFramesPerSecond = 0.0f;   // "System.MaxFramesPerSecond"; 0: only the 1000 ceiling
		float minFramesPerSecond = 10.0f;  // "System.MinFramesPerSecond": longest frame counted
		float updatesPerSecond = 60.0f;    // "System.UpdatesPerSecond"; 0: no fixed step
		bool busyWait = false;             // "System.BusyWait": spin instead of sleeping

		// From the settings handler; the defaults above without one.
		static LoopSettings Read();
	};

	// What the settings mean for the loop.
	struct LoopConstants
	{
		// Infinite without a fixed step.
		float updateStep = 0.0f;
		// Frames closer together than this wait.
		float minimumFrameInterval = 0.0f;
		// A longer frame counts only this long (infinite: no cap).
		float maximumFrameTime = 0.0f;
		bool busyWait = false;

		bool HasFixedStep() const;
	};

	// The step is 1 / updates per second, none for 0; a negative rate would
	// never update and counts as 0. The frame interval is 1 / the maximum rate
	// clamped between the minimum rate + 1 and 1000, with 0 meaning 1000. The
	// longest counted frame is 1 / the minimum rate; a minimum of 0 or less,
	// which would never draw, means no cap. Each mended value logs one WARNING.
	LoopConstants DeriveLoopConstants(const LoopSettings& settings);

	// Every frame counts this long while "capture" is on: one frame at 59.94
	// frames per second.
	inline constexpr float CapturedFrameTime = 0.016683351f;
	// Sleeps of an unfocused window and under "sleepALot", per pass.
	inline constexpr std::uint32_t UnfocusedSleepMilliseconds = 20;
	inline constexpr std::uint32_t SleepALotMilliseconds = 100;

	// What the loop drives: the clock, SDL's events, the updates and the
	// drawing. The program's own host runs them against SDL and the system;
	// tests run the loop against a clock of their own.
	class IMainLoopHost
	{
	public:
		virtual ~IMainLoopHost() = default;
		virtual std::uint64_t GetCounter() = 0;
		virtual std::uint64_t GetFrequency() = 0;
		virtual void Sleep(std::uint32_t milliseconds) = 0;
		// The system timer's current resolution in seconds, which a sleep may
		// overshoot by; none where it cannot be asked (no sleeping then).
		virtual std::optional<double> GetTimerResolution() = 0;
		// False: quit at once.
		virtual bool PumpEvents() = 0;
		virtual void ApplyFullscreen() = 0;
		virtual bool IsUnfocused() = 0;
		// The exit request was made.
		virtual bool ShouldQuit() = 0;
		// One fixed update: the input poll, the cursor, the system's step.
		virtual void Update(float step) = 0;
		// One drawn frame after its updates, and what follows it (swap, capture).
		virtual void DrawFrame(float interpolation, float frameTime) = 0;
	};

	// The main loop's timing: each pass pumps the events, applies a pending
	// full-screen change and measures the time since the last drawn frame;
	// past the frame interval it runs the fixed updates that the accumulated
	// time allows and draws, otherwise it waits. Main thread only.
	class MainLoop
	{
	public:
		MainLoop(IMainLoopHost& host, const LoopConstants& constants);

		// Until the events report a quit or the exit request is made.
		void Run();

		// The parts of Run: Start takes the clock's present time as the last
		// frame's; RunPass is one pass, false when the loop ends.
		void Start();
		bool RunPass();

		float GetAccumulator() const { return accumulator_; }
		const LoopConstants& GetConstants() const { return constants_; }

	private:
		void DrawFrame(std::uint64_t counter, float frameTime);
		void Wait(std::uint64_t counter, float frameTime);

		IMainLoopHost& host_;
		LoopConstants constants_;
		std::uint64_t lastFrameCounter_ = 0;
		float accumulator_ = 0.0f;
	};
}
