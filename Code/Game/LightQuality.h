#pragma once

namespace vek
{
	struct RenderTarget;

	// The quality of the world's lighting and the off-screen buffer it is drawn
	// into. The switch, GameHookState::hiQualityLight, is on with an OpenGL 3.0
	// context (GameHookState::openGL30) and "Visualizer.HiQualityLight" not 0
	// (NaN counts as on). Main thread, except that the setting's listener runs
	// where the setting changes.

	// Decides the switch and follows the setting's changes from then on.
	void InitLightQuality();
	// The same test again.
	void UpdateLightQuality();

	// The light buffer, 1024 × 512 with linear clamped sampling and no
	// mipmaps: half floats (RGBA16F) with the high-quality light, else RGBA8.
	// Made on the first call and again on the first call after the switch
	// changed; the old one is deleted then. Needs the OpenGL context.
	RenderTarget& GetLightBuffer();
	// Whether a light buffer exists.
	bool HasLightBuffer();

	// Deletes the light buffer (while the context still exists) and stops
	// following the setting.
	void ReleaseLightQuality();
}
