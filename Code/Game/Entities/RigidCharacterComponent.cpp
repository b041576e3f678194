/*
 * Connects an entity's drawn character to its interpolated position, turns bone names into a mask,
 * and saves the few display settings that are not rebuilt with the character.
 */
#include "Game/Entities/RigidCharacterComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/InterpolatedEntityComponent.h"

namespace vek
{
	void RigidCharacterComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		interpolatedEntity = system.GetComponent<InterpolatedEntityComponent>(id);
	}

	void RigidCharacterComponent::ApplyProperties(const PropertyMap& properties)
	{
		hideLightInFoW = properties.GetBool("HideLightInFoW", hideLightInFoW);
	}

	uint64_t RigidCharacterComponent::GetBoneMask(const_string_range bones) const
	{
		if (!character || !character->GetDefinition())
			return 0;
		const RigidCharacterDefinition& definition = *character->GetDefinition();
		// The definition resolves one name at a time; names with masks 2 and 8 give 10.
		return OrTokenMasks(bones, [&definition](const_string_range bone) { return definition.GetBoneMask(bone); });
	}

	void RigidCharacterComponent::SaveData(OutputArchive& out, uint8_t saveKind) const
	{
		out.WriteBool(hideLightInFoW);
		// The flag lets a depth of 0 cost one byte instead of five.
		const bool hasDepth = depth != 0.0f;
		out.WriteBool(hasDepth);
		if (hasDepth)
			out.WriteRaw4(depth);
		if (saveKind != 0)
			out.WriteBool(hidden);
	}

	void RigidCharacterComponent::LoadData(InputArchive& in, uint32_t, uint8_t saveKind)
	{
		hideLightInFoW = in.ReadBool();
		if (in.ReadBool())
			in.ReadRaw4(depth);
		// Must be the kind used for saving: with another, the hidden byte is left unread or a byte
		// of the data after it is taken.
		if (saveKind != 0)
			hidden = in.ReadBool();
	}
}
