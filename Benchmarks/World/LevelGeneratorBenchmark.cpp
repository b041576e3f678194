// Stitching a level of 400 × 300 tiles from 20 patches, and scattering its
// resources, against a plain loop that writes the same cells through the same
// palettes. The patchsets are cached before timing, as in a game where the
// previous level loaded them. The goal: within 3 times the plain loop.

#include "Common/Engine/AssetHandler.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/ResourceTableDefinition.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/State/QuestState.h"
#include "Game/World/Level/EmbeddedGenerator.h"
#include "Game/World/Level/LevelGenerator.h"
#include "Game/World/PatchHandler.h"
#include "Game/World/Tileset.h"
#include "Game/World/WorldAssetTypes.h"
#include "Posix/Engine/FileHandler.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
	constexpr int Columns = 5;
	constexpr int Rows = 4;
	constexpr int PatchWidth = 80;
	constexpr int PatchHeight = 75;
	const char* const Palette[] = {"", "rock", "dirt", "bedrock", "air", "rock"};

	std::string TileLayer(const char* name, float depth, int seed)
	{
		std::string text = std::string("<TileLayer><Name>") + name + "</Name><Depth>" + std::to_string(depth) +
			"</Depth><Tileset>Tiles/bench.xml</Tileset><TileMapSize>" + std::to_string(PatchWidth) + " " +
			std::to_string(PatchHeight) + "</TileMapSize><TileOffset>0 0</TileOffset><TileMappings>";
		for (int i = 0; i < 6; ++i)
			text += std::string("<Mapping Name=\"") + Palette[i] + "\" FlipX=\"" + (i == 5 ? "1" : "0") + "\"/>";
		text += "</TileMappings><Tiles>";
		for (int r = 0; r < PatchHeight; ++r)
		{
			text += "<Row>";
			for (int k = 0; k < PatchWidth; ++k)
				text.append(k ? " " : "").append(std::to_string((r * 7 + k * 3 + seed) % 11 % 6));
			text += "</Row>";
		}
		return text + "</Tiles></TileLayer>";
	}

	// A handler that writes nothing, so that the generators' INFO lines cost
	// what they cost in the game. The log's handler is one program-wide
	// pointer that the level graph benchmark sets without asking: this one is
	// owned here (never lost when replaced) and taken out of the pointer when
	// it goes at exit, so nothing logs through a deleted handler.
	void QuietLog()
	{
		struct Holder
		{
			Holder() : handler(std::make_unique<vek::LogHandler>([] { return std::uint64_t(0); }, false))
			{
				if (!vek::LogHandler::Instance())
					vek::LogHandler::SetInstance(handler.get());
			}
			~Holder()
			{
				if (vek::LogHandler::Instance() == handler.get())
					vek::LogHandler::SetInstance(nullptr);
			}
			std::unique_ptr<vek::LogHandler> handler;
		};
		static Holder holder;
	}

	std::string PatchId(int column, int row)
	{
		return std::string("p").append(std::to_string(row * Columns + column));
	}

	// The bundle, the tables and the cached patchsets of the level. Made and
	// destroyed inside each run of a benchmark, so nothing of it outlives the
	// program-wide caches and tables it fills (they live until exit).
	struct Fixture
	{
		Fixture()
		{
			root = std::filesystem::temp_directory_path() / ("vek_level_bench_" + std::to_string(::getpid()));
			Write("Bundle/Tiles/bench.xml", R"(<Tileset><Tiles><Tile Name="rock" Solid="true"/>
				<Tile Name="dirt" Solid="true"/><Tile Name="bedrock" Solid="true" CanEmbed="0"/><Tile Name="air"/>
				</Tiles></Tileset>)");
			std::string patchset = "<Patchset><Name>level_bench</Name><Areas>";
			for (int i = 0; i < Columns * Rows; ++i)
				patchset += "<Area><Name>area" + std::to_string(i) + "</Name><Layers>" + TileLayer("Back", 1.0f, i + 5) +
					TileLayer("Foreground", 0.0f, i) + "</Layers></Area>";
			Write("Bundle/Patchsets/level_bench.le", patchset + "</Areas></Patchset>");

			std::string patches;
			for (int row = 0; row < Rows; ++row)
				for (int column = 0; column < Columns; ++column)
				{
					patches += "<Patch Name=\"area" + std::to_string(row * Columns + column) + "\" Id=\"" +
						PatchId(column, row) + "\" DepthOffset=\"" + std::to_string(row) + "\"";
					if (column > 0)
						patches += " AlignTo=\"" + PatchId(column - 1, row) + "\" Side=\"e\"";
					else if (row > 0)
						patches += " AlignTo=\"" + PatchId(0, row - 1) + "\" Side=\"s\"";
					patches += "><PlacedResource Name=\"bench_gem\" Count=\"5\" Range=\"10\" Center=\"0.5\"/></Patch>";
				}
			pugi::xml_document document;
			document.load_string(("<Level Name=\"bench\"><AssetSet>a</AssetSet><Patchset>level_bench</Patchset>"
								  "<ForegroundFiller>rock</ForegroundFiller><ResourceTable>bench</ResourceTable>"
								  "<ResourceGroup>ores</ResourceGroup><DepthTierLength>30</DepthTierLength>"
								  "<ResourceDensity Constant=\"0.02\" Linear=\"0.004\"/><Patches>" +
				patches + "</Patches></Level>")
									 .c_str());
			level.Parse(document.document_element());
			level.name = vek::InternString("bench");

			Write("Bundle/Definitions/quests.xml", "<QuestDefinitions><Quest Name=\"bench_quest\"/></QuestDefinitions>");
			Write("Bundle/Definitions/entities.xml", R"(<EntityDefinitions>
				<Entity Name="bench_ore"><Embedded/></Entity><Entity Name="bench_gem"><Embedded/></Entity>
				</EntityDefinitions>)");
			Write("Bundle/Definitions/resources.xml", R"(<ResourceTableDefinitions><ResourceTable Name="bench">
				<ResourceGroup Name="ores" ScatterVariance="2"><Entry Name="bench_ore" Depth="0" ClusterSize="3"/>
				<Entry Name="bench_gem" Depth="4" ClusterSize="2"/><Entry Name="bench_ore" Depth="8"/></ResourceGroup>
				</ResourceTable></ResourceTableDefinitions>)");
			// The file roots are program-wide and another benchmark's fixture may
			// have set them: they are put back when this one goes.
			previousBundle = vek::FileHandler::GetRootFolder(vek::FileHandler::RootPath::Bundle);
			previousSave = vek::FileHandler::GetRootFolder(vek::FileHandler::RootPath::SaveData);
			vek::FileHandler::Initialize((root / "Bundle").string(), (root / "Save").string());
			// The tables and the component types are the program's: read once.
			static const bool loaded = [] {
				QuietLog();
				vek::ECComponentType::ResetRegistration();
				vek::RegisterGameComponentTypes();
				vek::ECComponentType::FinalizeRegistration();
				vek::DefinitionTable<vek::QuestDefinition>::Instance().ParseFile("Definitions/quests.xml");
				vek::DefinitionTable<vek::EntityDefinition>::Instance().ParseFile("Definitions/entities.xml");
				vek::DefinitionTable<vek::ResourceTableDefinition>::Instance().ParseFile("Definitions/resources.xml");
				return true;
			}();
			(void)loaded;

			assets = std::make_unique<vek::AssetHandler>();
			vek::RegisterWorldAssetTypes(*assets);
			quests = std::make_unique<vek::QuestState>();
			vek::PatchHandler::Clear();
			vek::PatchHandler::LoadPatchset("level_bench");
		}

		~Fixture()
		{
			vek::PatchHandler::Clear();
			quests.reset();
			assets.reset();
			if (!previousBundle.empty())
				vek::FileHandler::Initialize(previousBundle, previousSave);
			std::filesystem::remove_all(root);
		}

		void Write(const std::string& relative, const std::string& text) const
		{
			const std::filesystem::path path = root / relative;
			std::filesystem::create_directories(path.parent_path());
			std::ofstream(path, std::ios::binary) << text;
		}

		std::filesystem::path root;
		std::string previousBundle;
		std::string previousSave;
		vek::LevelDefinition level;
		std::unique_ptr<vek::AssetHandler> assets;
		std::unique_ptr<vek::QuestState> quests;
	};

	void LevelGeneration(benchmark::State& state)
	{
		Fixture fixture;
		for (auto _ : state)
		{
			vek::LevelTilemap tilemap;
			vek::LevelGenerator::Generate(fixture.assets.get(), tilemap, fixture.level, *fixture.quests);
			vek::EmbeddedTileMap embedded;
			vek::EmbeddedGenerator::Generate(tilemap, embedded);
			benchmark::DoNotOptimize(embedded.size());
		}
	}
	BENCHMARK(LevelGeneration)->Name("LevelGeneration/ours")->Unit(benchmark::kMillisecond);

	// The stitching alone, whose work is the plain loop's plus the filling.
	void LevelStitching(benchmark::State& state)
	{
		Fixture fixture;
		for (auto _ : state)
		{
			vek::LevelTilemap tilemap;
			vek::LevelGenerator::Generate(fixture.assets.get(), tilemap, fixture.level, *fixture.quests);
			benchmark::DoNotOptimize(tilemap.layers.size());
		}
	}
	BENCHMARK(LevelStitching)->Name("LevelStitching/ours")->Unit(benchmark::kMillisecond);

	// The same patch layers written into level-sized layers through their
	// palettes, resolved once per layer, and nothing else.
	void PlainPaletteLoop(benchmark::State& state)
	{
		Fixture fixture;
		const auto tileset = fixture.assets->Get<vek::Tileset>(vek::InternString("Tiles/bench.xml"));
		const int width = Columns * PatchWidth;
		const int height = Rows * PatchHeight;
		for (auto _ : state)
		{
			std::vector<std::unique_ptr<uint16_t[]>> layers;
			for (int l = 0; l < 2; ++l)
				layers.push_back(std::make_unique_for_overwrite<uint16_t[]>(std::size_t(width) * std::size_t(height)));
			for (int row = 0; row < Rows; ++row)
				for (int column = 0; column < Columns; ++column)
				{
					const vek::Patchset::Patch* patch =
						vek::PatchHandler::GetPatch("level_bench", "area" + std::to_string(row * Columns + column));
					for (std::size_t l = 0; l < patch->layers.size(); ++l)
					{
						const vek::Patchset::Layer& layer = *patch->layers[l];
						uint16_t palette[256] = {};
						for (std::size_t i = 0; i < layer.mappings.size(); ++i)
						{
							int32_t index = 0;
							tileset->FindTile(layer.mappings[i].name, index);
							palette[i] = uint16_t((layer.mappings[i].flipX ? 2048 : 0) + index);
						}
						uint16_t* out = layers[l].get();
						const unsigned char* tiles = layer.tiles.get();
						for (int r = 0; r < PatchHeight; ++r)
							for (int k = 0; k < PatchWidth; ++k)
								out[std::size_t(row * PatchHeight + r) * std::size_t(width) +
									std::size_t(column * PatchWidth + k)] = palette[tiles[r * PatchWidth + k]];
					}
				}
			benchmark::DoNotOptimize(layers.front()[0]);
		}
	}
	BENCHMARK(PlainPaletteLoop)->Name("LevelGeneration/plain_loop<=3")->Unit(benchmark::kMillisecond);
	BENCHMARK(PlainPaletteLoop)->Name("LevelStitching/plain_loop<=3")->Unit(benchmark::kMillisecond);
}
