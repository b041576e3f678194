// libFuzzer entry point for a save slot file of the player's save folder:
// every input is slot 0's file. A game session scans the slots and loads the
// profile; what it loaded is saved, and a second session scans, loads and
// saves it again. A crash, an overread, a saved file the session refuses, or
// a profile that does not save to the same content after a reload is a find;
// an input file the session refuses is not.
//
// A map of the state read back holds its entries in another order than the
// one it was written from, so the two saves are compared as the same bytes
// in any order after the checksum, which covers the order.
//
// The first byte is the target's own: when odd, the checksum of a file that
// begins with the save tag is made right, so that the fuzzer also reaches
// into the body; when even, the file stands as it came.

#include "Common/Shared/Crc32.h"
#include "Fuzz/PersistentFuzzState.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/State/Persistent.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include <unistd.h>

namespace
{
	using namespace vek;

	// "QM2S" and version 1 as a one-byte varint, then the checksum.
	constexpr std::size_t ChecksumAt = 5;

	std::string MendChecksum(std::string file)
	{
		if (file.size() < ChecksumAt + 4 || file.compare(0, 4, "QM2S") != 0)
			return file;
		const auto* body = reinterpret_cast<const unsigned char*>(file.data()) + ChecksumAt + 4;
		const std::uint32_t crc = ComputeCrc32(body, file.size() - ChecksumAt - 4);
		for (std::size_t i = 0; i < 4; ++i)
			file[ChecksumAt + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
		return file;
	}

	// The save folder of the sessions, over the persistent state's
	// definition tables (whose loading keeps the log quiet).
	class SaveFolder
	{
	public:
		SaveFolder()
		{
			fuzz::LoadPersistentDefinitions();
			root_ = std::filesystem::temp_directory_path() / ("vek_save_slot_fuzz_" + std::to_string(::getpid()));
			std::filesystem::create_directories(root_ / "Bundle");
			std::filesystem::create_directories(root_ / "Save");
			FileHandler::Initialize((root_ / "Bundle").string(), (root_ / "Save").string());
		}
		~SaveFolder() { std::filesystem::remove_all(root_); }
		SaveFolder(const SaveFolder&) = delete;
		SaveFolder& operator=(const SaveFolder&) = delete;

		// Slot 0's file as the input has it, without a backup beside it.
		void WriteSlot(const std::string& bytes) const
		{
			std::filesystem::remove(root_ / "Save" / "savegame_000.dat.backup");
			std::ofstream(root_ / "Save" / "savegame_000.dat", std::ios::binary | std::ios::trunc) << bytes;
		}

		std::string Read(const std::string& name) const
		{
			std::ifstream in(root_ / "Save" / name, std::ios::binary);
			return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		}

	private:
		std::filesystem::path root_;
	};

	// Scans, loads slot 0 and saves it; the saved file, or nothing when the
	// session would not load the slot.
	bool LoadAndSave(const SaveFolder& folder, std::string& saved)
	{
		double now = 100.0;
		GameSession session([&now] { return now += GameSession::SaveInterval; }, [] { return SaveNotificationPtr(); });
		session.ScanProfiles();
		if (session.GetSlotSummary(0).state != SaveSlotState::Valid)
			return false;
		Persistent state;
		if (!session.LoadProfile(0, state))
			return false;
		if (!session.Save(0, state))
			__builtin_trap();
		saved = folder.Read(session.GetFileName(0));
		return true;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	if (size == 0)
		return 0;
	static const SaveFolder folder;
	std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
	if (data[0] & 1)
		file = MendChecksum(std::move(file));
	folder.WriteSlot(file);

	std::string first;
	if (!LoadAndSave(folder, first))
		return 0;
	std::string second;
	if (!LoadAndSave(folder, second) || second.size() != first.size())
		__builtin_trap();
	std::string firstBody = first.substr(ChecksumAt + 4);
	std::string secondBody = second.substr(ChecksumAt + 4);
	std::sort(firstBody.begin(), firstBody.end());
	std::sort(secondBody.begin(), secondBody.end());
	if (first.compare(0, ChecksumAt, second, 0, ChecksumAt) != 0 || firstBody != secondBody)
		__builtin_trap();
	return 0;
}
