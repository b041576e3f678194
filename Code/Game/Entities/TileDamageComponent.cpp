/*
 * Links the damage to the entity's texture component and saves the tile's health. LoadData
 * restores health alone and leaves crackTexture as it was, so the two may disagree.
 */
#include "Game/Entities/TileDamageComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/TextureComponent.h"

namespace vek
{
	void TileDamageComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		texture = system.GetComponent<TextureComponent>(id);
	}

	void TileDamageComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw4(health);
	}

	void TileDamageComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw4(health);
	}
}
