/*
 * Runs the gamma pass on a real OpenGL context and compares the pixels that come out with the
 * power computed on the CPU. Each drawing test creates the effect, ensures an offscreen target,
 * fills it with known colours and draws it through the quad batch into the context's framebuffer.
 * The effect and the target live in the shared window state, while the view drawn is viewport 0,
 * which the fixture sets to the size of the context.
 */
#include "Common/Graphics/Viewport.h"
#include "Desktop/System/DesktopSwitches.h"
#include "Desktop/System/GammaPass.h"
#include "OpenGL/Graphics/ColorTextureGamma.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/RenderTarget.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "OpenGL/Graphics/VertexBufferPool.h"

#include "DesktopTestSupport.h"
#include "Support/GLTestContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

namespace vek
{
	namespace
	{
		constexpr int Size = 32;

		class GammaPassTest : public test::DesktopTest
		{
		protected:
			// The context is a member and so exists before this body runs, which the pool and the
			// batch rely on for their OpenGL calls.
			GammaPassTest() : context_(Size, Size)
			{
				VertexBufferPool::Init();
				ResetViewports();
				Viewport& view = GetViewports()[0];
				view.windowWidth = view.pixelWidth = Size;
				view.windowHeight = view.pixelHeight = Size;
			}

			~GammaPassTest() override
			{
				// Released by hand while the context is still there, the batch before the buffer
				// pool. Members are destroyed only after this body, and context_ is the last of
				// them.
				ReleaseGraphics();
				batch_.reset();
				VertexBufferPool::Shutdown();
				ShaderCache::Purge();
				DesktopSwitches::disableGamma = false;
			}

			// The picture before the pass: the top half (window rows) one
			// colour, the bottom half another.
			void FillTarget(RenderTarget& target, const test::Rgba& top, const test::Rgba& bottom)
			{
				RenderTarget::Bind(target.framebuffer);
				glViewport(0, 0, Size, Size);
				glEnable(GL_SCISSOR_TEST);
				// OpenGL counts rows from the bottom, so the upper half starts at Size / 2. The
				// scissor is what limits glClear; the viewport does not.
				glScissor(0, Size / 2, Size, Size / 2);
				glClearColor(top.r / 255.0f, top.g / 255.0f, top.b / 255.0f, 1.0f);
				glClear(GL_COLOR_BUFFER_BIT);
				glScissor(0, 0, Size, Size / 2);
				glClearColor(bottom.r / 255.0f, bottom.g / 255.0f, bottom.b / 255.0f, 1.0f);
				glClear(GL_COLOR_BUFFER_BIT);
				glDisable(GL_SCISSOR_TEST);
			}

			test::GLTestContext context_;
			std::unique_ptr<QuadBatch> batch_ = std::make_unique<QuadBatch>(16);
		};

		TEST(GammaPowerTest, BrightnessGivesThePowerOnEachHalf)
		{
			// Two straight lines meet at brightness 0.5, where the power is 1. Below it the power
			// falls by 1.4 per unit (0.25 gives 1.7 - 0.35 = 1.35), above it by 0.9 (0.75 gives 1
			// - 0.225 = 0.775).
			struct Case
			{
				float brightness;
				float power;
			} cases[] = {{0.0f, 1.7f}, {0.25f, 1.35f}, {0.5f, 1.0f}, {0.75f, 0.775f}, {1.0f, 0.55f}};
			for (const Case& c : cases)
				EXPECT_NEAR(GetGammaPower(c.brightness), c.power, 1e-6f) << c.brightness;
		}

		TEST_F(GammaPassTest, BrightnessChangesThePixelsByItsPower)
		{
			GameWindowState& window = GetGameWindow();
			CreateGammaEffect(window);
			ASSERT_TRUE(window.gammaEffect);
			RenderTarget& target = EnsureGammaTarget(window, {Size, Size});
			for (float brightness : {0.0f, 0.5f, 1.0f})
			{
				FillTarget(target, {128, 128, 128, 255}, {128, 128, 128, 255});
				context_.Clear({0, 0, 0, 0});
				DrawGammaPass(*batch_, *window.gammaEffect, target, GetViewports()[0], brightness,
					context_.Framebuffer());
				// Grey 128 becomes 79 at brightness 0, stays 128 at 0.5 and becomes 175 at 1. The
				// tolerance of 2 allows for rounding on the GPU.
				const auto expected = static_cast<std::uint8_t>(
					std::lround(255.0 * std::pow(128.0 / 255.0, GetGammaPower(brightness))));
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(Size / 2, Size / 2),
					{expected, expected, expected, 255}, 2))
					<< brightness;
			}
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}

		TEST_F(GammaPassTest, ThePictureArrivesUprightOverTheView)
		{
			GameWindowState& window = GetGameWindow();
			CreateGammaEffect(window);
			RenderTarget& target = EnsureGammaTarget(window, {Size, Size});
			// Channels of 0 and 255 are unchanged by any positive power, so a wrong colour here
			// means a flipped or misplaced picture, not gamma.
			FillTarget(target, {255, 0, 0, 255}, {0, 255, 0, 255});
			context_.Clear({0, 0, 0, 0});
			DrawGammaPass(*batch_, *window.gammaEffect, target, GetViewports()[0], 0.5f, context_.Framebuffer());
			EXPECT_TRUE(test::PixelNear(context_.ReadPixel(4, 2), {255, 0, 0, 255}, 1));
			EXPECT_TRUE(test::PixelNear(context_.ReadPixel(4, Size - 3), {0, 255, 0, 255}, 1));
		}

		TEST_F(GammaPassTest, TheTargetIsMadeAgainOnlyWhenTheScreenOutgrowsIt)
		{
			GameWindowState& window = GetGameWindow();
			RenderTarget* first = &EnsureGammaTarget(window, {Size, Size});
			// Compared by address: 16x32 fits inside the 32x32 target, so the same object must
			// come back.
			EXPECT_EQ(&EnsureGammaTarget(window, {Size / 2, Size}), first) << "a smaller screen keeps it";
			RenderTarget& grown = EnsureGammaTarget(window, {Size, Size + 8});
			EXPECT_EQ(grown.GetSize(), (iVector2{Size, Size + 8}));
		}

		TEST_F(GammaPassTest, DisablingPostProcessOrTheSwitchRemovesThePass)
		{
			GameWindowState& window = GetGameWindow();
			settings_.Set(ScreenSettings::DisablePostProcess, Variant(true));
			ReadScreenSettings();
			// Must follow ReadScreenSettings, which carries the setting into the window state.
			CreateGammaEffect(window);
			EXPECT_FALSE(window.gammaEffect);
			EXPECT_FALSE(IsGammaPassActive(window));

			settings_.Set(ScreenSettings::DisablePostProcess, Variant(false));
			ReadScreenSettings();
			CreateGammaEffect(window);
			EXPECT_TRUE(IsGammaPassActive(window));
			// The effect stays in place this time; the switch alone turns the pass off. It is a
			// global, so the fixture's destructor resets it.
			DesktopSwitches::disableGamma = true;
			EXPECT_FALSE(IsGammaPassActive(window));
		}
	}
}
