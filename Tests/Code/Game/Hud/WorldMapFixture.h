#pragma once

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Code/Game/World/LevelGraphFixture.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/System/SystemComponents.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/WorldMapDefinition.h"
#include "Game/Definitions/WorldMapItemsDefinition.h"
#include "Game/Hud/WorldMapModel.h"
#include "Game/State/Persistent.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <memory>
#include <string>

namespace vek::test
{
	inline constexpr const char* WorldMapGraph = R"(
			level tg_plain 20 10
			door pa_east tg_twin tw_west 240 60
			door pa_north tg_hidden hd_south 600 60
			door pa_cave tg_cave cv_exit 960 600
			second-door pa_back tg_hidden hd_back 60 60
			teleporter tp_plain 360 360
			teleporter tp_twice 90 90
			entity pa_spot 480 240
			level tg_twin 10 10
			door tw_west tg_plain pa_east 0 600
			door tw_deep tg_deep dp_exit 600 600
			teleporter tp_twice 120 120
			level tg_hidden 8 8
			door hd_south tg_plain pa_north 120 840
			second-door hd_back tg_plain pa_back 60 60
			level tg_cave 6 6 cave
			door cv_exit tg_plain pa_cave 120 120
			door cv_down tg_deep dp_up 240 240
			level tg_deep 4 4 cave
			door dp_exit tg_twin tw_deep 60 60
			door dp_up tg_cave cv_down 60 60
		)";

	inline constexpr const char* WorldMapXml = R"(<WorldMapDefinitions>
			<WorldMapItems Name="default">
				<MapItem Name="door_icon">
					<Texture Name="default" File="Textures/WorldMap/door"/>
					<Texture Name="cave" File="Textures/WorldMap/door_cave"/>
					<Texture Name="done" File="Textures/WorldMap/door_done"/>
					<Origin>0.5 1</Origin>
				</MapItem>
				<MapItem Name="transport_tube_icon">
					<Texture Name="default" File="Textures/WorldMap/tube"/>
					<Origin>0.5 0.5</Origin>
					<Hover Origin="0.5 1" Scale="1.5"/>
				</MapItem>
				<MapItem Name="player_icon"><Texture Name="default" File="Textures/WorldMap/player"/></MapItem>
				<MapItem Name="player_cave_icon"><Texture Name="default" File="Textures/WorldMap/player_cave"/></MapItem>
				<MapItem Name="connection"><Texture Name="default" File="Textures/WorldMap/connection"/></MapItem>
				<MapItem Name="backdrop"><Texture Name="default" File="Textures/WorldMap/backdrop"/></MapItem>
				<MapItem Name="vignette"><Texture Name="default" File="Textures/WorldMap/vignette"/></MapItem>
				<Crosshair><CornerTexture>Textures/WorldMap/corner</CornerTexture><Size>16</Size></Crosshair>
				<TeleporterNameTag><FrameTexture></FrameTexture></TeleporterNameTag>
			</WorldMapItems>
			<WorldMap Name="default">
				<LevelArea Name="tg_plain"><TilePosition>3 2</TilePosition></LevelArea>
				<LevelArea Name="tg_twin"><TilePosition>30 2</TilePosition></LevelArea>
				<LevelArea Name="tg_hidden"><TilePosition>3 20</TilePosition></LevelArea>
				<LevelArea Name="wm_ghost"><TilePosition>50 50</TilePosition></LevelArea>
				<Zoom>8</Zoom>
				<TeleportNavigationOverrides>
					<Teleporter Name="tp_from">
						<Override Direction="1 0" ToTeleporter="tp_locked"/>
						<Override Direction="0 1" ToTeleporter="tp_far"/>
					</Teleporter>
				</TeleportNavigationOverrides>
			</WorldMap>
		</WorldMapDefinitions>)";

	// The world-map tables of the program, read once per process.
	inline void LoadWorldMapTables()
	{
		static const bool loaded = [] {
			EXPECT_EQ(LoadTableFromText(DefinitionTable<WorldMapDefinition>::Instance(), WorldMapXml),
				std::vector<std::string>{});
			EXPECT_EQ(LoadTableFromText(DefinitionTable<WorldMapItemsDefinition>::Instance(), WorldMapXml),
				std::vector<std::string>{});
			return true;
		}();
		(void)loaded;
	}

	// The world map over a graph our writer makes, placed by a world-map
	// record of Zoom 8 (so at scale 0.5 a tile is 4 map pixels and a world
	// unit 1/30 of one):
	//
	//   tg_plain  (3, 2)   20 × 10 tiles; doors to tg_twin, tg_hidden, tg_cave, and
	//                      one to tg_hidden in its second list
	//   tg_twin   (30, 2)  10 × 10 tiles; a door back, one to the cave tg_deep
	//   tg_hidden (3, 20)  8 × 8 tiles, never visited
	//   wm_ghost  (50, 50) named by the map, missing from the graph
	//   tg_cave, tg_deep   caves, not on the map
	//
	// The tables are the program's, read once per process.
	class WorldMapFixture : public SimulatorTestWorld
	{
	protected:
		static void SetUpTestSuite()
		{
			SimulatorTestWorld::SetUpTestSuite();
			LoadWorldMapTables();
		}

		WorldMapFixture()
		{
			Level().levelGraph = ReadLevelGraph(WorldMapGraph);
			Level().tileFlags.Resize({20, 10});
			Level().currentLevel = &playing_;
			World().persistent->level = InternString("tg_plain");
		}

		~WorldMapFixture() override { Level().currentLevel = nullptr; }

		// The components without a texture handler unless the suite gives one.
		GameComponents& Components(const SystemComponents& system = SystemComponents())
		{
			if (!components_)
				components_ = std::make_shared<GameComponents>(
					system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), World(), Collection());
			return *components_;
		}

		std::shared_ptr<WorldMapModel> MakeModel(float scale = 0.5f)
		{
			return std::make_shared<WorldMapModel>(Components(), scale);
		}

		Persistent& Profile() { return *World().persistent; }

		static mapped_const_string_ref N(const char* text) { return InternString(text); }

		LogCapture log_;
		LevelDefinition playing_;
		std::shared_ptr<GameComponents> components_;
	};
}
