// libFuzzer entry point for the quick save file "snapshot.arc" of the
// player's save folder: every input is the file. It is read as the game
// reads it on a restore, and what was read is restored the way the game
// restores it: the persistent part into a fresh persistent state, then a new
// world and real simulator collection over it, into which the level part
// (the level's runtime state, the static solids and the entities) is read.
// A rejected file or a std::runtime_error of a restore is no find; a crash,
// an overread, another exception, or a read that keeps more bytes than the
// file holds is.

#include "Fuzz/QuietLog.h"
#include "Fuzz/SnapshotFuzzWorld.h"
#include "Game/Snapshot.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace
{
	using namespace vek;

	struct SaveFolder
	{
		SaveFolder() : path(std::filesystem::temp_directory_path() / ("vek_snapshot_fuzz_" + std::to_string(::getpid())))
		{
			std::filesystem::create_directories(path);
		}
		~SaveFolder() { std::filesystem::remove_all(path); }
		SaveFolder(const SaveFolder&) = delete;
		SaveFolder& operator=(const SaveFolder&) = delete;

		std::filesystem::path path;
	};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	static const bool quiet = (fuzz::InstallQuietLog(), true);
	(void)quiet;
	static const SaveFolder folder;
	static fuzz::SnapshotWorld world(folder.path.string());
	std::ofstream(folder.path / "snapshot.arc", std::ios::binary | std::ios::trunc)
		.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

	Snapshot snapshot;
	if (!snapshot.ReadFromFile("snapshot.arc"))
	{
		if (snapshot.HasData())
			__builtin_trap();
		return 0;
	}
	if (size < 9 || snapshot.size > size - 9 || snapshot.kind != data[0])
		__builtin_trap();

	test::TestGameWorld& game = world.game;
	game.persistent = std::make_shared<Persistent>();
	game.EnterLevel("tg_plain");
	try
	{
		snapshot.RestorePersistent(*game.persistent);
		game.BuildWorld();
		snapshot.RestoreLevel(*game.collection, game.world->levelState);
	}
	catch (const std::runtime_error&)
	{
	}
	return 0;
}
