#pragma once

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Shared/StringPool.h"
#include "Posix/Engine/FileHandler.h"

#include "RigidCharacterDescription.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vek::test
{
	namespace rig = RigidCharacterDescription;

	// A small character: a root with a body part, an arm bone with a hand
	// part and a locator, and one animation of two frames.
	inline rig::Character SampleCharacter()
	{
		rig::Character character;
		character.frameRate = 30;
		character.textures = {"body.png"};
		character.bones = {{"root", 0}, {"arm", 0}};
		character.parts = {{"body", 0, 0, {1, 0, 0, 1, 0, 0}}, {"hand", 1, 0, {1, 0, 0, 1, 4, 0}}};
		character.locators = {{"grip", 1, {1, 0, 0, 1, 6, 0}, {{"kind", "tool"}}}};
		rig::Frame first;
		first.poses = {{1, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 10, 0}};
		rig::Frame second;
		second.poses = {{1, 0, 0, 1, 0, 0}, {0, 1, -1, 0, 10, 2}};
		second.hidden = {1};
		second.label = "step";
		character.animations = {{"idle", {first, second}}};
		return character;
	}

	// Character files written into a bundle of the test's own and their
	// definitions from an asset cache without textures.
	class RigidCharacterFixture : public ::testing::Test
	{
	protected:
		void SetUp() override { RegisterRigidCharacterAssetType(cache_); }

		// Writes the bytes under the name, mounts the bundle and asks the cache.
		std::shared_ptr<RigidCharacterDefinition> LoadBytes(const std::string& bytes,
			const std::string& name = "Characters/test.rig")
		{
			root_.Write("Bundle/" + name, bytes);
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			log_.Sink().Clear();
			return cache_.Get<RigidCharacterDefinition>(InternStdString(name));
		}

		std::shared_ptr<RigidCharacterDefinition> Load(const rig::Character& character,
			const std::string& name = "Characters/test.rig")
		{
			return LoadBytes(rig::Write(character), name);
		}

		// What a cached definition holds after a load that threw.
		std::shared_ptr<RigidCharacterDefinition> Cached(const std::string& name = "Characters/test.rig")
		{
			return cache_.Get<RigidCharacterDefinition>(InternStdString(name));
		}

		LogCapture log_;
		TempFolder root_;
		AssetHandler cache_;
	};
}
