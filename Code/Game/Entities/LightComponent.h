#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Color.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Definitions/LightComponentDefinition.h"

#include <cstdint>
#include <functional>

namespace vek
{
	class InterpolatedEntityComponent;
	class PropertyMap;

	// The light an entity gives off, with its definition record. The level
	// simulation dims and lights it; other simulations drive its size and
	// brightness.
	//
	// Snapshot data: 2 bytes, hideLightInFoW and on as bool bytes; short data
	// or a byte other than 0 and 1 throws InputArchive::CorruptData. The rest
	// is rebuilt from the definition.
	class LightComponent : public EntityComponent<LightComponent, LightComponentDefinition>
	{
	public:
		// The texture of a name among those already loaded (the error texture
		// for any other), never loading one: the game installs the texture
		// handler's lookup at start-up and removes it at shutdown, so that a
		// level built on the worker may add lights. Without it a light keeps
		// an empty texture.
		using ResolveTextureFunction = std::function<Texture(const_string_range name)>;
		static ResolveTextureFunction ResolveTexture;

		// The same entity's interpolated position, where the light is drawn.
		InterpolatedEntityComponent* interpolatedEntity = nullptr;
		// Factors, 0 to 1, on the drawn size and the drawn colour.
		float radius = 1.0f;
		float strength = 1.0f;
		// Not drawn while its place lies under the fog of war.
		bool hideLightInFoW = false;
		// Radians, turned by the simulations that aim a light.
		float rotation = 0.0f;
		Color3 color{0.0f, 0.0f, 0.0f};
		// The rotation one step before currentRotation, and as taken at the
		// last step; rotationStep is the number of that step (-2: never, so
		// that the first one starts without interpolation).
		float previousRotation = 0.0f;
		float currentRotation = 0.0f;
		int32_t rotationStep = -2;
		bool on = true;

		// The light's picture, of the definition's "Texture" name; empty for
		// a light without a texture name, which is never drawn.
		Texture texture;

		// The common binding with the interpolated position, the texture,
		// then the definition's fog flag and colour; a light that dies down
		// starts dark (radius 0).
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);
		// "HideLightInFoW"; absent keeps the definition's.
		void ApplyProperties(const PropertyMap& properties) override;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
