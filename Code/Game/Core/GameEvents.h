#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/DamageParameters.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <istream>
#include <string>

namespace vek
{
	class EntityDefinition;

	// Why a level is entered. Kept in the level state (entryKind, as its
	// number), where the simulators read it.
	enum class LevelEntryReason : int32_t
	{
		// A door sequence started by a door or a script.
		Door = 0,
		// A door sequence to a teleporter picked on the world map.
		FastTravel = 1,
		// Revival after death, and the system menu's town portal.
		DeathRevive = 2,
		// Set by the load itself for a new game or a loaded save game.
		LoadSavegame = 3,
		// Set by the load itself when a snapshot is restored.
		LoadCheckpoint = 4,
		// The debug level menu.
		Debug = 5,
	};

	const EnumNameTable& GetEnumNameTable(LevelEntryReason);
	std::istream& operator>>(std::istream& in, LevelEntryReason& value);

	// The game-wide requests: process-wide events without a sender, fired by
	// the game, its simulators and menus and handled by the in-game state,
	// synchronously on the firing thread.
	class GameEvents
	{
	public:
		// The payload of a level-change request.
		struct ChangeLevelRequestParameters
		{
			// Empty keeps the level the persistent state names.
			mapped_const_string_ref level;
			// Where the player enters: a door, teleporter or spawn point.
			mapped_const_string_ref entity;
			// The loading screen waits 3.0 s instead of 0.3 s before it shows.
			bool delayLoadingScreen = false;
			int32_t reason = int32_t(LevelEntryReason::Door);
		};

		static Event<const ChangeLevelRequestParameters&> ChangeLevelRequestEvent;

		// Why the player died: the payload of PlayerDiedEvent.
		struct PlayerCauseOfDeath
		{
			// 0 killed by damage, 1 self-destruct.
			int32_t cause = 0;
			// 0 for none.
			EntityId killer = 0;
			// Null for none.
			const EntityDefinition* killerDefinition = nullptr;
			DamageParameters damage;
		};
		// A snapshot file to reload from.
		static Event<const std::string&> LoadSnapshotEvent;
		// The outset a new game starts from.
		static Event<const mapped_const_string_ref&> NewGameEvent;
		static Event<> StoreLevelStateEvent;
		static Event<> SaveGameEvent;
		static Event<> CheckpointEvent;
		static Event<> ReloadLevelEvent;
		// The player's health ran out (or the system screen's self-destruct);
		// the player simulation plays the death.
		static Event<const PlayerCauseOfDeath&> PlayerDiedEvent;
		// The player's death has played out.
		static Event<> DeathFinishedEvent;
		static Event<> QuitToMenuEvent;
		static Event<> ImportantActionEvent;
		// A conversation starts talking, and has ended.
		static Event<> ConversationStartedEvent;
		static Event<> ConversationEndedEvent;
		static Event<> GameCompletedEvent;
		// The player's upgrade tiers changed (a purchase, a grant, the menus).
		static Event<> UpgradesChangedEvent;
		// The player's money or carried resources changed.
		static Event<> InventoryChangedEvent;
		// The overlay rewrote the tiles of the rectangle (x, y, width, height,
		// in tiles of the active layer).
		static Event<const iRect&> OverlayTilesChangedEvent;
	};
}
