/*
 * Checks what happens when a Game or a bare GameWorld goes away: the order in which the parts are
 * deleted, the end of the debug draw, and a world that never got persistent state or menus.
 * Deletions are seen through the call recorder or a counter.
 */
#include "Code/Game/GameFixture.h"
#include "Common/Engine/Debug/DebugDraw.h"
#include "Game/Core/GameWorld.h"
#include "Game/Game.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Support/CountingLevelFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class GameLifetimeTest : public test::GameFixture
		{};

		TEST_F(GameLifetimeTest, DeletingTheGameResetsTheFaderFirstThenThePartsInOrder)
		{
			game_.MakeGame().OnLevelEntered();
			// Drops the calls of the start, so that what is recorded from here on belongs to the
			// teardown.
			game_.calls.Clear();
			game_.game.reset();

			std::vector<std::string> deletions;
			for (const std::string& name : game_.calls.Names())
				if (name == "reset fader" || name.starts_with("delete "))
					deletions.push_back(name);
			// Also guards the range below, which reads the first five entries.
			ASSERT_GE(deletions.size(), 4u + 54u);
			EXPECT_EQ(std::vector<std::string>(deletions.begin(), deletions.begin() + 5),
				(std::vector<std::string>{"reset fader", "delete RumbleHandler", "delete Audiolizer",
					"delete Visualizer", "delete FlyMovement"}));
			EXPECT_EQ(deletions.back(), "delete Debug");
		}

		TEST_F(GameLifetimeTest, TheDebugDrawLivesExactlyAsLongAsTheGame)
		{
			// Removes one that may be left over, so the next check proves the game made its own.
			DestroyDebugDraw();
			game_.MakeGame();
			EXPECT_TRUE(HasDebugDraw());
			game_.game.reset();
			EXPECT_FALSE(HasDebugDraw());
		}

		TEST_F(GameLifetimeTest, WorldWithoutPersistentStateOrMenusGoesCleanly)
		{
			// Declared outside the block, because the handler still counts into it while the world
			// is being destroyed.
			int destroyed = 0;
			{
				GameWorld world(game_.system, game_.fader);
				ASSERT_NE(world.levelState.particles, nullptr);
				// Replacing the particle handler deletes the one the world made.
				world.levelState.particles = std::make_unique<test::CountingParticleHandler>(destroyed);
				// Firing the store hook with nobody listening does nothing.
				world.storeEvent.Fire();
				EXPECT_EQ(world.persistent, nullptr);
				EXPECT_EQ(world.menus.gameMenus, nullptr);
			}
			EXPECT_EQ(destroyed, 1);
		}
	}
}
