/*
 * Builds the name key from the owning entity's definition, not from the speaker component's own
 * definition.
 */
#include "Game/Entities/SpeakerComponent.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/StringTools.h"

namespace vek
{
	std::string SpeakerComponent::GetNameKey() const
	{
		const EntityDefinition* type = owner ? owner->definition : nullptr;
		return ConcatToString("character_", type ? type->name.c_str() : "");
	}
}
