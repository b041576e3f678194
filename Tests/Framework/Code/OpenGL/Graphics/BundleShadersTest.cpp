/*
 * Compiles the shader files of the real bundle and checks both that they link and that the basic
 * effects produce the right pixels. A table of programs drives the link test, which then walks the
 * shader folder to find files the table does not mention, so a new shader file needs an entry
 * there. The drawing tests clear the target, draw one quad through an effect and read back single
 * pixels, with y counted downwards from the top.
 */
#include "Desktop/Graphics/PhysicalTexture.h"
#include "OpenGL/Graphics/OGLShader.h"

#include "GraphicsTestSupport.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::GraphicsTest;
		using test::Rgba;

		// Text compiled into the fragment shader. The uniform holds the rectangle as lowest u,
		// lowest v, highest u, highest v; the variant below passes coordinates through and
		// declares no uniform.
		constexpr const char* UVClampOn =
			"#define clamp_uv(uv) clamp(uv, u_uvClamp.xy, u_uvClamp.zw)\nuniform mediump vec4 u_uvClamp;\n";
		constexpr const char* UVClampOff = "#define clamp_uv(uv) (uv)\n";

		// A texture effect over any program of the bundle, with the clamp
		// rectangle of the clamping fragment when the program has one.
		class BundleTextureEffect : public OGLTextureEffect
		{
		public:
			BundleTextureEffect(const char* vertex, const char* fragment, const char* defines)
			{
				SetShader(vek::GetShader(vertex, fragment, defines));
			}

			void Apply() override
			{
				// The base call has to come first, because glUniform4fv writes to whichever
				// program is in use.
				OGLTextureEffect::Apply();
				// Programs built without the clamp have no such uniform, so its location is looked
				// up only when it is there.
				if (HasValidShader() && shader->GetUniforms().count("u_uvClamp"))
					glUniform4fv(shader->GetUniformLocation("u_uvClamp"), 1, uvClamp);
			}

			// By default the whole texture, which changes no coordinate between 0 and 1.
			float uvClamp[4] = {0.0f, 0.0f, 1.0f, 1.0f};
		};

		class BundleShadersTest : public GraphicsTest
		{
		protected:
			// A 2 × 2 picture: red, green on top; blue, white below.
			std::shared_ptr<DynamicTexture> MakeTexture()
			{
				const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
				TextureSampling nearest;
				// Nearest sampling gives each quarter of a drawn quad one flat colour; blending
				// between texels would change the values read back.
				nearest.filter = 0;
				return PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {2, 2}, nearest, 0, pixels);
			}
		};

		// Every program the effects ask the bundle for, each shader file in at
		// least one of them.
		struct Program
		{
			const char* vertex;
			const char* fragment;
			const char* defines;
		};
		// The same pair of files may appear more than once, as each set of defines makes a program
		// of its own that can fail separately.
		const Program BundlePrograms[] = {
			{"BasicEffect_Color.vert", "BasicEffect_Color.frag", ""},
			{"BasicEffect_ColorTexture.vert", "BasicEffect_ColorTexture.frag", ""},
			{"BasicEffect_ColorTexture.vert", "BasicEffect_ColorTextureUVClamp.frag", UVClampOn},
			{"BasicEffect_ColorTexture.vert", "BasicEffect_ColorTextureUVClamp.frag", UVClampOff},
			{"BasicEffect_ColorTexture.vert", "ColorTextureBloomBlend.frag", UVClampOn},
			{"BasicEffect_ColorTexture.vert", "ColorTextureBlur.frag", "#define NUM_SAMPLES 2\n"
																	  "#define clamp_uv(uv) clamp(uv, u_uvClamp.xy, u_uvClamp.zw)\n"
																	  "uniform mediump vec4 u_uvClamp;\n"},
			{"BasicEffect_ColorTexture.vert", "ColorTextureGamma.frag", UVClampOff},
			{"BasicEffect_ColorTexture.vert", "ColorTextureRescaleColor.frag", ""},
			{"ColorTextureOverlay.vert", "ColorTextureOverlayFakeNearest.frag", ""},
			{"LightOverlayEffect2.vert", "LightOverlayEffect2.frag", ""},
			{"LightOverlayEffect2.vert", "LightOverlayEffect2.frag", "#define WRITE_DEPTH"},
			{"LightOverlayEffect2.vert", "LightOverlayEffect2.frag", "#define AO"},
		};

		TEST_F(BundleShadersTest, EveryShaderFileIsPartOfAProgramThatLinks)
		{
			// Collects the names the table mentions, to be compared with the folder afterwards.
			std::set<std::string> used;
			for (const Program& program : BundlePrograms)
			{
				used.insert(program.vertex);
				used.insert(program.fragment);
				const auto shader = GetShader(program.vertex, program.fragment, program.defines);
				EXPECT_TRUE(shader->IsValid()) << program.vertex << " + " << program.fragment;
				// The names the effects look up are all active.
				EXPECT_EQ(shader->GetUniforms().count(ProjectionUniform), 1u) << program.fragment;
				EXPECT_EQ(shader->GetUniforms().count(ViewUniform), 1u) << program.fragment;
				// A linker may drop inputs the shader does not use, so a name can appear in the
				// source and still be missing here.
				EXPECT_EQ(shader->GetAttributes().count(PositionAttribute), 1u) << program.fragment;
				EXPECT_EQ(shader->GetAttributes().count(ColorAttribute), 1u) << program.fragment;
			}
			// The reverse check: each entry of the folder must be named in the table. The walk
			// does not descend, so a subfolder would itself count as an unused name.
			for (const auto& entry : std::filesystem::directory_iterator(std::string(VEK_BUNDLE_DIR) + "/Shaders"))
				EXPECT_EQ(used.count(entry.path().filename().string()), 1u)
					<< entry.path().filename() << " is compiled by no test";
			EXPECT_FALSE(log_.Contains("ERROR"));
			// A program can link and still log a warning, which the validity check alone would not
			// show.
			EXPECT_FALSE(log_.Contains("WARNING"));
		}

		TEST_F(BundleShadersTest, ColorEffectDrawsVertexColours)
		{
			ColorEffect effect;
			ASSERT_TRUE(effect.GetShader()->IsValid());
			context_.Clear({0, 0, 0, 255});
			const Color32 colour{40, 160, 220, 255};
			// The numbers are two corners, (8, 8) and (24, 40). The quad is taller than wide, so
			// swapped axes would be noticed: (16, 30) would fall outside and (30, 16) inside.
			test::DrawQuad(effect, 8, 8, 24, 40, colour);
			// A tolerance of 1 allows for rounding when the colour passes through floating point.
			EXPECT_TRUE(test::PixelNear(context_.ReadPixel(16, 30), test::ToRgba(colour), 1));
			EXPECT_EQ(context_.ReadPixel(30, 16), (Rgba{0, 0, 0, 255}));
			EXPECT_EQ(context_.ReadPixel(16, 44), (Rgba{0, 0, 0, 255}));
		}

		TEST_F(BundleShadersTest, ColorTextureEffectModulatesTheTextureByTheVertexColour)
		{
			const auto texture = MakeTexture();
			struct Case
			{
				// Each channel is multiplied on its own: in the second case the green texel
				// becomes 0 × 128, 255 × 64 / 255 = 64, 0 × 255, and the alpha 255 × 128 / 255 =
				// 128.
				Color32 colour;
				Rgba topLeft, topRight, bottomLeft, bottomRight;
			} cases[] = {
				{{255, 255, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}},
				{{128, 64, 255, 128}, {128, 0, 0, 128}, {0, 64, 0, 128}, {0, 0, 255, 128}, {128, 64, 255, 128}},
			};
			for (const Case& c : cases)
			{
				ColorTextureEffect effect;
				context_.Clear({0, 0, 0, 0});
				effect.BindTexture(texture.get());
				// The two texels are spread over 32 pixels, 16 each, so positions 8 and 24 lie in
				// the middle of a texel, far from the edges.
				test::DrawQuad(effect, 0, 0, 32, 32, c.colour, effect.GetTexCoordLocation());
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(8, 8), c.topLeft, 1));
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(24, 8), c.topRight, 1));
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(8, 24), c.bottomLeft, 1));
				EXPECT_TRUE(test::PixelNear(context_.ReadPixel(24, 24), c.bottomRight, 1));
				// Outside the quad the cleared value must remain.
				EXPECT_EQ(context_.ReadPixel(40, 40), (Rgba{0, 0, 0, 0}));
			}
		}

		TEST_F(BundleShadersTest, ClampingFragmentKeepsCoordinatesInsideTheClampRectangle)
		{
			const auto texture = MakeTexture();
			struct Case
			{
				const char* defines;
				Rgba bottomRight;
			} cases[] = {
				{UVClampOn, {255, 0, 0, 255}},      // clamped into the top-left texel
				{UVClampOff, {255, 255, 255, 255}},  // read where it is
			};
			for (const Case& c : cases)
			{
				BundleTextureEffect effect("BasicEffect_ColorTexture.vert", "BasicEffect_ColorTextureUVClamp.frag",
					c.defines);
				// In a texture two texels wide, 0.25 is the centre of the first one. Pixel 24 of
				// 32 has u = 24.5 / 32, about 0.77, which the clamp brings back to 0.25 and so to
				// the red texel.
				effect.uvClamp[2] = 0.25f;
				effect.uvClamp[3] = 0.25f;
				context_.Clear({0, 0, 0, 0});
				effect.BindTexture(texture.get());
				test::DrawQuad(effect, 0, 0, 32, 32, {255, 255, 255, 255}, effect.GetTexCoordLocation());
				// Red with and without the clamp, as this pixel lies in the first texel anyway;
				// only the opposite corner tells the two variants apart.
				EXPECT_EQ(context_.ReadPixel(8, 8), (Rgba{255, 0, 0, 255})) << c.defines;
				EXPECT_EQ(context_.ReadPixel(24, 24), c.bottomRight) << c.defines;
			}
		}
	}
}
