/*
 * Reads what the current OpenGL context offers, turns it into readable text and decides whether
 * the program can run on it. QueryOpenGLCapabilities fills one plain struct, and both the
 * formatter and the requirement check work from that struct alone, so neither asks the driver
 * again. A failed requirement ends in a MainError that carries the same information text. The
 * query needs a current context with GLEW initialised; the check passes the texture limits on to
 * the atlas choice once every requirement is met.
 */
#include "Desktop/System/OpenGLChecks.h"

#include "Common/Graphics/TextureAtlas.h"
#include "Desktop/System/MainError.h"

#include <GL/glew.h>

#include <sstream>

namespace vek
{
	namespace
	{
		std::string GetText(GLenum name)
		{
			// glGetString gives null on an error, and a std::string must not be built from null.
			const GLubyte* text = glGetString(name);
			return text ? reinterpret_cast<const char*>(text) : "";
		}

		std::int32_t GetInteger(GLenum name)
		{
			// A failed query leaves the variable untouched, so a limit that cannot be read counts
			// as 0 and fails the size requirement.
			GLint value = 0;
			glGetIntegerv(name, &value);
			return value;
		}

		const char* YesNo(bool value)
		{
			return value ? "Yes" : "No";
		}

		// GLEW's table of error texts ends with code 4, "Unknown error".
		constexpr std::uint32_t LastNamedGlewError = 4;
	}

	OpenGLCapabilities QueryOpenGLCapabilities()
	{
		OpenGLCapabilities capabilities;
		capabilities.vendor = GetText(GL_VENDOR);
		capabilities.renderer = GetText(GL_RENDERER);
		capabilities.version = GetText(GL_VERSION);
		capabilities.shadingLanguageVersion = GetText(GL_SHADING_LANGUAGE_VERSION);
		capabilities.version21 = GLEW_VERSION_2_1;
		capabilities.version30 = GLEW_VERSION_3_0;
		capabilities.version31 = GLEW_VERSION_3_1;
		capabilities.arbFramebufferObject = GLEW_ARB_framebuffer_object && glewIsSupported("GL_ARB_framebuffer_object");
		capabilities.extFramebufferObject = GLEW_EXT_framebuffer_object && glewIsSupported("GL_EXT_framebuffer_object");
		capabilities.maxTextureSize = GetInteger(GL_MAX_TEXTURE_SIZE);
		// Before 3.1 the rectangle limit may be an unknown name to the driver; copying the plain
		// limit keeps the 2048 check from failing on an unread 0.
		capabilities.maxRectangleTextureSize =
			capabilities.version31 ? GetInteger(GL_MAX_RECTANGLE_TEXTURE_SIZE) : capabilities.maxTextureSize;
		return capabilities;
	}

	std::string FormatOpenGLInfo(const OpenGLCapabilities& capabilities)
	{
		std::ostringstream text;
		text << "OpenGL vendor: " << capabilities.vendor << "\n";
		text << "OpenGL renderer: " << capabilities.renderer << "\n";
		text << "OpenGL version: " << capabilities.version << "\n";
		text << "GLSL version: " << capabilities.shadingLanguageVersion << "\n";
		text << "Max texture size: " << capabilities.maxTextureSize << "\n";
		if (capabilities.version31)
			text << "Max rectangle texture size: " << capabilities.maxRectangleTextureSize << "\n";
		text << "GL_ARB_framebuffer_object supported: " << YesNo(capabilities.arbFramebufferObject) << "\n";
		text << "GL_EXT_framebuffer_object supported: " << YesNo(capabilities.extFramebufferObject);
		return text.str();
	}

	std::string GetOpenGLInfo()
	{
		return FormatOpenGLInfo(QueryOpenGLCapabilities());
	}

	void CheckOpenGLRequirements(const OpenGLCapabilities& capabilities)
	{
		// Throws, so the first unmet requirement is the one reported. Each sentence ends in a
		// blank line that sets it apart from the information text.
		const auto fail = [&](const char* sentence) {
			throw MainError(std::string(sentence) + FormatOpenGLInfo(capabilities));
		};
		if (!capabilities.version21)
			fail("OpenGL 2.1 support is missing, make sure you have installed your latest graphics card "
				 "drivers.\n\n");
		if (!capabilities.arbFramebufferObject && !capabilities.extFramebufferObject)
			fail("OpenGL framebuffer object support is missing, make sure you have installed your latest graphics "
				 "card drivers.\n\n");
		if (capabilities.maxTextureSize < RequiredTextureSize ||
			capabilities.maxRectangleTextureSize < RequiredTextureSize)
			fail("OpenGL implementation missing support for 2048x2048 textures, make sure you have installed your "
				 "latest graphics card drivers.\n\n");
		// Reached only with both limits at 2048 or more; 2048 itself passes the check above and
		// still falls under the 4096 that the full-size atlases need.
		DecideBackupAtlases(capabilities.maxTextureSize, capabilities.maxRectangleTextureSize);
	}

	std::string GetGlewErrorText(std::uint32_t code)
	{
		// Codes above the last named one are asked as that one: 9 becomes 4.
		const GLubyte* text = glewGetErrorString(code > LastNamedGlewError ? LastNamedGlewError : code);
		return text ? reinterpret_cast<const char*>(text) : "";
	}
}
