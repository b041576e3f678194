#pragma once

#include "Game/SaveSlots/SaveSlotSummary.h"
#include "Game/UI/SaveNotification.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vek
{
	class InputArchive;
	class OutputArchive;
	class Persistent;

	// Save files, one per slot, in the save folder:
	//   "QM2S", version 1 as a varint, the CRC-32 of every byte after it (4 bytes),
	//   then the persistent state ("Head", "Pent") and the achievement counters
	//   ("ACHP").
	// The readers never throw: a file that is missing, short, of another tag or a
	// newer version reads as unreadable without a message of its own; a checksum
	// that differs is logged as an ERROR; a body that does not parse is logged by
	// the caller that reads it.

	// Reads and checks the save file; true when it is sound, the archive then
	// standing at the start of the body.
	bool OpenSaveFile(const std::string& fileName, std::shared_ptr<InputArchive>& archive);
	// Opens the file and reads only its "Head" chunk into the summary's header;
	// WARNING "Failed to open save file: " or "Corrupt or no profile data found
	// in save file: " when it cannot.
	bool ReadSlotSummary(const std::string& fileName, SaveSlotSummary& summary);

	// The owner of the three save slots for the whole run: which one is the
	// current profile, what each holds (for the profile screens), and all
	// writing and reading of their files. Made at start-up without touching
	// the disk; scanned when first needed. Main thread, except that the level
	// load job scans and loads a profile on the worker; it takes no lock.
	class GameSession
	{
	public:
		static constexpr std::int32_t SlotCount = 3;
		// The least time between two written saves, on the session's clock.
		static constexpr double SaveInterval = 2.0;

		using Clock = std::function<double()>;
		using NotificationFactory = std::function<SaveNotificationPtr()>;

		// The clock is the process clock unless a test hands in its own; the
		// notices come from MakeSaveNotification unless told otherwise.
		explicit GameSession(Clock clock = {}, NotificationFactory makeNotification = {});
		virtual ~GameSession();
		GameSession(const GameSession&) = delete;
		GameSession& operator=(const GameSession&) = delete;

		// The current profile from "Session.CurrentProfile" (clamped to a slot
		// and written back) and every slot's summary from its file, else its
		// ".backup".
		void ScanProfiles();
		bool AreProfilesScanned() const { return profilesScanned_; }

		// 0 to 2; mirrored in "Session.CurrentProfile".
		void SetCurrentProfile(std::int32_t slot);
		std::int32_t GetCurrentProfile() const { return currentProfile_; }

		// Removes the slot's file and its ".backup" and resets its summary.
		void DeleteProfile(std::int32_t slot);
		void ResetSlot(std::int32_t slot);

		const SaveSlotSummary& GetSlotSummary(std::int32_t slot) const;
		// The difficulty the player chose for the slot's new game; the level
		// load copies the slot's header into the game it starts.
		void SetEasyMode(std::int32_t slot, bool easy);
		// "savegame_000.dat" and so on.
		const std::string& GetFileName(std::int32_t slot) const;
		// When the last save was committed, on the session's clock; 0 before.
		double GetLastSaveTime() const { return lastSaveTime_; }

		// Writes the slot's file, at most once every SaveInterval seconds
		// (a refused request writes and logs nothing). True when written; the
		// slot's summary then holds the saved header.
		bool Save(std::int32_t slot, const Persistent& state);
		// The disk part of Save: shows a save notice, writes the bytes safely
		// (the previous file kept as ".backup" unless told otherwise) as one
		// file commit, and hands the notice the commit's id: the notice ends
		// when the file handler announces that commit's outcome.
		bool CommitSaveFile(const OutputArchive& archive, const std::string& fileName, bool keepBackup = true);
		// Reads the whole state and the achievement counters from the file the
		// slot's summary came from. False, with an ERROR, when the file cannot
		// be opened or its body does not parse (the state may be partly filled).
		bool LoadProfile(std::int32_t slot, Persistent& state);

	private:
		void CheckSlot(std::int32_t slot) const;

		Clock clock_;
		NotificationFactory makeNotification_;
		std::int32_t currentProfile_ = 0;
		std::array<SaveSlotSummary, SlotCount> summaries_;
		std::array<std::string, SlotCount> fileNames_;
		double lastSaveTime_ = 0.0;
		bool profilesScanned_ = false;
	};
}
