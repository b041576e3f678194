/*
 * Holds the storage for the desktop switches, which start switched off.
 */
#include "Desktop/System/DesktopSwitches.h"

namespace vek::DesktopSwitches
{
	bool capture = false;
	bool captureOne = false;
	bool disableVSync = false;
	bool disableSleep = false;
	bool sleepALot = false;
	bool disableGamma = false;
}
