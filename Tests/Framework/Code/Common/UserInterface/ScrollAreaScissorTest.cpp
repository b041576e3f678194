/*
 * Renders a scroll area with real OpenGL and compares the pixels that come out. The only child
 * floods the whole render target with white over a black clear, so the white that remains shows
 * exactly where the area's scissor let it through. The GL context has to be bound first, because
 * the child creates its texture in its constructor.
 */
#include "WidgetTestSupport.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/UserInterface/ScrollArea.h"
#include "OpenGL/Graphics/RenderTarget.h"

#include "Support/GLTestContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using ScrollAreaScissorTest = test::WidgetFixture;

		// A child that paints the whole render target white, fixed-function,
		// so that only the scissor can keep it inside the area.
		class FloodItem : public MenuItem
		{
		public:
			FloodItem(const fpRect& rect, MenuComponents& components, const test::GLTestContext& gl)
				: MenuItem(rect, components), gl_(gl)
			{
				// A single white texel with nearest filtering stretches to any size as pure white,
				// which lets the comparison below use a tolerance of 0.
				const unsigned char white[4] = {255, 255, 255, 255};
				glGenTextures(1, &texture_);
				glBindTexture(GL_TEXTURE_2D, texture_);
				glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
				glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
				glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
			}
			// Deleting the texture needs the GL context still there. The test declares the context
			// before the area that owns this item, so the item goes first.
			~FloodItem() override { glDeleteTextures(1, &texture_); }

			void Draw(DrawContext& context) override
			{
				// Skipping a clipped item means that a child wrongly clipped by the area would
				// leave the target black and fail the test.
				if (hidden || clipped)
					return;
				gl_.DrawTexture(texture_, 0, 0, gl_.Width(), gl_.Height());
				MenuItem::Draw(context);
			}

		private:
			const test::GLTestContext& gl_;
			GLuint texture_ = 0;
		};

		TEST_F(ScrollAreaScissorTest, TheScissorKeepsTheChildrenInsideTheArea)
		{
			test::GLTestContext gl;
			gl.Bind();
			gl.Clear(test::Rgba{0, 0, 0, 255});

			// The area at (16, 8), 32 by 24, on a view of the render target's
			// size at scale 1.
			ScrollArea area(fpRect{16.0f, 8.0f, 32.0f, 24.0f}, *components_);
			area.AddChild(std::make_shared<FloodItem>(fpRect{0.0f, 0.0f, 32.0f, 24.0f}, *components_, gl));
			UpdateContext step = Step(0.0f);
			area.Update(step);

			Viewport view;
			view.windowWidth = view.pixelWidth = gl.Width();
			view.windowHeight = view.pixelHeight = gl.Height();
			view.marginScale = 1.0f;
			DrawContext draw;
			draw.viewport = view;
			draw.scissor = ApplyScissor;
			area.Draw(draw);
			EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE) << "clipping ends with the area";

			const std::vector<test::Rgba> pixels = gl.ReadPixels();
			std::vector<test::Rgba> expected(pixels.size(), test::Rgba{0, 0, 0, 255});
			// The area's far edges are excluded: x runs from 16 to 16 + 32 = 48 and y from 8 to 8
			// + 24 = 32.
			for (int y = 8; y < 32; ++y)
				for (int x = 16; x < 48; ++x)
					expected[static_cast<std::size_t>(y * gl.Width() + x)] = test::Rgba{255, 255, 255, 255};
			EXPECT_TRUE(test::PixelsNear(pixels, expected, 0));
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}
	}
}
