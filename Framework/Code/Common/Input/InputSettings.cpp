/*
 * Reads a float setting by name, fetching the handler anew on each call.
 */
#include "Common/Input/InputSettings.h"

#include "Common/Engine/Data/SettingsHandler.h"

namespace vek
{
	float ReadInputSetting(std::string_view name)
	{
		const SettingsHandler* settings = SettingsHandler::Instance();
		return settings ? settings->GetFloat(name) : 0.0f;
	}
}
