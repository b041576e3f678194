// Writes the seeds of the quick save file's target: a quick save and a
// checkpoint of a small level of the test game world, each through the real
// snapshot writer into the folder given.
//
//   vek_snapshot_seeds <folder>
//
// writes <folder>/quick_save.arc and <folder>/checkpoint.arc.

#include "Fuzz/SnapshotFuzzWorld.h"
#include "Game/Sequences/Sequence.h"
#include "Game/Sequences/SequenceRegistry.h"
#include "Game/Snapshot.h"
#include "Game/World/Level/LevelState.h"

#include <cstdio>
#include <filesystem>
#include <memory>

int main(int argc, char** argv)
{
	using namespace vek;
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: vek_snapshot_seeds <folder>\n");
		return 2;
	}
	std::filesystem::create_directories(argv[1]);
	fuzz::SnapshotWorld world(argv[1]);
	test::TestGameWorld& game = world.game;
	game.persistent->money = 321;
	game.persistent->header.deaths = 3;
	game.BuildWorld();
	LevelState& level = game.world->levelState;
	level.alarmState.on = true;
	level.alarmState.remaining = 12.0f;
	level.level.solidRects = {fpRect{0.0f, 0.0f, 240.0f, 120.0f}};
	level.activeSequences = {std::shared_ptr<Sequence>(SequenceRegistry::Create("wait"))};
	level.buddyId = 42;

	Snapshot quick;
	quick.TakeQuickSave(*game.world, *game.collection);
	Snapshot checkpoint;
	checkpoint.TakeCheckpoint(*game.world, *game.collection);
	if (!quick.WriteToFile("quick_save.arc") || !checkpoint.WriteToFile("checkpoint.arc"))
	{
		std::fprintf(stderr, "vek_snapshot_seeds: cannot write into %s\n", argv[1]);
		return 1;
	}
	return 0;
}
