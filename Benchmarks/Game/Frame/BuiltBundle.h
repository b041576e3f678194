#pragma once

#include "Common/Definitions/DefinitionTables.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/Script/FrameworkScriptNodes.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Thread/Thread.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/Definitions/GameDefinitionTables.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Script/ScriptNodesGame.h"
#include "Posix/Engine/FileHandler.h"
#include "VekPaths.h"

#include <cstdint>
#include <filesystem>

namespace vek::bench
{
	// The save folder of the cases over the built bundle.
	inline const std::filesystem::path& BuiltBundleSaveFolder()
	{
		static const std::filesystem::path saves = std::filesystem::temp_directory_path() / "vek_bench_built_bundle";
		return saves;
	}

	// Mounts the bundle the build assembles, with an empty save folder, so
	// that a new game starts from nothing (a game before it saved its
	// progress there as it went through the doors). At the start of every
	// run: another case of the program may have mounted a bundle of its own.
	inline void MountBuiltBundle()
	{
		std::filesystem::remove_all(BuiltBundleSaveFolder());
		std::filesystem::create_directories(BuiltBundleSaveFolder());
		FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, BuiltBundleSaveFolder().string());
	}

	// The program-wide part of the start-up over the built bundle, once for
	// the process: the component types, the script and behaviour node kinds
	// and every definition table. A table keeps the first record of a name,
	// so the cases that read the program's tables (the menus' "default", say)
	// read them from here, whichever case runs first. Mounts the built bundle.
	inline void LoadBuiltBundleTables()
	{
		MountBuiltBundle();
		static const bool loaded = [] {
			Thread::Init();
			if (!ECComponentType::IsFinalized())
			{
				ECComponentType::ResetRegistration();
				RegisterGameComponentTypes();
				ECComponentType::FinalizeRegistration();
			}
			RegisterFrameworkScriptNodes();
			RegisterGameScriptNodes();
			RegisterBehaviorNodes();
			DefinitionTableBase::ClearRegistrations();
			RegisterGameDefinitionTables();
			RegisterFrameworkDefinitionTables();
			for (int32_t group = 0; group <= 4; ++group)
				DefinitionTableBase::LoadAll(group);
			return true;
		}();
		(void)loaded;
	}
}
