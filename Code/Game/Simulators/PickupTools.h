#pragma once

#include "Common/Engine/LocalizationHandler.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/Vector2.h"

#include <string>

namespace vek
{
	// Small helpers the pickups and the player's death share.
	namespace PickupTools
	{
		// The centre of the entity's bounds in world units.
		inline fpVector2 BoundsCentre(const Entity& entity)
		{
			return {entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
				entity.position.y + entity.bounds.y + entity.bounds.height * 0.5f};
		}

		// The localised line; the key itself while no language is loaded.
		inline std::string Localise(const char* key)
		{
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			return localization ? localization->GetString(key) : std::string(key);
		}

		// The shared generator's next output over 2^32: [0, 1), never 1 (the
		// generator's own unit value may round up to it). 0 without one.
		inline float NextUnitOpen()
		{
			Random* random = GetGlobalRandom();
			return random ? float(double(random->Next()) / 4294967296.0) : 0.0f;
		}
	}
}
