#include "Desktop/System/Application.h"

int main(int argc, char** argv)
{
	// Before anything starts: the log, the files and the settings stay untouched.
	if (vek::HasCommandLineFlag(argc, argv, "-glinfo"))
		vek::ShowOpenGLInfo();
	return vek::RunApplication(argc, argv);
}
