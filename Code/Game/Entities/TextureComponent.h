#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Definitions/TextureComponentDefinition.h"

#include <cstdint>

namespace vek
{
	class InterpolatedEntityComponent;

	// The single textured picture of an entity, with its definition record.
	// The texture simulation loads the texture and places the picture every
	// update; other simulations tint, shift, bend or swap it.
	//
	// Snapshot data, the same at every save kind: textureName as a pooled
	// string. The texture is loaded again from it (or from the definition's
	// "File") when the component is added. A bad name or data ending early
	// throws InputArchive::CorruptData.
	class TextureComponent : public EntityComponent<TextureComponent, TextureComponentDefinition>
	{
	public:
		// The same entity's interpolated position, from which the picture is
		// placed.
		InterpolatedEntityComponent* interpolatedEntity = nullptr;
		// The tint and the shift of the picture, written by the graphics
		// simulation's SetRenderColor and SetRenderOffset.
		Color4 renderColor = Color4::White();
		fpVector2 renderOffset{};
		// The name of the texture to show; empty shows the definition's
		// "File". TextureRef::Load sets it.
		mapped_const_string_ref textureName;
		// The shear of the picture; the touch wobble bends it sideways.
		fpVector2 skew{};
		// The loaded picture; empty until the texture simulation loads it.
		Texture texture;
		// Where the picture is drawn, recomputed by the texture simulation
		// every update; all zeros until then.
		fpMatrix4 transform{};

		// The common binding, then the interpolated position's component.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
