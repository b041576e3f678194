#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Definitions/TextureOverlayComponentDefinition.h"

namespace vek
{
	// A texture drawn over the whole view, scrolling and fading. The
	// visualizer loads it and draws it; a sandstorm drives the one beside it.
	//
	// No snapshot data at any save kind, so the type leaves no section; the
	// sandstorm simulator writes the fields again on its next update.
	class TextureOverlayComponent : public EntityComponent<TextureOverlayComponent, TextureOverlayComponentDefinition>
	{
	public:
		// Loaded by the visualizer from the definition's "Texture" when the
		// component is added; stays empty for an empty name, and an empty
		// texture is never drawn.
		Texture texture;
		// Drawn only while set and texture is loaded.
		bool visible = false;
		// Opacity of the overlay.
		float alpha = 1.0f;
		// Subtracted from the overlay's texture coordinates.
		fpVector2 scrollOffset{0.0f, 0.0f};
	};
}
