#include "Game/GameVersion.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/StringTools.h"
#include "Common/System/Core/System.h"

#include <mutex>
#include <vector>

namespace vek
{
	namespace
	{
		// The settings reader and the menus may ask from different threads.
		std::mutex& KeptLock()
		{
			static std::mutex lock;
			return lock;
		}

		std::string& KeptText()
		{
			static std::string text;
			return text;
		}
	}

	std::string FormatBuildNumber(const VersionRecord& version)
	{
		// The same text as the "Version" setting's.
		return System::FormatVersion(version);
	}

	std::string GameVersion(const VersionRecord& version)
	{
		return GameVersionFromBuildNumber(FormatBuildNumber(version));
	}

	std::string GameVersionFromBuildNumber(const std::string& buildNumber)
	{
		const std::lock_guard<std::mutex> hold(KeptLock());
		std::string& kept = KeptText();
		if (!kept.empty())
			return kept;
		const std::vector<std::string> parts = SplitString(buildNumber, ".");
		if (parts.size() != 4)
		{
			VEK_LOG_WARNING("Invalid build string");
			return std::string();
		}
		Format release("Release %2% (v%3%.%4%)\nBuild %1%.%2%.%3%.%4%");
		release % parts[0] % parts[1] % parts[2] % parts[3];
		kept = release.str();
		return kept;
	}

	std::string RunningGameVersion()
	{
		const SettingsHandler* settings = SettingsHandler::Instance();
		if (settings == nullptr)
			return std::string();
		// A run whose start-up set no version (a test's game) shows none,
		// rather than warning of a malformed one.
		const std::string buildNumber = settings->GetString("Version");
		return buildNumber.empty() ? std::string() : GameVersionFromBuildNumber(buildNumber);
	}

	void ResetGameVersion()
	{
		const std::lock_guard<std::mutex> hold(KeptLock());
		KeptText().clear();
	}
}
