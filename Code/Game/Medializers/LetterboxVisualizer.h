#pragma once

#include "Desktop/Graphics/Texture.h"

#include <cstdint>

namespace vek
{
	struct DrawContext;
	class TextureHandler;

	// The bars above and below the main view that frame cutscenes. The HUD's
	// root holds one, switches it on and off, eases it and asks it to draw
	// once per view after the world; the status display reads whether it is
	// on.
	class LetterboxVisualizer
	{
	public:
		// No texture: the bars are opaque black.
		LetterboxVisualizer() = default;
		// The bar texture named by the constants, from the handler (none
		// without a handler or a name).
		explicit LetterboxVisualizer(TextureHandler* textures);

		// The main view only, while eased in: a bar at the top and one at the
		// bottom whose full height leaves a picture of the aspect ratio and
		// also covers the border outside the safe area. The texture repeats at
		// one texel per unit; the top bar shows its top rows, the bottom bar
		// its bottom rows.
		void Draw(DrawContext& frame) const;
		// While on and not yet eased in, time grows up to the ease time and
		// the aspect follows the constants; while off, time shrinks to 0.
		void Update(float dt);

		// Seconds eased in, from 0 (no bars) up to the constants' ease time.
		float time = 0.0f;
		// Width over height of the picture left between the bars.
		float aspect = 1.0f;
		// The bars are wanted.
		bool on = false;
		Texture texture;
	};
}
