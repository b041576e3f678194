#include "Common/Shared/MatrixTools.h"
#include "OpenGL/Graphics/OGLShader.h"

#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vek
{
	namespace
	{
		using MatrixTools::At;
		using test::GraphicsTest;

		fpMatrix4 RotationAndTranslation(float angle, float x, float y)
		{
			fpMatrix4 m = fpMatrix4::Identity();
			At(m, 0) = std::cos(angle);
			At(m, 1) = std::sin(angle);
			At(m, 4) = -std::sin(angle);
			At(m, 5) = std::cos(angle);
			At(m, 12) = x;
			At(m, 13) = y;
			return m;
		}

		fpMatrix4 UniformMatrix(GLuint program, std::int32_t location)
		{
			fpMatrix4 m;
			glGetUniformfv(program, location, m.Data());
			return m;
		}

		// The attribute arrays that are switched on, by index.
		std::vector<GLuint> EnabledArrays()
		{
			GLint count = 0;
			glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
			std::vector<GLuint> enabled;
			for (GLint i = 0; i < count; ++i)
			{
				GLint on = 0;
				glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
				if (on)
					enabled.push_back(static_cast<GLuint>(i));
			}
			return enabled;
		}

		void DisableAllArrays()
		{
			GLint count = 0;
			glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
			for (GLint i = 0; i < count; ++i)
				glDisableVertexAttribArray(static_cast<GLuint>(i));
		}

		class ProgramEffect : public OGLTextureEffect
		{
		public:
			explicit ProgramEffect(std::shared_ptr<OGLShader> program) { SetShader(std::move(program)); }
			std::int32_t ProjectionLocation() const { return projectionLocation; }
			std::int32_t ViewLocation() const { return viewLocation; }
			std::int32_t TextureLocation() const { return textureLocation; }
		};

		class ColorEffectTest : public GraphicsTest
		{
		protected:
			void TearDown() override
			{
				DisableAllArrays();
				GraphicsTest::TearDown();
			}
		};

		TEST_F(ColorEffectTest, ViewArrivesWithItsRotationInvertedAndItsTranslationKept)
		{
			ColorTextureEffect effect;
			const GLuint program = effect.GetShader()->GetProgram();
			ProgramEffect probe(effect.GetShader());

			struct Case
			{
				const char* name;
				fpMatrix4 view;
				fpMatrix4 uploaded;
			} cases[] = {
				{"rotation", RotationAndTranslation(0.5f, 30.0f, -7.0f), RotationAndTranslation(-0.5f, 30.0f, -7.0f)},
				{"scale and translation", [] {
					 fpMatrix4 m = fpMatrix4::Identity();
					 At(m, 0) = 2.0f;
					 At(m, 5) = 3.0f;
					 At(m, 12) = 5.0f;
					 At(m, 14) = 9.0f;
					 return m;
				 }(),
					{}},
			};
			cases[1].uploaded = cases[1].view;

			for (const Case& c : cases)
			{
				ViewProjection vp = test::PixelProjection();
				vp.view = c.view;
				// The rest of the record is not the effect's business.
				vp.viewProjection = RotationAndTranslation(1.0f, 1.0f, 1.0f);
				effect.SetMatrices(vp);
				EXPECT_EQ(effect.GetView(), c.view) << c.name;
				glActiveTexture(GL_TEXTURE3);
				effect.Apply();

				GLint current = 0;
				glGetIntegerv(GL_CURRENT_PROGRAM, &current);
				EXPECT_EQ(static_cast<GLuint>(current), program) << c.name;
				const fpMatrix4 uploaded = UniformMatrix(program, probe.ViewLocation());
				for (int i = 0; i < 16; ++i)
					EXPECT_NEAR(At(uploaded, i), At(c.uploaded, i), 1e-6f) << c.name << " element " << i;
				EXPECT_EQ(UniformMatrix(program, probe.ProjectionLocation()), vp.projection) << c.name;

				GLint sampler = -1;
				glGetUniformiv(program, probe.TextureLocation(), &sampler);
				EXPECT_EQ(sampler, 0);
				GLint unit = 0;
				glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
				EXPECT_EQ(unit, GL_TEXTURE0);
				std::vector<GLuint> expected{static_cast<GLuint>(effect.GetPositionLocation()),
					static_cast<GLuint>(effect.GetColorLocation()), static_cast<GLuint>(effect.GetTexCoordLocation())};
				std::sort(expected.begin(), expected.end());
				EXPECT_EQ(EnabledArrays(), expected) << c.name;
				DisableAllArrays();
			}
		}

		TEST_F(ColorEffectTest, ProgramWithoutColourAttributeGetsNoColourArray)
		{
			MountShaders({{"Flat.vert",
							  "attribute vec4 a_position;\nuniform mat4 u_PMatrix;\nuniform mat4 u_MVMatrix;\n"
							  "void main() { gl_Position = u_PMatrix * u_MVMatrix * a_position; }\n"},
				{"Flat.frag", "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n"}});
			OGLColorEffect effect;
			effect.SetShader(GetShader("Flat.vert", "Flat.frag", ""));
			ASSERT_TRUE(effect.GetShader()->IsValid());
			EXPECT_EQ(effect.GetColorLocation(), -1);
			EXPECT_TRUE(log_.Contains("WARNING: Attribute not found: a_color\n"));

			context_.Clear({0, 0, 0, 255});
			effect.SetMatrices(test::PixelProjection());
			effect.Apply();
			EXPECT_EQ(EnabledArrays(), std::vector<GLuint>{static_cast<GLuint>(effect.GetPositionLocation())});
			// It still draws, where the view puts it.
			test::DrawQuad(effect, 0, 0, 16, 16, {});
			EXPECT_EQ(context_.ReadPixel(8, 8), (test::Rgba{0, 255, 0, 255}));
			EXPECT_EQ(context_.ReadPixel(24, 8), (test::Rgba{0, 0, 0, 255}));
		}

		TEST_F(ColorEffectTest, EffectOverInvalidProgramAppliesNothing)
		{
			ColorEffect valid;
			ASSERT_TRUE(valid.GetShader()->IsValid());
			MountShaders({});
			ProgramEffect broken(GetShader("Missing.vert", "Missing.frag", ""));
			EXPECT_EQ(broken.GetPositionLocation(), -1);
			EXPECT_EQ(broken.GetColorLocation(), -1);
			EXPECT_EQ(broken.GetTexCoordLocation(), -1);
			EXPECT_EQ(broken.TextureLocation(), -1);
			EXPECT_FALSE(log_.Contains("WARNING"));

			glUseProgram(valid.GetShader()->GetProgram());
			glActiveTexture(GL_TEXTURE2);
			broken.SetMatrices(test::PixelProjection());
			broken.Apply();
			GLint current = 0;
			glGetIntegerv(GL_CURRENT_PROGRAM, &current);
			EXPECT_EQ(static_cast<GLuint>(current), valid.GetShader()->GetProgram());
			GLint unit = 0;
			glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
			EXPECT_EQ(unit, GL_TEXTURE2);
			glActiveTexture(GL_TEXTURE0);
			EXPECT_TRUE(EnabledArrays().empty());

			OGLColorEffect empty;
			empty.Apply();
			glGetIntegerv(GL_CURRENT_PROGRAM, &current);
			EXPECT_EQ(static_cast<GLuint>(current), valid.GetShader()->GetProgram());
		}
	}
}
