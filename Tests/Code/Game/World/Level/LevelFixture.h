#pragma once

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/ResourceTableDefinition.h"
#include "Game/State/QuestState.h"
#include "Game/World/Level/LevelGenerator.h"
#include "Game/World/Level/LevelTilemap.h"
#include "Game/World/PatchHandler.h"
#include "Game/World/WorldAssetTypes.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingFringeSets.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// A patch layer as the level editor would save it. Rows are strings of
	// digits, one palette index per character.
	struct LayerSpec
	{
		std::string name = "Foreground";
		std::string tileset = "Tiles/t.xml";
		float depth = 0.0f;
		iVector2 offset{0, 0};
		// "rock", "rock|x", "rock|xy": the tile name and its mirror flags.
		std::vector<std::string> palette{"", "rock"};
		std::vector<std::string> rows;
		// Raw entity elements.
		std::string entities;
		// Not a tile layer: no tileset, no tiles.
		bool tiles = true;
	};

	struct PatchSpec
	{
		std::string name;
		std::vector<LayerSpec> layers;
	};

	// A layer of width × height cells all of one palette index.
	inline LayerSpec Solid(int32_t width, int32_t height, char index = '1')
	{
		LayerSpec layer;
		layer.rows.assign(std::size_t(height), std::string(std::size_t(width), index));
		return layer;
	}

	// The level world's data in a temporary bundle: the tileset "Tiles/t.xml"
	// (0 empty, 1 "rock" solid, 2 "dirt" solid, 3 "bedrock" solid but not
	// embeddable, 4 "fill", 5 "air"), patchsets written per test, and the
	// definition tables the generators look names up in, read once per
	// process under names no other test uses.
	class LevelFixture : public GameComponentTypesFixture
	{
	protected:
		static void SetUpTestSuite()
		{
			GameComponentTypesFixture::SetUpTestSuite();
			static const bool loaded = LoadTables();
			(void)loaded;
		}

		LevelFixture()
		{
			PatchHandler::Clear();
			RegisterWorldAssetTypes(handler_);
			root_.Write("Bundle/Tiles/t.xml", R"(<Tileset><Tiles>
				<Tile Name="rock" Solid="true"/><Tile Name="dirt" Solid="true"/>
				<Tile Name="bedrock" Solid="true" CanEmbed="0"/><Tile Name="fill" Solid="true"/>
				<Tile Name="air"/></Tiles></Tileset>)");
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
		}
		~LevelFixture() override { PatchHandler::Clear(); }

		static std::string LayerXml(const LayerSpec& layer)
		{
			if (!layer.tiles)
				return "<EntityLayer><Name>" + layer.name + "</Name><Depth>" + std::to_string(layer.depth) +
					"</Depth><Entities>" + layer.entities + "</Entities></EntityLayer>";
			const std::size_t height = layer.rows.size();
			const std::size_t width = height ? layer.rows.front().size() : 0;
			std::string text = "<TileLayer><Name>" + layer.name + "</Name><Depth>" + std::to_string(layer.depth) +
				"</Depth><Tileset>" + layer.tileset + "</Tileset><TileMapSize>" + std::to_string(width) + " " +
				std::to_string(height) + "</TileMapSize><TileSize>120 120</TileSize><TileOffset>" +
				std::to_string(layer.offset.x) + " " + std::to_string(layer.offset.y) + "</TileOffset><TileMappings>";
			for (const std::string& entry : layer.palette)
			{
				const std::size_t bar = entry.find('|');
				const std::string flags = bar == std::string::npos ? "" : entry.substr(bar + 1);
				text += "<Mapping Name=\"" + entry.substr(0, bar) + "\" FlipX=\"" +
					(flags.find('x') != std::string::npos ? "1" : "0") + "\" FlipY=\"" +
					(flags.find('y') != std::string::npos ? "1" : "0") + "\"/>";
			}
			text += "</TileMappings><Tiles>";
			for (const std::string& row : layer.rows)
			{
				text += "<Row>";
				for (std::size_t k = 0; k < row.size(); ++k)
					text.append(k ? " " : "").append(std::to_string(row[k] - '0'));
				text += "</Row>";
			}
			return text + "</Tiles><Entities>" + layer.entities + "</Entities></TileLayer>";
		}

		// "Patchsets/<name>.le"; the cache is cleared, so the next read sees it.
		void WritePatchset(const std::string& name, const std::vector<PatchSpec>& patches)
		{
			std::string text = "<Patchset><Name>" + name + "</Name><Areas>";
			for (const PatchSpec& patch : patches)
			{
				text += "<Area><Name>" + patch.name + "</Name><Layers>";
				for (const LayerSpec& layer : patch.layers)
					text += LayerXml(layer);
				text += "</Layers></Area>";
			}
			root_.Write("Bundle/Patchsets/" + name + ".le", text + "</Areas></Patchset>");
			FileHandler::RemapBundles();
			PatchHandler::Clear();
		}

		// A level definition read from the children of its Level element, with
		// the patchset "p" as the default; kept for the fixture's lifetime.
		const LevelDefinition& Define(const std::string& children, const char* name = "lg_level")
		{
			LevelDefinition& definition = definitions_.emplace_back(ParseDefinition<LevelDefinition>(
				("<Level><AssetSet>a</AssetSet><Patchset>p</Patchset>" + children + "</Level>").c_str()));
			definition.name = InternString(name);
			return definition;
		}

		// Generates the level into tilemap_ over whatever it held.
		void Generate(const LevelDefinition& definition)
		{
			log_.Sink().Clear();
			LevelGenerator::Generate(&handler_, tilemap_, definition, quests_);
		}

		const TilemapLayer& Foreground() const
		{
			EXPECT_GE(tilemap_.foregroundIndex, 0);
			return *tilemap_.layers.at(std::size_t(tilemap_.foregroundIndex));
		}

		static uint16_t Cell(const TilemapLayer& layer, int32_t x, int32_t y)
		{
			return layer.cells[std::size_t(y) * std::size_t(layer.width) + std::size_t(x)];
		}

		LogCapture log_;
		TempFolder root_;
		AssetHandler handler_;
		RecordingFringeSets fringeSets_{handler_};
		QuestState quests_;
		std::deque<LevelDefinition> definitions_;
		LevelTilemap tilemap_;

	private:
		static bool LoadTables()
		{
			EXPECT_EQ(LoadTableFromText(DefinitionTable<QuestDefinition>::Instance(),
						  "<QuestDefinitions><Quest Name=\"lg_quest\"/></QuestDefinitions>"),
				std::vector<std::string>{});
			LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(), R"(<EntityDefinitions>
				<Entity Name="lg_crate"><Physics><Bounds>0;0;120;240</Bounds></Physics></Entity>
				<Entity Name="eg_ore"><Embedded/></Entity>
				<Entity Name="eg_gem"><Embedded/></Entity>
				<Entity Name="eg_d2"><Embedded/></Entity>
				<Entity Name="eg_d4"><Embedded/></Entity>
				<Entity Name="eg_d6"><Embedded/></Entity>
				<Entity Name="eg_plain"/>
				<Entity Name="eg_holder"><Embedded><SpecialType>placeholder</SpecialType>
					<PlaceholderGroup>holders</PlaceholderGroup></Embedded></Entity>
				<Entity Name="eg_stray"><Embedded><SpecialType>placeholder</SpecialType>
					<PlaceholderGroup>nowhere</PlaceholderGroup></Embedded></Entity>
				<Entity Name="eg_marker"><Embedded><SpecialType>do_not_spawn</SpecialType></Embedded></Entity>
				</EntityDefinitions>)");
			EXPECT_EQ(LoadTableFromText(DefinitionTable<ResourceTableDefinition>::Instance(), R"(<ResourceTableDefinitions>
				<ResourceTable Name="eg_table">
					<ResourceGroup Name="main" ScatterVariance="1"><Entry Name="eg_ore" Depth="0"/></ResourceGroup>
					<ResourceGroup Name="clusters" ScatterVariance="1">
						<Entry Name="eg_ore" Depth="0" ClusterSize="3"/></ResourceGroup>
					<ResourceGroup Name="empty"/>
					<ResourceGroup Name="holders">
						<Entry Name="eg_d2" Depth="2"/><Entry Name="eg_d4" Depth="4"/><Entry Name="eg_d6" Depth="6"/>
					</ResourceGroup>
				</ResourceTable></ResourceTableDefinitions>)"),
				std::vector<std::string>{});
			return true;
		}
	};
}
