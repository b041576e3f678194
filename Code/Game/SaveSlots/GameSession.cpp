/*
 * Keeps the save slots: finds which file of each slot is readable, loads from it, and writes new
 * saves with a checksum. A save is a tag with version, a four-byte checksum, then the body, and
 * OpenSaveFile must read exactly the layout that Save writes. ScanProfiles fills the slot
 * summaries; LoadProfile takes its file name from them and Save decides from them whether to keep
 * a backup, so the scan belongs before both.
 */
#include "Game/SaveSlots/GameSession.h"

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Shared/Crc32.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/SharedByteArray.h"
#include "Common/Shared/Timer.h"
#include "Game/State/Persistent.h"
#include "Posix/Engine/FileHandler.h"

#include <cassert>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace vek
{
	namespace
	{
		constexpr const char* SaveTag = "QM2S";
		constexpr std::uint32_t SaveVersion = 1;
		constexpr const char* BackupSuffix = ".backup";
		constexpr const char* CurrentProfileSetting = "Session.CurrentProfile";

		std::string Hex(std::uint32_t value)
		{
			std::ostringstream text;
			text << std::hex << value;
			return text.str();
		}
	}

	// On true the archive stands at the first body byte, so callers read the header or state
	// straight away. A false result can still leave an archive set, so only the return value
	// counts.
	bool OpenSaveFile(const std::string& fileName, std::shared_ptr<InputArchive>& archive)
	{
		SharedByteArray bytes;
		const int size = FileHandler::ReadFile(fileName, bytes, FileHandler::RootPath::SaveData, false);
		if (size <= 0 || !bytes)
			return false;
		archive = std::make_shared<InputArchive>(bytes, static_cast<std::uint32_t>(size));
		std::uint32_t stored = 0;
		try
		{
			archive->ExpectTag(SaveTag);
			archive->ReadVersion(SaveVersion);
			archive->ReadRaw4(stored);
		}
		catch (const InputArchive::CorruptData&)
		{
			return false;
		}
		// The sum covers what remains after the stored value, the same range Save computes from
		// bodyStart to the end.
		const std::uint32_t computed = ComputeCrc32(archive->GetData() + archive->GetPosition(), archive->GetRemaining());
		if (computed == stored)
			return true;
		VEK_LOG_ERROR("Bad checksum in " << fileName << ": calculated " << Hex(computed) << ", expected " << Hex(stored));
		return false;
	}

	// Fills only the header; state and fileName are left to ScanProfiles, which also resets the
	// summary after a failed read.
	bool ReadSlotSummary(const std::string& fileName, SaveSlotSummary& summary)
	{
		std::shared_ptr<InputArchive> archive;
		if (!OpenSaveFile(fileName, archive))
		{
			VEK_LOG_WARNING("Failed to open save file: " << fileName);
			return false;
		}
		try
		{
			Persistent::ReadHeader(summary.header, *archive);
		}
		catch (const std::runtime_error& error)
		{
			VEK_LOG_WARNING("Corrupt or no profile data found in save file: " << fileName << " (" << error.what() << ")");
			return false;
		}
		return true;
	}

	// An empty function argument selects the default. Slot 2 gets the name "savegame_002.dat".
	GameSession::GameSession(Clock clock, NotificationFactory makeNotification)
		: clock_(clock ? std::move(clock) : Clock(&GetElapsedSeconds)),
		  makeNotification_(makeNotification ? std::move(makeNotification) : NotificationFactory(&MakeSaveNotification))
	{
		for (std::int32_t slot = 0; slot < SlotCount; ++slot)
			fileNames_[slot] = Format("savegame_%03d.dat") % slot;
	}

	GameSession::~GameSession() = default;

	// The assert vanishes under NDEBUG, hence the unused parameter mark; a valid slot remains the
	// caller's duty.
	void GameSession::CheckSlot([[maybe_unused]] std::int32_t slot) const
	{
		// Callers index arrays of three with the slot.
		assert(slot >= 0 && slot < SlotCount);
	}

	void GameSession::ScanProfiles()
	{
		std::int32_t stored = 0;
		if (const SettingsHandler* settings = SettingsHandler::Instance())
			stored = settings->GetInt(CurrentProfileSetting);
		// The setting may hold any number: -5 becomes 0, and anything from SlotCount up becomes
		// the last slot. The clamped value is also written back to the settings.
		SetCurrentProfile(stored < 0 ? 0 : (stored >= SlotCount ? SlotCount - 1 : stored));

		for (std::int32_t slot = 0; slot < SlotCount; ++slot)
		{
			SaveSlotSummary& summary = summaries_[slot];
			const std::string candidates[] = {fileNames_[slot], fileNames_[slot] + BackupSuffix};
			for (const std::string& candidate : candidates)
			{
				if (!FileHandler::FileExists(FileHandler::RootPath::SaveData, candidate))
				{
					// Only a missing main file means Empty. A missing backup changes nothing, so a
					// slot whose main file was unreadable stays Corrupt.
					if (&candidate == &candidates[0])
						summary.state = SaveSlotState::Empty;
					continue;
				}
				if (ReadSlotSummary(candidate, summary))
				{
					// The player's own file is gone or broken: the game goes on
					// from the one before it, and the log says so.
					if (&candidate != &candidates[0])
						VEK_LOG_WARNING((summary.state == SaveSlotState::Empty ? "Missing " : "Could not read ")
							<< candidates[0] << ", read " << candidate << " instead");
					summary.state = SaveSlotState::Valid;
					summary.fileName = candidate;
					break;
				}
				// Drops whatever the failed read left in the header before the backup is tried.
				summary = SaveSlotSummary();
				summary.header.isNewGame = false;
				summary.state = SaveSlotState::Corrupt;
			}
		}
		profilesScanned_ = true;
	}

	// The choice also goes to the settings, where the next ScanProfiles picks it up.
	void GameSession::SetCurrentProfile(std::int32_t slot)
	{
		CheckSlot(slot);
		currentProfile_ = slot;
		if (SettingsHandler* settings = SettingsHandler::Instance())
			settings->Set(CurrentProfileSetting, Variant(slot));
	}

	// Both files must go: with the backup left behind, the next ScanProfiles would bring the
	// deleted profile back.
	void GameSession::DeleteProfile(std::int32_t slot)
	{
		CheckSlot(slot);
		FileHandler::DeleteFile(fileNames_[slot], FileHandler::RootPath::SaveData);
		FileHandler::DeleteFile(fileNames_[slot] + BackupSuffix, FileHandler::RootPath::SaveData);
		ResetSlot(slot);
	}

	void GameSession::ResetSlot(std::int32_t slot)
	{
		CheckSlot(slot);
		summaries_[slot] = SaveSlotSummary();
	}

	// Changes the summary in memory only; the next successful Save to the slot replaces this
	// header with the one from the state.
	void GameSession::SetEasyMode(std::int32_t slot, bool easy)
	{
		CheckSlot(slot);
		summaries_[static_cast<std::size_t>(slot)].header.easyMode = easy;
	}

	const SaveSlotSummary& GameSession::GetSlotSummary(std::int32_t slot) const
	{
		CheckSlot(slot);
		return summaries_[slot];
	}

	const std::string& GameSession::GetFileName(std::int32_t slot) const
	{
		CheckSlot(slot);
		return fileNames_[slot];
	}

	// False means either that the save came too early or that it failed; in both cases the slot's
	// summary stays as it was.
	bool GameSession::Save(std::int32_t slot, const Persistent& state)
	{
		CheckSlot(slot);
		// One time is shared by all slots, so saving slot 0 also holds back slot 1. A failed
		// commit does not move it, so a retry need not wait.
		if (clock_() - lastSaveTime_ < SaveInterval)
			return false;

		OutputArchive archive(1024);
		archive.WriteTag(SaveTag, SaveVersion);
		const std::uint32_t checksumAt = archive.GetSize();
		// Holds the place of the checksum, which comes before the body but is known only once the
		// body is written.
		archive.WriteRaw4(std::uint32_t(0));
		const std::uint32_t bodyStart = archive.GetSize();
		// Everything is built in memory first, so a throw here leaves the files on disk untouched.
		try
		{
			state.Write(archive);
			AchievementSystem::WriteProfileProgress(archive);
		}
		catch (const std::runtime_error& error)
		{
			VEK_LOG_WARNING("Failed to write save data: " << error.what());
			return false;
		}
		archive.OverwriteRaw4(checksumAt, ComputeCrc32(archive.GetData() + bodyStart, archive.GetSize() - bodyStart));

		// A summary read from the ".backup" means the slot's own file is broken:
		// replacing it without a backup keeps the last readable copy where it is.
		const SaveSlotSummary& summary = summaries_[slot];
		// With "savegame_001.dat.backup" as the summary's file, keepBackup is false. A successful
		// save then names the slot's own file, so the save after it keeps a backup again.
		const bool keepBackup = !(summary.state == SaveSlotState::Valid && summary.fileName != fileNames_[slot] &&
			!summary.fileName.empty());
		if (!CommitSaveFile(archive, fileNames_[slot], keepBackup))
			return false;

		SaveSlotSummary& saved = summaries_[slot];
		saved.header = state.header;
		saved.state = SaveSlotState::Valid;
		saved.fileName = fileNames_[slot];
		return true;
	}

	bool GameSession::CommitSaveFile(const OutputArchive& archive, const std::string& fileName, bool keepBackup)
	{
		// Shown before the disk is touched, so a slow write still shows it.
		SaveNotificationPtr notification = makeNotification_();
		if (notification)
			Notifications::Push(notification);
		// Whatever leaves early, by a return or a throw, reports the failure:
		// the notice never says "saving" for good.
		SaveNotificationGuard outcome(notification);
		const FileHandler::Commit commit = FileHandler::CommitFile(fileName, archive.GetSize(), archive.GetData(),
			keepBackup ? FileHandler::WriteKeepBackup : FileHandler::WriteWithoutBackup);
		// The notice ends as the file handler announces the commit, success
		// or failure, on the main thread.
		outcome.Report(commit.id);
		if (!commit.success)
		{
			VEK_LOG_ERROR("Failed to write save data to " << fileName);
			return false;
		}
		// Achievement progress is saved only once the commit has succeeded. The clock is read anew
		// here, so the interval counts from the end of the write, not its start.
		AchievementSystem::SaveProgress();
		lastSaveTime_ = clock_();
		return true;
	}

	// Reads the file the last scan or save settled on, which may be the backup. A throw midway can
	// leave the state partly filled, so callers should not use it after false.
	bool GameSession::LoadProfile(std::int32_t slot, Persistent& state)
	{
		CheckSlot(slot);
		const std::string& fileName = summaries_[slot].fileName;
		std::shared_ptr<InputArchive> archive;
		if (!OpenSaveFile(fileName, archive))
		{
			VEK_LOG_ERROR("Failed to open save file: " << fileName);
			return false;
		}
		try
		{
			// Same order as the writes in Save: the state first, then the achievement progress
			// from where it ended.
			state.Read(*archive);
			AchievementSystem::ReadProfileProgress(*archive);
		}
		catch (const std::runtime_error& error)
		{
			VEK_LOG_ERROR(
				"Corrupt or no profile data found in save file: " << fileName << " (" << error.what() << ")");
			return false;
		}
		return true;
	}
}
