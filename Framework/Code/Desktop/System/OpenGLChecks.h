#pragma once

#include <cstdint>
#include <string>

namespace vek
{
	// What the program needs to know of the OpenGL implementation behind the
	// current context (GLEW initialised): the identity texts, the versions and
	// extensions that decide whether it can run, and the texture limits.
	struct OpenGLCapabilities
	{
		std::string vendor;
		std::string renderer;
		std::string version;
		std::string shadingLanguageVersion;
		bool version21 = false;
		// Richer formats (half-float render targets) need 3.0.
		bool version30 = false;
		// Only with 3.1 is there a rectangle-texture limit to ask for.
		bool version31 = false;
		// Each counted when GLEW reports it and glewIsSupported confirms it.
		bool arbFramebufferObject = false;
		bool extFramebufferObject = false;
		std::int32_t maxTextureSize = 0;
		// Equal to the texture limit without 3.1.
		std::int32_t maxRectangleTextureSize = 0;
	};

	// Reads the capabilities of the current context.
	OpenGLCapabilities QueryOpenGLCapabilities();

	// The information text: "OpenGL vendor: ", "OpenGL renderer: ", "OpenGL
	// version: ", "GLSL version: ", "Max texture size: ", with 3.1 "Max rectangle
	// texture size: ", and whether the two framebuffer-object extensions are
	// supported ("Yes"/"No"), one line each; the last line ends without "\n".
	std::string FormatOpenGLInfo(const OpenGLCapabilities& capabilities);
	std::string GetOpenGLInfo();

	// OpenGL 2.1, one of the framebuffer-object extensions and 2048-pixel
	// textures in both limits, or MainError with the reason followed by the
	// information text. A limit under 4096 switches the texture atlases to
	// their 2048-pixel backups, with a WARNING.
	void CheckOpenGLRequirements(const OpenGLCapabilities& capabilities);

	// GLEW's text for an error code; codes past the last one GLEW names give
	// its text for "unknown error".
	std::string GetGlewErrorText(std::uint32_t code);

	inline constexpr std::int32_t RequiredTextureSize = 2048;
}
