#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Tileset.h"
#include "Posix/Engine/FileHandler.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
	using namespace vek;

	constexpr int32_t TilesWide = 60;
	constexpr int32_t TilesHigh = 60;
	constexpr float Radius = 600.0f;
	// Open, plain rock, chained (snake) rock.
	constexpr uint16_t Rock = 1;
	constexpr uint16_t Snake = 2;

	// Keeps the log quiet and the program's tables filled while the
	// benchmarks run; the bundle folder goes once they are read.
	void LoadDefinitions()
	{
		static const bool loaded = [] {
			static LogHandler quiet([] { return std::uint64_t(0); }, false);
			if (!LogHandler::Instance())
				LogHandler::SetInstance(&quiet);
			const std::filesystem::path root =
				std::filesystem::temp_directory_path() / ("vek_tile_bench_" + std::to_string(::getpid()));
			std::filesystem::create_directories(root / "Bundle/Definitions");
			std::ofstream(root / "Bundle/Definitions/entities.xml", std::ios::binary) << R"(<EntityDefinitions>
				<Entity Name="tile_damage" Persistent="false"><TileDamage/></Entity>
				<Entity Name="bench_ore" Persistent="false"><Embedded><ExtraTileHealth>1</ExtraTileHealth></Embedded></Entity>
				</EntityDefinitions>)";
			const std::string previousBundle = FileHandler::GetRootFolder(FileHandler::RootPath::Bundle);
			const std::string previousSave = FileHandler::GetRootFolder(FileHandler::RootPath::SaveData);
			FileHandler::Initialize((root / "Bundle").string(), (root / "Save").string());
			DefinitionTable<EntityDefinition>::Instance().ParseFile("Definitions/entities.xml");
			if (!previousBundle.empty())
				FileHandler::Initialize(previousBundle, previousSave);
			std::filesystem::remove_all(root);
			return true;
		}();
		(void)loaded;
	}

	// Counts every tile hit, the chained and blasted ones too.
	class CountingLevelSimulator : public LevelSimulator
	{
	public:
		using LevelSimulator::LevelSimulator;
		TileDamageResult DamageTile(const iVector2& tile, const TileDamageRequest& request, bool quietBlock,
			bool silent) override
		{
			++hits;
			return LevelSimulator::DamageTile(tile, request, quietBlock, silent);
		}
		int64_t hits = 0;
	};

	// A 60 × 60 level of rock in the program's simulator collection, with
	// three-tile snake chains in a loose grid and a buried resource in about
	// one tile of nine; Reset lays it out again.
	struct RockLevel
	{
		RockLevel()
			: base(TilesWide, TilesHigh, 1500.0f, [](ByteGrid& tiles) { tiles.Resize({TilesWide, TilesHigh}); }),
			  level(base.world->levelState)
		{
			LoadDefinitions();
			auto tileset = std::make_shared<Tileset>();
			tileset->tiles.resize(3);
			for (TilesetTile& tile : tileset->tiles)
			{
				tile.solid = true;
				tile.hardness = 1;
				tile.health = 3;
			}
			tileset->tiles[0].solid = false;
			tileset->tiles[Snake].specialTile = SpecialTileSnake;
			layer = level.level.layers[0].get();
			layer->tileset = tileset;
			layer->cells = std::make_unique<uint16_t[]>(std::size_t(TilesWide) * TilesHigh);
			simulator = std::make_unique<CountingLevelSimulator>(*base.collection, *base.world);
			ore = InternString("bench_ore");
			Reset();
		}

		void Reset()
		{
			level.entitySystem.FlushRemovedEntities();
			level.tileTable.clear();
			level.tileEntities.clear();
			level.timedTileEvents.clear();
			level.levelList.clear();
			level.collisionList.clear();
			level.dirtyTiles = level.dirtyTilesSecond = iRect{};
			uint8_t* flags = level.tileFlags.GetCells();
			for (int32_t y = 0; y < TilesHigh; ++y)
				for (int32_t x = 0; x < TilesWide; ++x)
				{
					const std::size_t i = std::size_t(y) * TilesWide + std::size_t(x);
					const bool snake = y % 6 == 3 && x % 8 < 3;
					layer->cells[i] = snake ? Snake : Rock;
					flags[i] = 0x01;
					if (!snake && (x * 31 + y * 17) % 9 == 0)
					{
						layer->cells[i] |= 0x0400;
						flags[i] |= 0x80;
						level.tileTable[iVector2{x, y}] = ore;
					}
				}
		}

		bench::SimulatorBenchLevel base;
		LevelState& level;
		TilemapLayer* layer = nullptr;
		std::unique_ptr<CountingLevelSimulator> simulator;
		mapped_const_string_ref ore;
	};

	// Sixteen blasts spread over the level, then it is laid out again.
	fpVector3 CircleAt(int64_t index)
	{
		const int32_t slot = static_cast<int32_t>(index % 16);
		return {120.0f * float(7 + 15 * (slot % 4)) + 60.0f, 120.0f * float(7 + 15 * (slot / 4)) + 60.0f, Radius};
	}

	TileAreaDamageRequest Blast()
	{
		TileAreaDamageRequest request;
		request.damage.tileHardness = 2;
		request.damage.reduction = 9999;
		request.damage.resourceExploder = 2;
		return request;
	}

	// The tile hits of the sixteen blasts on a fresh level, on average.
	int64_t HitsPerBlast()
	{
		static const int64_t hits = [] {
			RockLevel level;
			for (int64_t i = 0; i < 16; ++i)
				level.simulator->DamageTilesInCircle(CircleAt(i), Blast());
			return level.simulator->hits / 16;
		}();
		return hits;
	}

	// A radius 600 blast over resource tiles with exploder reach 2 and snake
	// chains, each iteration one blast; "hits" counts its tile hits. Goal: per
	// tile hit within the time of one DamageTile breaking a plain tile
	// ("plaintile", which makes as many hits per iteration).
	void DamageTilesInCircle(benchmark::State& state)
	{
		RockLevel rocks;
		int64_t blasts = 0;
		for (auto _ : state)
		{
			if (blasts > 0 && blasts % 16 == 0)
			{
				state.PauseTiming();
				rocks.Reset();
				state.ResumeTiming();
			}
			benchmark::DoNotOptimize(rocks.simulator->DamageTilesInCircle(CircleAt(blasts), Blast()));
			++blasts;
		}
		state.counters["hits"] = double(rocks.simulator->hits) / double(state.iterations());
	}
	BENCHMARK(DamageTilesInCircle)->Name("DamageTilesInCircle/600/ours")->Unit(benchmark::kMicrosecond);

	void DamageTilePlain(benchmark::State& state)
	{
		RockLevel rocks;
		const int64_t perIteration = HitsPerBlast();
		TileDamageRequest request;
		request.damage = Blast().damage;
		request.damage.resourceExploder = 0;
		int64_t next = 0;
		for (auto _ : state)
		{
			for (int64_t i = 0; i < perIteration; ++i, ++next)
			{
				// Plain tiles only: every row but the chained ones, buried
				// resources passed over.
				const int64_t cells = int64_t(TilesWide) * TilesHigh;
				if (next == cells)
				{
					state.PauseTiming();
					rocks.Reset();
					next = 0;
					state.ResumeTiming();
				}
				const iVector2 tile{static_cast<int32_t>(next % TilesWide), static_cast<int32_t>(next / TilesWide)};
				if (rocks.layer->cells[std::size_t(next)] != Rock)
					continue;
				benchmark::DoNotOptimize(rocks.simulator->DamageTile(tile, request, false, false));
			}
		}
	}
	BENCHMARK(DamageTilePlain)->Name("DamageTilesInCircle/600/plaintile<=1")->Unit(benchmark::kMicrosecond);
}
