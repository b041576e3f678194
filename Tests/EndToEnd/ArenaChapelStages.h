#pragma once

#include "Common/Shared/Vector2.h"
#include "ProgramDriver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The chapel arena's fight as a new player fights it, from the arrival
// through the crypt's far door to the Priest's removal. Like the other
// stages it steers by what the probes read and leaves the driver failed,
// naming what it waited for, when that never came.
namespace vek::test
{
	// What the fight shows, read on the main thread.
	struct PriestView
	{
		bool present = false;
		std::int32_t phase = 0;
		std::int32_t step = -1;
		// Its bounds in the world, and the tile it stands on.
		float left = 0.0f;
		float right = 0.0f;
		iVector2 tile{0, 0};
		// On its way to the tile teleported to, which it stands on once back.
		bool teleporting = false;
		iVector2 teleportTile{0, 0};
		// Health lost, counted from its definition's.
		float lost = 0.0f;
		// Its two ranged weapons free of the fight's switch.
		bool rangedOn = false;
		bool quickOn = false;
		bool barVisible = false;
		bool easy = false;
		// The orbs its fight scattered, still out.
		int orbs = 0;
		// The tile under the balcony's safe spot.
		std::optional<iVector2> balconyTile;
		float playerHealth = 0.0f;
		fpVector2 player{0.0f, 0.0f};
		float playerFeet = 0.0f;
	};
	std::optional<PriestView> ReadPriest();

	// The marks of the recording the fight leaves (ProgramDriver::WaveAt):
	// its start (the Priest's first combat phase), the Priest's first loss
	// of health, and its end (the Priest removed).
	inline const std::string PriestFightBegins = "the Priest's fight begins";
	inline const std::string PriestFirstHurt = "the Priest first hurt";
	inline const std::string PriestRemoved = "the Priest removed";

	// From the arrival in the arena: towards the Priest, whose fight the
	// nave's script starts; the pickaxe swung at it from beside it, the
	// boss bar on the screen; "ranged_quick" free in
	// the second combat phase only, the first phase's end scattering four
	// orbs, the second's putting the Priest on the balcony's safe spot;
	// then up the stairs onto the balcony, which ends the fight: the Priest
	// removed, "ach_defeat_priest" unlocked and "quest_chapel" completed;
	// the arena's music and the Priest's shot and hurt heard after their
	// events. The phases seen, in order.
	std::vector<std::int32_t> BeatThePriest(ProgramDriver& d, const std::string& arena);
}
