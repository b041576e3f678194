#pragma once

#include "ProgramDriver.h"
#include "SaveStages.h"
#include "Stages.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The foundry east of the town as a player crosses it, west to east: in
// from the hub, through the yard's sandstorm to the hall's lever and gate,
// the hook taken from its podium and thrown over the chasm, the belts'
// wall, the belts and crushers, the gallery's turrets and guards, and the
// rubble before the furnace's door blown away; then out
// through the door into the Colossus's arena. One stage per part of the
// foundry, each starting where the one before left the player; each leaves
// the driver failed, naming what it waited for, when that never came.
namespace vek::test
{
	extern const char* const FoundryWorks;
	extern const char* const ColossusArena;
	extern const char* const YardTube;
	// The marks of the recording (ProgramDriver::WaveAt).
	inline const std::string InTheFoundry = "in the foundry, its tiles in view";
	inline const std::string InTheFoundryCalm = "east through the hall's calm";
	inline const std::string IntoTheFoundryCalm = "setting off " + InTheFoundryCalm;
	inline const std::string HookTaken = "the hook taken from its podium";
	inline const std::string InTheGallery = "in the gallery, up to the crate";
	inline const std::string TurretStopped = "the first turret stopped at its lever";
	inline const std::string FuseLit = "the barrel's fuse lit";
	inline const std::string InTheArena = "in the Colossus's arena, its tiles in view";

	// What the foundry's devices were left as, read on the main thread; none
	// outside the foundry.
	struct FoundryView
	{
		bool gateOpen = false;
		bool beltOn = true;
		float beltSpeedFactor = 1.0f;
		bool podiumUsed = false;
		int podiumFronts = 0;
		int rubble = 0;
		bool doorUnblocked = false;
		int crushers = 0;
		int barrels = 0;
		bool turretActive = true;
		int ingotHits = 0;
		float ingotX = 0.0f;
		bool deflectPodiumUsed = false;
	};
	std::optional<FoundryView> ReadFoundry();
	// "" when the foundry shows what it was left as, else what differs.
	std::string CompareFoundries(const FoundryView& left, const FoundryView& now);

	// The kinds the foundry and the Colossus's arena are made of, noted at
	// each update played there: the component kinds of their entities, the
	// node kinds of their behaviour trees, and those of the node kinds that
	// ran while the player was there. Main thread only: read back with a
	// probe.
	struct FoundryKinds
	{
		std::set<std::string> components;
		std::set<std::string> treeKinds;
		std::set<std::string> ran;
	};
	// Notes while the handle is kept.
	[[nodiscard]] std::shared_ptr<const void> NoteTheFoundryKinds(ProgramDriver& d,
		const std::shared_ptr<FoundryKinds>& notes);

	// From the hub through its door "to_foundry", the foundry's tiles in
	// view. False after a failure.
	bool IntoTheFoundry(ProgramDriver& d, const std::string& hub, const std::vector<Hsv>& foundryTiles);
	// The yard's tube, in its storm: used, its map's left goes to the
	// waystation's tube, not to the town's, nearer that way; through it,
	// and back by the waystation's tube, which ends the tubes' quest, out
	// under the storm's sand again. False after a failure.
	bool ByTheTubesToTheWaystationAndBack(ProgramDriver& d);
	// The yard: through the sandstorm, its sand over the view, up to the
	// hall's lever, which opens the gate. The walk's pace into the wind, in
	// units a second, for ThroughTheBelts.
	bool ThroughTheYard(ProgramDriver& d, float& windPace);
	// The hall: through the open gate, a walk in its calm timed against the
	// one into the yard's wind, to the podium, whose hook is taken, and over
	// the chasm with a run, a jump and the hook thrown at the rock over its
	// far side.
	bool ThroughTheHall(ProgramDriver& d, float windPace);
	// The belts' wall, too high to jump: the ingot before it struck once,
	// so that it slides into the notch at the wall's foot, then hops up it
	// and over the wall.
	bool OverTheBeltsWall(ProgramDriver& d);
	// The belts: the slow belt stopped at its lever; under the crushers
	// while they are drawn up, the near one lured down first; carried by
	// the fast belt and off its end over the pit.
	bool ThroughTheBelts(ProgramDriver& d);
	// The gallery: the crate in the way broken, past the mine at a walk,
	// the first turret stopped at its lever, the podium's deflecting swing
	// taken, past the sleeping guards while the second turret rests, the
	// barrel by the furnace's door lit with a swing and run from; its blast
	// breaks the rubble, which clears the quest's door objective.
	bool ThroughTheGallery(ProgramDriver& d);
	// Through the cleared door into the Colossus's arena, its tiles in view.
	bool IntoTheArena(ProgramDriver& d, const std::vector<Hsv>& arenaTiles);
	// What the Colossus's fight showed.
	struct ColossusFight
	{
		std::vector<std::int32_t> phases;
		std::set<std::int32_t> states;
		bool barDrawn = false;
		// A ledge grown in the tile map as her fight resets the ground,
		// where she smashed one or where none stood.
		bool ledgeGrownBack = false;
		// Her rushes with her "melee" box out: how far across the arena the
		// furthest carried her, and the top speed of any.
		std::int32_t rushes = 0;
		float furthestRush = 0.0f;
		float fastestRush = 0.0f;
		// Her rockets fired, and those a swing of the player's turned: taken
		// from her, flying back against the way they came.
		std::int32_t rocketsFired = 0;
		std::int32_t rocketsTurned = 0;
		// The recording's mark as the first turned rocket left her cannon.
		std::optional<std::int64_t> turnedRocketFired;
	};
	// The Colossus's fight from her arena's door, as a player fights her:
	// from the door's platform, and in her first phase the ledge beside it,
	// her rockets struck back once they can be, and her hull struck from
	// below until she falls, with a jump cut
	// short so that the head stays clear of her burning hull, and away from
	// her side while she cannot be struck; in the lava, from her back, and
	// back onto the ledge before she rises. Until her phase `untilPhase`
	// has begun (its steps done); past her last phase she is spent and the
	// fight ends there. False after a failure.
	bool FightTheColossus(ProgramDriver& d, std::int32_t untilPhase, ColossusFight& seen);
}
