// The world map leaves out the level pictures outside its widget before it
// asks the fog for their masks: a map of 60 levels, 30 of them far outside,
// must draw in about the time of the 30 inside alone. Every other level has
// been explored, half of its tiles seen, so half the pictures go through the
// fog effect and the others are left out for want of a mask. Once warm, a
// frame allocates nothing.
//
// The pictures, the fog masks and the fog effect are OpenGL objects even
// though the batch here draws nothing, so the case opens a hidden window's
// OpenGL context and is skipped where there is none (no display).

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Thread/Thread.h"
#include "Common/UserInterface/MenuProperties.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/WorldMapDefinition.h"
#include "Game/Definitions/WorldMapItemsDefinition.h"
#include "Game/Hud/WorldMapModel.h"
#include "Game/Hud/WorldMapRenderer.h"
#include "Game/Simulators/Presentation/FowSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/World/LevelGraph.h"
#include "LevelGraphDescription.h"
#include "Physics/CountingAllocator.h"
#include "Posix/Engine/FileHandler.h"
#include "Simulators/SimulatorBenchLevel.h"
#include "Support/PngWriter.h"
#include "VekPaths.h"

#include <GL/glew.h>
#include <SDL.h>

#include "HiddenGLContext.h"
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
	using namespace vek;

	constexpr int32_t LevelCount = 60;
	// Each level 20 × 10 tiles; at Zoom 4, 80 × 40 map pixels.
	constexpr int32_t LevelWidth = 20;
	constexpr int32_t LevelHeight = 10;
	const fpRect Widget{0.0f, 0.0f, 1280.0f, 720.0f};
	// The map origin at (40, 40) of the widget.
	const fpVector2 Camera{600.0f, 320.0f};

	std::string LevelName(int32_t index) { return "bench_map_" + std::to_string(index); }
	// The first half six to a row inside the widget, the second half as far
	// to the right of it.
	iVector2 TilePosition(int32_t index)
	{
		const int32_t slot = index % (LevelCount / 2);
		const int32_t away = index < LevelCount / 2 ? 0 : 2000;
		return {away + slot % 6 * 50, slot / 6 * 35};
	}

	void WritePicture(const std::filesystem::path& bundle, const std::string& name, int32_t width, int32_t height)
	{
		std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4, 200);
		const std::filesystem::path file = bundle / (name + ".png");
		std::filesystem::create_directories(file.parent_path());
		std::ofstream(file, std::ios::binary) << test::EncodePng(
			test::PngImage::FromBytes(std::uint32_t(width), std::uint32_t(height), test::PngColor::RGBA, pixels));
	}

	// The pictures and the world-map records of all 60 levels, in a bundle of
	// our own, written and read once; mounted for every run, since the scene
	// reads its texture rules and pictures from it and the program's other
	// cases, interleaved with these, mount bundles of their own.
	void LoadWorldMap()
	{
		const std::filesystem::path root = std::filesystem::temp_directory_path() / "vek_bench_worldmap";
		static const bool loaded = [&root] {
			const std::filesystem::path bundle = root / "Bundle";
			std::string map = R"(<WorldMapDefinitions><WorldMapItems Name="default">
				<MapItem Name="backdrop"><Texture Name="default" File="Textures/WorldMap/backdrop"/></MapItem>
				<MapItem Name="player_icon"><Texture Name="default" File="Textures/WorldMap/player"/></MapItem>
				<MapItem Name="player_cave_icon"><Texture Name="default" File="Textures/WorldMap/player"/></MapItem>
				<MapItem Name="connection"><Texture Name="default" File="Textures/WorldMap/player"/></MapItem>
				<MapItem Name="transport_tube_icon"><Texture Name="default" File="Textures/WorldMap/player"/></MapItem>
				<MapItem Name="door_icon"><Texture Name="default" File="Textures/WorldMap/player"/>
					<Texture Name="cave" File="Textures/WorldMap/player"/><Texture Name="done" File="Textures/WorldMap/player"/></MapItem>
				<Crosshair><Size>16</Size></Crosshair><TeleporterNameTag/>
				</WorldMapItems><WorldMap Name="default"><Zoom>4</Zoom>)";
			for (int32_t i = 0; i < LevelCount; ++i)
			{
				const iVector2 at = TilePosition(i);
				map += "<LevelArea Name=\"" + LevelName(i) + "\"><TilePosition>" + std::to_string(at.x) + " " +
					std::to_string(at.y) + "</TilePosition></LevelArea>";
				WritePicture(bundle, "Worldmap/" + LevelName(i), LevelWidth, LevelHeight);
			}
			map += "</WorldMap></WorldMapDefinitions>";
			// The fog effect's shaders, the bundle's own.
			std::filesystem::copy(std::filesystem::path(VEK_BUNDLE_DIR) / "Shaders", bundle / "Shaders",
				std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
			WritePicture(bundle, "Textures/WorldMap/backdrop", 16, 16);
			WritePicture(bundle, "Textures/WorldMap/player", 8, 8);
			WritePicture(bundle, "Textures/error", 2, 2);
			std::filesystem::create_directories(bundle / "Definitions");
			std::ofstream(bundle / "Definitions" / "textures.xml")
				<< R"(<TextureDefinitions><Rule Pattern="*" TexFilter="nearest"/></TextureDefinitions>)";
			bench::LoadBenchQuests();
			bench::LoadBenchTables("vek_bench_worldmap", {{&DefinitionTable<WorldMapDefinition>::Instance(), map},
															 {&DefinitionTable<WorldMapItemsDefinition>::Instance(), map}});
			return true;
		}();
		(void)loaded;
		FileHandler::Initialize((root / "Bundle").string(), (root / "Save").string());
	}

	// Takes the quads and forgets them at its end: what is timed is the map's
	// way into the batch, its culling and its fog set-up. Counts the batches
	// begun with an effect: the fogged pictures drawn.
	class DiscardingBatch : public GenericBatch
	{
	public:
		DiscardingBatch() : GenericBatch(1024) {}
		void Begin(const fpMatrix4& transform = fpMatrix4::Identity(), std::int32_t blendMode = 1,
			ITextureEffect* effect = nullptr) override
		{
			if (effect)
				++fogged;
			GenericBatch::Begin(transform, blendMode, effect);
		}
		void End() override
		{
			ClearBatch();
			CloseBatch();
		}

		int64_t fogged = 0;
	};

	// The map canvas over a graph of the given number of the levels (the
	// first ones; the others are named by the map but not in the graph, so
	// left out), the player somewhere off the map.
	struct MapScene
	{
		explicit MapScene(int32_t graphLevels)
		{
			Thread::Init();
			assets = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
			level.system.assetHandler = assets.get();
			std::string description;
			for (int32_t i = 0; i < graphLevels; ++i)
				description += "level " + LevelName(i) + " " + std::to_string(LevelWidth) + " " +
					std::to_string(LevelHeight) + "\n";
			const std::vector<uint8_t> bytes = LevelGraphDescription::WriteText(description);
			SharedByteArray shared(new unsigned char[bytes.size() + 1]);
			std::memcpy(shared.get(), bytes.data(), bytes.size());
			auto graph = std::make_shared<LevelGraph>();
			graph->Read(shared, static_cast<uint32_t>(bytes.size()), "Levelgraph/levelgraph.bin");
			level.world->levelState.levelGraph = graph;

			level.world->persistent = std::make_shared<Persistent>();
			Persistent& profile = *level.world->persistent;
			profile.level = InternString("bench_map_elsewhere");
			for (int32_t i = 0; i < LevelCount; i += 2)
			{
				ByteGrid& explored = profile.GetLevelData(LevelName(i)).exploredMask;
				explored.Resize({LevelWidth, LevelHeight});
				uint8_t* cells = explored.GetCells();
				for (int32_t y = 0; y < LevelHeight; ++y)
					for (int32_t x = 0; x < LevelWidth / 2; ++x)
						cells[std::size_t(y) * LevelWidth + std::size_t(x)] = TileFlags::MapRevealed;
			}

			components = std::make_shared<GameComponents>(level.system,
				DefinitionTable<MenuDefinition>::GetFallback(), *level.world, *level.collection);
			model = std::make_shared<WorldMapModel>(*components, 1.0f);
			canvas = std::make_unique<WorldMapRenderer>(*components, nullptr, MenuProperties(), SpriteRef());
			canvas->PlaceAtAbsoluteRect(Widget);
			canvas->SetModel(model);
			canvas->SetCameraPosition(Camera);
			UpdateContext tick{0.016f, 1.0};
			canvas->Update(tick);

			ResetViewports();
			Viewport& view = GetViewports().front();
			view.marginRect = view.fillRect = Widget;
			view.marginScale = view.fillScale = 1.0f;
			context.quadBatch = &batch;
			context.viewport = view;
		}

		~MapScene()
		{
			canvas.reset();
			model.reset();
			components.reset();
			level.collection.reset();
			level.world.reset();
			assets.reset();
		}

		void Draw()
		{
			batch.Begin();
			canvas->Draw(context);
			batch.End();
		}

		bench::SimulatorBenchLevel level{16, 16, 0.0f, [](ByteGrid&) {}};
		std::unique_ptr<AssetHandler> assets;
		std::shared_ptr<GameComponents> components;
		std::shared_ptr<WorldMapModel> model;
		std::unique_ptr<WorldMapRenderer> canvas;
		DiscardingBatch batch;
		DrawContext context;
	};

	void DrawMap(benchmark::State& state, int32_t graphLevels)
	{
		if (!bench::OpenGLReady())
		{
			state.SkipWithError("needs an OpenGL context, and so a display");
			return;
		}
		LoadWorldMap();
		MapScene scene(graphLevels);
		// The first frame looks the pictures up and makes the fog masks.
		scene.Draw();
		const int64_t before = bench::AllocationCount();
		const int64_t foggedBefore = scene.batch.fogged;
		for (auto _ : state)
		{
			scene.Draw();
			benchmark::ClobberMemory();
		}
		const double frames = double(state.iterations());
		state.counters["allocs"] = double(bench::AllocationCount() - before) / frames;
		state.counters["foggedLevels"] = double(scene.batch.fogged - foggedBefore) / frames;
	}

	void Draw60(benchmark::State& state) { DrawMap(state, LevelCount); }
	void Draw30Inside(benchmark::State& state) { DrawMap(state, LevelCount / 2); }

	BENCHMARK(Draw60)->Name("WorldMapDraw/60levels/ours")->Unit(benchmark::kMicrosecond);
	BENCHMARK(Draw30Inside)->Name("WorldMapDraw/60levels/30inside<=1.2")->Unit(benchmark::kMicrosecond);
}
