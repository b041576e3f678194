#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Definitions/TextureComponentDefinition.h"

namespace vek
{
	// The texture component of an entity, with its definition record. So far it
	// carries its render colour and offset; the rest of its state comes with its
	// own code.
	class TextureComponent : public EntityComponent<TextureComponent, TextureComponentDefinition>
	{
	public:
		// The tint and the shift of the picture, written by the graphics
		// simulation's SetRenderColor and SetRenderOffset.
		Color4 renderColor = Color4::White();
		fpVector2 renderOffset{};
		// The name of the texture to show; TextureRef::Load sets it.
		mapped_const_string_ref textureName;
		// The shear of the picture; the touch wobble bends it sideways.
		fpVector2 skew{};
		// The loaded picture; empty until the texture simulation loads it.
		Texture texture;
	};
}
