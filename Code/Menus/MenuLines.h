#pragma once

#include "Common/Engine/Data/LocalizationHandler.h"

#include <string>

namespace vek
{
	// The key's line of the current language (the handler's placeholder and
	// warning for a missing key); empty while there is no handler.
	inline const std::string& LineOf(const std::string& key)
	{
		static const std::string none;
		const LocalizationHandler* localization = LocalizationHandler::Instance();
		return localization != nullptr ? localization->GetString(key.c_str()) : none;
	}
}
