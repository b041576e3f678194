/*
 * Checks that the light buffer's texture format follows a setting, limited by the OpenGL level,
 * and that shutdown frees the buffer. Setting a value updates the hiQualityLight flag at once,
 * with no buffer call in between. The tests choose openGL30 before they start light quality, and
 * after a change they fetch the buffer anew through GetLightBuffer.
 */
#include "Game/LightQuality.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/System/SystemComponents.h"
#include "Common/Thread/Thread.h"
#include "Game/GameHooks.h"
#include "OpenGL/Graphics/RenderTarget.h"
#include "Support/GLTestContext.h"
#include "Support/RecordingLogSink.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace vek
{
	namespace
	{
		class LightQualityTest : public ::testing::Test
		{
		protected:
			// The hook state is global and is reset here so that flags from an earlier test do not
			// leak in. The setting must be registered before a test starts light quality.
			LightQualityTest()
			{
				Thread::Init();
				GetGameHookState() = GameHookState();
				SettingsHandler::SetInstance(&settings_);
				settings_.Register("Visualizer.HiQualityLight", "", Variant(1.0f), SettingsHandler::Temporary,
					SettingsHandler::Internal);
			}

			~LightQualityTest() override
			{
				// Members are destroyed after this body, so the context and the settings still
				// exist here. After the shutdown test the buffer is already gone, so this call
				// must accept having nothing to free.
				ReleaseLightQuality();
				GetGameHookState() = GameHookState();
				SettingsHandler::SetInstance(nullptr);
			}

			static TextureFormat FormatOf(const RenderTarget& buffer) { return buffer.texture->format; }
			static bool IsFramebuffer(std::uint32_t name)
			{
				// Asks through the same API, EXT or core, that render targets use. OpenGL answers
				// GL_FALSE for 0 and for a deleted name.
				return (RenderTarget::UsesExtFramebuffers() ? glIsFramebufferEXT(name) : glIsFramebuffer(name)) ==
					GL_TRUE;
			}

			// Declared first and therefore destroyed last, after the other members.
			test::GLTestContext gl_;
			test::LogCapture log_;
			SettingsHandler settings_;
			SystemComponents components_;
		};

		TEST_F(LightQualityTest, TheBufferFollowsTheSettingAndIsMadeAgainOnlyAfterAChange)
		{
			GetGameHookState().openGL30 = true;
			InitLightQuality();
			RenderTarget* high = &GetLightBuffer();
			EXPECT_EQ(high->GetSize(), (iVector2{1024, 512}));
			EXPECT_EQ(FormatOf(*high), TextureFormat::RGBA16F);
			EXPECT_EQ(high->texture->sampling.filter, 1);
			EXPECT_EQ(high->texture->sampling.mipmaps, 0);
			EXPECT_EQ(high->texture->sampling.repeatU, 0);
			EXPECT_EQ(high->texture->sampling.repeatV, 0);
			EXPECT_EQ(high->depthBuffer, 0u);
			EXPECT_EQ(&GetLightBuffer(), high);
			// A shared pointer would keep the texture alive, and expired() could not become true.
			const std::weak_ptr<PhysicalTexture> highTexture = high->texture;

			settings_.Set("Visualizer.HiQualityLight", Variant(0.0f));
			RenderTarget& low = GetLightBuffer();
			EXPECT_EQ(FormatOf(low), TextureFormat::RGBA8);
			EXPECT_TRUE(highTexture.expired()) << "the old buffer is deleted";
			EXPECT_EQ(&GetLightBuffer(), &low);

			// NaN compares false with > 0 but true with != 0, so the form of the comparison
			// decides the result.
			settings_.Set("Visualizer.HiQualityLight", Variant(std::numeric_limits<float>::quiet_NaN()));
			EXPECT_TRUE(GetGameHookState().hiQualityLight) << "NaN counts as on";
			EXPECT_EQ(FormatOf(GetLightBuffer()), TextureFormat::RGBA16F);
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}

		TEST_F(LightQualityTest, BelowOpenGL30TheBufferIsPlainWhateverTheSetting)
		{
			GetGameHookState().openGL30 = false;
			InitLightQuality();
			EXPECT_FALSE(GetGameHookState().hiQualityLight);
			EXPECT_EQ(FormatOf(GetLightBuffer()), TextureFormat::RGBA8);
			// The listener has to respect openGL30 as well, not just the start-up code.
			settings_.Set("Visualizer.HiQualityLight", Variant(2.0f));
			EXPECT_FALSE(GetGameHookState().hiQualityLight);
		}

		TEST_F(LightQualityTest, TheShutdownHookFreesTheBufferAndStopsFollowingTheSetting)
		{
			GetGameHookState().openGL30 = true;
			GameHookSystemReady(nullptr, components_);
			// The name is copied because the buffer object no longer exists after shutdown.
			const std::uint32_t framebuffer = GetLightBuffer().framebuffer;
			ASSERT_NE(framebuffer, 0u);
			EXPECT_TRUE(IsFramebuffer(framebuffer));

			GameHookShutdown();
			EXPECT_FALSE(HasLightBuffer());
			EXPECT_FALSE(IsFramebuffer(framebuffer)) << "freed while the context exists";
			settings_.Set("Visualizer.HiQualityLight", Variant(0.0f));
			EXPECT_TRUE(GetGameHookState().hiQualityLight) << "no listener is left";
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
		}
	}
}
