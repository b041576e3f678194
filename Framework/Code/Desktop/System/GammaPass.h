#pragma once

#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	class ColorTextureGamma;
	class QuadBatch;
	struct GameWindowState;
	struct RenderTarget;
	struct Viewport;

	// The power each colour channel is raised to for a "Screen.Brightness":
	// 1.7 at 0 (darker), 1 at 0.5 (unchanged), 0.55 at 1 (brighter), linear in
	// between on each half.
	float GetGammaPower(float brightness);

	// Makes the gamma effect unless "Screen.DisablePostProcess" was read as
	// set: without it every frame goes straight into the window.
	void CreateGammaEffect(GameWindowState& window);

	// Whether this frame goes through the pass: the effect exists and
	// "disableGamma" is off.
	bool IsGammaPassActive(const GameWindowState& window);

	// The off-screen picture the frame is drawn into before the pass: kept
	// while it is at least the screen's size in both directions, else made
	// again at the screen's size. Needs the window's OpenGL context.
	RenderTarget& EnsureGammaTarget(GameWindowState& window, iVector2 screenSize);

	// Draws the view's part of the picture into the destination framebuffer
	// (0: the window) over the same pixels, upright, through the gamma effect
	// at the brightness's power: blend mode 0, opaque white, the whole screen
	// as the GL viewport. The batch's projection is set for it.
	void DrawGammaPass(QuadBatch& batch, ColorTextureGamma& effect, const RenderTarget& target,
		const Viewport& viewport, float brightness, std::uint32_t destination = 0);
}
