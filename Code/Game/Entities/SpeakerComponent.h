#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/SpeakerComponentDefinition.h"

#include <string>

namespace vek
{
	// Marks an entity that takes part in conversations. Its definition tells
	// how it talks; the component itself holds nothing and has no snapshot
	// data, so the type leaves no section.
	class SpeakerComponent : public EntityComponent<SpeakerComponent, SpeakerComponentDefinition>
	{
	public:
		// The localisation key of the speaker's name: "character_" followed
		// by the entity type's name as it stands, case kept. "character_"
		// alone for a component without an owner or a type.
		std::string GetNameKey() const;
	};
}
