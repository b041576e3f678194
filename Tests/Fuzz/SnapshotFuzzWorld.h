#pragma once

// The game world of the quick save file's target, shared with its seed
// writer so that the seeds are files this world writes: the program's
// component types, a save folder of its own, and the test game world of the
// unit tests (a real simulator collection over its small test levels).

#include "Common/EntitySystem/ECComponentType.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/TestGameWorld.h"

#include <string>

namespace vek::fuzz
{
	struct SnapshotTypes
	{
		SnapshotTypes()
		{
			ECComponentType::ResetRegistration();
			RegisterGameComponentTypes();
			ECComponentType::FinalizeRegistration();
		}
	};

	// The save folder is saveFolder; the bundle folder is never read.
	struct SnapshotWorld : SnapshotTypes
	{
		explicit SnapshotWorld(const std::string& saveFolder)
		{
			FileHandler::Initialize(saveFolder + "/Bundle", saveFolder);
		}

		test::TestGameWorld game;
	};
}
