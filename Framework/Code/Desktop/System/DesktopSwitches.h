#pragma once

namespace vek::DesktopSwitches
{
	// Record every second drawn frame to "Captures/", and count every frame as
	// exactly one frame at 59.94 per second whatever the real time ("system").
	extern bool capture;
	// Record one picture; the main loop turns it off again ("system").
	extern bool captureOne;
	// Swap without waiting for the display ("perf").
	extern bool disableVSync;
	// Never sleep: neither while waiting for the next frame nor unfocused ("perf").
	extern bool disableSleep;
	// Sleep 100 ms every pass ("perf").
	extern bool sleepALot;
	// Draw straight into the window, without the gamma pass ("system").
	extern bool disableGamma;
}
