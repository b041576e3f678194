/*
 * Draws a cutscene with the real shaders into a small target and compares single pixels with the
 * colours expected there. The fixture builds a temporary bundle, points the file handler at it and
 * sets the first viewport to a 4:3 view. The test then loads the definition, puts plain textures
 * in place of the pictures, updates the player and draws it. The viewports and the indicator's
 * button sets are state shared beyond the fixture, so they are reset both before and after a test.
 */
#include "Game/CutscenePlayer/CutscenePlayer.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/Viewport.h"
#include "Common/System/SystemComponents.h"
#include "Common/Thread/Thread.h"
#include "Common/UserInterface/Indicator.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "OpenGL/Graphics/PrimitiveBatch.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "OpenGL/Graphics/VertexBufferPool.h"
#include "OpenGL/Graphics/ViewProjection.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/GLTestContext.h"
#include "Support/RecordingParticleHandler.h"
#include "Support/SpriteSetWriter.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Rgba;

		const std::string SourceBundle = std::string(VEK_TEST_DATA_DIR) + "/../../Bundle/";

		std::string ReadText(const std::string& path)
		{
			std::ifstream file(path);
			std::ostringstream text;
			text << file.rdbuf();
			return text.str();
		}

		std::shared_ptr<PhysicalTexture> Solid(Rgba colour)
		{
			// Four pixels fill the 2 × 2 texture. All are alike, so a sample anywhere in it gives
			// the same colour.
			const std::vector<Rgba> pixels(4, colour);
			TextureSampling nearest;
			nearest.filter = 0;
			return PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {2, 2}, nearest, 0, pixels.data());
		}

		// The demo's main-menu cutscene drawn for real into a 4:3 target of
		// 64 × 48 pixels. The movie's pieces have no pictures yet, so the test
		// hands the 16:9 frame piece and the background plain ones of its own.
		class CutsceneDrawGLTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				Thread::Init();
				context_.Bind();
				ASSERT_EQ(test::GLTestContext::TakeError(), 0u);
				// The movie and the button glyphs' set in a bundle of the test's
				// own, beside the real shaders.
				std::filesystem::create_directories(root_.String() + "/Bundle");
				std::filesystem::copy(SourceBundle + "Shaders", root_.String() + "/Bundle/Shaders",
					std::filesystem::copy_options::recursive);
				test::WriteSpriteSet(root_, "Bundle/Cutscenes/main_menu",
					ReadText(SourceBundle + "Sources/SpriteSets/Cutscenes/main_menu/spriteset.xml"));
				test::WriteSpriteSet(root_, "Bundle/UI/Buttons/buttons_mouse", test::SpriteSetXml(""));
				// Button sets remembered from an earlier test would belong to another bundle, so
				// they are dropped before this one is put in place.
				Indicator::ForgetButtonSpriteSets();
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				RegisterSpriteManagerAssetType(cache_);
				components_.assetHandler = &cache_;
				VertexBufferPool::Init();
				quads_ = std::make_unique<QuadBatch>(256);
				primitives_ = std::make_unique<PrimitiveBatch>();

				ResetViewports();
				Viewport& view = GetViewports().at(0);
				view = Viewport{};
				view.windowWidth = Width;
				view.windowHeight = Height;
				view.pixelWidth = Width;
				view.pixelHeight = Height;
				// The fill and margin rectangles are the 4:3 part of the 1920-unit virtual width:
				// 1080 × 64 / 48 = 1440. The scale is then 48 / 1080, about 0.044 pixels a unit,
				// the same across as down since 64 / 1440 gives it too.
				view.fillRect = {0.0f, 0.0f, 1440.0f, 1080.0f};
				view.marginRect = view.fillRect;
				view.fillSize = {1440.0f, 1080.0f};
				view.virtualSize = {1920.0f, 1080.0f};
				view.fillScale = static_cast<float>(Height) / 1080.0f;
				view.marginScale = view.fillScale;
				view.scalingMode = Viewport::Letterbox;
			}

			void TearDown() override
			{
				// The batches go before the pool is shut down; left to the fixture's destructor
				// they would outlive it.
				quads_.reset();
				primitives_.reset();
				VertexBufferPool::Shutdown();
				// GL keeps a deleted program alive while it is current, so it is unbound before
				// the cache is purged.
				glUseProgram(0);
				ShaderCache::Purge();
				ResetViewports();
				GetViewports().at(0) = Viewport{};
				// The glyphs' set was this bundle's.
				Indicator::ForgetButtonSpriteSets();
				// SetUp asserts the same once the context is bound, so an error found here arose
				// in between.
				EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
			}

			// Parses only the entry whose Name is main_menu out of the source definitions. Were
			// there none, the result would hold just the name set here.
			CutsceneDefinition SampleDefinition()
			{
				pugi::xml_document document;
				EXPECT_TRUE(document.load_file((SourceBundle + "Sources/Definitions/cutscenes.xml").c_str()));
				CutsceneDefinition definition;
				definition.name = InternString("main_menu");
				for (const pugi::xml_node& node : document.document_element().children("CutsceneDefinition"))
					if (std::string(node.child_value("Name")) == "main_menu")
						definition.Parse(node);
				return definition;
			}

			// Clears to grey and draws one frame. Both batches get the same projection over the
			// margin rectangle, so quads and primitives line up in view units of 1440 × 1080 and
			// not in pixels. glFinish waits until GL is done with the frame.
			void DrawFrame(CutscenePlayer& player)
			{
				context_.Bind();
				context_.Clear(Grey);
				const fpRect& rect = GetViewports().at(0).marginRect;
				ViewProjection::Orthographic(quads_->view, rect, fpMatrix4::Identity(), -1024.0f, 1024.0f, true);
				ViewProjection::Orthographic(primitives_->view, rect, fpMatrix4::Identity(), -1024.0f, 1024.0f, true);
				DrawContext frame;
				frame.quadBatch = quads_.get();
				frame.primitiveBatch = primitives_.get();
				player.Draw(frame);
				glFinish();
			}

			static constexpr int Width = 64;
			static constexpr int Height = 48;
			// The clear colour differs from black, so the bars pass only if something drew them.
			static constexpr Rgba Grey{90, 90, 90, 255};
			static constexpr Rgba Sky{0, 0, 200, 255};
			static constexpr Rgba Frame{220, 30, 30, 255};

			// Declared first and so destroyed last: the members below go while the context still
			// exists.
			test::GLTestContext context_{Width, Height};
			test::TempFolder root_;
			AssetHandler cache_;
			SystemComponents components_;
			std::unique_ptr<QuadBatch> quads_;
			std::unique_ptr<PrimitiveBatch> primitives_;
		};

		TEST_F(CutsceneDrawGLTest, TheSampleShowsBlackBarsAboveAndBelowAPictureWithTheMovieOnIt)
		{
			const CutsceneDefinition definition = SampleDefinition();
			CutscenePlayer player(definition, components_,
				[](const std::string&) { return std::make_shared<test::RecordingParticleEffect>(); });
			ASSERT_NE(player.sprite, nullptr);
			Sprite* frame = player.sprite->FindDescendant("frame__forceAspectRatio$1");
			ASSERT_NE(frame, nullptr);
			// 480 × 270 sprite units from the movie's centre to the right and down:
			// a quarter of the forced 1920-unit width across.
			frame->texture = Texture(Solid(Frame), fpRect{0.0f, 0.0f, 480.0f, 270.0f}, const_string_range("frame"));
			player.Begin();
			player.ready = true;
			UpdateContext step{1.0f / 60.0f, 0.0};
			// The forced aspect and the background's name are looked at after this first update,
			// and only then is the plain texture put in. The updates that follow must leave it in
			// place for the sky to be seen.
			player.Update(step);
			ASSERT_TRUE(player.forceAspectActive);
			ASSERT_EQ(player.backgroundTexture, "Cutscenes/main_menu/sky_dawn");
			player.background = Texture(Solid(Sky));

			// DrawFrame clears the target each time, so the pixels read below are those of the
			// third frame alone.
			for (int i = 0; i < 3; ++i)
			{
				player.Update(step);
				DrawFrame(player);
			}
			const std::vector<Rgba> pixels = context_.ReadPixels();
			// Pixels lie row by row with row 0 at the top: at(40, 28) is element 28 × 64 + 40 =
			// 1832.
			const auto at = [&pixels](int x, int y) { return pixels[static_cast<std::size_t>(y * Width + x)]; };
			constexpr Rgba Black{0, 0, 0, 255};
			// The 16:9 frame is 810 of the view's 1080 units high: 36 of 48 rows,
			// with 6 black rows above and below.
			for (const int x : {0, 20, 63})
			{
				// The picture takes rows 6 to 41, so rows 2 and 45 lie in the bars and rows 8 and
				// 39 just inside the picture. Columns 0 and 63 show that both reach the side
				// edges.
				EXPECT_TRUE(test::PixelNear(at(x, 2), Black, 2)) << x;
				EXPECT_TRUE(test::PixelNear(at(x, 45), Black, 2)) << x;
				EXPECT_TRUE(test::PixelNear(at(x, 8), Sky, 2)) << x;
				EXPECT_TRUE(test::PixelNear(at(x, 39), Sky, 2)) << x;
			}
			// One unit in front of the eye the view spans 1920 sprite units
			// across and 1440 down, so the piece covers x 32 to 48 and rows 24 to
			// 33 (18 × 270 / 1440 below the centre), upright.
			EXPECT_TRUE(test::PixelNear(at(40, 28), Frame, 2));
			// One probe on each side of the piece, a few pixels off its edges so that rounding
			// does not matter: column 28 is left of 32, 52 right of 48, row 20 above 24 and row 36
			// below 33. A piece mirrored about the centre or turned over would cover one of them.
			EXPECT_TRUE(test::PixelNear(at(28, 28), Sky, 2));
			EXPECT_TRUE(test::PixelNear(at(52, 28), Sky, 2));
			EXPECT_TRUE(test::PixelNear(at(40, 20), Sky, 2));
			EXPECT_TRUE(test::PixelNear(at(40, 36), Sky, 2));
		}
	}
}
