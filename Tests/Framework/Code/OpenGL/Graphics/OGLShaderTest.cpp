#include "OpenGL/Graphics/OGLShader.h"

#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vek
{
	namespace
	{
		using test::GraphicsTest;

		constexpr const char* PlainVertex =
			"attribute vec4 a_position;\n"
			"uniform mat4 u_PMatrix;\n"
			"void main() { gl_Position = u_PMatrix * a_position; }\n";
		constexpr const char* PlainFragment = "void main() { gl_FragColor = vec4(1.0); }\n";
		constexpr const char* BrokenShader = "void main() { this is not GLSL }\n";

		class OGLShaderTest : public GraphicsTest
		{
		};

		TEST_F(OGLShaderTest, PreambleAndDefinesComeBeforeTheFileText)
		{
			EXPECT_EQ(std::strlen(ShaderPreamble), 84u);
			EXPECT_STREQ(ShaderPreamble,
				"#version 120 \n#define lowp \n#define mediump \n#define highp \n#define VEK_USE_OPENGL \n");

			// Compiles only with the preamble's macros and the defines before it.
			MountShaders({{"Marked.vert",
							  "#ifndef VEK_USE_OPENGL\n#error no preamble\n#endif\n"
							  "attribute highp vec4 a_position;\n"
							  "void main() { gl_Position = a_position * FROM_DEFINES; }\n"},
				{"Marked.frag", "void main() { gl_FragColor = vec4(FROM_DEFINES); }\n"}});
			const auto shader = GetShader("Marked.vert", "Marked.frag", "#define FROM_DEFINES 1.0\n");
			EXPECT_TRUE(shader->IsValid()) << ::testing::PrintToString(log_.Lines());
			EXPECT_TRUE(log_.Contains("INFO: Successfully compiled and linked Marked.vert and Marked.frag. "
									  "Attributes: 1, Uniforms: 0.\n"));
		}

		TEST_F(OGLShaderTest, OneProgramPerFilesAndDefines)
		{
			const char* clampOn = "#define clamp_uv(uv) clamp(uv, u_uvClamp.xy, u_uvClamp.zw)\n"
								  "uniform mediump vec4 u_uvClamp;\n";
			const char* clampOff = "#define clamp_uv(uv) (uv)\n";
			const auto first = GetShader("BasicEffect_ColorTexture.vert", "BasicEffect_ColorTextureUVClamp.frag", clampOn);
			const auto again = GetShader("BasicEffect_ColorTexture.vert", "BasicEffect_ColorTextureUVClamp.frag", clampOn);
			const auto other = GetShader("BasicEffect_ColorTexture.vert", "BasicEffect_ColorTextureUVClamp.frag", clampOff);
			EXPECT_EQ(first, again);
			EXPECT_NE(first, other);
			EXPECT_NE(first->GetProgram(), other->GetProgram());
			EXPECT_TRUE(first->IsValid());
			EXPECT_TRUE(other->IsValid());
			EXPECT_EQ(first->GetUniforms().count("u_uvClamp"), 1u);
			EXPECT_EQ(other->GetUniforms().count("u_uvClamp"), 0u);
			EXPECT_EQ(log_.CountContaining("Successfully compiled and linked"), 2u);

			// Two effects of one kind share the program.
			ColorTextureEffect a;
			ColorTextureEffect b;
			EXPECT_EQ(a.GetShader(), b.GetShader());
			EXPECT_EQ(ShaderCache::Instance().Size(), 3u);
		}

		TEST_F(OGLShaderTest, ActiveNamesAreRecordedWithTheirLocationsArraysWithoutIndex)
		{
			MountShaders({{"Array.vert",
							  "attribute vec4 a_position;\nattribute vec2 a_offset;\n"
							  "uniform vec4 u_colors[3];\nvarying vec4 v_color;\n"
							  "void main() { v_color = u_colors[0] + u_colors[2];"
							  " gl_Position = a_position + vec4(a_offset, 0.0, 0.0); }\n"},
				{"Array.frag", "varying vec4 v_color;\nuniform float u_scale;\n"
							   "void main() { gl_FragColor = v_color * u_scale; }\n"}});
			const auto shader = GetShader("Array.vert", "Array.frag", "");
			ASSERT_TRUE(shader->IsValid());
			const GLuint program = shader->GetProgram();

			EXPECT_EQ(shader->GetUniforms().count("u_colors[0]"), 0u);
			EXPECT_EQ(shader->GetUniformLocation("u_colors"), glGetUniformLocation(program, "u_colors[0]"));
			EXPECT_GE(shader->GetUniformLocation("u_colors"), 0);
			EXPECT_EQ(shader->GetUniformLocation("u_scale"), glGetUniformLocation(program, "u_scale"));
			EXPECT_EQ(shader->GetAttribLocation("a_offset"), glGetAttribLocation(program, "a_offset"));
			EXPECT_EQ(shader->GetAttribLocation("a_position"), glGetAttribLocation(program, "a_position"));
			EXPECT_FALSE(log_.Contains("WARNING"));
		}

		TEST_F(OGLShaderTest, MissingVertexFileStopsBeforeTheFragmentShader)
		{
			// The fragment file is broken: compiling it would log its own error.
			MountShaders({{"Broken.frag", BrokenShader}});
			const auto shader = GetShader("Missing.vert", "Broken.frag", "");
			EXPECT_FALSE(shader->IsValid());
			EXPECT_NE(glIsProgram(shader->GetProgram()), GL_FALSE);
			EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"ERROR: Failed to load shader Shaders/Missing.vert\n",
										"ERROR: Failed to compile vertex shader.\n"}));
		}

		TEST_F(OGLShaderTest, CompileErrorsLogThePathAndTheInfoLog)
		{
			MountShaders({{"Broken.vert", BrokenShader}, {"Plain.vert", PlainVertex}, {"Broken.frag", BrokenShader}});
			struct Case
			{
				const char* vertex;
				const char* stage;
			} cases[] = {{"Broken.vert", "vertex"}, {"Plain.vert", "fragment"}};
			for (const Case& c : cases)
			{
				log_.Sink().Clear();
				const auto shader = GetShader(c.vertex, "Broken.frag", "");
				EXPECT_FALSE(shader->IsValid()) << c.stage;
				const std::vector<std::string> lines = log_.Lines();
				ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
				const std::string path = std::string("Shaders/") + (c.stage[0] == 'v' ? c.vertex : "Broken.frag");
				EXPECT_EQ(lines[0].rfind("ERROR: " + path + ":\n", 0), 0u) << lines[0];
				// The driver's own words follow the path.
				EXPECT_GT(lines[0].size(), path.size() + 10) << lines[0];
				EXPECT_EQ(lines[1], std::string("ERROR: Failed to compile ") + c.stage + " shader.\n");
			}
		}

		TEST_F(OGLShaderTest, LinkFailureLeavesTheProgramInvalid)
		{
			// Both compile, but the varying the fragment reads is never written.
			MountShaders({{"Plain.vert", PlainVertex},
				{"Needs.frag", "varying vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }\n"}});
			const auto shader = GetShader("Plain.vert", "Needs.frag", "");
			EXPECT_FALSE(shader->IsValid());
			EXPECT_TRUE(log_.Contains("ERROR: Failed to link vertex shader.\n"));
			EXPECT_FALSE(log_.Contains("Successfully"));
		}

		TEST_F(OGLShaderTest, FailedProgramIsCachedAndNeverRebuilt)
		{
			MountShaders({{"Plain.frag", PlainFragment}});
			const auto first = GetShader("Later.vert", "Plain.frag", "");
			EXPECT_FALSE(first->IsValid());
			EXPECT_EQ(log_.CountContaining("Failed to load shader"), 1u);

			// The file appearing afterwards changes nothing.
			MountShaders({{"Later.vert", PlainVertex}});
			const auto again = GetShader("Later.vert", "Plain.frag", "");
			EXPECT_EQ(first, again);
			EXPECT_FALSE(again->IsValid());
			EXPECT_TRUE(log_.Lines().empty()) << "built again";
		}

		TEST_F(OGLShaderTest, PurgeKeepsProgramsThatEffectsStillHold)
		{
			{
				ColorEffect held;
				const std::shared_ptr<OGLShader> program = held.GetShader();
				{
					ColorTextureEffect dropped;
				}
				ASSERT_EQ(ShaderCache::Instance().Size(), 2u);
				ShaderCache::Purge();
				EXPECT_EQ(ShaderCache::Instance().Size(), 1u);
				EXPECT_EQ(GetShader("BasicEffect_Color.vert", "BasicEffect_Color.frag", ""), program);
				EXPECT_NE(glIsProgram(program->GetProgram()), GL_FALSE);
			}
			ShaderCache::Purge();
			EXPECT_EQ(ShaderCache::Instance().Size(), 0u);
		}

		TEST_F(OGLShaderTest, UnknownNamesWarnOnEveryLookup)
		{
			const auto shader = GetShader("BasicEffect_Color.vert", "BasicEffect_Color.frag", "");
			ASSERT_TRUE(shader->IsValid());
			for (int call = 0; call < 2; ++call)
			{
				EXPECT_EQ(shader->GetUniformLocation("u_missing"), -1);
				EXPECT_EQ(shader->GetAttribLocation("a_missing"), -1);
			}
			EXPECT_EQ(log_.CountContaining("WARNING: Uniform not found: u_missing\n"), 2u);
			EXPECT_EQ(log_.CountContaining("WARNING: Attribute not found: a_missing\n"), 2u);
		}

		TEST(ShaderKey, EqualKeysHaveEqualHashesAndEveryStringCounts)
		{
			const ShaderKey key("a.vert", "b.frag", "");
			EXPECT_EQ(key, ShaderKey("a.vert", "b.frag", ""));
			EXPECT_EQ(key.hash, ShaderKey("a.vert", "b.frag", "").hash);
			// The strings are hashed one by one, in order: swapping them counts.
			EXPECT_FALSE(key == ShaderKey("b.frag", "a.vert", ""));
			EXPECT_NE(key.hash, ShaderKey("b.frag", "a.vert", "").hash);
			EXPECT_NE(key.hash, ShaderKey("a.vert", "b.frag", "#define X").hash);
		}
	}
}
