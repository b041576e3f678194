#pragma once

#include "Common/Shared/Color.h"
#include "Common/Thread/Thread.h"
#include "OpenGL/Graphics/OGLColorEffect.h"
#include "OpenGL/Graphics/OGLTextureEffect.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "OpenGL/Graphics/ViewProjection.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/GLTestContext.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace vek::test
{
	// The side of the test context's square render target.
	inline constexpr int TargetSize = 64;

	// Pixels of the render target with y growing downwards, the whole target,
	// depths from −depthRange to depthRange.
	inline ViewProjection PixelProjection(float depthRange = 1.0f)
	{
		ViewProjection vp;
		ViewProjection::Orthographic(vp, {0, 0, TargetSize, TargetSize}, fpMatrix4::Identity(), -depthRange, depthRange,
			true);
		return vp;
	}

	// The set-up of the tests that draw: the OpenGL test context with its
	// small render target, the real bundle mounted (or a temporary one), the log
	// recorded and the calling thread recorded as the main thread. Every
	// program the test made is purged at its end, and the cache must then be
	// empty: a program still held means an effect outlived its owner, and a
	// cached one would hand the next test a program built from another bundle.
	class GraphicsTest : public ::testing::Test
	{
	protected:
		GraphicsTest() { MountBundle(VEK_BUNDLE_DIR); }

		void SetUp() override
		{
			Thread::Init();
			log_.Sink().Clear();
			context_.Bind();
			ASSERT_EQ(GLTestContext::TakeError(), 0u);
		}

		void TearDown() override
		{
			glUseProgram(0);
			ShaderCache::Purge();
			EXPECT_EQ(ShaderCache::Instance().Size(), 0u) << "a program outlived the test";
			EXPECT_EQ(GLTestContext::TakeError(), 0u);
		}

		// Shader files below the folder "Shaders" of a temporary bundle.
		void MountShaders(std::initializer_list<std::pair<const char*, const char*>> files)
		{
			for (const auto& [name, text] : files)
				bundle_.Write(std::string("Shaders/") + name, text);
			MountBundle(bundle_.String());
		}

		// Mounting logs where the save folder is; that is not what the tests watch.
		void MountBundle(const std::string& path)
		{
			FileHandler::Initialize(path, save_.String());
			log_.Sink().Clear();
		}

		LogCapture log_;
		GLTestContext context_{TargetSize, TargetSize};
		TempFolder bundle_;
		TempFolder save_;
	};

	struct TestVertex
	{
		float x, y, z;
		Color32 color;
		float u, v;
	};

	// One quad over the pixel rectangle through the effect, from client-side
	// arrays, as a batch would feed it: the effect's Apply, the attribute
	// pointers at its locations, a draw, the arrays disabled again. The quad
	// lies at the depth, which may be up to ±1000.
	inline void DrawQuad(OGLColorEffect& effect, float left, float top, float right, float bottom, Color32 color,
		std::int32_t texCoordLocation = -1, float depth = 0.0f)
	{
		const TestVertex vertices[] = {
			{left, top, depth, color, 0, 0},
			{right, top, depth, color, 1, 0},
			{right, bottom, depth, color, 1, 1},
			{left, bottom, depth, color, 0, 1},
		};
		effect.SetMatrices(PixelProjection(1000.0f));
		effect.Apply();
		glBindBuffer(GL_ARRAY_BUFFER, 0);
		const GLsizei stride = sizeof(TestVertex);
		const std::int32_t position = effect.GetPositionLocation();
		const std::int32_t colour = effect.GetColorLocation();
		if (position >= 0)
			glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, stride, &vertices[0].x);
		if (colour >= 0)
			glVertexAttribPointer(static_cast<GLuint>(colour), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
				&vertices[0].color);
		if (texCoordLocation >= 0)
			glVertexAttribPointer(static_cast<GLuint>(texCoordLocation), 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].u);
		glDisable(GL_BLEND);
		glDisable(GL_DEPTH_TEST);
		glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
		for (const std::int32_t location : {position, colour, texCoordLocation})
			if (location >= 0)
				glDisableVertexAttribArray(static_cast<GLuint>(location));
		glUseProgram(0);
		glFinish();
	}

	inline Rgba ToRgba(Color32 color)
	{
		return {color.r, color.g, color.b, color.a};
	}
}
