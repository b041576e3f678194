/*
 * Loads the font list of the built bundle through an asset handler and checks three fonts for
 * sizes, glyphs and a real texture page. The file handler must be mounted before the fonts load,
 * and the work queues must outlive the assets.
 */
#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontSet.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/GLTestContext.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

namespace vek
{
	namespace
	{
		// The fonts our generator rendered into the bundle the build assembles.
		TEST(BundleFonts, EveryListedFontHasGlyphsAndItsPage)
		{
			// Declared first and so destroyed last: the texture handler below goes while the
			// OpenGL context still exists.
			test::GLTestContext gl;
			test::LogCapture log;
			test::TempFolder save;
			Thread::Init();
			WorkQueues::Create();
			FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, save.String());
			{
				// The inner scope ends the fonts and the asset handler before the queues are
				// destroyed and the texture definitions cleared.
				AssetHandler assets(std::make_unique<TextureHandler>());
				RegisterFontAsset(assets);
				FontSet fonts;
				fonts.Load("Fonts", assets);
				const auto& textures = static_cast<TextureHandler&>(*assets.GetTextureCache());
				for (const char* name : {"debug_small", "debug_mono", "menu_text"})
				{
					const Font* font = fonts.GetFont(name);
					ASSERT_NE(font, nullptr) << name;
					EXPECT_GT(font->lineHeight, 0) << name;
					EXPECT_GT(font->fontHeight, 0.0f) << name;
					EXPECT_GE(font->glyphs.size(), 95u) << name;
					EXPECT_EQ(font->defaultGlyph.code, static_cast<std::uint32_t>('?')) << name;
					EXPECT_GT(font->GetGlyph('W').advance, 0.0f) << name;
					EXPECT_GT(font->GetGlyph(0xE9).width, 0.0f) << name << ": Latin-1 is there";
					ASSERT_FALSE(font->page.IsEmpty()) << name;
					// A page that is not empty could still be the error texture, so the two
					// physical textures are compared.
					EXPECT_NE(font->page.physical, textures.GetErrorTexture().physical) << name;
				}
				// Every glyph lies on its page.
				const Font& small = *fonts.GetFont("debug_small");
				for (const FontGlyph& glyph : small.glyphs)
				{
					// Touching the edge is allowed: x 250 with width 6 fits a page 256 wide.
					EXPECT_LE(glyph.x + glyph.width, small.page.region.width) << glyph.code;
					EXPECT_LE(glyph.y + glyph.height, small.page.region.height) << glyph.code;
				}
			}
			EXPECT_TRUE(log.Problems().empty()) << ::testing::PrintToString(log.Problems());
			WorkQueues::Destroy();
			TextureDefinitions::Clear();
			EXPECT_EQ(test::GLTestContext::TakeError(), static_cast<std::uint32_t>(GL_NO_ERROR));
		}
	}
}
