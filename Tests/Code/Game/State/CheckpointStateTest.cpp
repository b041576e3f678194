/*
 * Checks the part of the persistent state that a checkpoint carries, by writing it to bytes and
 * reading it into another Persistent. The target is given values of its own first, so the test
 * shows both what the read replaces and what it leaves alone. A second test cuts the bytes at
 * every length and expects each read to fail.
 */
#include "Game/State/CheckpointState.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/State/Persistent.h"

#include "PersistentFixture.h"
#include "StateDefinitions.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::Bytes;

		class CheckpointStateTest : public test::StateTest
		{
		};

		// Comparing these bytes for two states compares all carried items at once, without naming
		// each field.
		Bytes CheckpointBytes(const Persistent& state)
		{
			return test::Written([&](OutputArchive& out) { WriteCheckpointState(state, out); });
		}

		TEST_F(CheckpointStateTest, EveryItemReturnsAndWhatACheckpointDoesNotHoldStaysAsItWas)
		{
			Persistent full;
			test::FillEverything(full);
			full.environmentOverride = InternString("fog");
			const Bytes bytes = CheckpointBytes(full);

			// Everything set here is outside a checkpoint, so a reader that reset the whole object
			// would lose it.
			Persistent read;
			read.header.playTime = 77.0;
			read.header.deaths = 5;
			read.restartLevel = InternString("elsewhere");
			read.teleporters = {"old_gate"};
			read.doorsUsed = {"old_door"};
			read.GetLevelData("old_level").completed = true;
			InputArchive in = test::ArchiveOf(bytes);
			ReadCheckpointState(read, in);
			// Leftover bytes would mean that reader and writer disagree about the layout.
			EXPECT_EQ(in.GetRemaining(), 0u);
			EXPECT_EQ(CheckpointBytes(read), bytes) << "all 23 items return";
			EXPECT_EQ(read.level, full.level);
			EXPECT_EQ(read.environmentOverride.ToStdString(), "fog");
			EXPECT_EQ(read.lifetimeMoney, full.lifetimeMoney);
			EXPECT_EQ(read.health, full.health);
			EXPECT_EQ(read.experience, full.experience);
			EXPECT_EQ(read.questState.quests.size(), full.questState.quests.size());
			EXPECT_TRUE(read.doorSequence.empty()) << "the collector's door list is not part of it";

			EXPECT_EQ(read.header.playTime, 77.0);
			EXPECT_EQ(read.header.deaths, 5);
			EXPECT_EQ(read.restartLevel.ToStdString(), "elsewhere");
			EXPECT_EQ(read.teleporters, std::vector<std::string>{"old_gate"});
			EXPECT_EQ(read.doorsUsed, std::vector<std::string>{"old_door"});
			ASSERT_NE(read.FindLevelData("old_level"), nullptr);
			EXPECT_TRUE(read.FindLevelData("old_level")->completed);
			// The filled state has data for this level, but a checkpoint leaves the level data
			// out.
			EXPECT_EQ(read.FindLevelData("mine_2"), nullptr);
		}

		TEST_F(CheckpointStateTest, EveryCutOfTheStateThrowsCorruptData)
		{
			Persistent full;
			test::FillEverything(full);
			const Bytes bytes = CheckpointBytes(full);
			// Stops one short of the full length, since the complete bytes read without error.
			for (std::size_t cut = 0; cut < bytes.size(); ++cut)
			{
				Persistent target;
				// ReadError gives an empty text when the read succeeds, so any message at all
				// passes.
				EXPECT_NE(test::ReadError(Bytes(bytes.begin(), bytes.begin() + cut),
							  [&](InputArchive& archive) { ReadCheckpointState(target, archive); }),
					"")
					<< "cut at " << cut;
			}
		}
	}
}
