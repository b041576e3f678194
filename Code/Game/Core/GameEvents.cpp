/*
 * Gives the level entry reasons their text names and holds the one instance of each game-wide
 * event. A reason added to the enum needs its row in the table here, and an event declared in the
 * class needs its definition here to link.
 */
#include "Game/Core/GameEvents.h"

namespace vek
{
	// The unnamed parameter only selects the overload by its type.
	const EnumNameTable& GetEnumNameTable(LevelEntryReason)
	{
		static const EnumNameTable table{
			{int32_t(LevelEntryReason::Door), "door"},
			{int32_t(LevelEntryReason::FastTravel), "fast_travel"},
			{int32_t(LevelEntryReason::DeathRevive), "death_revive"},
			{int32_t(LevelEntryReason::LoadSavegame), "load_savegame"},
			{int32_t(LevelEntryReason::LoadCheckpoint), "load_checkpoint"},
			{int32_t(LevelEntryReason::Debug), "debug"},
		};
		// The table is built on the first call and lives on, so the reference stays valid.
		return table;
	}

	std::istream& operator>>(std::istream& in, LevelEntryReason& value)
	{
		return EnumTools::ReadEnum(in, value);
	}

	// Payloads travel by reference: a handler that needs one later must copy it.
	Event<const GameEvents::ChangeLevelRequestParameters&> GameEvents::ChangeLevelRequestEvent;
	Event<const std::string&> GameEvents::LoadSnapshotEvent;
	Event<const mapped_const_string_ref&> GameEvents::NewGameEvent;
	Event<> GameEvents::StoreLevelStateEvent;
	Event<> GameEvents::SaveGameEvent;
	Event<> GameEvents::CheckpointEvent;
	Event<> GameEvents::ReloadLevelEvent;
	Event<const GameEvents::PlayerCauseOfDeath&> GameEvents::PlayerDiedEvent;
	Event<> GameEvents::DeathFinishedEvent;
	Event<> GameEvents::UpgradesChangedEvent;
	Event<> GameEvents::InventoryChangedEvent;
	Event<const iRect&> GameEvents::OverlayTilesChangedEvent;
	Event<> GameEvents::QuitToMenuEvent;
	Event<> GameEvents::ImportantActionEvent;
	Event<> GameEvents::ConversationStartedEvent;
	Event<> GameEvents::ConversationEndedEvent;
	Event<> GameEvents::GameCompletedEvent;
}
