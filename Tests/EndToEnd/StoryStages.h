#pragma once

#include "ProgramDriver.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

// The story after the Sentinel as a new player plays it: the scene at the
// vault's door in the town, the cogs' screen tutorial that opens the door,
// and the vault below with its levers, rubble, guardian, shaft and lectern,
// whose teleporter takes the player home. Each stage starts where the one
// before left the player, steers by what the probes read and leaves the
// driver failed, naming the stage, when what it waits for never comes.
namespace vek::test
{
	extern const char* const Vault;

	// What the script of every level the player was in ran, noted at each
	// update: the levels, the kinds of their script nodes, the kinds of the
	// nodes a wave evaluated, and the kind of the sequence at the front of
	// the level's list. Main thread only: read back with a probe.
	struct StoryNotes
	{
		std::set<std::string> levels;
		std::set<std::string> kinds;
		std::set<std::string> evaluated;
		std::set<std::string> sequences;
	};
	// Notes while the handle is kept.
	[[nodiscard]] std::shared_ptr<const void> NoteTheStory(ProgramDriver& d, const std::shared_ptr<StoryNotes>& notes);

	// In the hub, west to the vault's steps: the input held, the letterbox
	// on, the camera on the door, the elder's lines, a cog given, and the
	// player free again.
	bool TheSceneAtTheVaultsDoor(ProgramDriver& d, const std::string& hub);
	// At the workbench, its cogs: the tutorial's card and arrow, a cog
	// fitted into the first free slot, the objective met and the vault's
	// door enabled.
	bool TheCogsTutorial(ProgramDriver& d, const std::string& hub);
	// Through the vault's door: the walk out of its door, the card of the
	// levers' rule once, the visit counted.
	bool IntoTheVault(ProgramDriver& d, const std::string& hub);
	// The plate by the west wall starts the vault over, once: the visit
	// counted again, the card not shown again.
	bool ThePlateStartsTheVaultOver(ProgramDriver& d);
	// Each pull of the crank lights the next lamp.
	bool TheCrankLightsTheLamps(ProgramDriver& d);
	// Levers a and b up, c down: the bell rings between, the gate opens.
	bool TheLeversOpenTheGate(ProgramDriver& d);
	// At the rubble: it falls by itself, its keystone with a flash, and the
	// view beyond is free.
	bool TheRubbleFalls(ProgramDriver& d);
	// The guardian's scene, its fight, its gem and its statue gone.
	bool TheGuardian(ProgramDriver& d);
	// The shaft: a checkpoint at its mouth, the lava that takes the player
	// once, the vault's way, back at the checkpoint; the vent lifts the
	// player up to the ledge.
	bool TheShaft(ProgramDriver& d);
	// The lectern read: the message typed, the notice, the gifts; its
	// teleporter then takes the player home.
	bool TheLectern(ProgramDriver& d);
	bool HomeByTheTeleporter(ProgramDriver& d, const std::string& hub);

	// What the vault left in the town and the player, read in the hub.
	struct VaultGifts
	{
		bool doorOpen = false;
		int pickaxeTier = 0;
		int biteTier = 0;
		bool armorBlueprint = false;
		int freeCogs = -1;
		bool questCompleted = false;
	};
	std::optional<VaultGifts> ReadVaultGifts();
}
