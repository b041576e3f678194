#pragma once

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Shared/StringPool.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/RecordingLogSink.h"
#include "Support/SpriteSetWriter.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vek::test
{
	// Sprite sets written by our tool into a bundle of the test's own, and
	// their managers from an asset cache without textures.
	class SpriteFixture : public ::testing::Test
	{
	protected:
		void SetUp() override { RegisterSpriteManagerAssetType(cache_); }

		// The manager of Bundle/<folder>, its set written from the definitions
		// (10 frames a second unless the attributes say otherwise).
		std::shared_ptr<SpriteManager> Manager(const std::string& definitions,
			const std::string& attributes = "FrameRate=\"10\"", const std::string& folder = "Sprites/Test")
		{
			WriteSpriteSet(root_, "Bundle/" + folder, SpriteSetXml(definitions, attributes));
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			log_.Sink().Clear();
			return cache_.Get<SpriteManager>(InternStdString(folder));
		}

		boost::intrusive_ptr<Sprite> Create(const std::string& definitions, const std::string& name)
		{
			manager_ = Manager(definitions);
			boost::intrusive_ptr<Sprite> sprite = manager_->CreateSprite(name);
			EXPECT_TRUE(sprite) << name;
			return sprite;
		}

		LogCapture log_;
		TempFolder root_;
		AssetHandler cache_;
		std::shared_ptr<SpriteManager> manager_;
	};
}
