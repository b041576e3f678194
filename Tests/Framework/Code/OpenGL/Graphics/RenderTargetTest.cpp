/*
 * Runs RenderTarget against a live GL context and checks the outcome by reading state and pixels
 * back from GL. The fixture notes which framebuffer entry points the driver calls for; that choice
 * and CurrentRenderTarget outlive a test, so TearDown restores both. Create leaves the window
 * bound, drawing goes through Bind, and the GL objects are deleted when the owning pointer lets
 * go. Scissor and sampling are checked the same way, through the GL state they leave behind.
 */
#include "OpenGL/Graphics/RenderTarget.h"

#include "Common/Graphics/Viewport.h"

#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vek
{
	namespace
	{
		using test::GraphicsTest;
		using test::Rgba;

		TextureSampling Linear()
		{
			return {};
		}

		class RenderTargetTest : public GraphicsTest
		{
		protected:
			void SetUp() override
			{
				GraphicsTest::SetUp();
				// Both the GLEW flag and the support query must confirm the ARB extension; if
				// either fails, the tests expect the EXT entry points.
				driverUsesExt_ = !(GLEW_ARB_framebuffer_object && glewIsSupported("GL_ARB_framebuffer_object"));
			}

			void TearDown() override
			{
				// A target made in a test body is already destroyed by now, so a pointer left in
				// this global would dangle into the next test.
				CurrentRenderTarget = nullptr;
				RenderTarget::ForceFramebufferEntryPoints(driverUsesExt_);
				glDisable(GL_SCISSOR_TEST);
				GraphicsTest::TearDown();
			}

			// Clears the target's framebuffer and reads it back, bound through Bind.
			static std::vector<Rgba> ClearAndRead(const RenderTarget& target, int width, int height, Rgba colour)
			{
				RenderTarget::Bind(target.framebuffer);
				glViewport(0, 0, width, height);
				// GL takes the clear colour as floats, so 200 goes in as about 0.784 and an 8-bit
				// channel stores it as 200 again.
				glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
				glClear(GL_COLOR_BUFFER_BIT);
				std::vector<Rgba> pixels(static_cast<std::size_t>(width * height));
				glPixelStorei(GL_PACK_ALIGNMENT, 1);
				glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
				RenderTarget::Bind(0);
				return pixels;
			}

			static GLint BoundFramebuffer()
			{
				// If the query fails, the -1 stays and matches no framebuffer name.
				GLint bound = -1;
				glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
				return bound;
			}

			bool driverUsesExt_ = false;
		};

		TEST_F(RenderTargetTest, EntryPointsAreDecidedOnceFromTheDriver)
		{
			const bool first = RenderTarget::UsesExtFramebuffers();
			EXPECT_EQ(first, driverUsesExt_);
			EXPECT_EQ(RenderTarget::UsesExtFramebuffers(), first);
			// Forcing has to override the answer already remembered, or the tests that switch
			// entry points would run the same set twice.
			RenderTarget::ForceFramebufferEntryPoints(!first);
			EXPECT_EQ(RenderTarget::UsesExtFramebuffers(), !first);
		}

		TEST_F(RenderTargetTest, DrawsIntoItsTextureThroughEitherEntryPoints)
		{
			for (const bool ext : {false, true})
			{
				RenderTarget::ForceFramebufferEntryPoints(ext);
				const auto target = RenderTarget::Create(Linear(), TextureFormat::RGBA8, 0, 8, 4);
				EXPECT_EQ(BoundFramebuffer(), 0) << "Create leaves the window bound";
				const Rgba colour{200, 30, 90, 255};
				EXPECT_TRUE(test::PixelsNear(ClearAndRead(*target, 8, 4, colour), std::vector<Rgba>(32, colour), 0))
					<< (ext ? "EXT" : "ARB");
				// The picture is in the colour texture.
				EXPECT_TRUE(test::PixelsNear(test::GLTestContext::ReadTexture(target->texture->glName),
					std::vector<Rgba>(32, colour), 0));
				EXPECT_FALSE(log_.Contains("ERROR"));
			}
		}

		TEST_F(RenderTargetTest, DepthBufferOnlyWithItsFlagAndDeletedWithTheTarget)
		{
			GLuint unrelated = 0;
			glGenRenderbuffers(1, &unrelated);
			// Binding turns the generated name into a real renderbuffer; without it
			// glIsRenderbuffer would report false from the start and the check after each deletion
			// would mean nothing.
			glBindRenderbuffer(GL_RENDERBUFFER, unrelated);
			glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
			glBindRenderbuffer(GL_RENDERBUFFER, 0);

			struct Case
			{
				std::int32_t flags;
				bool depth;
			} cases[] = {{0, false}, {0x8000, false}, {RenderTarget::DepthBufferFlag, true}};
			for (const Case& c : cases)
			{
				auto target = RenderTarget::Create(Linear(), TextureFormat::RGBA8, c.flags, 16, 16);
				// The names are copied because they are still queried after the target is gone.
				const GLuint framebuffer = target->framebuffer;
				const GLuint depth = target->depthBuffer;
				EXPECT_EQ(depth != 0, c.depth) << c.flags;
				EXPECT_EQ(target->texture->flags, c.flags | RenderTarget::RenderTextureFlag);
				EXPECT_NE(glIsFramebuffer(framebuffer), GL_FALSE);
				if (c.depth)
				{
					EXPECT_NE(glIsRenderbuffer(depth), GL_FALSE);
					// GL_DEPTH_BITS describes the bound framebuffer, so the target has to be bound
					// for the query.
					RenderTarget::Bind(framebuffer);
					GLint depthBits = 0;
					glGetIntegerv(GL_DEPTH_BITS, &depthBits);
					EXPECT_GE(depthBits, 24);
					RenderTarget::Bind(0);
				}
				// A weak pointer keeps the test from owning the texture, so its expiry after the
				// reset shows that the target held the last reference.
				std::weak_ptr<PhysicalTexture> texture = target->texture;
				target.reset();
				EXPECT_EQ(glIsFramebuffer(framebuffer), GL_FALSE) << c.flags;
				if (c.depth)
				{
					EXPECT_EQ(glIsRenderbuffer(depth), GL_FALSE);
				}
				EXPECT_TRUE(texture.expired());
				EXPECT_NE(glIsRenderbuffer(unrelated), GL_FALSE) << "only the target's own buffers go";
			}
			glDeleteRenderbuffers(1, &unrelated);
			EXPECT_FALSE(log_.Contains("ERROR"));
		}

		TEST_F(RenderTargetTest, SizeAndTextureCoverTheColourTexture)
		{
			const auto target = RenderTarget::Create(Linear(), TextureFormat::RGBA8, 0, 33, 17);
			EXPECT_EQ(target->GetSize(), (iVector2{33, 17}));
			const Texture texture = target->GetTexture();
			EXPECT_EQ(texture.physical, target->texture);
			EXPECT_EQ(texture.region, (fpRect{0, 0, 33, 17}));
			// Changing the texture afterwards shows that GetSize reads it at each call and
			// truncates: 12.9 and 7.5 give 12 and 7, where rounding would give 13 and 8.
			target->texture->size = {12.9f, 7.5f};
			EXPECT_EQ(target->GetSize(), (iVector2{12, 7}));
		}

		TEST_F(RenderTargetTest, IncompleteFramebufferIsLoggedOnce)
		{
			// A framebuffer with a zero-sized attachment is incomplete, yet Create must still
			// return a target and report the problem through the log.
			const auto target = RenderTarget::Create(Linear(), TextureFormat::RGBA8, 0, 0, 0);
			ASSERT_NE(target, nullptr);
			EXPECT_EQ(log_.CountContaining("ERROR: Render target framebuffer incomplete (0x0, format 0), status 0x"),
				1u)
				<< ::testing::PrintToString(log_.Lines());
			// Binding the incomplete target again must not add a second log line.
			RenderTarget::Bind(target->framebuffer);
			RenderTarget::Bind(0);
			EXPECT_EQ(log_.CountContaining("ERROR"), 1u);
		}

		TEST_F(RenderTargetTest, SetViewportBindsTheCurrentTargetAndTurnsYUpsideDown)
		{
			Viewport viewport;
			viewport.windowWidth = 200;
			viewport.windowHeight = 100;
			viewport.pixelX = 10;
			viewport.pixelY = 20;
			viewport.pixelWidth = 30;
			viewport.pixelHeight = 40;

			const auto target = RenderTarget::Create(Linear(), TextureFormat::RGBA8, 0, 200, 100);
			struct Case
			{
				RenderTarget* current;
				GLint bound;
			} cases[] = {{target.get(), static_cast<GLint>(target->framebuffer)}, {nullptr, 0}};
			for (const Case& c : cases)
			{
				context_.Bind();
				CurrentRenderTarget = c.current;
				RenderTarget::SetViewport(viewport);
				EXPECT_EQ(BoundFramebuffer(), c.bound);
				std::array<GLint, 4> box{};
				glGetIntegerv(GL_VIEWPORT, box.data());
				// GL counts y from the bottom edge: 100 − 20 − 40 = 40. The second 40 is the
				// height, passed through unchanged.
				EXPECT_EQ(box, (std::array<GLint, 4>{10, 40, 30, 40}));
			}
		}

		TEST_F(RenderTargetTest, ScissorBoxInMarginUnitsNeverNegative)
		{
			Viewport viewport;
			viewport.windowHeight = 200;
			viewport.pixelX = 10;
			viewport.pixelY = 20;
			viewport.marginScale = 2.0f;
			viewport.marginOffset = {5.0f, 7.0f};

			// A negative size counts as zero in the y sum too: 200 − 35 − 0 = 165. Fractions are
			// cut after the whole sum: 200 − 27.6 − 2.6 = 169.8 gives 169, while cutting each part
			// first would give 171.
			struct Case
			{
				const char* name;
				fpRect rect;
				std::array<GLint, 4> box;
			} cases[] = {
				// x: 2·3 + 5 + 10; y: 200 − (2·4 + 7 + 20) − 2·6.
				{"plain", {3, 4, 10, 6}, {21, 153, 20, 12}},
				{"negative width", {3, 4, -10, 6}, {21, 153, 0, 12}},
				{"negative height", {3, 4, 10, -6}, {21, 165, 20, 0}},
				{"fractions truncate", {0.3f, 0.3f, 1.3f, 1.3f}, {15, 169, 2, 2}},
			};
			for (const Case& c : cases)
			{
				// Switched off first, so that finding it enabled afterwards is the work of
				// SetScissor.
				glDisable(GL_SCISSOR_TEST);
				SetScissor(viewport, c.rect);
				std::array<GLint, 4> box{};
				glGetIntegerv(GL_SCISSOR_BOX, box.data());
				EXPECT_EQ(box, c.box) << c.name;
				EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE) << c.name;
			}
		}

		TEST_F(RenderTargetTest, SamplingSetsFiltersAndWrapsOfTheBoundTexture)
		{
			// The first number picks nearest or linear, the second the use of mipmaps, and the
			// last two the wrap along S and T, where 7 repeats just as 1 does. Magnification has
			// no mipmap filters, so the second number leaves it alone.
			struct Case
			{
				TextureSampling sampling;
				GLint minFilter, magFilter, wrapS, wrapT;
			} cases[] = {
				{{1, 2, 0, 0}, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
				{{0, 0, 1, 0}, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_CLAMP_TO_EDGE},
				{{0, 1, 0, 7}, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_REPEAT},
				{{1, 0, 0, 0}, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
			};
			GLuint texture = 0;
			glGenTextures(1, &texture);
			glBindTexture(GL_TEXTURE_2D, texture);
			// One texture serves all the rows, so a call that skipped a parameter would show the
			// previous row's value, such as the repeat on S from the second row.
			for (const Case& c : cases)
			{
				ApplyTextureSampling(c.sampling);
				GLint value = 0;
				glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
				EXPECT_EQ(value, c.minFilter);
				glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
				EXPECT_EQ(value, c.magFilter);
				glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
				EXPECT_EQ(value, c.wrapS);
				glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
				EXPECT_EQ(value, c.wrapT);
			}
			glDeleteTextures(1, &texture);
		}
	}
}
