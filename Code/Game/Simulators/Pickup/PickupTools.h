#pragma once

#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Shared/Random.h"

#include <algorithm>
#include <string>

namespace vek
{
	// Small helpers the pickups and the player's death share.
	namespace PickupTools
	{
		// The localised line; the key itself while no language is loaded.
		inline std::string Localise(const char* key)
		{
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			return localization ? localization->GetString(key) : std::string(key);
		}

		// The largest float below 1.
		inline constexpr float BelowOne = 0x1.fffffep-1f;

		// The shared generator's next output over 2^32: [0, 1), never 1. As a
		// float the top 2^-25 of the outputs would round up to 1, so they are
		// held just below it. 0 without a generator.
		inline float NextUnitOpen()
		{
			Random* random = GetGlobalRandom();
			return random ? std::min(random->NextUnit(), BelowOne) : 0.0f;
		}
	}
}
