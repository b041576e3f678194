/*
 * Renders small pictures through PostProcessor and reads back what reaches the screen, covering
 * scene resolution, bloom, menu blur, settings, debug sliders and the lifetime of the single
 * instance. The fixture registers the settings before a post-processor is made and uses a render
 * target in place of the window. A rendered frame runs BeginFrame, which directs drawing into the
 * scene target, then DrawScene, then EndFrame, which composes the result onto the current render
 * target, where ScreenAt reads it. The settings instance, the switches, the current render target
 * and the post-processor are global, so TearDown resets them after each test.
 */
#include "OpenGL/PostProcess/PostProcessor.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Engine/Debug/DebugMenu.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/Variant.h"
#include "Common/System/SystemComponents.h"
#include "OpenGL/Graphics/ColorTextureBloomBlend.h"
#include "OpenGL/Graphics/ColorTextureRescaleColor.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/RenderTarget.h"
#include "OpenGL/Graphics/VertexBufferPool.h"

#include "Framework/Code/OpenGL/Graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::GLTestContext;
		using test::Rgba;

		constexpr Color32 White{255, 255, 255, 255};

		Viewport MakeView(int width, int height)
		{
			Viewport view;
			view.windowWidth = width;
			view.windowHeight = height;
			view.pixelWidth = width;
			view.pixelHeight = height;
			view.fillRect = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
			view.marginRect = view.fillRect;
			view.fillScale = 1.0f;
			view.marginScale = 1.0f;
			return view;
		}

		class PostProcessorTest : public test::GraphicsTest
		{
		protected:
			void SetUp() override
			{
				// The base is set up first and torn down last, so everything the fixture makes
				// lives within its lifetime.
				GraphicsTest::SetUp();
				settings_ = std::make_unique<SettingsHandler>();
				SettingsHandler::SetInstance(settings_.get());
				// The registered values are the starting point of each test: full scale, bloom on
				// and post-processing enabled.
				settings_->Register("Visualizer.ResolutionScale", "", Variant(1.0f), SettingsHandler::Persistent,
					SettingsHandler::Public);
				settings_->Register("Visualizer.Bloom", "", Variant(true), SettingsHandler::Persistent,
					SettingsHandler::Public);
				settings_->Register("Screen.DisablePostProcess", "", Variant(false), SettingsHandler::Persistent,
					SettingsHandler::Public);
				// The pool is ready before the batch is made, and the batch is gone before the
				// pool shuts down.
				VertexBufferPool::Init();
				batch_ = std::make_unique<QuadBatch>(64);
			}

			void TearDown() override
			{
				// The post-processor goes first, while the settings, the pool and the screen still
				// exist.
				PostProcessor::Destroy();
				PostProcessSwitches::adjustBloom = false;
				PostProcessSwitches::hideBloom = false;
				// This is a plain pointer to the target that screen_ owns, so it is cleared before
				// that target is freed.
				CurrentRenderTarget = nullptr;
				screen_.reset();
				batch_.reset();
				VertexBufferPool::Shutdown();
				// The global instance points at the handler without owning it, so it is detached
				// before settings_ frees the object.
				SettingsHandler::SetInstance(nullptr);
				settings_.reset();
				GraphicsTest::TearDown();
			}

			// Create replaces an existing post-processor, so a reference from an earlier call is
			// dead afterwards. Loops that call this take a new reference in each pass.
			PostProcessorPrivate& Make()
			{
				PostProcessor::Create(SystemComponents{});
				return PostProcessor::Instance().Private();
			}

			// A frame over a screen of its own, which stands for the window.
			DrawContext Frame(int width, int height)
			{
				if (!screen_ || screen_->GetSize().x != width || screen_->GetSize().y != height)
				{
					// The assignment below frees the old screen, and the global pointer must not
					// be left pointing at it. A screen of the same size is kept from frame to
					// frame.
					CurrentRenderTarget = nullptr;
					screen_ = RenderTarget::Create(TextureSampling{}, TextureFormat::RGBA8, 0, width, height);
				}
				CurrentRenderTarget = screen_.get();
				DrawContext frame;
				frame.viewport = MakeView(width, height);
				frame.quadBatch = batch_.get();
				return frame;
			}

			// The picture as drawn into the bound scene: the texture over the
			// whole scene, its first row at the top.
			void DrawScene(const PostProcessorPrivate& p, const std::vector<Rgba>& pixels, int width, int height)
			{
				TextureSampling nearest;
				// Without filtering, texels keep hard edges when stretched: a 4 by 4 picture over
				// a 960 by 540 scene gives flat blocks of 240 by 135 pixels.
				nearest.filter = 0;
				auto texture = PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {width, height}, nearest, 0,
					pixels.data());
				// Taken from the scene's current size, not the target's, because the target can be
				// larger than the scene after an earlier frame.
				const fpRect scene{0.0f, 0.0f, static_cast<float>(p.sceneWidth), static_cast<float>(p.sceneHeight)};
				ViewProjection::Orthographic(batch_->view, scene, fpMatrix4::Identity(), -1.0f, 1.0f, true);
				batch_->Begin(fpMatrix4::Identity(), 0);
				batch_->AddQuad(scene, Texture(texture), {0.0f, 0.0f, static_cast<float>(width),
					static_cast<float>(height)}, White, 0.0f);
				batch_->End();
			}

			// The screen's pixel (x, y), y counted from the top of the picture.
			Rgba ScreenAt(int x, int y) const
			{
				const std::vector<Rgba> pixels = GLTestContext::ReadTexture(screen_->texture->glName);
				const iVector2 size = screen_->GetSize();
				// Rows come back from GL bottom first, so the row is mirrored: in a picture 1080
				// high, y = 0 reads row 1079.
				return pixels[static_cast<std::size_t>((size.y - 1 - y) * size.x + x)];
			}

			// One whole frame with a square picture, texel for pixel at full scale. The picture
			// must hold side * side pixels, and BeginFrame and EndFrame get the same context.
			void Frame(PostProcessorPrivate& p, const std::vector<Rgba>& picture, int side)
			{
				const DrawContext frame = Frame(side, side);
				PostProcessor::Instance().BeginFrame(frame);
				DrawScene(p, picture, side, side);
				PostProcessor::Instance().EndFrame(frame);
			}

			// Owns the handler that the global settings instance refers to.
			std::unique_ptr<SettingsHandler> settings_;
			std::unique_ptr<QuadBatch> batch_;
			std::unique_ptr<RenderTarget> screen_;
		};

		// Top half red, bottom half blue: the copy must keep the picture upright.
		std::vector<Rgba> Halves(int side)
		{
			std::vector<Rgba> pixels(static_cast<std::size_t>(side * side));
			for (int y = 0; y < side; ++y)
				for (int x = 0; x < side; ++x)
					pixels[static_cast<std::size_t>(y * side + x)] =
						y < side / 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
			return pixels;
		}

		// Pixels with an even x + y are black and those with an odd one white, so (2, 2) is black
		// and (3, 2) white.
		std::vector<Rgba> Checkerboard(int side)
		{
			std::vector<Rgba> pixels(static_cast<std::size_t>(side * side));
			for (int y = 0; y < side; ++y)
				for (int x = 0; x < side; ++x)
					pixels[static_cast<std::size_t>(y * side + x)] =
						(x + y) % 2 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
			return pixels;
		}

		std::vector<Rgba> Uniform(int side, std::uint8_t level)
		{
			return std::vector<Rgba>(static_cast<std::size_t>(side * side), Rgba{level, level, level, 255});
		}

		TEST_F(PostProcessorTest, TargetsAreEvenSizedHalvedAndOnlyGrow)
		{
			PostProcessorPrivate& p = Make();
			PostProcessor& post = PostProcessor::Instance();
			// Odd sizes are rounded up to even ones, 1281 by 721 to 1282 by 722, so that the bloom
			// targets are exact halves of 641 by 361.
			post.BeginFrame(Frame(1281, 721));
			ASSERT_TRUE(p.sceneTarget && p.bloomA && p.bloomB);
			EXPECT_EQ(p.sceneTarget->GetSize(), (iVector2{1282, 722}));
			EXPECT_EQ(p.bloomA->GetSize(), (iVector2{641, 361}));
			EXPECT_EQ(p.bloomB->GetSize(), (iVector2{641, 361}));
			// Depth is needed only where the scene is drawn; the bloom targets go without.
			EXPECT_NE(p.sceneTarget->depthBuffer, 0u);
			EXPECT_EQ(p.bloomA->depthBuffer, 0u);

			// The unchanged address shows that the target was not made anew. Only the scene size
			// shrinks, and the scene then fills just a part of the target.
			const RenderTarget* kept = p.sceneTarget.get();
			post.BeginFrame(Frame(640, 360));
			EXPECT_EQ(p.sceneTarget.get(), kept) << "a smaller scene keeps the targets";
			EXPECT_EQ(p.sceneTarget->GetSize(), (iVector2{1282, 722}));
			EXPECT_EQ((iVector2{p.sceneWidth, p.sceneHeight}), (iVector2{640, 360}));

			// Growth in one direction is enough to replace the targets: the width is already 1282,
			// but 724 exceeds 722.
			post.BeginFrame(Frame(1282, 724));
			EXPECT_EQ(p.sceneTarget->GetSize(), (iVector2{1282, 724}));
			EXPECT_EQ(p.bloomA->GetSize(), (iVector2{641, 362}));
			EXPECT_EQ(GLTestContext::TakeError(), 0u);
		}

		TEST_F(PostProcessorTest, HalfResolutionSceneIsCopiedOverTheWholeView)
		{
			settings_->Set("Visualizer.ResolutionScale", Variant(0.5f));
			PostProcessorPrivate& p = Make();
			// Set after Make, so this value arrives through the settings listener, while the scale
			// above was read when the post-processor was made.
			settings_->Set("Visualizer.Bloom", Variant(false));
			const DrawContext frame = Frame(1920, 1080);
			PostProcessor::Instance().BeginFrame(frame);
			EXPECT_EQ((iVector2{p.sceneWidth, p.sceneHeight}), (iVector2{960, 540}));
			// BeginFrame must leave the viewport at the scene's size, not the window's, or the
			// picture would be drawn at the wrong scale.
			GLint viewport[4] = {};
			glGetIntegerv(GL_VIEWPORT, viewport);
			EXPECT_EQ(viewport[2], 960);
			EXPECT_EQ(viewport[3], 540);
			DrawScene(p, Halves(4), 4, 4);
			PostProcessor::Instance().EndFrame(frame);
			EXPECT_EQ(ScreenAt(0, 0), (Rgba{255, 0, 0, 255}));
			// The colours meet at row 540. Rows 535 and 545 keep a few pixels away, because
			// enlarging the half-size scene may mix the two colours at the border.
			EXPECT_EQ(ScreenAt(1919, 539 - 4), (Rgba{255, 0, 0, 255}));
			EXPECT_EQ(ScreenAt(0, 545), (Rgba{0, 0, 255, 255}));
			EXPECT_EQ(ScreenAt(1919, 1079), (Rgba{0, 0, 255, 255}));

			// Switched off for one frame (as the cutscene does), full size.
			PostProcessor::Instance().SetUseResolutionScale(false);
			PostProcessor::Instance().BeginFrame(frame);
			EXPECT_EQ((iVector2{p.sceneWidth, p.sceneHeight}), (iVector2{1920, 1080}));
			EXPECT_EQ(GLTestContext::TakeError(), 0u);
		}

		TEST_F(PostProcessorTest, WithoutBloomTheSceneIsCopiedPlainly)
		{
			// In each case exactly one of the three conditions stands against bloom, so each is
			// shown to be enough by itself.
			const struct
			{
				const char* name;
				bool bloomSetting;
				bool hideBloom;
				bool allowed;
			} cases[] = {
				{"Visualizer.Bloom false", false, false, true},
				{"hideBloom on", true, true, true},
				{"bloom not allowed", true, false, false},
			};
			for (const auto& c : cases)
			{
				settings_->Set("Visualizer.Bloom", Variant(c.bloomSetting));
				// A new post-processor in each pass keeps SetBloomAllowed(false) from outliving
				// its case; hideBloom is global and is therefore written every time.
				PostProcessorPrivate& p = Make();
				PostProcessSwitches::hideBloom = c.hideBloom;
				PostProcessor::Instance().SetBloomAllowed(c.allowed);
				// Bloom that would double every colour.
				PostProcessor::Instance().SetBloomSettings(0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
				Frame(p, Halves(8), 8);
				EXPECT_EQ(ScreenAt(3, 0), (Rgba{255, 0, 0, 255})) << c.name;
				EXPECT_EQ(ScreenAt(3, 7), (Rgba{0, 0, 255, 255})) << c.name;
				// The saturated colours above could not show a doubling, since 255 stays 255. Grey
				// 64 would become 128 if bloom were added.
				Frame(p, Uniform(8, 64), 8);
				EXPECT_EQ(ScreenAt(4, 4), (Rgba{64, 64, 64, 255})) << c.name;
			}
			EXPECT_EQ(GLTestContext::TakeError(), 0u);
		}

		// Nothing of a frame stays under the next: a frame that draws only
		// part of the scene shows black around it, not the last picture.
		TEST_F(PostProcessorTest, EachFrameStartsFromBlack)
		{
			settings_->Set("Visualizer.Bloom", Variant(false));
			PostProcessorPrivate& p = Make();
			Frame(p, Uniform(8, 200), 8);
			// Makes sure the first picture really arrived; otherwise the black expected at this
			// same pixel later would prove nothing.
			ASSERT_EQ(ScreenAt(6, 6), (Rgba{200, 200, 200, 255}));

			const DrawContext frame = Frame(8, 8);
			// A colour other than black shows two things: BeginFrame clears with its own black,
			// and it puts this colour back afterwards.
			glClearColor(0.25f, 0.5f, 0.75f, 0.5f);
			PostProcessor::Instance().BeginFrame(frame);
			TextureSampling nearest;
			nearest.filter = 0;
			const std::vector<Rgba> red(4, Rgba{255, 0, 0, 255});
			auto texture = PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {2, 2}, nearest, 0, red.data());
			ViewProjection::Orthographic(batch_->view, {0.0f, 0.0f, 8.0f, 8.0f}, fpMatrix4::Identity(), -1.0f, 1.0f, true);
			batch_->Begin(fpMatrix4::Identity(), 0);
			// Covers only the top left 2 by 2 pixels, so (6, 6) shows what the scene held before
			// anything was drawn.
			batch_->AddQuad({0.0f, 0.0f, 2.0f, 2.0f}, Texture(texture), {0.0f, 0.0f, 2.0f, 2.0f}, White, 0.0f);
			batch_->End();
			PostProcessor::Instance().EndFrame(frame);
			EXPECT_EQ(ScreenAt(0, 0), (Rgba{255, 0, 0, 255}));
			EXPECT_EQ(ScreenAt(6, 6), (Rgba{0, 0, 0, 255}));
			GLfloat clearColor[4] = {};
			glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
			// An exact comparison works because 0.25 and 0.5 have exact float representations.
			EXPECT_EQ(clearColor[0], 0.25f) << "the caller's clear colour is kept";
			EXPECT_EQ(clearColor[3], 0.5f);
			EXPECT_EQ(GLTestContext::TakeError(), 0u);
		}

		TEST_F(PostProcessorTest, SourceFactorScalesTheBloomAddedToTheScene)
		{
			// Threshold off (power 1, nothing cut), no blur, result = bloom + scene.
			const struct
			{
				// The result is 64 + factor * 64, so 0.5 gives 64 + 32 = 96 and 1 gives 128.
				float sourceFactor;
				std::uint8_t expected;
			} cases[] = {{0.0f, 64}, {0.5f, 96}, {1.0f, 128}};
			PostProcessorPrivate& p = Make();
			for (const auto& c : cases)
			{
				PostProcessor::Instance().SetBloomSettings(0.0f, 1.0f, 0.0f, 0.0f, c.sourceFactor, 0.0f, 1.0f, 0.0f);
				Frame(p, Uniform(8, 64), 8);
				// The tolerance of 2 leaves room for rounding on the way through the targets.
				EXPECT_TRUE(test::PixelNear(ScreenAt(4, 4), Rgba{c.expected, c.expected, c.expected, 255}, 2))
					<< c.sourceFactor;
			}
			EXPECT_EQ(GLTestContext::TakeError(), 0u);
		}

		TEST_F(PostProcessorTest, ABrightSpotGlowsOntoItsDarkNeighbours)
		{
			std::vector<Rgba> spot = Uniform(16, 0);
			for (int y = 6; y < 10; ++y)
				for (int x = 6; x < 10; ++x)
					spot[static_cast<std::size_t>(y * 16 + x)] = Rgba{255, 255, 255, 255};
			for (const bool bloom : {true, false})
			{
				settings_->Set("Visualizer.Bloom", Variant(bloom));
				PostProcessorPrivate& p = Make();
				// The default threshold, a blur step of two half-size pixels.
				PostProcessor::Instance().SetBloomSettings(0.0f, 4.0f, 0.5f, 52.0f, 1.0f, 0.0f, 0.0f, 1.0f);
				Frame(p, spot, 16);
				EXPECT_EQ(ScreenAt(8, 8), (Rgba{255, 255, 255, 255})) << bloom;
				// The spot begins at column 6. At half size it covers columns 3 and 4, while this
				// pixel is sampled from columns 1 and 2, so enlarging alone cannot carry light
				// here; the blur has to.
				const Rgba beside = ScreenAt(3, 8);
				if (bloom)
					EXPECT_GT(int{beside.r}, 0) << "the glow reaches three pixels out";
				else
					EXPECT_EQ(beside, (Rgba{0, 0, 0, 255}));
			}
			EXPECT_EQ(GLTestContext::TakeError(), 0u);
		}

		TEST_F(PostProcessorTest, MenuBlurReplacesOrCrossFadesTheScene)
		{
			// A one-pixel checkerboard halved with linear filtering is even grey.
			const struct
			{
				// The weight of the blurred copy, whose grey is about 128. At 0.5 a black pixel
				// becomes 64 and a white one (128 + 255) / 2, about 191; alpha becomes 0.5 * 0.5 +
				// 0.5 * 1 = 0.75, which is 191.
				float blurAmount;
				Rgba dark;
				Rgba bright;
			} cases[] = {
				{0.0f, {0, 0, 0, 255}, {255, 255, 255, 255}},
				{1.0f, {128, 128, 128, 255}, {128, 128, 128, 255}},
				// Straight alpha blending fades the screen's alpha too.
				{0.5f, {64, 64, 64, 191}, {191, 191, 191, 191}},
			};
			settings_->Set("Visualizer.Bloom", Variant(false));
			PostProcessorPrivate& p = Make();
			for (const auto& c : cases)
			{
				// The amount persists between frames, so it is set anew for each case on the same
				// post-processor.
				PostProcessor::Instance().SetBlurAmount(c.blurAmount);
				Frame(p, Checkerboard(8), 8);
				EXPECT_TRUE(test::PixelNear(ScreenAt(2, 2), c.dark, 3)) << c.blurAmount;
				EXPECT_TRUE(test::PixelNear(ScreenAt(3, 2), c.bright, 3)) << c.blurAmount;
			}
			// With bloom on, a full blur still shows only the blurred copy.
			settings_->Set("Visualizer.Bloom", Variant(true));
			// These values add the full bloom to the scene, so a result brighter than 128 would
			// reveal that bloom had been mixed in.
			PostProcessor::Instance().SetBloomSettings(0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
			PostProcessor::Instance().SetBlurAmount(1.0f);
			Frame(p, Checkerboard(8), 8);
			EXPECT_TRUE(test::PixelNear(ScreenAt(3, 2), Rgba{128, 128, 128, 255}, 3));
			EXPECT_EQ(GLTestContext::TakeError(), 0u);
		}

		TEST_F(PostProcessorTest, DisabledPostProcessingDrawsStraightToTheScreen)
		{
			settings_->Set("Screen.DisablePostProcess", Variant(true));
			PostProcessorPrivate& p = Make();
			const DrawContext frame = Frame(8, 8);
			// The screen has to be the bound target before the clear, so that the green lands on
			// it.
			RenderTarget::SetViewport(*frame.viewport);
			glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
			glClear(GL_COLOR_BUFFER_BIT);
			PostProcessor::Instance().BeginFrame(frame);
			GLint bound = 0;
			glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
			EXPECT_EQ(static_cast<std::uint32_t>(bound), screen_->framebuffer);
			EXPECT_FALSE(p.sceneTarget) << "no targets are made";
			PostProcessor::Instance().EndFrame(frame);
			// Green survives only if BeginFrame does not clear and EndFrame draws nothing over the
			// screen.
			EXPECT_EQ(ScreenAt(4, 4), (Rgba{0, 255, 0, 255}));
			EXPECT_EQ(GLTestContext::TakeError(), 0u);
		}

		TEST_F(PostProcessorTest, AnySettingChangeRereadsAllThree)
		{
			// The registered values are read during creation, before any setting has changed.
			PostProcessorPrivate& p = Make();
			EXPECT_FLOAT_EQ(p.resolutionScale, 1.0f);
			EXPECT_TRUE(p.bloomEnabled);
			EXPECT_FALSE(p.postProcessDisabled);
			// The listener is what follows them: a field changed behind its back
			// is put right by a change of another setting.
			p.bloomEnabled = false;
			p.postProcessDisabled = true;
			settings_->Set("Visualizer.ResolutionScale", Variant(0.75f));
			EXPECT_FLOAT_EQ(p.resolutionScale, 0.75f);
			EXPECT_TRUE(p.bloomEnabled);
			EXPECT_FALSE(p.postProcessDisabled);
			settings_->Set("Screen.DisablePostProcess", Variant(true));
			EXPECT_TRUE(p.postProcessDisabled);
			// A scale of 0 or less would make an empty scene: full size instead.
			settings_->Set("Visualizer.ResolutionScale", Variant(0.0f));
			EXPECT_FLOAT_EQ(p.resolutionScale, 1.0f);
		}

		TEST_F(PostProcessorTest, SlidersOwnTheBloomValuesWhileOpen)
		{
			std::vector<Viewport>& views = GetViewports();
			// A copy is needed because views refers to the shared list, which is replaced here and
			// put back at the end.
			const std::vector<Viewport> saved = views;
			views = {MakeView(1920, 1080)};
			views[0].marginRect = {100.0f, 50.0f, 1720.0f, 980.0f};

			PostProcessorPrivate& p = Make();
			PostProcessor& post = PostProcessor::Instance();
			EXPECT_FLOAT_EQ(p.sourceFactor, 1.0f);
			EXPECT_FLOAT_EQ(p.blurSize, 30.0f);
			post.SetBloomSettings(0.1f, 2.0f, 0.3f, 40.0f, 0.5f, 0.6f, 0.7f, 0.8f);
			// The eight values are spread over several owners: the second goes to
			// colorTransform[1], the fourth to blurSize and the eighth to colorBlend[2].
			EXPECT_FLOAT_EQ(p.rescaleEffect->colorTransform[1], 2.0f);
			EXPECT_FLOAT_EQ(p.blurSize, 40.0f);
			EXPECT_FLOAT_EQ(p.bloomEffect->colorBlend[2], 0.8f);

			UserInput input;
			EXPECT_FALSE(post.HandleInput(input)) << "no menu, no answer";
			PostProcessSwitches::adjustBloom = true;
			// The switch alone changes nothing; the menu is made and dropped in this call.
			post.UpdateDebugMenu(UpdateContext{0.1f, 0.0});
			ASSERT_TRUE(p.debugMenu);
			EXPECT_TRUE(p.debugMenuOpen);
			const auto& items = p.debugMenu->children;
			ASSERT_EQ(items.size(), 8u);
			const auto* first = dynamic_cast<const DebugMenu::DebugValueSlider*>(items.front().get());
			const auto* last = dynamic_cast<const DebugMenu::DebugValueSlider*>(items.back().get());
			// A child of another type would give a null pointer, so this must stop the test before
			// the pointers are used.
			ASSERT_TRUE(first && last);
			EXPECT_EQ(first->name, "PreThreshold");
			EXPECT_EQ(last->name, "TargetInverseSourceFactor");
			EXPECT_FLOAT_EQ(last->maxValue, 2.0f);
			// The slider points straight at the effect's own element, so it edits the value
			// without SetBloomSettings, and the effect must live as long as the menu does.
			EXPECT_EQ(first->value, &p.rescaleEffect->colorTransform[0]);
			// Positions follow the margin rectangle, not the fill rectangle: 100 + 10 = 110 and 50
			// + 150 = 200. Sliders are 66 apart, which puts the eighth at 200 + 462 = 662.
			EXPECT_FLOAT_EQ(first->localRect.x, 110.0f);
			EXPECT_FLOAT_EQ(first->localRect.y, 200.0f);
			EXPECT_FLOAT_EQ(last->localRect.y, 200.0f + 7.0f * 66.0f);

			post.SetBloomSettings(0.9f, 9.0f, 0.9f, 9.0f, 0.9f, 0.9f, 0.9f, 0.9f);
			EXPECT_FLOAT_EQ(p.rescaleEffect->colorTransform[1], 2.0f) << "the sliders keep theirs";
			EXPECT_FLOAT_EQ(p.blurSize, 40.0f);
			EXPECT_FLOAT_EQ(p.bloomEffect->colorBlend[2], 0.8f);

			PostProcessSwitches::adjustBloom = false;
			post.UpdateDebugMenu(UpdateContext{0.1f, 0.0});
			EXPECT_FALSE(p.debugMenu);
			EXPECT_FALSE(p.debugMenuOpen);
			// The same values as in the ignored call, accepted now that the menu is gone.
			post.SetBloomSettings(0.9f, 9.0f, 0.9f, 9.0f, 0.9f, 0.9f, 0.9f, 0.9f);
			EXPECT_FLOAT_EQ(p.rescaleEffect->colorTransform[1], 9.0f);
			views = saved;
		}

		TEST_F(PostProcessorTest, CreateReplacesAndInstanceRequiresOne)
		{
			// SetUp makes no post-processor and TearDown destroys the one a test leaves, so none
			// exists at this point.
			EXPECT_FALSE(PostProcessor::Exists());
			EXPECT_THROW(PostProcessor::Instance(), std::logic_error);
			PostProcessor::Create(SystemComponents{});
			// The old one is freed before the new one is made, so the new one may
			// reuse its address: its state, not its address, tells them apart.
			PostProcessor::Instance().SetBlurAmount(0.5f);
			// Confirms that the old state differs from the default; without it, the 0 expected
			// below would not prove a replacement.
			ASSERT_FLOAT_EQ(PostProcessor::Instance().Private().blurAmount, 0.5f);
			PostProcessor::Create(SystemComponents{});
			EXPECT_TRUE(PostProcessor::Exists());
			EXPECT_FLOAT_EQ(PostProcessor::Instance().Private().blurAmount, 0.0f) << "a fresh post-processor";
			// TearDown calls Destroy once more, so it must also work when no post-processor
			// exists.
			PostProcessor::Destroy();
			EXPECT_FALSE(PostProcessor::Exists());
		}
	}
}
