#pragma once

#include "ProgramDriver.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The world between the regions as a player goes through it: the town's
// tube and its map, the waystation below the town with its archivist, the
// minimap's podium and the map quest, the hollow past the gate with its
// crystal and beetles, and the hollow's stair back up into the town. Each
// stage starts where the one before left the player, steers by what the
// probes read and leaves the driver failed, naming the stage, when what it
// waits for never comes.
namespace vek::test
{
	extern const char* const Waystation;
	// The marks of the recording the way leaves (ProgramDriver::WaveAt).
	inline const std::string InTheWaystation = "in the waystation";
	inline const std::string AtThePodium = "at the podium";
	inline const std::string PodiumUsed = "the podium's map taken";

	// What the waystation keeps, read on the main thread in it: the
	// crystals and their generations left, the beetles and whether each
	// belongs to a zone, the podium's music, the minimap's doors that wait
	// on a quest and the pointers it shows, its sign, the finds the collectibles
	// screen has shown and the archivist's blueprints held.
	struct WaystationView
	{
		std::size_t crystals = 0;
		bool generationsRight = true;
		std::size_t beetles = 0;
		bool beetlesZoned = true;
		bool podiumMusic = false;
		bool podiumUsed = false;
		std::optional<std::size_t> questGatedPings;
		std::size_t mapPointers = 0;
		// The minimap's sign, which points at the podium.
		std::size_t signs = 0;
		std::size_t findsSeen = 0;
		std::size_t blueprints = 0;
	};
	std::optional<WaystationView> ReadWaystation();

	// The component kinds the waystation's entities carry while the way
	// goes through it, of those only its own things bring: the generator's
	// update area, the sign's upgrade filter, the crystal's spawn sound.
	struct WaystationNotes
	{
		std::set<std::string> components;
		// The crystals standing at the last update spent in the waystation:
		// those the save made on leaving it holds.
		std::size_t crystals = 0;
	};
	// Notes while the handle is kept.
	[[nodiscard]] std::shared_ptr<const void> NoteTheWaystation(
		ProgramDriver& d, const std::shared_ptr<WaystationNotes>& notes);

	// By the used podium, once its music would have faded: the music box
	// is not in the recording.
	bool ThePodiumSilent(ProgramDriver& d);
	// The hollow's stair as the minimap treats it, read in the waystation:
	// whether the map shows its ping now, whether the stair is marked used
	// for the map, and the pings the map keeps in all.
	struct DoorPing
	{
		bool shown = false;
		bool used = false;
		std::size_t pings = 0;
	};
	std::optional<DoorPing> StairPing();
	// In the waystation: a few steps short of the hollow's stair, its ping
	// shown over it while it is not yet used, and none, seen or kept, once
	// it is.
	bool TheStairsPing(ProgramDriver& d, bool used);

	// "" once the minimap draws the named entity's icon at its place,
	// within half a second; else what it draws instead.
	std::string IconOnTheMinimap(ProgramDriver& d, const char* name);
	// Just in from a level change with the minimap owned: the frame shows
	// the map, and no glow runs over it for a second of play or is seen in
	// its picture, as one does only when the minimap is gained.
	bool TheMinimapWithoutAGlow(ProgramDriver& d);
	// In the hub: up to its tube, used, the tube map (map mode 1) on the
	// screen, and closed again.
	bool AtTheHubTube(ProgramDriver& d, const std::string& hub);
	// From the hub through one of its doors down into the waystation: the
	// hall's, or the hollow's stair once it is open.
	bool IntoTheWaystation(ProgramDriver& d, const std::string& hub, const std::string& door = "to_waystation");
	// The archivist's first talk begins the tubes' quest; the podium gives
	// the minimap, which frames itself on the HUD, and falls silent; his
	// next talk begins the map quest, whose map travels to its two marks,
	// the chapel's and the foundry's tubes, one after the other, and once
	// closed the quest is done. The podium, used, is not heard by it.
	bool TheArchivistAndThePodium(ProgramDriver& d);
	// The wheel turned opens the gate; up the hollow's first step and
	// down through it into the crawl under the shelf, where the crystal
	// and the beetles are seen; along it to the stair, which is pinged now
	// that the map quest is done, and up it into the hub.
	bool ThroughTheHollow(ProgramDriver& d, const std::string& hub);
	// The game menus' normal map: the pictures of the hub and the
	// waystation in their colours (the level played in at the normal
	// scale, both zoomed out), lines between the used doors, only the
	// unlocked tubes, zoomed out to half and back at its scale once closed.
	// `walked`: the doors the run went through, each joined by a line to
	// the one it leads to; the chapel and the foundry placed west and east.
	bool TheNormalMap(ProgramDriver& d, const std::string& hub, const std::vector<std::string>& walked);
	// At a tube, its map and the quick jump: the first press glides the
	// crosshair to the other tube, the second goes through the tubes there,
	// heard entering them; the hub's quick return is then the tube that
	// is not the hub's, and the level was entered as a fast travel.
	// `arriving`, when given, runs once the player is out of the tube,
	// before the sound is looked for.
	bool QuickJumpBetweenTubes(ProgramDriver& d, const std::string& fromTube, const std::string& toLevel,
		const std::string& toTube, const std::function<bool(ProgramDriver&)>& arriving = {});
	// Whether the game keeps the tube among the unlocked ones. Main thread.
	bool TubeUnlocked(const std::string& tube);
	// Up to the tube and used: its map opens at it, the tube among the
	// unlocked ones; closed again.
	bool AtTheTube(ProgramDriver& d, const std::string& tube);
	// From the hub's tube, used, down into the waystation, where the
	// archivist's first talk begins the tubes' quest, and home by its
	// tube's quick jump; the hub's save written to the snapshot.
	bool TheTubesQuestAndHomeByTube(ProgramDriver& d, const std::string& hub, const std::filesystem::path& snapshot);
	// At a tube, used, its map: the menu direction `way` glides the
	// crosshair to `toTube`, past `passedBy` (when named), an unlocked tube
	// nearer that way, and the map draws its icon there; the accept key
	// goes through the tubes to it. `windy`: the tube stands in a wind
	// that blows a standing player back.
	bool ByTheTubeMap(ProgramDriver& d, const std::string& fromTube, const std::string& way, const std::string& toTube,
		const std::string& toLevel, const std::string& passedBy = {}, bool windy = false);
	// The hub's quick return as the game keeps it.
	std::string KeptReturnTube();
	// In the hall: by the generator its hum is heard; at the tube, past
	// the hum's range, it is not.
	bool TheHumOnlyNear(ProgramDriver& d);
	// In the hollow's crawl: the pocket's floor dug from below finds its
	// secret, banner and cue; the lantern in it taken, and the pause opens
	// on the collectibles with the lantern seen and counted.
	bool IntoTheHollowsPocket(ProgramDriver& d);
	// Back in the hall with a find: the archivist's pointer waits on him
	// until his talk gives the find's blueprint, with its banner, and not
	// yet the next reward's (when named).
	bool TheArchivistsReward(ProgramDriver& d, const char* blueprint, const char* notYet);
	// From the hall past the hollow's first step up onto the shelf, under
	// the snakestone chain: a link struck from below, beside the compass's,
	// breaks the whole chain and the marks on its links; the compass it held
	// sinks through the gap onto the shelf, seen there, and is taken where
	// it lies; the pause opens on it among the collectibles, two finds
	// counted.
	bool TheChainAndTheCompass(ProgramDriver& d);
	// The map's count of the waystation's secrets found, in per cent, as
	// the game menus' map tab shows it there: the pause opened, the map
	// read and the menus closed again. None after a failure.
	std::optional<int> SecretsOnTheMap(ProgramDriver& d);
	// Through the hub's door into the arena, whose tube's quick jump takes
	// the player to the hub's; at the hub's tube the mouse picks the
	// arena's on the map and goes through, and the arena's quick jump
	// returns to the hub.
	bool TheArenaTubeAndTheMouse(ProgramDriver& d, const std::string& hub);
	// In the hall before the podium is used: its music box is heard by
	// it, in place of the level's own music, and not from past its range.
	bool TheMusicBoxOnlyNear(ProgramDriver& d);
}
