/*
 * Links the decal to its picture and saves its offset. The pointer is found by entity id in Bind,
 * while both coordinates travel as one 8-byte block.
 */
#include "Game/Entities/TileDecalComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/TextureComponent.h"

namespace vek
{
	void TileDecalComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		textureComponent = system.GetComponent<TextureComponent>(id);
	}

	void TileDecalComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw8(offset);
	}

	void TileDecalComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw8(offset);
	}
}
