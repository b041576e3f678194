#pragma once

#include "Common/Engine/CellSystem.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Random.h"
#include "Common/System/SystemComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Game/World/Level/LevelTilemap.h"
#include "Posix/Engine/FileHandler.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek::bench
{
	// The program's generator, seeded, for as long as it lives: components
	// draw their start timers from it. Declare it before the level.
	struct SeededRandom
	{
		SeededRandom() { SetGlobalRandom(&random); }
		~SeededRandom() { SetGlobalRandom(nullptr); }
		SeededRandom(const SeededRandom&) = delete;
		SeededRandom& operator=(const SeededRandom&) = delete;

		Random random{4711};
	};

	// Reads each table from its file, the XML text given, written into a
	// bundle of our own under the temporary folder's subfolder of the name.
	// The tables keep what they read for the rest of the program: call it
	// once per table.
	inline void LoadBenchTables(const std::string& folder,
		const std::vector<std::pair<DefinitionTableBase*, std::string>>& tables)
	{
		const std::filesystem::path root = std::filesystem::temp_directory_path() / folder;
		for (const auto& [table, xml] : tables)
		{
			const std::filesystem::path file = root / "Bundle" / table->GetFileName();
			std::filesystem::create_directories(file.parent_path());
			std::ofstream(file) << xml;
		}
		FileHandler::Initialize((root / "Bundle").string(), (root / "Save").string());
		for (const auto& entry : tables)
			entry.first->Load(entry.first->GetFileName());
	}

	// The persistent state needs a quest table: one quest, read once.
	inline void LoadBenchQuests()
	{
		static const bool loaded = [] {
			LoadBenchTables("vek_bench_quests", {{&DefinitionTable<QuestDefinition>::Instance(),
													"<QuestDefinitions><Quest Name=\"bench_quest\"/></QuestDefinitions>"}});
			return true;
		}();
		(void)loaded;
	}

	// A game world over a level of the size, walled in by physical bounds,
	// with the program's simulator collection: the layout fills the tile
	// flags before the collection (and with it the physics world) is built.
	// The game's component types are registered once per program.
	struct SimulatorBenchLevel
	{
		template<class Layout>
		SimulatorBenchLevel(int32_t tilesWide, int32_t tilesHigh, float gravity, Layout&& layout)
		{
			static const bool registered = [] {
				ECComponentType::ResetRegistration();
				RegisterGameComponentTypes();
				ECComponentType::FinalizeRegistration();
				return true;
			}();
			(void)registered;
			constants.gravity = {0.0f, gravity};
			Constants::Current = &constants;
			definition.hasPhysicalBounds = true;

			world = std::make_unique<GameWorld>(system, fader);
			LevelState& level = world->levelState;
			auto layer = std::make_shared<TilemapLayer>();
			layer->width = tilesWide;
			layer->height = tilesHigh;
			level.level.layers.push_back(layer);
			level.level.foregroundIndex = 0;
			level.level.definition = &definition;
			layout(level.tileFlags);
			const fpRect area{0.0f, 0.0f, float(tilesWide) * 120.0f, float(tilesHigh) * 120.0f};
			level.cellSystem = std::make_shared<CellSystem>(fpVector2{480.0f, 480.0f}, area, 121.0f);
			collection = std::make_unique<SimulatorCollection>(*world);
		}
		~SimulatorBenchLevel()
		{
			collection.reset();
			world.reset();
			Constants::Current = nullptr;
		}
		SimulatorBenchLevel(const SimulatorBenchLevel&) = delete;
		SimulatorBenchLevel& operator=(const SimulatorBenchLevel&) = delete;

		// A new entity of the type at the position with the bounds, its
		// components announced as the spawner announces them.
		Entity& Spawn(const EntityDefinition& type, const fpVector2& position, const fpRect& bounds)
		{
			EntitySystem& entities = world->levelState.entitySystem;
			Entity& entity = *entities.CreateComponents(++entities.lastId, type);
			entity.position = position;
			entity.bounds = bounds;
			entity.spawnState = 1;
			entities.FireComponentsAdded(entity);
			entity.spawnState = 3;
			return entity;
		}

		Constants constants;
		LevelDefinition definition;
		SystemComponents system;
		EnvironmentFader fader;
		std::unique_ptr<GameWorld> world;
		std::unique_ptr<SimulatorCollection> collection;
	};
}
