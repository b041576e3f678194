/*
 * Checks how the start-up judges an OpenGL driver: which capabilities stop the program with a
 * MainError, which only switch it to smaller atlases, and the exact text shown to the user. Most
 * tests start from a made-up capability set that passes, change one or two fields and run the
 * check, so they need no driver. One test queries a real context instead. The check reports its
 * atlas choice through the global UseBackupAtlases, which has to be reset between checks.
 */
#include "Common/Graphics/TextureAtlas.h"
#include "Desktop/System/MainError.h"
#include "Desktop/System/OpenGLChecks.h"

#include "Support/GLTestContext.h"
#include "Support/RecordingLogSink.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		const char* const Driver4096Warning =
			"OpenGL implementation missing support for 4096x4096 textures, using backup 2048x2048 atlases";

		// A set that passes every check, so that each test changes only what it is about. Fields
		// not named here, such as version31 and extFramebufferObject, keep their defaults.
		OpenGLCapabilities Capable()
		{
			OpenGLCapabilities capabilities;
			capabilities.vendor = "Vendor";
			capabilities.renderer = "Renderer";
			capabilities.version = "2.1 Test";
			capabilities.shadingLanguageVersion = "1.20";
			capabilities.version21 = true;
			capabilities.arbFramebufferObject = true;
			capabilities.maxTextureSize = 8192;
			capabilities.maxRectangleTextureSize = 8192;
			return capabilities;
		}

		// Turns the outcome into text that can be compared: the message of the MainError, or an
		// empty string when the check passes. Exceptions of other types are not caught and fail
		// the test.
		std::string FailureOf(const OpenGLCapabilities& capabilities)
		{
			try
			{
				CheckOpenGLRequirements(capabilities);
			}
			catch (const MainError& error)
			{
				return error.what();
			}
			return "";
		}

		class OpenGLChecksTest : public ::testing::Test
		{
		protected:
			// The flag is global and would otherwise carry a backup choice into later tests.
			void TearDown() override { UseBackupAtlases = false; }

			test::LogCapture log_;
		};

		TEST_F(OpenGLChecksTest, MesaPassesTheChecksWithFullSizeAtlases)
		{
			// Must stay alive to the end of the test, since both the query and GetOpenGLInfo ask
			// the current context.
			test::GLTestContext context;
			const OpenGLCapabilities capabilities = QueryOpenGLCapabilities();
			EXPECT_TRUE(capabilities.version21);
			// GLEW's flag, whatever form the version text takes on this profile.
			EXPECT_EQ(capabilities.version30, static_cast<bool>(GLEW_VERSION_3_0));
			EXPECT_TRUE(capabilities.arbFramebufferObject || capabilities.extFramebufferObject);
			EXPECT_GE(capabilities.maxTextureSize, 4096);
			EXPECT_NO_THROW(CheckOpenGLRequirements(capabilities));
			EXPECT_FALSE(UseBackupAtlases);
			EXPECT_FALSE(log_.Contains(Driver4096Warning));
			// The text names what the context reports.
			const std::string info = GetOpenGLInfo();
			EXPECT_NE(info.find("OpenGL renderer: " + capabilities.renderer + "\n"), std::string::npos);
		}

		TEST_F(OpenGLChecksTest, TextureLimitsDecideBetweenBackupAtlasesAndTheStartUpError)
		{
			// The smaller of the two limits decides. With 4096 in both the atlases keep their full
			// size, with 2048 in either the backup is used, and with 1024 in either the start
			// fails even if the other is 4096. A failing row leaves the backup flag off.
			struct Case
			{
				std::int32_t texture;
				std::int32_t rectangle;
				bool fails;
				bool backup;
			} cases[] = {
				{4096, 4096, false, false},
				{2048, 4096, false, true},
				{4096, 2048, false, true},
				{2048, 2048, false, true},
				{1024, 4096, true, false},
				{4096, 1024, true, false},
			};
			for (const Case& c : cases)
			{
				// The log and the flag are shared by all rows, so both are cleared before each
				// check.
				log_.Sink().Clear();
				UseBackupAtlases = false;
				OpenGLCapabilities capabilities = Capable();
				capabilities.maxTextureSize = c.texture;
				capabilities.maxRectangleTextureSize = c.rectangle;
				const std::string failure = FailureOf(capabilities);
				if (c.fails)
				{
					// The message ends with the full driver information, so that a user's report
					// shows which limits were found.
					EXPECT_EQ(failure,
						"OpenGL implementation missing support for 2048x2048 textures, make sure you have installed "
						"your latest graphics card drivers.\n\n" +
							FormatOpenGLInfo(capabilities))
						<< c.texture << " " << c.rectangle;
				}
				else
				{
					EXPECT_EQ(failure, "") << c.texture << " " << c.rectangle;
				}
				EXPECT_EQ(UseBackupAtlases, c.backup) << c.texture << " " << c.rectangle;
				EXPECT_EQ(log_.CountContaining(Driver4096Warning), c.backup ? 1u : 0u);
			}
		}

		TEST_F(OpenGLChecksTest, MissingVersionOrFramebuffersStopsWithTheirSentence)
		{
			// Only the version flag is turned off; the version text still says 2.1. The check goes
			// by the flag and not by the text.
			OpenGLCapabilities old = Capable();
			old.version21 = false;
			EXPECT_EQ(FailureOf(old), "OpenGL 2.1 support is missing, make sure you have installed your latest "
									  "graphics card drivers.\n\n" +
										  FormatOpenGLInfo(old));

			OpenGLCapabilities noFramebuffers = Capable();
			noFramebuffers.arbFramebufferObject = false;
			EXPECT_EQ(FailureOf(noFramebuffers), "OpenGL framebuffer object support is missing, make sure you have "
												 "installed your latest graphics card drivers.\n\n" +
													 FormatOpenGLInfo(noFramebuffers));
			// Either extension will do.
			noFramebuffers.extFramebufferObject = true;
			EXPECT_EQ(FailureOf(noFramebuffers), "");
		}

		TEST_F(OpenGLChecksTest, TheInformationTextHasItsExactLines)
		{
			OpenGLCapabilities capabilities = Capable();
			// Differs from the rectangle limit of 8192, so a mix-up of the two would show. The
			// rectangle limit is set here as well, but without version31 its line is left out.
			capabilities.maxTextureSize = 16384;
			EXPECT_EQ(FormatOpenGLInfo(capabilities), "OpenGL vendor: Vendor\n"
													  "OpenGL renderer: Renderer\n"
													  "OpenGL version: 2.1 Test\n"
													  "GLSL version: 1.20\n"
													  "Max texture size: 16384\n"
													  "GL_ARB_framebuffer_object supported: Yes\n"
													  "GL_EXT_framebuffer_object supported: No");
			// With 3.1 there is a rectangle limit to name.
			capabilities.version31 = true;
			capabilities.maxRectangleTextureSize = 8192;
			// Swaps the two extensions, so that each is seen once as Yes and once as No.
			capabilities.arbFramebufferObject = false;
			capabilities.extFramebufferObject = true;
			EXPECT_EQ(FormatOpenGLInfo(capabilities), "OpenGL vendor: Vendor\n"
													  "OpenGL renderer: Renderer\n"
													  "OpenGL version: 2.1 Test\n"
													  "GLSL version: 1.20\n"
													  "Max texture size: 16384\n"
													  "Max rectangle texture size: 8192\n"
													  "GL_ARB_framebuffer_object supported: No\n"
													  "GL_EXT_framebuffer_object supported: Yes");
		}

		TEST(GlewErrorTextTest, CodesPastTheLastNamedOneGiveTheUnknownText)
		{
			// Code 1 has a text of its own, 4 is the first without one, and 99 shows that codes
			// far beyond it are handled alike.
			EXPECT_EQ(GetGlewErrorText(1), "Missing GL version");
			EXPECT_EQ(GetGlewErrorText(4), "Unknown error");
			EXPECT_EQ(GetGlewErrorText(99), "Unknown error");
		}
	}
}
