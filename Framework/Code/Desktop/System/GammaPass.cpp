/*
 * Corrects a finished picture's brightness on its way from an off-screen target to the window. The
 * frame loop asks whether the pass is active, gets a large enough target, draws a view into it and
 * then calls DrawGammaPass for that view. The effect and target belong to the window state; the
 * effect is made once and the target when the screen outgrows it.
 */
#include "Desktop/System/GammaPass.h"

#include "Common/Graphics/Viewport.h"
#include "Desktop/System/DesktopSwitches.h"
#include "Desktop/System/GameWindow.h"
#include "OpenGL/Graphics/ColorTextureGamma.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/RenderTarget.h"

#include <GL/glew.h>

namespace vek
{
	float GetGammaPower(float brightness)
	{
		// At 0.25 this is 0.5 and the power 1.35; at 0.75 it is 1.5 and the power 0.775. Both
		// branches meet at 1.
		const float twice = 2.0f * brightness;
		if (brightness <= 0.5f)
			return 1.7f - 0.7f * twice;
		return 1.0f - 0.45f * (twice - 1.0f);
	}

	void CreateGammaEffect(GameWindowState& window)
	{
		if (!window.postProcessDisabled)
			window.gammaEffect = std::make_unique<ColorTextureGamma>();
	}

	bool IsGammaPassActive(const GameWindowState& window)
	{
		return window.gammaEffect && !DesktopSwitches::disableGamma;
	}

	RenderTarget& EnsureGammaTarget(GameWindowState& window, iVector2 screenSize)
	{
		if (window.gammaTarget)
		{
			const iVector2 size = window.gammaTarget->GetSize();
			// One short side is enough: a 1920 by 1080 target serves a 1280 by 720 screen, but not
			// one of 1280 by 1100.
			if (size.x < screenSize.x || size.y < screenSize.y)
			{
				// Cleared first so that the global pointer does not outlive the target.
				if (CurrentRenderTarget == window.gammaTarget.get())
					CurrentRenderTarget = nullptr;
				window.gammaTarget.reset();
			}
		}
		if (!window.gammaTarget)
			window.gammaTarget = RenderTarget::Create(TextureSampling{}, TextureFormat::RGBA8,
				RenderTarget::DepthBufferFlag, screenSize.x, screenSize.y);
		return *window.gammaTarget;
	}

	void DrawGammaPass(QuadBatch& batch, ColorTextureGamma& effect, const RenderTarget& target,
		const Viewport& viewport, float brightness, std::uint32_t destination)
	{
		RenderTarget::Bind(destination);
		glViewport(0, 0, viewport.windowWidth, viewport.windowHeight);
		effect.power = GetGammaPower(brightness);

		const float screenWidth = static_cast<float>(viewport.windowWidth);
		const float screenHeight = static_cast<float>(viewport.windowHeight);
		ViewProjection::Orthographic(batch.view, {0.0f, 0.0f, screenWidth, screenHeight}, fpMatrix4::Identity(),
			-1.0f, 1.0f, true);

		// The picture was drawn with OpenGL's rows from the bottom: the view's
		// top edge is the texture's row screen height − top, so the source runs
		// upwards.
		const fpRect destinationRect{static_cast<float>(viewport.pixelX), static_cast<float>(viewport.pixelY),
			static_cast<float>(viewport.pixelWidth), static_cast<float>(viewport.pixelHeight)};
		// Based on the screen's height, not the texture's, because a larger target is filled from
		// its bottom rows only. On a 1080 high screen, a view at 0 with height 540 reads from row
		// 1080 down to 540.
		const fpRect source{destinationRect.x, screenHeight - destinationRect.y, destinationRect.width,
			-destinationRect.height};
		batch.Begin(fpMatrix4::Identity(), 0, &effect);
		batch.AddQuad(destinationRect, target.GetTexture(), source, Color32{255, 255, 255, 255}, 0.0f);
		batch.End();
	}
}
