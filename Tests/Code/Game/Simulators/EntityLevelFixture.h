#pragma once

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestGameWorld.h"

#include <memory>

namespace vek::test
{
	// A 50 × 20 tile level with the real birth, entity and cell simulators
	// among recording stand-ins, and the entity types the tests of the three
	// spawn, all named "el_…" (plus the two editor-shape types):
	//   el_plain      persistent, nothing else
	//   el_temp       not persistent
	//   el_always     "AlwaysUpdate", not persistent
	//   el_box        a block body of bounds (0, 0, 30, 10)
	//   el_rounder    physics with "RoundDirection"
	//   el_orb        a pickup of "OrbVelocity" 300 with a body
	//   el_bare       nothing: a pickup or text type without its component
	//   el_text       a text component
	//   el_pool       combine group "pool"; el_pool_v the same group kind,
	//                 vertical only; el_pool_thin "MaxBoundsThickness" 30
	//   el_flash      an effect; el_char a rigid character of file "hero.rc"
	//   el_door       a door of "ExitWalkTime" 0.5 with editor and minimap
	//   el_area       a texture cell component of bounds (0, 0, 100, 100)
	//   el_shot       a projectile; el_freeze a cutscene freeze of "Enable" 0
	//   el_ore        embedded; el_blocker embedded, "blocking_entity"
	//   el_filtered   filtered out by the upgrade "el_upgrade"
	class EntityLevelFixture : public GameComponentTypesFixture
	{
	protected:
		static void SetUpTestSuite()
		{
			GameComponentTypesFixture::SetUpTestSuite();
			// Loaded before the fixture's log capture exists: the loading
			// captures the log of its own.
			TestGameWorld::LoadTestLevels();
			static const bool loaded = [] {
				EXPECT_EQ(LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(), R"(<EntityDefinitions>
					<Entity Name="el_plain"/>
					<Entity Name="el_temp" Persistent="false"/>
					<Entity Name="el_always" Persistent="false" AlwaysUpdate="true"/>
					<Entity Name="el_box"><Physics><CollisionType>block</CollisionType><Bounds>0;0;30;10</Bounds></Physics></Entity>
					<Entity Name="el_rounder"><Physics><RoundDirection>true</RoundDirection></Physics></Entity>
					<Entity Name="el_orb"><Physics/><Pickup><OrbVelocity>300</OrbVelocity></Pickup></Entity>
					<Entity Name="el_bare" Persistent="false"/>
					<Entity Name="el_text"><Text/></Entity>
					<Entity Name="el_pool" Persistent="false"><Combine><Group>pool</Group></Combine></Entity>
					<Entity Name="el_pool_v" Persistent="false"><Combine><Group>poolv</Group>
						<ExpandMode>vertical</ExpandMode></Combine></Entity>
					<Entity Name="el_pool_thin" Persistent="false"><Combine><Group>thin</Group>
						<MaxBoundsThickness>30</MaxBoundsThickness></Combine></Entity>
					<Entity Name="el_flash"><Effect/></Entity>
					<Entity Name="el_char"><RigidCharacter><File>hero.rc</File></RigidCharacter></Entity>
					<Entity Name="el_door" Persistent="false"><Door><ExitWalkTime>0.5</ExitWalkTime></Door>
						<Editor/><Minimap/></Entity>
					<Entity Name="el_area"><Cell><CollisionType>texture</CollisionType><Bounds>0;0;100;100</Bounds></Cell></Entity>
					<Entity Name="el_shot"><Physics/><Projectile/></Entity>
					<Entity Name="el_freeze"><CutsceneFreeze Enable="false"/></Entity>
					<Entity Name="el_ore"><Embedded/></Entity>
					<Entity Name="el_blocker"><Embedded><SpecialType>blocking_entity</SpecialType></Embedded></Entity>
					<Entity Name="el_filtered" Persistent="false"><Filter><Upgrade>el_upgrade</Upgrade></Filter></Entity>
					<Entity Name="player_start"/>
					<Entity Name="explored_fow" Persistent="false"/>
					<Entity Name="editorshape_point" Persistent="false"><EditorShape/></Entity>
					<Entity Name="editorshape_rectangle" Persistent="false"><EditorShape/></Entity>
					</EntityDefinitions>)"),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(),
							  "<UpgradeDefinitions><Upgrade Name=\"el_upgrade\"><Tier/></Upgrade></UpgradeDefinitions>"),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
		}

		EntityLevelFixture()
		{
			game_.fakes.overrides.birth = nullptr;
			game_.world = std::make_unique<GameWorld>(game_.system, game_.fader);
			GameWorld& world = *game_.world;
			world.persistent = game_.persistent;
			LevelState& level = world.levelState;
			auto layer = std::make_shared<TilemapLayer>();
			layer->width = 50;
			layer->height = 20;
			// The grid's area does not follow the layer's own position.
			layer->x = 3;
			layer->y = 2;
			level.level.layers.push_back(layer);
			level.level.foregroundIndex = 0;
			level.level.definition = &levelDefinition_;
			level.currentLevel = &levelDefinition_;
			level.tileFlags.Resize({50, 20});
			level.camera.visibleWorldRect = fpRect{0.0f, 0.0f, 1200.0f, 720.0f};
			game_.constants.updateExtentOutsideScreen = 100.0f;
			game_.collection = std::make_unique<SimulatorCollection>(world);
			game_.calls.Clear();
		}

		LevelState& Level() { return game_.world->levelState; }
		EntitySystem& System() { return Level().entitySystem; }
		BirthSimulator& Birth() { return game_.collection->GetBirthSimulator(); }
		EntitySimulator& Entities() { return game_.collection->GetEntitySimulator(); }
		CellSimulator& Cells() { return game_.collection->GetCellSimulator(); }

		Entity* Spawn(const char* type, fpVector2 position = {0.0f, 0.0f}, fpVector2 direction = {1.0f, 0.0f})
		{
			return Birth().SpawnEntity(InternString(type), position, direction);
		}

		// The ids of this step's update list, in order.
		std::vector<EntityId> Listed()
		{
			std::vector<EntityId> ids;
			for (const ComponentList::Entry& entry : *Level().updateList)
				ids.push_back(entry.id);
			return ids;
		}

		LogCapture log_;
		LevelDefinition levelDefinition_;
		TestGameWorld game_;
	};
}
