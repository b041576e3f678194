#include "TrialStages.h"

#include "CaveStages.h"
#include "Common/Engine/Popup.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/World/Level/LevelState.h"
#include "QuestStages.h"
#include "SaveStages.h"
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

	bool ClearTheTrialCave(ProgramDriver& d, const std::string& hub)
	{
		const std::optional<GraphDoor> door = FindGraphDoor(OreCave, TrialDoor);
		if (!door)
		{
			d.Fail("the door " + std::string(TrialDoor), "the level graph has no such door in " + std::string(OreCave));
			return false;
		}
		const std::optional<fpVector2> goal = FindGraphEntity(door->toLevel, TrialGoal);
		if (!goal)
		{
			d.Fail("the trial's goal", "the level graph has no " + std::string(TrialGoal) + " in " + door->toLevel);
			return false;
		}
		// The quick walk from far off slides on past the hub's door into the
		// wall behind it, and from there short steps do not get going: the
		// door is used on the way past, the interact button pressed while
		// the player crosses it.
		const std::optional<GraphDoor> down = FindGraphDoor(hub, "");
		if (!down)
		{
			d.Fail("the way into the cave", "no door out of " + hub);
			return false;
		}
		const std::optional<std::optional<fpVector2>> from = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
		if (!from || !*from)
			return false;
		const std::string way = (*from)->x > down->at.x ? "move_left" : "move_right";
		if (!d.HoldPad(way, true))
			return false;
		for (int step = 0; step < 200; ++step)
		{
			const std::optional<bool> left = d.Probe<bool>([hub] { return !PlayingIn(hub); });
			if (!left || *left || !d.PressPad("interact") || !d.WaitUpdates(2))
				break;
		}
		if (!d.HoldPad(way, false) ||
			!d.Reach({"through the door " + down->name + " into " + down->toLevel,
				[to = down->toLevel] { return PlayingIn(to); }, nullptr}))
			return false;
		if (!DownTo(d, door->at, "down to the door " + door->name) ||
			!StepTo(d, door->at.x, "up to the door " + door->name, 40.0f) || !ThroughTheDoor(d, OreCave, door->name))
			return false;
		if (!DownTo(d, *goal, "down to the " + std::string(TrialGoal)) ||
			!StepTo(d, goal->x, "into the " + std::string(TrialGoal), 40.0f))
			return false;
		return d.Reach({"the objective list marks " + std::string(TrialObjective),
			[] { return ObjectiveListMarks(TrialObjective); }, nullptr});
	}

	bool SelfDestructBackToTheHub(ProgramDriver& d, const std::string& hub)
	{
		if (!AnswerYesToTheSystemCommand(d, "menu_system_selfdestruct"))
			return false;
		// The death's notice is an answer of its own: taken once it shows.
		const Stage notice{"the death's notice",
			[] {
				if (PlayingGame() == nullptr || GetPopups().empty())
					return false;
				const auto* popup = dynamic_cast<const BasicPopup*>(GetPopups().back().get());
				return popup != nullptr && !popup->closed && popup->result == -1 && !popup->inputLocked &&
					popup->buttonLabels.size() == 1;
			},
			[](const Screenshot& shot) { return MiddleLit(shot, "the notice's card"); }};
		if (!d.Reach(notice) || !d.WaitUpdates(10) || !d.Press("menu_accept"))
			return false;
		return d.Reach({"back in " + hub + " after the self-destruct", [hub] { return PlayingIn(hub); }, nullptr});
	}
}
