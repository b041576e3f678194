#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/System/SystemComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Snapshot.h"
#include "Game/State/Persistent.h"
#include "Game/World/Level/LevelTilemap.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/AllComponentTypes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
	using namespace vek;

	constexpr int32_t Width = 200;
	constexpr int32_t Height = 150;
	constexpr int32_t EntityCount = 2000;

	// The entity and quest tables the level needs, read once from files of
	// our own in a temporary folder.
	void LoadDefinitions()
	{
		static const bool loaded = [] {
			ECComponentType::ResetRegistration();
			RegisterGameComponentTypes();
			ECComponentType::FinalizeRegistration();
			char pattern[] = "/tmp/vek_snapshot_bench_XXXXXX";
			const std::filesystem::path root = mkdtemp(pattern);
			std::filesystem::create_directories(root / "Bundle" / "Definitions");
			// The file handler lists the bundle when it starts: the files come first.
			DefinitionTableBase& entities = DefinitionTable<EntityDefinition>::Instance();
			DefinitionTableBase& quests = DefinitionTable<QuestDefinition>::Instance();
			std::ofstream(root / "Bundle" / entities.GetFileName())
				<< "<EntityDefinitions><Entity Name=\"bench_plain\"/><Entity Name=\"bench_named\"><Editor/></Entity>"
				   "</EntityDefinitions>";
			std::ofstream(root / "Bundle" / quests.GetFileName())
				<< "<QuestDefinitions><Quest Name=\"bench_quest\"/></QuestDefinitions>";
			FileHandler::Initialize((root / "Bundle").string(), (root / "Save").string());
			entities.Load(entities.GetFileName());
			quests.Load(quests.GetFileName());
			std::filesystem::remove_all(root);
			return true;
		}();
		(void)loaded;
	}

	// A 200 × 150 tile level with the program's simulators and 2,000
	// entities, half of them named, spread over it; a few embedded tiles and
	// camera limits.
	struct Level
	{
		Level()
		{
			LoadDefinitions();
			Constants::Current = &constants;
			world = std::make_unique<GameWorld>(system, fader);
			world->persistent = std::make_shared<Persistent>();
			LevelState& level = world->levelState;
			auto layer = std::make_shared<TilemapLayer>();
			layer->width = Width;
			layer->height = Height;
			level.level.layers.push_back(layer);
			level.level.foregroundIndex = 0;
			level.level.definition = &definition;
			level.currentLevel = &definition;
			level.tileFlags.Resize({Width, Height});
			level.tileFlags.Fill(0x03);
			for (int32_t i = 0; i < 200; ++i)
				level.tileTable.Insert(iVector2{i, i % Height}, InternString("bench_plain"));
			level.level.cameraLimits.resize(4);
			level.level.solidRects.resize(20);
			collection = std::make_unique<SimulatorCollection>(*world);
			Populate();
		}

		~Level()
		{
			collection.reset();
			world.reset();
			Constants::Current = nullptr;
		}

		void Populate()
		{
			BirthSimulator& birth = collection->GetBirthSimulator();
			const mapped_const_string_ref plain = InternString("bench_plain");
			const mapped_const_string_ref named = InternString("bench_named");
			for (int32_t i = 0; i < EntityCount; ++i)
			{
				const fpVector2 position{float(i % 100) * 240.0f, float(i / 100) * 900.0f};
				Entity* entity = birth.SpawnEntity(i % 2 ? named : plain, position, {1.0f, 0.0f});
				if (EditorComponent* editor = entity->GetComponentIfPresent<EditorComponent>())
					editor->name = "thing_" + std::to_string(i);
			}
		}

		void Clear()
		{
			EntitySystem& system = world->levelState.entitySystem;
			std::vector<EntityId> ids;
			const ComponentListHandle all = system.GetAll<Entity>();
			for (const ComponentList::Entry& entry : *all)
				ids.push_back(entry.id);
			for (EntityId id : ids)
				system.RemoveEntity(id);
			system.FlushRemovedEntities();
			// The restore builds the solid rectangles' bodies anew, as in the
			// fresh world the game restores into: last round's go first, or
			// every round would add its own to the same cell.
			LevelState& state = world->levelState;
			for (const std::shared_ptr<PhysicalObject>& solid : state.staticSolids)
				state.physicsSystem->RemoveObject(*solid);
			state.staticSolids.clear();
		}

		std::vector<Entity*> Entities()
		{
			std::vector<Entity*> entities;
			const ComponentListHandle all = world->levelState.entitySystem.GetAll<Entity>();
			for (const ComponentList::Entry& entry : *all)
				entities.push_back(&entry.Get<Entity>());
			return entities;
		}

		Constants constants;
		LevelDefinition definition;
		SystemComponents system;
		EnvironmentFader fader;
		std::unique_ptr<GameWorld> world;
		std::unique_ptr<SimulatorCollection> collection;
	};

	// A checkpoint taken, then its level part restored into the emptied
	// level (the emptying is not timed). Goal: within 3 times the entity
	// system's save and load of the same entities ("entities"): a checkpoint
	// is a hitch on the main thread.
	void TakeAndRestoreCheckpoint(benchmark::State& state)
	{
		Level level;
		for (auto _ : state)
		{
			Snapshot snapshot;
			snapshot.TakeCheckpoint(*level.world, *level.collection);
			state.PauseTiming();
			level.Clear();
			state.ResumeTiming();
			snapshot.RestoreLevel(*level.collection, level.world->levelState);
			benchmark::DoNotOptimize(snapshot.size);
		}
	}
	BENCHMARK(TakeAndRestoreCheckpoint)->Name("SnapshotCheckpoint/2000/ours")->Unit(benchmark::kMicrosecond);

	void SaveAndLoadEntities(benchmark::State& state)
	{
		Level level;
		const std::vector<Entity*> entities = level.Entities();
		EntitySystem& system = level.world->levelState.entitySystem;
		for (auto _ : state)
		{
			OutputArchive out(1024);
			system.Save(entities, 1, out);
			InputArchive in(out.ShareBytes(), out.GetSize());
			system.Load(in);
			benchmark::DoNotOptimize(in.GetPosition());
		}
	}
	BENCHMARK(SaveAndLoadEntities)->Name("SnapshotCheckpoint/2000/entities<=3")->Unit(benchmark::kMicrosecond);

	// Entities carrying every component type, each saved field filled, in an
	// entity system of their own (no level, no simulators).
	struct AllTypesEntities
	{
		explicit AllTypesEntities(int32_t count)
		{
			for (int32_t i = 0; i < count; ++i)
			{
				Entity& entity = *system.CreateComponents(static_cast<EntityId>(i + 1), Kind());
				entity.spawnState = 1;
				system.FireComponentsAdded(entity);
				entity.spawnState = 3;
				test::FillAllComponentTypes(entity);
				entities.push_back(&entity);
			}
		}

		static const EntityDefinition& Kind()
		{
			static const EntityDefinition kind = [] {
				EntityDefinition definition;
				definition.name = InternString("bench_all_types");
				test::ReadAllComponentTypes(definition);
				return definition;
			}();
			return kind;
		}

		void SaveAndLoad()
		{
			OutputArchive out(1024);
			system.Save(entities, 1, out);
			InputArchive in(out.ShareBytes(), out.GetSize());
			system.Load(in);
			benchmark::DoNotOptimize(in.GetPosition());
		}

		// Before the system, which takes its slots from the registered types.
		bool registered = (LoadDefinitions(), true);
		EntitySystem system;
		std::vector<Entity*> entities;
	};

	// A checkpoint's save and load of 5,000 entities of all 66 types. Goal:
	// within 1.5 times ten rounds of 500 ("tenTimes500"): a level's snapshot
	// grows with its entities, not faster.
	void SaveAndLoadAllTypes(benchmark::State& state)
	{
		AllTypesEntities level(5000);
		for (auto _ : state)
			level.SaveAndLoad();
	}
	BENCHMARK(SaveAndLoadAllTypes)->Name("SnapshotAllTypes/5000/ours")->Unit(benchmark::kMicrosecond);

	void SaveAndLoadAllTypesTenTimesSmaller(benchmark::State& state)
	{
		AllTypesEntities level(500);
		for (auto _ : state)
			for (int32_t round = 0; round < 10; ++round)
				level.SaveAndLoad();
	}
	BENCHMARK(SaveAndLoadAllTypesTenTimesSmaller)
		->Name("SnapshotAllTypes/5000/tenTimes500<=1.5")
		->Unit(benchmark::kMicrosecond);
}
