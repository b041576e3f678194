#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	class TextureComponent;

	// Marks an entity as a decal the level simulation put on a side of a
	// tile; the decal draws itself through its texture component. No
	// definition record.
	//
	// Snapshot data, the same at every save kind: offset as 8 raw bytes (x,
	// then y). Data ending early throws InputArchive::CorruptData.
	class TileDecalComponent : public EntityComponent<TileDecalComponent>
	{
	public:
		// The same entity's picture.
		TextureComponent* textureComponent = nullptr;
		// From the centre of the tile the decal belongs to; a restored decal
		// finds its tile by it.
		fpVector2 offset{0.0f, 0.0f};

		// The common binding, then the texture component.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
