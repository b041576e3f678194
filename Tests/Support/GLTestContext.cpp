#include "Support/GLTestContext.h"

#include "Common/Graphics/GraphicsContextInfo.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

// SDL's desktop-bus start-up, which fails without a session bus, keeps a
// buffer of the bus library for the rest of the process.
extern "C" const char* __lsan_default_suppressions()
{
	return "leak:libdbus-1.so\n";
}

// Mesa's software renderer synchronises its own threads in ways the race
// checker cannot see. Only reports with a frame inside the driver are dropped;
// our own threads never call OpenGL.
extern "C" const char* __tsan_default_suppressions()
{
	return "race:swrast_dri.so\n";
}

namespace vek::test
{
	namespace
	{
		[[noreturn]] void Fail(const std::string& what)
		{
			throw std::runtime_error("GLTestContext: " + what +
				" (the OpenGL tests need an X display: run them under xvfb-run, see scripts/test.sh)");
		}

		int Distance(std::uint8_t a, std::uint8_t b)
		{
			return std::abs(static_cast<int>(a) - static_cast<int>(b));
		}
	}

	std::ostream& operator<<(std::ostream& out, const Rgba& pixel)
	{
		return out << '(' << int{pixel.r} << ", " << int{pixel.g} << ", " << int{pixel.b} << ", " << int{pixel.a}
				   << ')';
	}

	::testing::AssertionResult PixelNear(const Rgba& actual, const Rgba& expected, int tolerance)
	{
		if (Distance(actual.r, expected.r) <= tolerance && Distance(actual.g, expected.g) <= tolerance &&
			Distance(actual.b, expected.b) <= tolerance && Distance(actual.a, expected.a) <= tolerance)
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
	}

	::testing::AssertionResult PixelsNear(const std::vector<Rgba>& actual, const std::vector<Rgba>& expected,
		int tolerance)
	{
		if (actual.size() != expected.size())
			return ::testing::AssertionFailure() << actual.size() << " pixels, expected " << expected.size();
		for (std::size_t i = 0; i < actual.size(); ++i)
		{
			::testing::AssertionResult near = PixelNear(actual[i], expected[i], tolerance);
			if (!near)
				return ::testing::AssertionFailure() << "pixel " << i << ": " << near.message();
		}
		return ::testing::AssertionSuccess();
	}

	namespace
	{
		// The window and the context, made for the first GL test of the process
		// and kept until it ends: Mesa's software renderer loses memory when a
		// context it has drawn with is destroyed, which the leak checker would
		// blame on the test. Each GLTestContext brings its own render target.
		struct GLSession
		{
			SDL_Window* window = nullptr;
			SDL_GLContext context = nullptr;
			bool extFramebuffers = false;  // only the EXT entry points exist
		};

		GLSession OpenSession()
		{
			if (SDL_Init(SDL_INIT_VIDEO) != 0)
				Fail(std::string("SDL could not start its video: ") + SDL_GetError());
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
			SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
			SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
			SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
			SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
			SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
			SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
			SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

			GLSession session;
			session.window = SDL_CreateWindow("vek GL test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
				SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
			if (!session.window)
				Fail(std::string("no window: ") + SDL_GetError());
			session.context = SDL_GL_CreateContext(session.window);
			if (!session.context)
				Fail(std::string("no OpenGL 2.1 context: ") + SDL_GetError());

			// The program's own start-up does the same: GLEW may miss entry
			// points of a context it does not know without it.
			glewExperimental = GL_TRUE;
			const GLenum glew = glewInit();
			// The OpenGL entry points are loaded before GLEW looks at GLX; now and
			// then (under load) it finds no current GLX display and says so, which
			// costs only the GLX extensions, and nothing here uses them.
			if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY)
				Fail("GLEW failed with code " + std::to_string(glew) + ": " +
					reinterpret_cast<const char*>(glewGetErrorString(glew)));
			if (!GLEW_VERSION_2_1)
				Fail("OpenGL 2.1 is missing");
			if (!GLEW_ARB_framebuffer_object && !GLEW_VERSION_3_0 && !GLEW_EXT_framebuffer_object)
				Fail("framebuffer objects are missing");
			session.extFramebuffers = !GLEW_ARB_framebuffer_object && !GLEW_VERSION_3_0;
			glGetError();  // whatever start-up left behind
			vek::GetGraphicsContextInfo().available = true;
			return session;
		}

		// The session, opened on the first call. A failure is remembered and
		// thrown again to every later test, so that each one fails with the reason.
		const GLSession& Session()
		{
			static std::string failure;
			static GLSession* session = nullptr;
			if (session)
				return *session;
			if (!failure.empty())
				throw std::runtime_error(failure);
			try
			{
				session = new GLSession(OpenSession());
			}
			catch (const std::runtime_error& error)
			{
				failure = error.what();
				throw;
			}
			return *session;
		}
	}

	GLTestContext::GLTestContext(int width, int height) : width_(width), height_(height)
	{
		const GLSession& session = Session();
		if (SDL_GL_MakeCurrent(session.window, session.context) != 0)
			Fail(std::string("the context cannot be made current: ") + SDL_GetError());
		extFramebuffers_ = session.extFramebuffers;

		GLuint framebuffer = 0;
		GLuint colorBuffer = 0;
		if (extFramebuffers_)
		{
			glGenFramebuffersEXT(1, &framebuffer);
			glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
			glGenRenderbuffersEXT(1, &colorBuffer);
			glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, colorBuffer);
			glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
			glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, colorBuffer);
		}
		else
		{
			glGenFramebuffers(1, &framebuffer);
			glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
			glGenRenderbuffers(1, &colorBuffer);
			glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
			glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
			glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
		}
		framebuffer_ = framebuffer;
		colorBuffer_ = colorBuffer;
		const GLenum status = extFramebuffers_ ? glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT)
											   : glCheckFramebufferStatus(GL_FRAMEBUFFER);
		if (status != GL_FRAMEBUFFER_COMPLETE)
		{
			std::ostringstream message;
			message << "the render target is incomplete (status 0x" << std::hex << status << ")";
			Release();
			Fail(message.str());
		}
		Bind();
	}

	GLTestContext::~GLTestContext()
	{
		Release();
	}

	void GLTestContext::Release()
	{
		if (framebuffer_ == 0)
			return;
		GLuint framebuffer = framebuffer_;
		GLuint colorBuffer = colorBuffer_;
		if (extFramebuffers_)
		{
			glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
			glDeleteFramebuffersEXT(1, &framebuffer);
			glDeleteRenderbuffersEXT(1, &colorBuffer);
		}
		else
		{
			glBindFramebuffer(GL_FRAMEBUFFER, 0);
			glDeleteFramebuffers(1, &framebuffer);
			glDeleteRenderbuffers(1, &colorBuffer);
		}
		framebuffer_ = 0;
		colorBuffer_ = 0;
	}

	void GLTestContext::Bind() const
	{
		if (extFramebuffers_)
			glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
		else
			glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
		glViewport(0, 0, width_, height_);
		glMatrixMode(GL_PROJECTION);
		glLoadIdentity();
		glOrtho(0.0, width_, height_, 0.0, -1.0, 1.0);
		glMatrixMode(GL_MODELVIEW);
		glLoadIdentity();
	}

	void GLTestContext::Clear(const Rgba& color) const
	{
		Bind();
		glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
		glClear(GL_COLOR_BUFFER_BIT);
	}

	void GLTestContext::DrawTexture(std::uint32_t texture, int x, int y, int width, int height) const
	{
		Bind();
		glDisable(GL_BLEND);
		glEnable(GL_TEXTURE_2D);
		glBindTexture(GL_TEXTURE_2D, texture);
		glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
		glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
		const float left = static_cast<float>(x);
		const float top = static_cast<float>(y);
		const float right = static_cast<float>(x + width);
		const float bottom = static_cast<float>(y + height);
		glBegin(GL_QUADS);
		glTexCoord2f(0.0f, 0.0f);
		glVertex2f(left, top);
		glTexCoord2f(1.0f, 0.0f);
		glVertex2f(right, top);
		glTexCoord2f(1.0f, 1.0f);
		glVertex2f(right, bottom);
		glTexCoord2f(0.0f, 1.0f);
		glVertex2f(left, bottom);
		glEnd();
		glDisable(GL_TEXTURE_2D);
		glFinish();
	}

	std::vector<Rgba> GLTestContext::ReadPixels() const
	{
		Bind();
		std::vector<Rgba> bottomUp(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
		std::vector<Rgba> topDown;
		topDown.reserve(bottomUp.size());
		for (int row = height_ - 1; row >= 0; --row)
		{
			const auto first = bottomUp.begin() + static_cast<std::ptrdiff_t>(row) * width_;
			topDown.insert(topDown.end(), first, first + width_);
		}
		return topDown;
	}

	Rgba GLTestContext::ReadPixel(int x, int y) const
	{
		return ReadPixels().at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
			static_cast<std::size_t>(x));
	}

	std::vector<Rgba> GLTestContext::ReadTexture(std::uint32_t texture)
	{
		glBindTexture(GL_TEXTURE_2D, texture);
		GLint width = 0;
		GLint height = 0;
		glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
		glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
		std::vector<Rgba> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
		if (pixels.empty())
			return pixels;
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
		return pixels;
	}

	const char* GLTestContext::LeakSuppressions()
	{
		return __lsan_default_suppressions();
	}

	std::string GLTestContext::LoadedDriverPath()
	{
		std::ifstream maps("/proc/self/maps");
		std::string line;
		const std::string suffix = "_dri.so";
		while (std::getline(maps, line))
		{
			const std::size_t path = line.find('/');
			if (path == std::string::npos || line.size() < suffix.size() ||
				line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
				continue;
			return line.substr(path);
		}
		return "";
	}

	void GLTestContext::KeepDriverLoaded()
	{
		const std::string driver = LoadedDriverPath();
		if (!driver.empty())
			dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
	}

	std::uint32_t GLTestContext::TakeError()
	{
		const GLenum first = glGetError();
		if (first != GL_NO_ERROR)
		{
			// A context without a current error gives GL_NO_ERROR; bound the loop
			// for one that keeps reporting.
			for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i)
			{
			}
		}
		return first;
	}
}
