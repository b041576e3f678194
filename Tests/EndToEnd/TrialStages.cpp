#include "TrialStages.h"

#include "CaveStages.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/World/Level/LevelState.h"
#include "QuestStages.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace vek::test
{
	namespace
	{
		constexpr float TileSize = 120.0f;
		// Close enough to a column's middle that a hole one tile wide lets the
		// player drop through.
		constexpr float InTheColumn = 20.0f;

		const char* const OreCave = "ore_cave";
		const char* const TrialDoor = "to_trial";
		const char* const TrialGoal = "trial_goal";
		const char* const TrialObjective = "clear_trial_cave";
		const char* const TrialExit = "trial_exit";

		float ColumnMiddle(std::int32_t x) { return float(x) * TileSize + TileSize / 2.0f; }
		std::int32_t ColumnOf(float x) { return std::int32_t(std::floor(x / TileSize)); }
		std::int32_t RowOf(float y) { return std::int32_t(std::floor(y / TileSize)); }

		// The floor the player stands on (none in the air): the tile under the
		// feet and the columns either side that the player walks to without
		// digging (open above a solid floor).
		struct Footing
		{
			iVector2 under;
			std::int32_t left = 0;
			std::int32_t right = 0;
			float middle = 0.0f;
		};

		std::optional<Footing> ReadFooting()
		{
			const Ingame* game = PlayingGame();
			const std::optional<iVector2> under = TileUnderFeet();
			const std::optional<fpVector2> middle = PlayerMiddle();
			if (game == nullptr || !under || !middle)
				return std::nullopt;
			LevelState& level = game->GetGame()->GetWorld().levelState;
			const PlayerComponent* player = level.GetPlayerComponent();
			if (player == nullptr || player->movement == nullptr || !player->movement->onGround)
				return std::nullopt;
			const auto walkable = [&level, row = under->y](std::int32_t x) {
				return !level.IsSolidTile(x, row - 1) && level.IsSolidTile(x, row);
			};
			Footing footing{*under, under->x, under->x, middle->x};
			while (walkable(footing.left - 1))
				--footing.left;
			while (walkable(footing.right + 1))
				++footing.right;
			return footing;
		}

		// Down through the level, room by room, until the player stands on
		// the floor under the target's tile: on each floor to its column
		// nearest the target, then the floor under the feet dug until the
		// player drops to the next.
		bool DownTo(ProgramDriver& d, const fpVector2& target, const std::string& stage)
		{
			const std::int32_t column = ColumnOf(target.x);
			const std::int32_t floor = RowOf(target.y) + 1;
			for (int leg = 0; leg < 60; ++leg)
			{
				if (!d.Reach({stage + ": standing", [] { return ReadFooting().has_value(); }, nullptr}))
					return false;
				const std::optional<std::optional<Footing>> read = d.Probe<std::optional<Footing>>(ReadFooting);
				if (!read || !*read)
					return false;
				const Footing& at = **read;
				if (at.under.y >= floor)
					return true;
				const std::int32_t dig = std::clamp(column, at.left, at.right);
				if (std::fabs(at.middle - ColumnMiddle(dig)) >= InTheColumn &&
					!StepTo(d, ColumnMiddle(dig), stage + ": to column " + std::to_string(dig), InTheColumn))
					return false;
				DigDown(d);
				if (d.Failed() || testing::Test::HasFatalFailure())
					return false;
			}
			d.Fail(stage, "still above row " + std::to_string(floor) + " after 60 floors dug");
			return false;
		}
	}

	bool IntoTheTrialCave(ProgramDriver& d, const std::string& hub)
	{
		const std::optional<GraphDoor> door = FindGraphDoor(OreCave, TrialDoor);
		if (!door)
		{
			d.Fail("the door " + std::string(TrialDoor), "the level graph has no such door in " + std::string(OreCave));
			return false;
		}
		IntoTheCave(d, hub);
		if (d.Failed())
			return false;
		return DownTo(d, door->at, "down to the door " + door->name) &&
			StepTo(d, door->at.x, "up to the door " + door->name, 40.0f) && ThroughTheDoor(d, OreCave, door->name);
	}

	bool DownToTheTrialGoal(ProgramDriver& d)
	{
		const std::optional<GraphDoor> door = FindGraphDoor(OreCave, TrialDoor);
		const std::optional<fpVector2> goal = door ? FindGraphEntity(door->toLevel, TrialGoal) : std::nullopt;
		if (!goal)
		{
			d.Fail("the trial's goal", "the level graph has no " + std::string(TrialGoal) + " behind " + TrialDoor);
			return false;
		}
		return DownTo(d, *goal, "down to the " + std::string(TrialGoal)) &&
			StepTo(d, goal->x, "into the " + std::string(TrialGoal), 40.0f);
	}

	bool ClearTheTrialCave(ProgramDriver& d, const std::string& hub)
	{
		if (!IntoTheTrialCave(d, hub) || !DownToTheTrialGoal(d))
			return false;
		return d.Reach({"the objective list marks " + std::string(TrialObjective),
			[] { return ObjectiveListMarks(TrialObjective); }, nullptr});
	}

	bool HomeFromTheTrial(ProgramDriver& d, const std::string& hub)
	{
		const std::optional<GraphDoor> door = FindGraphDoor(OreCave, TrialDoor);
		if (!door)
		{
			d.Fail("the door " + std::string(TrialDoor), "the level graph has no such door in " + std::string(OreCave));
			return false;
		}
		// Over the edge of the goal's floor into the pit beyond it, where the
		// door out is.
		const std::optional<std::optional<Footing>> read = d.Probe<std::optional<Footing>>(ReadFooting);
		if (!read || !*read)
		{
			d.Fail("the edge of the goal's floor", "the player does not stand on it");
			return false;
		}
		const Footing& floor = **read;
		// A step into the goal may carry the player over its edge already:
		// then the floor under the feet is the pit's, and its edge a wall.
		const std::optional<fpVector2> goal = FindGraphEntity(door->toLevel, TrialGoal);
		const bool down = goal && floor.under.y > RowOf(goal->y) + 1;
		const std::int32_t pit = floor.right + 1;
		if (!down &&
			(!StepTo(d, ColumnMiddle(pit), "into the pit past the " + std::string(TrialGoal), InTheColumn) ||
				!d.Reach({"down in the pit", [below = floor.under.y] {
							  const std::optional<Footing> now = ReadFooting();
							  return now && now->under.y > below;
						  },
					nullptr})))
			return false;
		return ThroughTheDoor(d, door->toLevel, TrialExit) &&
			d.Reach({"home in " + hub + " from the trial", [hub] { return PlayingIn(hub); }, nullptr});
	}
}
