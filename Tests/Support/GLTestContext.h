#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace vek::test
{
	// One pixel as it sits in memory: red, green, blue, alpha.
	struct Rgba
	{
		std::uint8_t r = 0;
		std::uint8_t g = 0;
		std::uint8_t b = 0;
		std::uint8_t a = 0;

		bool operator==(const Rgba& other) const = default;
	};

	std::ostream& operator<<(std::ostream& out, const Rgba& pixel);

	// Each channel within tolerance of the expected one.
	::testing::AssertionResult PixelNear(const Rgba& actual, const Rgba& expected, int tolerance);
	// The same for whole pictures; names the first pixel that differs.
	::testing::AssertionResult PixelsNear(const std::vector<Rgba>& actual, const std::vector<Rgba>& expected,
		int tolerance);

	// The OpenGL set-up of every GL test: a hidden SDL window with an OpenGL 2.1
	// context (8-bit RGBA, 24-bit depth, 8-bit stencil, double buffered) and
	// GLEW initialised, made current on the constructing thread, and a small
	// framebuffer-object render target of this object's own, bound in the
	// window's place.
	//
	// The window and the context are opened for the first GL test of a process
	// and kept until it ends, so OpenGL state other than the render target (the
	// pixel-store settings, bindings) carries over between tests that run in
	// one process: a test sets what it relies on.
	//
	// The tests run under Xvfb on Mesa's software renderer. Without a display
	// or a usable context the constructor throws, so a GL test fails with the
	// reason instead of passing without having drawn.
	class GLTestContext
	{
	public:
		explicit GLTestContext(int width = 64, int height = 64);
		~GLTestContext();
		GLTestContext(const GLTestContext&) = delete;
		GLTestContext& operator=(const GLTestContext&) = delete;

		int Width() const { return width_; }
		int Height() const { return height_; }
		std::uint32_t Framebuffer() const { return framebuffer_; }

		// Binds the render target with a viewport over all of it and a pixel
		// projection: (0, 0) is the top-left corner, y grows downwards.
		void Bind() const;
		void Clear(const Rgba& color) const;

		// Draws the whole texture over the pixel rectangle, fixed-function, its
		// texels replacing what is there (no blending); the texture's first row
		// lands at the top.
		void DrawTexture(std::uint32_t texture, int x, int y, int width, int height) const;

		// The render target, top row first.
		std::vector<Rgba> ReadPixels() const;
		Rgba ReadPixel(int x, int y) const;

		// Level 0 of a 2D texture at its own size as RGBA bytes, first row first.
		// OpenGL reads luminance back as red alone: (L, 0, 0, 255). Drawing it
		// shows grey.
		static std::vector<Rgba> ReadTexture(std::uint32_t texture);

		// The oldest pending OpenGL error, after which all are cleared;
		// GL_NO_ERROR (0) when there was none.
		static std::uint32_t TakeError();

		// The leak checker's suppressions of this process (what SDL and the
		// drivers keep), in the text form LSAN_OPTIONS=suppressions=<file>
		// reads: a test that runs the real program hands them on.
		static const char* LeakSuppressions();

		// The OpenGL driver module this process draws with (the DRI driver in
		// its memory map; empty before a GL context was opened). The driver
		// keeps memory after its last context is destroyed and is then
		// unloaded, so the leak checker can no longer tell whose it is: a test
		// that runs the real program preloads it there (LD_PRELOAD), which
		// keeps it loaded, and its memory reachable, until the program ends.
		static std::string LoadedDriverPath();

		// Keeps the OpenGL driver this process draws with loaded until it ends,
		// so that what it keeps after its last context stays reachable (see
		// LoadedDriverPath). Call while a context exists; does nothing before.
		static void KeepDriverLoaded();

	private:
		// Deletes the render target; safe twice.
		void Release();

		int width_;
		int height_;
		std::uint32_t framebuffer_ = 0;
		std::uint32_t colorBuffer_ = 0;
		bool extFramebuffers_ = false;  // only the EXT entry points exist
	};
}
