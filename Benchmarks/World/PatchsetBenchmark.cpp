/*
 * Builds one large patchset as text, writes it into a bundle under the temporary folder and times
 * two benchmarks on the same bytes: a bare pugixml parse and vek::Patchset::Load. Both take their
 * data from Files(), whose static fixture is built on the first call, so generation, the disk
 * write and FileHandler::Initialize stay outside the timed loops. Both report bytes processed from
 * the same text size, so their throughputs compare directly.
 */
#include "Game/World/Patchset.h"
#include "Posix/Engine/FileHandler.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

// Reading a large patchset against what pugixml alone takes to parse the same
// bytes. Goal: the reader's own work (rows, entities, properties, queries)
// keeps the whole load within twice the parse.
namespace
{
	// 50 areas of 100 by 60 tiles make 300000 tile values, and the 2000 entities spread evenly at
	// 40 to an area. EntityCount has to stay a multiple of AreaCount, since the integer division
	// in GeneratePatchset drops a remainder.
	constexpr int AreaCount = 50;
	constexpr int Width = 100;
	constexpr int Height = 60;
	constexpr int EntityCount = 2000;

	// Cycles through five variants by n % 5, so each makes up a fifth of the entities. Ids are n +
	// 1; the TargetId of 1 in the script variant therefore names the first crate.
	std::string Entity(int n)
	{
		const std::string id = std::to_string(n + 1);
		// The moduli are the area's extent, 100 tiles of 120 across and 60 of 120 down, so
		// positions stay inside it. Entity 1999 lands at 13993 % 12000 = 1993 and 5997.
		const std::string position = "<Position>" + std::to_string(n * 7 % 12000) + " " + std::to_string(n * 3 % 7200) +
			"</Position>";
		switch (n % 5)
		{
		case 0:
			return "<CustomEntity><Id>" + id + "</Id><Definition>crate</Definition><Name>crate" + id + "</Name>" +
				position + "<Scale>-1 1</Scale><Property><Name>Loot</Name><Value>gold</Value></Property>"
						   "<Property><Name>Count</Name><Value>3</Value></Property></CustomEntity>";
		case 1:
			return "<ShapeEntity><Name>zone" + id + "</Name><Id>" + id + "</Id>" + position +
				"<Shape>Rectangle</Shape><ShapeDataValue>240 120</ShapeDataValue></ShapeEntity>";
		case 2:
			return "<ScriptEntity><Id>" + id + "</Id><Name>script" + id + "</Name><Definition>trigger</Definition>"
				"<Area>0 0 240 240</Area><Connections><Connection><SourceContact>out</SourceContact>"
				"<TargetContact>in</TargetContact><TargetId>1</TargetId></Connection></Connections></ScriptEntity>";
		case 3:
			return "<TextureEntity>" + position + "<Origin>0 0 0.5 0.5</Origin><Size>64 64</Size>"
				"<AssetName>Props\\lamp.png</AssetName></TextureEntity>";
		default:
			return "<CustomEntity><Id>" + id + "</Id><Definition>ambient_sound</Definition><Name>hum" + id + "</Name>" +
				position + "<Property><Name>Cue</Name><Value>cave_hum</Value></Property>"
						   "<Property><Name>Range</Name><Value>600</Value></Property></CustomEntity>";
		}
	}

	std::string GeneratePatchset()
	{
		// One row text serves the whole file: k * 7 % 5 runs 0, 2, 4, 1, 3 and repeats, so it uses
		// each of the five mappings and never the same one twice in a row.
		std::string row;
		for (int k = 0; k < Width; ++k)
		{
			if (k > 0)
				row += ' ';
			row += std::to_string(k * 7 % 5);
		}
		std::string text = "<Patchset><Name>bench</Name><Areas>";
		// Counts on across the areas, so ids do not repeat from one area to the next.
		int entity = 0;
		for (int a = 0; a < AreaCount; ++a)
		{
			text += "<Area><Name>area" + std::to_string(a) + "</Name><Layers><TileLayer><Name>Foreground</Name>"
				"<Depth>0</Depth><Tileset>Tiles/mine.xml</Tileset><TileMapSize>" + std::to_string(Width) + " " +
				std::to_string(Height) + "</TileMapSize><TileSize>120 120</TileSize><TileOffset>0 0</TileOffset>"
				"<TileMappings><Mapping Name=\"\"/><Mapping Name=\"rock\"/><Mapping Name=\"dirt\"/>"
				"<Mapping Name=\"bedrock\"/><Mapping Name=\"sinkstone\"/></TileMappings><Tiles>";
			for (int r = 0; r < Height; ++r)
				text += "<Row>" + row + "</Row>";
			text += "</Tiles><Entities>";
			for (int e = 0; e < EntityCount / AreaCount; ++e)
				text += Entity(entity++);
			text += "</Entities></TileLayer></Layers></Area>";
		}
		return text + "</Areas></Patchset>";
	}

	// The generated file in a bundle of its own under the temporary folder.
	struct Fixture
	{
		Fixture()
		{
			root = std::filesystem::temp_directory_path() / ("vek_patchset_bench_" + std::to_string(::getpid()));
			std::filesystem::create_directories(root / "Bundle/Patchsets");
			text = GeneratePatchset();
			// The stream is a temporary, flushed and closed at the end of this statement, before a
			// benchmark can load the file. Binary mode keeps the bytes on disk equal to text.
			std::ofstream(root / "Bundle/Patchsets/bench.le", std::ios::binary) << text;
			vek::FileHandler::Initialize((root / "Bundle").string(), (root / "Save").string());
		}
		~Fixture() { std::filesystem::remove_all(root); }

		std::filesystem::path root;
		std::string text;
	};

	Fixture& Files()
	{
		static Fixture fixture;
		return fixture;
	}

	void PugixmlParseOnly(benchmark::State& state)
	{
		const std::string& text = Files().text;
		for (auto _ : state)
		{
			// As the document does: a buffer of the file's bytes, parsed in place.
			auto bytes = std::make_unique_for_overwrite<char[]>(text.size());
			// Parsing in place writes into the buffer, so each iteration needs a fresh copy, whose
			// cost is part of the measured time. The buffer is declared before the document so
			// that it outlives it.
			std::memcpy(bytes.get(), text.data(), text.size());
			pugi::xml_document document;
			benchmark::DoNotOptimize(document.load_buffer_inplace(bytes.get(), text.size()));
		}
		state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
	}
	BENCHMARK(PugixmlParseOnly)->Name("PatchsetLoad/pugixml_parse<=2")->Unit(benchmark::kMillisecond);

	void PatchsetLoad(benchmark::State& state)
	{
		const std::string& text = Files().text;
		for (auto _ : state)
			benchmark::DoNotOptimize(vek::Patchset::Load("Patchsets/bench.le"));
		state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
	}
	BENCHMARK(PatchsetLoad)->Name("PatchsetLoad/ours")->Unit(benchmark::kMillisecond);
}
