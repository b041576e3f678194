#include "Desktop/System/Application.h"

namespace vek
{
	// The game's hooks into the system; the program links the game that
	// defines it, while the framework's libraries never see the game.
	void InstallGameHooks();
}

int main(int argc, char** argv)
{
	// Before anything starts: the log, the files and the settings stay untouched.
	if (vek::HasCommandLineFlag(argc, argv, "-glinfo"))
		vek::ShowOpenGLInfo();
	vek::InstallGameHooks();
	return vek::RunApplication(argc, argv);
}
