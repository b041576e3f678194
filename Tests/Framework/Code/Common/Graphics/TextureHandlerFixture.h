#pragma once

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/TextureAtlas.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/GLTestContext.h"
#include "Support/PngWriter.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// A texture handler over a bundle of the test's own, on the main thread of
	// a program with its queues and an OpenGL context (the handler uploads the
	// pictures it loads there).
	class TextureHandlerFixture : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Thread::Init();
			WorkQueues::Create();
			WritePng("Textures/error", 2, 2, {255, 0, 255, 255});
		}

		void TearDown() override
		{
			handler_.reset();
			WorkQueues::Destroy();
			TextureDefinitions::Clear();
			UseBackupAtlases = false;
			AssetLoadWarningMode = 0;
			EXPECT_EQ(GLTestContext::TakeError(), static_cast<std::uint32_t>(GL_NO_ERROR));
		}

		void Write(const std::string& path, const std::string& content) { root_.Write("Bundle/" + path, content); }

		// A picture of one colour, under the texture name plus ".png".
		void WritePng(const std::string& name, std::uint32_t width, std::uint32_t height,
			std::vector<std::uint8_t> rgba = {200, 100, 50, 255})
		{
			// Sized once and filled: growing it pixel by pixel trips GCC 12's
			// overflow warning at -O3.
			std::vector<std::uint8_t> bytes(std::size_t(width) * height * rgba.size());
			for (std::size_t at = 0; at < bytes.size(); at += rgba.size())
				std::copy(rgba.begin(), rgba.end(), bytes.begin() + std::ptrdiff_t(at));
			Write(name + ".png", EncodePng(PngImage::FromBytes(width, height, PngColor::RGBA, bytes)));
		}

		// The rules file from its elements.
		void WriteRules(const std::string& elements)
		{
			Write("Definitions/textures.xml", "<TextureDefinitions>" + elements + "</TextureDefinitions>");
		}

		void Mount() { FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save"); }

		// Mounts what has been written and builds the handler over it.
		TextureHandler& Start()
		{
			handler_.reset();
			Mount();
			handler_ = std::make_unique<TextureHandler>();
			return *handler_;
		}

		static void Pump() { WorkQueues::GetMainThreadQueue()->Pump(); }

		GLTestContext gl_;
		LogCapture log_;
		TempFolder root_;
		std::unique_ptr<TextureHandler> handler_;
	};
}
