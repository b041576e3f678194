#pragma once

#include "Common/Definitions/AchievementDefinition.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// The achievement counters and unlocks: a program-wide module with no
	// instance. It keeps the value of every counter and whether each achievement
	// is unlocked, unlocks an achievement on the report that brings the last of
	// its counters to its target, and tells listeners through its events.
	//
	// Global counters are saved in "progress.dat" in the save folder, shared by
	// every profile; profile and encounter counters in each profile's save game
	// (the chunk "ACHP"); character and attack counters nowhere. Unlocks are not
	// saved: after a start every achievement is locked until a report or an
	// explicit unlock reaches it again, and each unlock is announced then.
	//
	// The module takes no lock: its callers use it one at a time (the events
	// lock their own listener lists).
	namespace AchievementSystem
	{
		// The keystream seed of the progress file (see ScrambleBytes), so that it
		// can't be read or edited by hand; a change makes every existing file
		// read as corrupt.
		inline constexpr uint32_t ProgressFileSeed = 0x61C8A3E5u;

		struct CounterState
		{
			mapped_const_string_ref name;
			int32_t value = 0;
			// The achievements that require this counter, in definition order.
			std::vector<mapped_const_string_ref> achievements;
		};

		struct AchievementState
		{
			mapped_const_string_ref name;
			bool unlocked = false;
		};

		using CounterStates = std::unordered_map<mapped_const_string_ref, CounterState, MappedStringHash>;
		using AchievementStates = std::unordered_map<mapped_const_string_ref, AchievementState, MappedStringHash>;

		// Builds the states of the program's counter and achievement tables (both
		// loaded before), links each counter to the achievements that need it
		// (WARNING "Achievement "<name>" uses missing Counter: <counter>" for a
		// requirement without a counter), then loads the progress file. Calling it
		// again starts over from the tables.
		void Init();
		// The same over the given tables, which must outlive the module's use of
		// them (tests and tools bring their own).
		void Init(const DefinitionTable<AchievementCounterDefinition>& counters,
			const DefinitionTable<AchievementDefinition>& achievements);

		// The game reports with set false and checkUnlock true; loaders pass set
		// true and checkUnlock false, so that loaded values never unlock. Without
		// set, the counter's op applies: Add adds the value (negative reports
		// too), Max keeps the larger. A result equal to the old value changes
		// nothing and fires nothing; otherwise the value is stored capped at the
		// counter's max value (so a counter at its maximum pushed further still
		// fires, with the same value), the counter changed event fires, and, with
		// checkUnlock, each locked achievement of the counter whose requirements
		// all hold is unlocked and announced. An unknown name logs WARNING
		// "Undefined counter <name>" and is ignored.
		void UpdateCounter(const char* counterName, int32_t value, bool set, bool checkUnlock);

		// Unlocks an achievement whatever its counters, announcing it unless it
		// was unlocked already; ERROR "Achievement <name> is not defined." for an
		// unknown name.
		void Unlock(const char* achievementName);

		// The state of the counter; for a name without one, a new state (value 0,
		// no achievements) is added under that name.
		CounterState& GetCounterState(const char* counterName);
		const CounterStates& GetCounterStates();
		const AchievementStates& GetAchievementStates();

		// Every counter that is not global back to 0, without events; unlocks
		// stay. Called when the in-game state is created.
		void ResetProfileCounters();
		// Every counter to 0 and every achievement locked, then the reset event.
		void ResetAll();

		// The chunk "ACHP" of a save game: tag and version 1, the number of
		// profile and encounter counters (4 bytes), then for each of them in
		// table order its name as a pooled string and its value (4 bytes). Then
		// the profile progress written event fires.
		void WriteProfileProgress(OutputArchive& archive);
		// Reads the chunk and sets each counter it names, without unlocking.
		// Malformed data throws the archive's CorruptData, for the save-game
		// reader to handle.
		void ReadProfileProgress(InputArchive& archive);

		// Writes "progress.dat" into the save folder: "ACHG", version 1, the
		// CRC-32 of everything after it, the number of global counters and their
		// names and values, the whole file scrambled. False, with ERROR "Failed
		// to write achievement data to progress.dat", when the write failed; the
		// previous file then stays.
		bool SaveProgress();
		// Reads "progress.dat" back, checking the checksum before any value is
		// applied. No file: INFO "Achievements progress file not found, probably
		// first run."; a damaged one: ERROR "Achievement file corrupt", with the
		// values applied before the damage kept.
		void LoadProgress();

		// "progress.dat", relative to the save folder.
		const std::string& GetProgressFileName();

		// Fired with the counter's name and its stored value.
		Event<mapped_const_string_ref, int>& GetCounterChangedEvent();
		// Fired with the achievement's name when it becomes unlocked.
		Event<mapped_const_string_ref>& GetUnlockedEvent();
		Event<>& GetResetEvent();
		Event<>& GetProfileProgressWrittenEvent();

		// The number of global counters, and of profile and encounter counters,
		// counted by Init.
		int32_t GetGlobalCounterCount();
		int32_t GetProfileCounterCount();
	}
}
