#pragma once

#include "Common/Graphics/TextureAtlas.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/GLTestContext.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace vek::test
{
	// The bundle the build assembles, with what our generators made, mounted on
	// the main thread of a program with its queues and an OpenGL context.
	class BuiltBundleFixture : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Thread::Init();
			WorkQueues::Create();
			FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, save_.String());
		}

		void TearDown() override
		{
			WorkQueues::Destroy();
			TextureDefinitions::Clear();
			UseBackupAtlases = false;
			EXPECT_EQ(GLTestContext::TakeError(), static_cast<std::uint32_t>(GL_NO_ERROR));
		}

		GLTestContext gl_;
		LogCapture log_;
		TempFolder save_;
	};
}
