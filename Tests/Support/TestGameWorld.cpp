/*
 * Sets up the global state that game code reads, then builds either a bare world with its
 * simulators or a whole game on top of it. The constructor fills the definition tables, points the
 * current constants at its own member and prepares the debug draw and viewport. BuildWorld and
 * MakeGame both start from the one persistent state, so a level chosen with EnterLevel counts only
 * for what is built afterwards.
 */
#include "Support/TestGameWorld.h"

#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/Graphics/Viewport.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

namespace vek::test
{
	void TestGameWorld::LoadTestLevels()
	{
		// The static initialiser runs on the first call only, so later fixtures reuse the filled
		// tables instead of loading the same names again.
		static const bool loaded = [] {
			const auto level = [](const char* name, const char* display, const char* more) {
				return std::string("<Level Name=\"") + name + "\"><AssetSet>a</AssetSet><DisplayNameStringId>" +
					display + "</DisplayNameStringId>" + more + "</Level>";
			};
			const std::string levels = "<LevelDefinitions>" +
				level("tg_plain", "area_plain", "<SaveOnEnter>false</SaveOnEnter>") +
				level("tg_twin", "area_plain", "<SaveOnEnter>false</SaveOnEnter>") +
				level("tg_hidden", "area_hidden",
					"<HideNameInitially>true</HideNameInitially><SaveOnEnter>false</SaveOnEnter>") +
				level("tg_saving", "area_saving", "<SaveOnEnter>true</SaveOnEnter>") +
				level("tg_cave", "area_cave",
					"<IsChallengeCave>true</IsChallengeCave><SaveOnEnter>false</SaveOnEnter>") +
				"</LevelDefinitions>";
			EXPECT_EQ(LoadTableFromText(DefinitionTable<LevelDefinition>::Instance(), levels),
				std::vector<std::string>{});
			// A persistent state needs at least one quest definition.
			EXPECT_EQ(LoadTableFromText(DefinitionTable<QuestDefinition>::Instance(),
						  "<QuestDefinitions><Quest Name=\"tg_quest\"/></QuestDefinitions>"),
				std::vector<std::string>{});
			EXPECT_EQ(LoadTableFromText(DefinitionTable<MenuDefinition>::Instance(),
						  "<MenuDefinitions><MenuDefinition Name=\"default\"/></MenuDefinitions>"),
				std::vector<std::string>{});
			return true;
		}();
		(void)loaded;
	}

	TestGameWorld::TestGameWorld()
	{
		LoadTestLevels();
		persistent = std::make_shared<Persistent>();
		Constants::Current = &constants;
		CreateDebugDraw(nullptr, nullptr);
		ResetViewports();
		Viewport& view = GetViewports().front();
		view.marginRect = fpRect{0.0f, 0.0f, 1280.0f, 720.0f};
		view.fillRect = view.marginRect;
		EnterLevel("tg_plain");
	}

	TestGameWorld::~TestGameWorld()
	{
		// The constants and debug draw go last, because the objects above them may still use both
		// while being destroyed.
		game.reset();
		collection.reset();
		world.reset();
		DestroyDebugDraw();
		Constants::Current = nullptr;
	}

	void TestGameWorld::BuildWorld()
	{
		// The collection was built over the old world, so it has to go before that world does.
		game.reset();
		collection.reset();
		world.reset();
		// A game takes the debug draw with it; the world's simulators still ask.
		if (!HasDebugDraw())
			CreateDebugDraw(nullptr, nullptr);
		world = std::make_unique<GameWorld>(system, fader);
		world->persistent = persistent;
		world->levelState.currentLevel = DefinitionTable<LevelDefinition>::Instance().Find(persistent->level);
		collection = std::make_unique<SimulatorCollection>(*world);
	}

	Game& TestGameWorld::MakeGame(bool loadedFromSave, std::shared_ptr<Snapshot> snapshot)
	{
		// Assignment alone would construct the new game first and destroy the old one after it,
		// and the old one's end would take away the debug draw the new one relies on.
		game.reset();
		game = std::make_unique<Game>(system, fader, persistent, loadedFromSave, std::move(snapshot));
		return *game;
	}
}
