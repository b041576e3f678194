#pragma once

#include <GL/glew.h>
#include <SDL.h>

namespace vek::bench
{
	// A hidden window's OpenGL 2.1 context with GLEW, opened once for the
	// program and kept to its end; false without a display, so that a case
	// that draws through OpenGL can skip itself.
	inline bool OpenGLReady()
	{
		static const bool ready = [] {
			if (SDL_Init(SDL_INIT_VIDEO) != 0)
				return false;
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
			SDL_Window* window = SDL_CreateWindow("benchmark", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64,
				64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
			if (!window || !SDL_GL_CreateContext(window))
				return false;
			glewExperimental = GL_TRUE;
			return glewInit() == GLEW_OK;
		}();
		return ready;
	}
}
