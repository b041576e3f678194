/*
 * Checks the texture effects in two ways: by reading back the uniforms and texture bindings that
 * Apply leaves in GL, and by drawing a quad and comparing its pixels with values worked out from
 * the effect's formula. A test fills the effect's public fields first, then either calls
 * SetMatrices and Apply itself or goes through Draw, which binds the main texture and hands the
 * effect to test::DrawQuad. The main texture sits on unit 0 and extra ones on units 1 to 3, so the
 * fixture clears those units and keeps unit 0 active between tests.
 */
#include "Desktop/Graphics/PhysicalTexture.h"
#include "OpenGL/Graphics/ColorTextureBloomBlend.h"
#include "OpenGL/Graphics/ColorTextureBlurEffect.h"
#include "OpenGL/Graphics/ColorTextureEffectUVClamp.h"
#include "OpenGL/Graphics/ColorTextureGamma.h"
#include "OpenGL/Graphics/ColorTextureOverlay.h"
#include "OpenGL/Graphics/ColorTextureRescaleColor.h"
#include "OpenGL/Graphics/LightOverlayEffect2.h"
#include "OpenGL/Graphics/OGLShader.h"
#include "OpenGL/Graphics/RenderTarget.h"

#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::GraphicsTest;
		using test::Rgba;

		constexpr Color32 White{255, 255, 255, 255};

		// Asks the program object directly, so the program need not be in use. For a name the
		// program lacks, GL raises an error and writes nothing, and the result stays all zero.
		std::array<float, 4> UniformVec4(const OGLColorEffect& effect, const char* name)
		{
			std::array<float, 4> values{};
			glGetUniformfv(effect.GetShader()->GetProgram(), effect.GetShader()->GetUniformLocation(name),
				values.data());
			return values;
		}

		// Starts from -1, which is no texture unit, so a failed query cannot pass for unit 0.
		GLint UniformInt(const OGLColorEffect& effect, const char* name)
		{
			GLint value = -1;
			glGetUniformiv(effect.GetShader()->GetProgram(), effect.GetShader()->GetUniformLocation(name), &value);
			return value;
		}

		// A binding can be queried for the active unit alone, so this switches to the unit and
		// afterwards selects unit 0, whatever was active before.
		GLuint BoundTexture(GLenum unit)
		{
			glActiveTexture(unit);
			GLint name = 0;
			glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
			glActiveTexture(GL_TEXTURE0);
			return static_cast<GLuint>(name);
		}

		class SpecialTextureEffectsTest : public GraphicsTest
		{
		protected:
			void SetUp() override
			{
				GraphicsTest::SetUp();
				// Earlier tests of the process may have left another unit active,
				// and the test binds its textures before Apply.
				glActiveTexture(GL_TEXTURE0);
			}

			void TearDown() override
			{
				// Unit 0 comes last so that it is the active one when the loop ends.
				for (const GLenum unit : {GL_TEXTURE1, GL_TEXTURE2, GL_TEXTURE3, GL_TEXTURE0})
				{
					glActiveTexture(unit);
					glBindTexture(GL_TEXTURE_2D, 0);
				}
				GraphicsTest::TearDown();
			}

			// Pixels given row by row, first row at the top, RGBA bytes.
			static std::shared_ptr<DynamicTexture> MakeTexture(int width, int height, const std::vector<Rgba>& pixels,
				bool linear = false)
			{
				// Nearest filtering is the default here, so a pixel shows one texel's exact
				// colour. The pixels go on as a bare pointer, so the vector must hold width ×
				// height entries.
				TextureSampling sampling;
				sampling.filter = linear ? 1 : 0;
				return PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {width, height}, sampling, 0,
					pixels.data());
			}

			// Draws the texture through the effect over the pixel rectangle.
			static void Draw(OGLTextureEffect& effect, const PhysicalTexture& texture, float left, float top,
				float right, float bottom, Color32 colour = White, float depth = 0.0f)
			{
				// BindTexture takes a non-const pointer; the cast lets tests pass their textures
				// as const. The texture has to be bound before DrawQuad draws with the effect.
				effect.BindTexture(const_cast<PhysicalTexture*>(&texture));
				test::DrawQuad(effect, left, top, right, bottom, colour, effect.GetTexCoordLocation(), depth);
			}
		};

		// Pairs an effect with the shader files and defines it is expected to request. The effect
		// comes from a function rather than an instance, so that its construction, and the log
		// lines this causes, fall inside the test's loop.
		struct EffectProgram
		{
			const char* name;
			std::function<std::unique_ptr<OGLTextureEffect>()> make;
			const char* vertex;
			const char* fragment;
			std::string defines;
		};

		// Gives the effects' constructors one common signature, so that they fit the same
		// std::function field.
		template <typename T>
		std::unique_ptr<OGLTextureEffect> Make()
		{
			return std::make_unique<T>();
		}

		// Limits a coordinate to the rectangle from xy to zw: with u_uvClamp at (0, 0, 0.25,
		// 0.25), the coordinate (0.75, 0.1) becomes (0.25, 0.1). The text is part of the cache
		// lookup, so it has to match the effects' own defines character for character.
		const std::string ClampOn =
			"#define clamp_uv(uv) clamp(uv, u_uvClamp.xy, u_uvClamp.zw)\nuniform mediump vec4 u_uvClamp;\n";

		std::vector<EffectProgram> EffectPrograms()
		{
			// The three light variants share both files and differ in their defines alone. Gamma
			// defines clamp_uv as a pass-through, and blur puts its sample count ahead of the
			// clamp text.
			return {
				{"uv clamp", Make<ColorTextureEffectUVClamp>, "BasicEffect_ColorTexture.vert",
					"BasicEffect_ColorTextureUVClamp.frag", ClampOn},
				{"bloom blend", Make<ColorTextureBloomBlend>, "BasicEffect_ColorTexture.vert",
					"ColorTextureBloomBlend.frag", ClampOn},
				{"blur", Make<ColorTextureBlurEffect>, "BasicEffect_ColorTexture.vert", "ColorTextureBlur.frag",
					"#define NUM_SAMPLES 2\n" + ClampOn},
				{"gamma", Make<ColorTextureGamma>, "BasicEffect_ColorTexture.vert", "ColorTextureGamma.frag",
					"#define clamp_uv(uv) (uv)\n"},
				{"rescale colour", Make<ColorTextureRescaleColor>, "BasicEffect_ColorTexture.vert",
					"ColorTextureRescaleColor.frag", ""},
				{"fake nearest overlay", Make<ColorTextureOverlayFakeNearest>, "ColorTextureOverlay.vert",
					"ColorTextureOverlayFakeNearest.frag", ""},
				{"light overlay", Make<LightOverlayEffect2>, "LightOverlayEffect2.vert", "LightOverlayEffect2.frag",
					""},
				{"write depth", Make<LightOverlayEffect2WriteDepth>, "LightOverlayEffect2.vert",
					"LightOverlayEffect2.frag", "#define WRITE_DEPTH"},
				{"ambient occlusion", Make<LightOverlayEffect2AO>, "LightOverlayEffect2.vert",
					"LightOverlayEffect2.frag", "#define AO"},
			};
		}

		// The size check at the end compares the whole cache with this list, so the cache must
		// hold no other programs when the test starts. It also shows that looking a program up
		// again with the same files and defines adds no entry.
		TEST_F(SpecialTextureEffectsTest, EachEffectBuildsItsOwnProgramAndLeavesUnitZeroActive)
		{
			for (const EffectProgram& program : EffectPrograms())
			{
				// Without this, a success line or a warning from the previous effect would count
				// for the next one.
				log_.Sink().Clear();
				const auto effect = program.make();
				// Stops the test on a null shader, since the following lines dereference it.
				ASSERT_TRUE(effect->GetShader()) << program.name;
				EXPECT_TRUE(effect->GetShader()->IsValid()) << program.name;
				// The cache hands out the program of exactly these files and defines.
				EXPECT_EQ(effect->GetShader(), GetShader(program.vertex, program.fragment, program.defines))
					<< program.name;
				// As the log was emptied at the top of the loop, this line shows that the program
				// was built during this pass.
				EXPECT_TRUE(log_.Contains(std::string("Successfully compiled and linked ") + program.vertex + " and " +
							program.fragment + "."))
					<< program.name;
				// Every uniform and attribute the effect asks for is active.
				EXPECT_FALSE(log_.Contains("WARNING")) << program.name;
				EXPECT_FALSE(log_.Contains("ERROR")) << program.name;

				// Starts from a unit other than 0, so that the check below can tell whether Apply
				// switches back.
				glActiveTexture(GL_TEXTURE3);
				effect->SetMatrices(test::PixelProjection());
				effect->Apply();
				GLint unit = 0;
				glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
				EXPECT_EQ(unit, GL_TEXTURE0) << program.name;
				// A location is -1 when the program lacks that attribute, and cast to unsigned it
				// would be an invalid index, hence the test before each disable.
				for (const std::int32_t location :
					{effect->GetPositionLocation(), effect->GetColorLocation(), effect->GetTexCoordLocation()})
					if (location >= 0)
						glDisableVertexAttribArray(static_cast<GLuint>(location));
				glUseProgram(0);
			}
			// Built once per distinct triple: the two copies of the texture vertex
			// file's programs and the three light variants are all separate.
			EXPECT_EQ(ShaderCache::Instance().Size(), EffectPrograms().size());
		}

		TEST_F(SpecialTextureEffectsTest, AmbientOcclusionUploadsScaledSettingsAndItsTextureUnits)
		{
			const auto lightMap = MakeTexture(1, 1, {{0, 0, 0, 255}});
			const auto depth = MakeTexture(1, 1, {{255, 255, 255, 255}});
			const auto rotation = MakeTexture(1, 1, {{255, 0, 0, 255}});
			LightOverlayEffect2AO effect;
			effect.overlayTexture = lightMap->glName;
			effect.depthTexture = depth->glName;
			effect.rotationTexture = rotation->glName;
			// Texel and scale are multiplied before the upload, which gives the second pair of
			// u_aoSettings2: 2 × 0.5 = 1.0 and 3 × 0.25 = 0.75.
			effect.aoTexel[0] = 2.0f;
			effect.aoTexel[1] = 3.0f;
			effect.aoScale[0] = 0.5f;
			effect.aoScale[1] = 0.25f;
			effect.lightSetting[0] = 0.5f;
			effect.SetMatrices(test::PixelProjection());
			effect.Apply();

			// The first two settings are uploaded divided by 300, so 90 becomes 0.3, while the
			// last two go up as they are. The comparison is exact, so the quotient is formed in
			// double and then narrowed to reach the same float.
			const std::array<float, 4> defaults{static_cast<float>(90.0 / 300.0), static_cast<float>(90.0 / 300.0),
				0.45f, 5.0f};
			EXPECT_EQ(UniformVec4(effect, "u_aoSettings"), defaults);
			EXPECT_EQ(UniformVec4(effect, "u_aoSettings2"), (std::array<float, 4>{2.0f, 3.0f, 1.0f, 0.75f}));
			EXPECT_EQ(UniformVec4(effect, "u_lightSetting"), (std::array<float, 4>{0.5f, 0.0f, 0.0f, 0.0f}));
			EXPECT_EQ(UniformInt(effect, "u_texture"), 0);
			EXPECT_EQ(UniformInt(effect, "u_overlay"), 1);
			EXPECT_EQ(UniformInt(effect, "u_depthTexture"), 2);
			EXPECT_EQ(UniformInt(effect, "u_randomRotationTexture"), 3);
			EXPECT_EQ(BoundTexture(GL_TEXTURE1), lightMap->glName);
			EXPECT_EQ(BoundTexture(GL_TEXTURE2), depth->glName);
			EXPECT_EQ(BoundTexture(GL_TEXTURE3), rotation->glName);
		}

		TEST_F(SpecialTextureEffectsTest, WriteDepthLeavesUnitOneAloneWhereTheLitEffectBindsTheLightMap)
		{
			const auto before = MakeTexture(1, 1, {{1, 2, 3, 4}});
			const auto lightMap = MakeTexture(1, 1, {{5, 6, 7, 8}});
			// Puts a marker texture on unit 1. Both textures exist by now, so no upload can
			// replace the marker, and unit 0 is selected again before the effect is applied.
			glActiveTexture(GL_TEXTURE1);
			glBindTexture(GL_TEXTURE_2D, before->glName);
			glActiveTexture(GL_TEXTURE0);

			LightOverlayEffect2WriteDepth writeDepth;
			writeDepth.overlayTexture = lightMap->glName;
			writeDepth.SetMatrices(test::PixelProjection());
			writeDepth.Apply();
			EXPECT_EQ(BoundTexture(GL_TEXTURE1), before->glName);
			// Its program has no light setting at all.
			EXPECT_EQ(writeDepth.GetShader()->GetUniforms().count("u_lightSetting"), 0u);

			// The counterpart: with the same field set, the lit effect does replace the marker,
			// which shows that the check above can detect a binding.
			LightOverlayEffect2 lit;
			lit.overlayTexture = lightMap->glName;
			lit.SetMatrices(test::PixelProjection());
			lit.Apply();
			EXPECT_EQ(BoundTexture(GL_TEXTURE1), lightMap->glName);
		}

		TEST_F(SpecialTextureEffectsTest, OverlayFiltersSendTheirSecondPairFirst)
		{
			const auto overlay = MakeTexture(1, 1, {{0, 0, 0, 255}});
			ColorTextureOverlayFakeNearest effect;
			// The four numbers are all different, so swapped pairs or swapped members of a pair
			// would show in the uniform.
			effect.filterInfo = {{1.0f / 512, 1.0f / 256}, {0.5f, 0.25f}};
			effect.filterInfoOverlay = {{0.125f, 0.0625f}, {3.0f, 4.0f}};
			effect.overlayTexture = overlay->glName;
			// A nonzero element sets the matrix apart from an uploaded-nothing uniform, which
			// reads as all zeros.
			effect.overlayTexGen.Data()[12] = 7.0f;
			effect.SetMatrices(test::PixelProjection());
			effect.Apply();
			EXPECT_EQ(UniformVec4(effect, "u_filterInfo"), (std::array<float, 4>{0.5f, 0.25f, 1.0f / 512, 1.0f / 256}));
			EXPECT_EQ(UniformVec4(effect, "u_filterInfoOverlay"), (std::array<float, 4>{3.0f, 4.0f, 0.125f, 0.0625f}));
			EXPECT_EQ(UniformInt(effect, "u_overlay"), 1);
			fpMatrix4 texGen;
			glGetUniformfv(effect.GetShader()->GetProgram(), effect.GetShader()->GetUniformLocation("u_overlayTexGen"),
				texGen.Data());
			EXPECT_EQ(texGen, effect.overlayTexGen);
			EXPECT_EQ(BoundTexture(GL_TEXTURE1), overlay->glName);
		}

		TEST_F(SpecialTextureEffectsTest, BloomBlendUploadsItsTargetTransformBlendAndClamp)
		{
			const auto scene = MakeTexture(1, 1, {{0, 0, 0, 255}});
			ColorTextureBloomBlend effect;
			// Uniforms are zero after linking, so this needs a program that no earlier Apply has
			// written to. The (0, 0, 1, 1) found later is therefore the field's default, sent up
			// by Apply.
			EXPECT_EQ(UniformVec4(effect, "u_colorBlend"), (std::array<float, 4>{}));
			effect.targetTexture = scene->glName;
			// Index 2 is left alone on purpose: the uniform must carry its default of 0 between
			// the values set here.
			effect.uvTargetTransform[0] = 1.0f;
			effect.uvTargetTransform[1] = -1.0f;
			effect.uvTargetTransform[3] = 1.0f;
			effect.uvClamp[2] = 0.75f;
			effect.uvClamp[3] = 0.5f;
			effect.SetMatrices(test::PixelProjection());
			effect.Apply();
			EXPECT_EQ(UniformInt(effect, "u_textureTarget"), 1);
			EXPECT_EQ(UniformVec4(effect, "u_uvTargetTransform"), (std::array<float, 4>{1.0f, -1.0f, 0.0f, 1.0f}));
			EXPECT_EQ(UniformVec4(effect, "u_colorBlend"), (std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
			EXPECT_EQ(UniformVec4(effect, "u_uvClamp"), (std::array<float, 4>{0.0f, 0.0f, 0.75f, 0.5f}));
			EXPECT_EQ(BoundTexture(GL_TEXTURE1), scene->glName);
		}

		TEST_F(SpecialTextureEffectsTest, GammaDarkensAbovePowerOneAndBrightensBelow)
		{
			const auto grey = MakeTexture(1, 1, {{128, 128, 128, 255}});
			// The channel is raised to the power: 128 / 255 is 0.502, whose square is 0.252, or 64
			// of 255, and whose root is 0.709, or 181. The tolerance of 1 absorbs rounding.
			struct Case
			{
				float power;
				std::uint8_t expected;
			} cases[] = {{2.0f, 64}, {1.0f, 128}, {0.5f, 181}, {1.7f, 80}};
			for (const Case& c : cases)
			{
				ColorTextureGamma effect;
				effect.power = c.power;
				// Clearing to transparent black means that the alpha of 255 expected below has to
				// come from the quad.
				context_.Clear({0, 0, 0, 0});
				Draw(effect, *grey, 0, 0, 32, 32);
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(16, 16), {c.expected, c.expected, c.expected, 255}, 1))
					<< c.power;
			}
		}

		TEST_F(SpecialTextureEffectsTest, BlurSpreadsAPointAlongItsDirectionOnly)
		{
			// Eight texels across, the fifth white; each covers 8 pixels.
			std::vector<Rgba> pixels(8, Rgba{0, 0, 0, 255});
			pixels[4] = {255, 255, 255, 255};
			const auto point = MakeTexture(8, 1, pixels);
			// A texel receives the white point's weight for its distance: texel 4 itself gets
			// 0.403 × 255 = 103, its neighbours 62, texel 2 gets 14, and texel 1 lies three steps
			// away, out of reach. Going down, the taps lie between v 0.25 and 0.75 and stay in the
			// single row, so the weights add up to the full colour again.
			struct Case
			{
				const char* name;
				float direction[2];
				// At the centres of texels 1 to 5.
				std::uint8_t expected[5];
			} cases[] = {
				// Weights of a bell curve over five taps: 0.054, 0.244, 0.403.
				{"across", {1.0f / 8, 0.0f}, {0, 14, 62, 103, 62}},
				{"down", {0.0f, 1.0f / 8}, {0, 0, 0, 255, 0}},
			};
			for (const Case& c : cases)
			{
				ColorTextureBlurEffect effect;
				effect.blurDirection[0] = c.direction[0];
				effect.blurDirection[1] = c.direction[1];
				// The upper corner has to be opened to 1, or the clamp would hold the taps back
				// from part of the texture.
				effect.uvClamp[2] = 1.0f;
				effect.uvClamp[3] = 1.0f;
				context_.Clear({0, 0, 0, 0});
				Draw(effect, *point, 0, 0, 64, 16);
				for (int texel = 1; texel <= 5; ++texel)
				{
					const std::uint8_t v = c.expected[texel - 1];
					// Samples the middle of the 8 pixels a texel covers: texel 4 is read at x =
					// 36.
					EXPECT_TRUE(test::PixelNear(context_.ReadPixel(texel * 8 + 4, 8), {v, v, v, 255}, 2))
						<< c.name << " texel " << texel;
				}
			}
		}

		TEST_F(SpecialTextureEffectsTest, RescaleColourKeepsOnlyWhatLiesAboveTheThreshold)
		{
			// With the defaults, 230 gives 0.902 to the fourth power, about 0.662; less 0.5 that
			// leaves 0.162, or 41 of 255. A result below zero is stored as 0.
			struct Case
			{
				std::uint8_t texel;
				float transform[4];
				std::uint8_t expected;
			} cases[] = {
				{255, {0.0f, 4.0f, 0.5f, 1.0f}, 128},  // the defaults: 1⁴ − 0.5
				{128, {0.0f, 4.0f, 0.5f, 1.0f}, 0},    // 0.0625 lies under 0.5
				{230, {0.0f, 4.0f, 0.5f, 1.0f}, 41},
				{128, {0.25f, 1.0f, 0.0f, 2.0f}, 128},  // (0.502 − 0.25) × 2
			};
			for (const Case& c : cases)
			{
				const auto texture = MakeTexture(1, 1, {{c.texel, c.texel, c.texel, 255}});
				ColorTextureRescaleColor effect;
				std::copy(std::begin(c.transform), std::end(c.transform), effect.colorTransform);
				context_.Clear({0, 0, 0, 0});
				Draw(effect, *texture, 0, 0, 32, 32);
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(16, 16), {c.expected, c.expected, c.expected, 255}, 1))
					<< int(c.texel);
			}
		}

		TEST_F(SpecialTextureEffectsTest, BloomBlendScreensTheBloomOverTheFlippedScene)
		{
			const auto bloom = MakeTexture(1, 1, {{128, 128, 128, 255}});
			// Red on top, blue below; the transform reads it upside down.
			const auto scene = MakeTexture(1, 2, {{255, 0, 0, 255}, {0, 0, 255, 255}});
			// Against 0.502 of bloom, screening with a full channel gives 1 and with an empty one
			// leaves 0.502. Plain adding reaches 1.502, which is cut to 1, so both rows expect the
			// same colours.
			struct Case
			{
				const char* name;
				float colorBlend[4];
				Rgba top, bottom;
			} cases[] = {
				{"screen", {0.0f, 0.0f, 1.0f, 1.0f}, {128, 128, 255, 255}, {255, 128, 128, 255}},
				{"bloom alone", {0.0f, 0.0f, 0.0f, 1.0f}, {128, 128, 128, 255}, {128, 128, 128, 255}},
				{"scene added", {0.0f, 1.0f, 0.0f, 1.0f}, {128, 128, 255, 255}, {255, 128, 128, 255}},
			};
			for (const Case& c : cases)
			{
				ColorTextureBloomBlend effect;
				std::copy(std::begin(c.colorBlend), std::end(c.colorBlend), effect.colorBlend);
				effect.targetTexture = scene->glName;
				// Scale (1, −1) and offset (0, 1) turn v into 1 − v. Pixel row 8 of 64 has v near
				// 0.13, which becomes 0.87 and lands in the scene's second row, so the top expects
				// blue.
				const float flip[4] = {1.0f, -1.0f, 0.0f, 1.0f};
				std::copy(std::begin(flip), std::end(flip), effect.uvTargetTransform);
				effect.uvClamp[2] = 1.0f;
				effect.uvClamp[3] = 1.0f;
				context_.Clear({0, 0, 0, 0});
				// As the post-processing draws it: colour (s, s, s, 0) with s the
				// source factor.
				Draw(effect, *bloom, 0, 0, 64, 64, {255, 255, 255, 0});
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(32, 8), c.top, 1)) << c.name;
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(32, 56), c.bottom, 1)) << c.name;
			}
		}

		TEST_F(SpecialTextureEffectsTest, UVClampEffectKeepsReadsInsideItsRectangle)
		{
			const auto texture =
				MakeTexture(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
			ColorTextureEffectUVClamp effect;
			// Reads are held to the first quarter along each axis, inside the red texel. Pixel
			// (24, 24) has coordinates near 0.77 and would otherwise show the white texel.
			effect.uvClamp[2] = 0.25f;
			effect.uvClamp[3] = 0.25f;
			context_.Clear({0, 0, 0, 0});
			Draw(effect, *texture, 0, 0, 32, 32);
			EXPECT_EQ(context_.ReadPixel(24, 24), (Rgba{255, 0, 0, 255}));
		}

		TEST_F(SpecialTextureEffectsTest, FakeNearestKeepsTexelsSharpAndTheOverlayAlphaMasks)
		{
			// Two texels, red and green, sampled linearly and drawn 32 pixels each.
			const auto texture = MakeTexture(2, 1, {{255, 0, 0, 255}, {0, 255, 0, 255}}, true);
			const auto mask = MakeTexture(2, 1, {{0, 0, 0, 255}, {0, 0, 0, 0}});

			// Draws with the ordinary effect first, to prove that the texture really blends. Pixel
			// 24 lies 0.27 of the way from the red centre to the green one, so green comes to
			// about 68; with a nearest-filtered texture the sharpness test below would prove
			// nothing.
			ColorTextureEffect plain;
			context_.Clear({0, 0, 0, 0});
			Draw(plain, *texture, 0, 0, 64, 16);
			const Rgba blended = context_.ReadPixel(24, 8);
			EXPECT_GT(blended.g, 40) << "the texture is not filtered linearly";

			ColorTextureOverlayFakeNearest effect;
			// The first pair is the size of a texel in texture coordinates, 1/2 by 1. The second
			// is the number of texels per screen pixel: 2 over 64 pixels across, 1 over 16 down.
			const ColorTextureOverlayFakeNearest::FilterInfo filter{{0.5f, 1.0f}, {2.0f / 64, 1.0f / 16}};
			effect.filterInfo = filter;
			// The mask also has 2 × 1 texels and is stretched over the same quad, so the same
			// numbers apply to it.
			effect.filterInfoOverlay = filter;
			effect.overlayTexture = mask->glName;
			// The batch's pixels to the mask's coordinates: x 0 to 64 → 0 to 1.
			effect.overlayTexGen.Data()[0] = 1.0f / 64;
			effect.overlayTexGen.Data()[5] = 1.0f / 16;

			struct Case
			{
				int x;
				Rgba expected;
			} cases[] = {
				{8, {255, 0, 0, 255}},
				{24, {255, 0, 0, 255}},  // where the plain effect blends
				{31, {255, 0, 0, 255}},
				{32, {0, 0, 0, 0}},      // green, but the mask hides the right half
				{56, {0, 0, 0, 0}},
			};
			context_.Clear({0, 0, 0, 0});
			Draw(effect, *texture, 0, 0, 64, 16);
			for (const Case& c : cases)
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(c.x, 8), c.expected, 2)) << c.x;

			// Without the mask the right half shows its own texel, unmixed.
			const auto open = MakeTexture(1, 1, {{0, 0, 0, 255}});
			// A single texel gives the same alpha wherever it is read, so filterInfoOverlay can
			// keep its two-texel values.
			effect.overlayTexture = open->glName;
			context_.Clear({0, 0, 0, 0});
			Draw(effect, *texture, 0, 0, 64, 16);
			EXPECT_TRUE(test::PixelNear(context_.ReadPixel(32, 8), {0, 255, 0, 255}, 2));
			EXPECT_TRUE(test::PixelNear(context_.ReadPixel(40, 8), {0, 255, 0, 255}, 2));
		}

		TEST_F(SpecialTextureEffectsTest, LightOverlayLightsByAmbientAndLightMapAndHidesWhatTheFogHides)
		{
			const auto white = MakeTexture(1, 1, {{255, 255, 255, 255}});
			// Left: a quarter-intensity light of 32; right: the same, hidden.
			const auto lightMap = MakeTexture(2, 1, {{32, 32, 32, 255}, {32, 32, 32, 0}});
			// The fourth number weights the light map. At 0 the ambient part alone remains: 0.25 ×
			// 255 is about 64.
			struct Case
			{
				const char* name;
				float lightSetting[4];
				std::uint8_t left;
			} cases[] = {
				{"ambient and light", {0.25f, 0.25f, 0.25f, 1.0f}, 192},  // (0.25 + 4 × 0.125) × 255
				{"ambient only", {0.25f, 0.25f, 0.25f, 0.0f}, 64},
				{"lighting off", {1.0f, 1.0f, 1.0f, 0.0f}, 255},
			};
			for (const Case& c : cases)
			{
				LightOverlayEffect2 effect;
				effect.overlayTexture = lightMap->glName;
				std::copy(std::begin(c.lightSetting), std::end(c.lightSetting), effect.lightSetting);
				// The clear colour matches none of the expected results, so the opaque black on
				// the right must have been drawn and is not just untouched background.
				context_.Clear({9, 9, 9, 9});
				Draw(effect, *white, 0, 0, 64, 64);
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(8, 32), {c.left, c.left, c.left, 255}, 2)) << c.name;
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(56, 32), {0, 0, 0, 255}, 1)) << c.name;
			}
		}

		TEST_F(SpecialTextureEffectsTest, WriteDepthWritesTheQuadsDepthAsGrey)
		{
			const auto texture = MakeTexture(1, 1, {{255, 255, 255, 255}});
			// Depth is divided by 300 and limited to 0 to 1: 150 gives 0.5, or 128, while 450 and
			// −30 end at the two limits.
			struct Case
			{
				float depth;
				std::uint8_t expected;
			} cases[] = {{0.0f, 0}, {150.0f, 128}, {300.0f, 255}, {450.0f, 255}, {-30.0f, 0}};
			// One effect serves all the rows, since the depth arrives with the quad and not
			// through a field of the effect.
			LightOverlayEffect2WriteDepth effect;
			for (const Case& c : cases)
			{
				context_.Clear({255, 255, 255, 255});
				Draw(effect, *texture, 0, 0, 32, 32, White, c.depth);
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(16, 16), {c.expected, c.expected, c.expected, 255}, 1))
					<< c.depth;
				// This pixel lies outside the 32 × 32 quad and must keep the clear colour.
				EXPECT_EQ(context_.ReadPixel(48, 48), (Rgba{255, 255, 255, 255}));
			}
		}

		TEST_F(SpecialTextureEffectsTest, AmbientOcclusionDarkensBesideNearerGeometry)
		{
			// The depth pass's picture: the left half nearest (0), the rest far (1).
			TextureSampling nearest;
			nearest.filter = 0;
			const auto depthTarget =
				RenderTarget::Create(nearest, TextureFormat::RGBA8, 0, test::TargetSize, test::TargetSize);
			RenderTarget::Bind(depthTarget->framebuffer);
			glViewport(0, 0, test::TargetSize, test::TargetSize);
			glClearColor(1, 1, 1, 1);
			glClear(GL_COLOR_BUFFER_BIT);
			// glClear obeys the scissor box, so the second clear blackens the left half and leaves
			// the right half white.
			glEnable(GL_SCISSOR_TEST);
			glScissor(0, 0, test::TargetSize / 2, test::TargetSize);
			glClearColor(0, 0, 0, 1);
			glClear(GL_COLOR_BUFFER_BIT);
			// Left enabled, the scissor would also cut the clears and draws that follow.
			glDisable(GL_SCISSOR_TEST);
			context_.Bind();

			const auto white = MakeTexture(1, 1, {{255, 255, 255, 255}});
			const auto lightMap = MakeTexture(1, 1, {{0, 0, 0, 255}});
			// The quad's depth of 30 is 0.1 in the picture, so the left half lies nearer and
			// shades it while the right half lies behind it. Half darkening leaves 0.5, about 128.
			// Shifting by −0.25 makes pixel 40 look up u 0.38 instead of 0.63, in the near half.
			// At the edge part of the ring hits the near half, hence the wide range.
			struct Case
			{
				const char* name;
				float darkening;
				float offsetU;  // the shadow's shift in texture coordinates
				int x;
				std::uint8_t low, high;
			} cases[] = {
				{"inside the nearer half", 1.0f, 0.0f, 8, 0, 2},
				{"far from it", 1.0f, 0.0f, 56, 253, 255},
				{"at its edge", 1.0f, 0.0f, 33, 20, 235},
				{"no darkening", 0.0f, 0.0f, 8, 253, 255},
				{"half darkening", 0.5f, 0.0f, 8, 126, 129},
				{"shifted shadow", 1.0f, -0.25f, 40, 0, 2},
			};
			for (const Case& c : cases)
			{
				LightOverlayEffect2AO effect;
				effect.overlayTexture = lightMap->glName;
				effect.depthTexture = depthTarget->texture->glName;
				// Full ambient with the light map weighted at 0 makes an unshaded pixel pure
				// white, so whatever is missing from 255 is occlusion.
				const float unlit[4] = {1.0f, 1.0f, 1.0f, 0.0f};
				std::copy(std::begin(unlit), std::end(unlit), effect.lightSetting);
				// Occluders count up to 90 units nearer, fading over the last 30;
				// a ring of 64 depth-texture texels is 4 of our pixels across.
				effect.aoSettings[0] = 90.0f;
				effect.aoSettings[1] = 30.0f;
				effect.aoSettings[2] = c.darkening;
				effect.aoSettings[3] = 64.0f;
				// The shift is uploaded as aoTexel times aoScale, so a texel of 1 lets aoScale
				// hold the shift itself.
				effect.aoTexel[0] = 1.0f;
				effect.aoScale[0] = c.offsetU;
				context_.Clear({0, 0, 0, 0});
				Draw(effect, *white, 0, 0, 64, 64, White, 30.0f);
				const Rgba pixel = context_.ReadPixel(c.x, 32);
				EXPECT_GE(pixel.r, c.low) << c.name;
				EXPECT_LE(pixel.r, c.high) << c.name;
				EXPECT_EQ(pixel.a, 255) << c.name;
			}
		}
	}
}
