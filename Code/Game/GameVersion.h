#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vek
{
	// The build's version record: build series, release, version major,
	// version minor (the order of GameHooks::version).
	using VersionRecord = std::array<std::int32_t, 4>;

	// The plain build number: the four numbers in decimal joined by ".".
	std::string FormatBuildNumber(const VersionRecord& version);

	// The release text of the options menu, "Release <release> (v<major>.<minor>)",
	// a line break, then "Build " and the build number. Made on the first
	// successful call and kept for the run: later calls return the kept text
	// whatever record they pass.
	std::string GameVersion(const VersionRecord& version);
	// The same from a build number as FormatBuildNumber gives it. A text that
	// does not split at "." into exactly four parts is a WARNING "Invalid build
	// string" and gives an empty text, keeping nothing.
	std::string GameVersionFromBuildNumber(const std::string& buildNumber);
	// The release text of the running build, from the "Version" setting; empty
	// without the settings or without that setting.
	std::string RunningGameVersion();
	// Forgets the kept text, so that the next call formats again.
	void ResetGameVersion();
}
