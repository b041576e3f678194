#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	class TextureComponent;

	// The damage of one foreground tile, on the tile's "tile_damage" entity.
	// Its health only falls: the entity dies when the tile breaks.
	//
	// Snapshot data, the same at every save kind: health as 4 raw bytes. Data
	// ending early throws InputArchive::CorruptData.
	class TileDamageComponent : public EntityComponent<TileDamageComponent>
	{
	public:
		// The same entity's texture component, which shows the cracks.
		TextureComponent* texture = nullptr;
		// The fraction of the tile still standing, 1 when new.
		float health = 1.0f;
		// The crack picture the tile's material gives for that health; the
		// entity's texture shows it.
		mapped_const_string_ref crackTexture;

		// The common binding, then the texture component; health stays.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
