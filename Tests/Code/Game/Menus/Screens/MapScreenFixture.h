#pragma once

#include "Code/Game/Menus/Screens/GameMenusFixture.h"
#include "Code/Game/World/LevelGraphFixture.h"
#include "Common/Input/UserInput.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/WorldMapDefinition.h"
#include "Game/Definitions/WorldMapItemsDefinition.h"
#include "Game/Hud/WorldMapModel.h"
#include "Game/Hud/WorldMapRenderer.h"
#include "Game/Menus/Screens/MapScreen.h"
#include "Game/UI/ObjectiveList.h"
#include "Support/DefinitionParsing.h"

#include <string>

namespace vek::test
{
	// The map screen in the game menus over a layout with its canvas, its
	// objective list, its secrets label and the teleporter's name label (a
	// name tag of "Frames/ms_tag", the backdrop and the player icon are loaded
	// only with a texture handler, which the menus here lack), a crosshair of
	// 16 pixels whose hover cue is "ms_crosshair_hover", a world map of Zoom 2 with two
	// levels of 10 × 10 tiles, ms_left at (0, 0) and ms_right at (20, 5), so
	// at scale 1 the map's bounds are (0, 0) to (60, 30) and at scale 0.5
	// half that; the player is in ms_left. The mine levels ms_mine_a and
	// ms_mine_b lie in the area "ms_mines".
	class MapScreenFixture : public GameMenusFixture
	{
	protected:
		static constexpr const char* ScreenMap = R"(<Definition Name="screen_map" FrameCount="1">
				<Instance Name="mapcanvas_maparea" Definition="area"><Keyframe/></Instance>
				<Instance Name="objectivelist_main" Definition="box" X="600"><Keyframe/></Instance>
				<Instance Name="label_secrets" Definition="box" X="600" Y="300"><Keyframe/></Instance>
				<Instance Name="label_tube_name" Definition="box" X="300" Y="20"><Keyframe/></Instance>
			</Definition>)";

		virtual std::string Graph() const
		{
			return R"(
				level ms_left 10 10
				entity ms_spot 600 600
				level ms_right 10 10
			)";
		}

		std::string Layout() const override { return Without(R"(<Definition Name="screen_map" FrameCount="1"/>)", ScreenMap); }

		void SetUp() override
		{
			auto& factories = MenuTools::WidgetFactories();
			factories["mapcanvas"] = MenuTools::MakeFactory<WorldMapRenderer>();
			factories["objectivelist"] = MenuTools::MakeFactory<ObjectiveList>();
			GameMenusFixture::SetUp();
			game.world->levelState.levelGraph = ReadLevelGraph(Graph());
			game.world->levelState.currentLevel = &playing;
			game.persistent->level = InternString("ms_left");
			game.constants.worldMapCamera.panSpeed = 500.0f;
			game.constants.worldMapCamera.panSmoothing = 0.0f;
			screen = menus->mapScreen.get();
			// The model was made before the graph was there.
			screen->model->Rebuild();
		}

		void TearDown() override
		{
			if (game.world)
				game.world->levelState.currentLevel = nullptr;
			GameMenusFixture::TearDown();
		}

		// An input step then an update of the screen.
		void Frame(UserInput input, float seconds = 0.1f)
		{
			screen->HandleInput(input);
			UpdateContext context;
			context.timeStep = seconds;
			screen->Update(context);
		}

		static UserInput Held(const char* action)
		{
			UserInput input;
			input.actions[action].flags = ActionDigital | ActionDown;
			input.actions[action].value = 1.0f;
			return input;
		}
		static UserInput Pressed(const char* action)
		{
			UserInput input;
			input.actions[action].flags = ActionDigital | ActionDown | ActionPressed;
			input.actions[action].value = 1.0f;
			return input;
		}

		const fpVector2& Camera() const { return screen->panController.position; }

		LevelDefinition playing;
		MapScreen* screen = nullptr;

	private:
		// The program's tables hold the map and the mine levels for each case
		// alone: the suites after these (the bundle's own screens among them)
		// find no world map of levels they lack.
		static constexpr const char* Map = R"(<WorldMapDefinitions>
				<WorldMapItems Name="default"><Crosshair><Size>16</Size><Hover Cue="ms_crosshair_hover"/></Crosshair>
				<MapItem Name="backdrop"><Texture Name="default" File="Textures/WorldMap/ms_backdrop"/></MapItem>
				<MapItem Name="player_icon"><Texture Name="default" File="Textures/WorldMap/ms_player"/></MapItem>
				<TeleporterNameTag>
					<FrameTexture>Frames/ms_tag</FrameTexture><TextColor>0.2 0.4 0.6 0.8</TextColor>
				</TeleporterNameTag></WorldMapItems>
				<WorldMap Name="default">
					<LevelArea Name="ms_left"><TilePosition>0 0</TilePosition></LevelArea>
					<LevelArea Name="ms_right"><TilePosition>20 5</TilePosition></LevelArea>
					<Zoom>2</Zoom>
				</WorldMap>
			</WorldMapDefinitions>)";
		TableOverride<WorldMapDefinition> map_{Map};
		TableOverride<WorldMapItemsDefinition> mapItems_{Map};
		// Added to the test levels, not in their place.
		TableOverride<LevelDefinition> mineLevels_{R"(<LevelDefinitions>
				<Level Name="ms_mine_a"><AssetSet>a</AssetSet><AreaName>ms_mines</AreaName></Level>
				<Level Name="ms_mine_b"><AssetSet>a</AssetSet><AreaName>ms_mines</AreaName></Level>
			</LevelDefinitions>)"};
	};
}
