/*
 * Holds counter values and unlock flags in one static ModuleState that the functions here share.
 * Init must run first: it builds a state per table record, links counters to the achievements that
 * need them and reads the saved global values. Reports and loaded values both go through
 * UpdateCounter, which stores the new value, fires the changed event and, when asked, tests the
 * linked achievements. Saving walks the definition table rather than the states; global counters
 * go to a scrambled file with a checksum, profile counters to a chunk in the caller's archive.
 */
#include "Common/Engine/Data/AchievementSystem.h"

#include "Common/Shared/Crc32.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Scramble.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

namespace vek::AchievementSystem
{
	namespace
	{
		constexpr uint32_t ProgressFileVersion = 1;
		constexpr uint32_t ProfileChunkVersion = 1;

		struct ModuleState
		{
			CounterStates counters;
			AchievementStates achievements;
			const std::string progressFileName = "progress.dat";
			Event<mapped_const_string_ref, int> counterChanged;
			Event<mapped_const_string_ref> unlocked;
			Event<> reset;
			Event<> profileProgressWritten;
			int32_t globalCounterCount = 0;
			int32_t profileCounterCount = 0;
			// The tables Init was given; the program's own until then.
			const DefinitionTable<AchievementCounterDefinition>* counterTable = nullptr;
			const DefinitionTable<AchievementDefinition>* achievementTable = nullptr;
		};

		ModuleState& State()
		{
			// Built on the first call, so it is ready even for code that runs during the static
			// initialisation of another source.
			static ModuleState state;
			return state;
		}

		const DefinitionTable<AchievementCounterDefinition>& CounterTable()
		{
			const ModuleState& state = State();
			return state.counterTable ? *state.counterTable : DefinitionTable<AchievementCounterDefinition>::Instance();
		}

		const DefinitionTable<AchievementDefinition>& AchievementTable()
		{
			const ModuleState& state = State();
			return state.achievementTable ? *state.achievementTable : DefinitionTable<AchievementDefinition>::Instance();
		}

		// A null name is looked up as the empty one, so the functions that take a name accept
		// null.
		mapped_const_string_ref Interned(const char* text) { return InternString(text != nullptr ? text : ""); }

		// Decides both what Init counts as a profile counter and what WriteProfileProgress saves,
		// so the two agree.
		bool IsProfileSpan(AchievementCounterTrackSpan span)
		{
			return span == AchievementCounterTrackSpan::Profile || span == AchievementCounterTrackSpan::Encounter;
		}

		// The values of a saved list of counters. Names no longer defined are
		// reported by UpdateCounter and skipped.
		void ReadCounterValues(InputArchive& archive)
		{
			int32_t count = 0;
			archive.ReadRaw4(count);
			for (int32_t i = 0; i < count; ++i)
			{
				mapped_const_string_ref name;
				int32_t value = 0;
				archive.ReadPooledString(name);
				archive.ReadRaw4(value);
				// Going through UpdateCounter caps a saved value at the present maximum: a stored
				// 150 loads as 100 if the definition now allows 100. Listeners hear of the values
				// that change.
				UpdateCounter(name.c_str(), value, true, false);
			}
		}

		// The counters of the table that pass the test, with their current values.
		template<class Test>
		void WriteCounterValues(OutputArchive& archive, Test test)
		{
			// Collected first because the number of records goes ahead of the records themselves.
			std::vector<const AchievementCounterDefinition*> chosen;
			for (const AchievementCounterDefinition& counter : CounterTable())
				if (test(counter.trackSpan))
					chosen.push_back(&counter);
			// The records written, whatever the tables did since Init counted them.
			archive.WriteRaw4(static_cast<int32_t>(chosen.size()));
			const CounterStates& states = State().counters;
			for (const AchievementCounterDefinition* counter : chosen)
			{
				const auto where = states.find(counter->name);
				archive.WritePooledString(counter->name);
				archive.WriteRaw4(where != states.end() ? where->second.value : int32_t{0});
			}
		}

		bool RequirementsHold(const AchievementDefinition& definition)
		{
			const CounterStates& states = State().counters;
			for (const AchievementDefinition::CounterTarget& requirement : definition.counters)
			{
				const auto where = states.find(requirement.counter);
				// A counter without a record never moves: it counts as 0.
				const int32_t value = where != states.end() ? where->second.value : 0;
				// Reaching the target is enough: value 10 meets target 10. One counter short of
				// its target settles the answer.
				if (value < requirement.target)
					return false;
			}
			return true;
		}
	}

	void Init()
	{
		Init(DefinitionTable<AchievementCounterDefinition>::Instance(), DefinitionTable<AchievementDefinition>::Instance());
	}

	void Init(const DefinitionTable<AchievementCounterDefinition>& counters,
		const DefinitionTable<AchievementDefinition>& achievements)
	{
		ModuleState& state = State();
		// The tables are set before anything needs them: LoadProgress below ends in UpdateCounter,
		// which reads definitions through CounterTable.
		state.counterTable = &counters;
		state.achievementTable = &achievements;
		// Clearing destroys the states, so references from GetCounterState do not survive another
		// Init. Listeners stay registered, since the events are not touched.
		state.counters.clear();
		state.achievements.clear();
		state.globalCounterCount = 0;
		state.profileCounterCount = 0;

		for (const AchievementCounterDefinition& counter : counters)
		{
			state.counters[counter.name] = CounterState{counter.name, 0, {}};
			if (counter.trackSpan == AchievementCounterTrackSpan::Global)
				++state.globalCounterCount;
			else if (IsProfileSpan(counter.trackSpan))
				++state.profileCounterCount;
		}

		for (const AchievementDefinition& achievement : achievements)
		{
			state.achievements[achievement.name] = AchievementState{achievement.name, false};
			for (const AchievementDefinition::CounterTarget& requirement : achievement.counters)
			{
				// Uses find because operator[] would create the missing counter and hide the
				// problem. The links need the counter states in place, hence the two loops in this
				// order.
				const auto where = state.counters.find(requirement.counter);
				if (where != state.counters.end())
					where->second.achievements.push_back(achievement.name);
				else
					VEK_LOG_WARNING("Achievement \"" << achievement.name
													 << "\" uses missing Counter: " << requirement.counter);
			}
		}

		// Comes last, because UpdateCounter ignores names that have no state yet.
		LoadProgress();
	}

	void UpdateCounter(const char* counterName, int32_t value, bool set, bool checkUnlock)
	{
		ModuleState& state = State();
		const auto where = state.counters.find(Interned(counterName));
		if (where == state.counters.end())
		{
			VEK_LOG_WARNING("Undefined counter " << (counterName != nullptr ? counterName : ""));
			return;
		}
		CounterState& counter = where->second;
		const AchievementCounterDefinition& definition = CounterTable().Get(counter.name);

		// In 64 bits: a sum near the limits of int must not wrap round to a
		// small or negative value.
		const int64_t old = counter.value;
		// For Add with a maximum of 100, old 95 and value 10 give 105, which is stored and
		// announced as 100. For Max, old 95 and value 90 leave next at 95, so the function returns
		// before both the event and the unlock test.
		int64_t next = old;
		if (set)
			next = value;
		else if (definition.op == AchievementCounterOp::Add)
			next = old + value;
		else if (definition.op == AchievementCounterOp::Max)
			next = std::max<int64_t>(old, value);
		if (next == old)
			return;

		// The cap comes after the comparison: a counter at its maximum that is
		// pushed further is written back unchanged and still fires.
		next = std::min<int64_t>(next, definition.maxValue);
		next = std::max<int64_t>(next, std::numeric_limits<int32_t>::min());
		counter.value = static_cast<int32_t>(next);
		// The value is stored before the event, so a listener that reads the states sees the new
		// one. The reference counter is used again below, so a listener must not call Init, which
		// clears the map it points into.
		state.counterChanged.Fire(counter.name, counter.value);

		if (!checkUnlock)
			return;
		// Listeners may add counter states; the node of this one stays put.
		for (const mapped_const_string_ref& name : counter.achievements)
		{
			const auto achievement = state.achievements.find(name);
			if (achievement == state.achievements.end() || achievement->second.unlocked)
				continue;
			if (!RequirementsHold(AchievementTable().Get(name)))
				continue;
			// Set before the event, so a listener that reports another counter in turn finds this
			// achievement unlocked and does not announce it twice.
			achievement->second.unlocked = true;
			state.unlocked.Fire(name);
		}
	}

	void Unlock(const char* achievementName)
	{
		ModuleState& state = State();
		const auto where = state.achievements.find(Interned(achievementName));
		if (where == state.achievements.end())
		{
			VEK_LOG_ERROR("Achievement " << (achievementName != nullptr ? achievementName : "") << " is not defined.");
			return;
		}
		if (where->second.unlocked)
			return;
		where->second.unlocked = true;
		state.unlocked.Fire(where->second.name);
	}

	CounterState& GetCounterState(const char* counterName)
	{
		const mapped_const_string_ref name = Interned(counterName);
		CounterStates& counters = State().counters;
		const auto where = counters.find(name);
		if (where != counters.end())
			return where->second;
		// The caller gets a live reference: writing to its value bypasses the cap, the event and
		// the unlock test. A state added for an undefined name is not saved, since the writers
		// walk the table.
		return counters.emplace(name, CounterState{name, 0, {}}).first->second;
	}

	const CounterStates& GetCounterStates() { return State().counters; }

	const AchievementStates& GetAchievementStates() { return State().achievements; }

	void ResetProfileCounters()
	{
		const DefinitionTable<AchievementCounterDefinition>& table = CounterTable();
		for (auto& [name, counter] : State().counters)
		{
			// A state without a record (made by GetCounterState) reads as the
			// default record does: global.
			const AchievementCounterDefinition* definition = table.Find(name);
			// Wider than IsProfileSpan: character and attack counters go back to 0 too.
			// ReadProfileProgress sets only the counters its chunk names, so without this reset
			// the others would keep the values of the profile before.
			if (definition != nullptr && definition->trackSpan != AchievementCounterTrackSpan::Global)
				counter.value = 0;
		}
	}

	void ResetAll()
	{
		ModuleState& state = State();
		for (auto& [name, counter] : state.counters)
			counter.value = 0;
		for (auto& [name, achievement] : state.achievements)
			achievement.unlocked = false;
		// Fired after both loops, so listeners find everything cleared. The progress file is left
		// alone: its global values come back at the next load unless SaveProgress runs first.
		state.reset.Fire();
	}

	void WriteProfileProgress(OutputArchive& archive)
	{
		archive.WriteTag("ACHP", ProfileChunkVersion);
		WriteCounterValues(archive, IsProfileSpan);
		State().profileProgressWritten.Fire();
	}

	void ReadProfileProgress(InputArchive& archive)
	{
		archive.ExpectTag("ACHP");
		archive.ReadVersion(ProfileChunkVersion);
		ReadCounterValues(archive);
	}

	bool SaveProgress()
	{
		OutputArchive archive(1000);
		archive.WriteTag("ACHG", ProgressFileVersion);
		const uint32_t checksumAt = archive.GetSize();
		// Holds the checksum's place, because the sum covers records not yet written. If
		// checksumAt were 8 and the size 100, the sum would run over the 88 bytes from offset 12
		// and then be copied into offsets 8 to 11.
		archive.WriteRaw4(uint32_t{0});
		WriteCounterValues(
			archive, [](AchievementCounterTrackSpan span) { return span == AchievementCounterTrackSpan::Global; });

		// The archive is done with, so its bytes are ours to finish in place.
		const uint32_t size = archive.GetSize();
		const SharedByteArray bytes = archive.ShareBytes();
		const uint32_t checksum = ComputeCrc32(bytes.get() + checksumAt + 4, size - checksumAt - 4);
		std::memcpy(bytes.get() + checksumAt, &checksum, sizeof checksum);
		// Scrambling comes last and covers the checksum as well. LoadProgress undoes it by the
		// same call with the same seed before it parses anything.
		ScrambleBytes(bytes.get(), size, ProgressFileSeed);

		const std::string& fileName = State().progressFileName;
		const bool written = FileHandler::WriteFile(fileName, size, bytes.get(), FileHandler::WriteWithoutBackup);
		if (!written)
			VEK_LOG_ERROR("Failed to write achievement data to " << fileName);
		return written;
	}

	void LoadProgress()
	{
		const std::string& fileName = State().progressFileName;
		SharedByteArray bytes;
		const int size = FileHandler::ReadFile(fileName, bytes, FileHandler::RootPath::SaveData, false);
		// An empty file ends here as well, and the counters keep the values they had.
		if (size <= 0)
		{
			VEK_LOG_INFO("Achievements progress file not found, probably first run.");
			return;
		}
		ScrambleBytes(bytes.get(), static_cast<std::size_t>(size), ProgressFileSeed);
		try
		{
			InputArchive archive(bytes, static_cast<uint32_t>(size));
			archive.ExpectTag("ACHG");
			archive.ReadVersion(ProgressFileVersion);
			uint32_t stored = 0;
			archive.ReadRaw4(stored);
			// Before any record: a damaged file changes no counter.
			const uint32_t computed = ComputeCrc32(archive.GetData() + archive.GetPosition(), archive.GetRemaining());
			archive.Check(computed == stored, "Invalid checksum");
			ReadCounterValues(archive);
		}
		catch (const std::exception&)
		{
			// The exception stops here, so a damaged file does not keep Init from finishing.
			VEK_LOG_ERROR("Achievement file corrupt");
		}
	}

	const std::string& GetProgressFileName() { return State().progressFileName; }

	// The events live in the module's static state, so these references stay valid when Init runs
	// again.
	Event<mapped_const_string_ref, int>& GetCounterChangedEvent() { return State().counterChanged; }
	Event<mapped_const_string_ref>& GetUnlockedEvent() { return State().unlocked; }
	Event<>& GetResetEvent() { return State().reset; }
	Event<>& GetProfileProgressWrittenEvent() { return State().profileProgressWritten; }

	// Both counts are 0 until Init runs, and states added by GetCounterState do not change them.
	// Character and attack counters are in neither.
	int32_t GetGlobalCounterCount() { return State().globalCounterCount; }
	int32_t GetProfileCounterCount() { return State().profileCounterCount; }
}
