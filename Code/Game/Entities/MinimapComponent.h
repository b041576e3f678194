#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Definitions/MinimapComponentDefinition.h"

#include <cstdint>

namespace vek
{
	class PropertyMap;

	// The entity's marker on the minimap, and whether it still pings for the
	// player's attention.
	//
	// Snapshot data, the same at every save kind: disableMapPing as one bool
	// byte. A byte above 1 or no byte throws InputArchive::CorruptData.
	class MinimapComponent : public EntityComponent<MinimapComponent, MinimapComponentDefinition>
	{
	public:
		// No ping on the map for this entity: set on the door the player came
		// in by, which needs no pointing out, and once the player has used the
		// entity. Nothing switches it on again.
		bool disableMapPing = false;
		// The marker's textures, resolved and cached by the minimap renderer;
		// not saved, since the renderer resolves them again.
		Texture texture;
		Texture topTexture;
		// The map must draw the entity again. Not saved: a fresh map draws
		// everything.
		bool changed = false;

		// "DisableMapPing": true switches the ping off, false leaves it as it
		// is, so a placement can never bring back a ping that was switched off.
		void ApplyProperties(const PropertyMap& properties) override;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
