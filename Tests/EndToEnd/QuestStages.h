#pragma once

#include "Common/Shared/Vector2.h"
#include "ProgramDriver.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The main quest's ways as a player goes them: the elder's talk in the hub,
// the challenge cave below the ore cave and the Sentinel's arena. Each stage
// starts where the one before ended, steers by what the probes read and
// leaves the driver failed (naming the stage) when its goal never came.
namespace vek::test
{
	// The achievement is unlocked. Main thread.
	bool AchievementUnlocked(const char* achievement);

	// The main quest's objective of that name, marked done on the HUD's
	// objective list: the list is up and its glow pulses beside the line.
	bool ObjectiveListMarks(const std::string& objective);

	// In the hub: up to the elder, his talk opened with the interact button
	// and read through with the accept key, the talk box on the screen, until
	// the objective list marks "talk_to_elder" done. The lines read.
	int TalkToTheElder(ProgramDriver& d, const std::string& hub);

	// "" when the HUD's boss bar is drawn with its segments lit, as a boss
	// with health left shows it; else what is wrong. Main thread.
	std::string BossBarDrawn(const Screenshot& shot);

	// What the fight shows, read on the main thread.
	struct SentinelView
	{
		bool present = false;
		std::int32_t phase = 0;
		std::int32_t step = -1;
		// Its bounds in the world.
		float left = 0.0f;
		float right = 0.0f;
		float bottom = 0.0f;
		bool shielded = true;
		float health = 0.0f;
		bool barVisible = false;
		float playerHealth = 0.0f;
		fpVector2 player{0.0f, 0.0f};
		// One of its shots is on its way and close to the player.
		bool shotIncoming = false;
		// Whom it fights, the player's id, and the time in its window.
		std::uint32_t target = 0;
		std::uint32_t playerId = 0;
		float windowTime = 0.0f;
	};
	std::optional<SentinelView> ReadSentinel();

	// The Sentinel's fight as a player fights it: in from the hub through
	// "to_arena", the arena's script starting the fight, the pickaxe swung
	// at it from beside it, its shots jumped over, every phase seen with the
	// boss bar on the screen, until it is removed; then the achievement
	// "ach_defeat_totem" and the main quest's last objective. The phases
	// seen, in order.
	// `between`, when given, is asked before each move with the fight as
	// it reads: Go on with the move, Read the fight again (it did something
	// itself), or Stop.
	enum class FightTurn
	{
		Go,
		Read,
		Stop,
	};
	std::vector<std::int32_t> BeatTheSentinel(ProgramDriver& d, const std::string& hub,
		const std::function<FightTurn(ProgramDriver&, const SentinelView&)>& between = {});
	// The same from the arrival in the arena.
	std::vector<std::int32_t> FightTheSentinel(ProgramDriver& d, const std::string& arena,
		const std::function<FightTurn(ProgramDriver&, const SentinelView&)>& between = {});

	// What the HUD's objective list gets wrong about the main quest's
	// objectives done so far, `done` in the quest's order: each objective's
	// line in the quest's order, the done ones (and only they) done in the
	// quest state and marked with the done word on their lines; "" when
	// right. Read on the main thread.
	std::string ObjectiveListWrongAbout(const std::vector<std::string>& done);
	// The objective list up with the glow beside the last of `done`, and
	// the list showing them done as the quest state has them, in the
	// quest's order, its text on the screen.
	void ObjectivesDoneInOrder(ProgramDriver& d, const std::vector<std::string>& done);
}
