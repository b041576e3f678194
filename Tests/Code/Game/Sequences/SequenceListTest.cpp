/*
 * Checks how a list of sequences is written to bytes, read back and searched for the entry that
 * may run. The lists are built from sequences made through SequenceRegistry, written by Saved,
 * read by Loaded and then compared by type name, flags or single fields. Entries marked done drop
 * out on saving, so positions can shift between the list written and the one read. The last test
 * damages saved bytes or states and expects loading to throw with a fixed message.
 */
#include "Game/Sequences/SequenceList.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Sequences/SequenceConversation.h"
#include "Game/Sequences/SequenceDeath.h"
#include "Game/Sequences/SequenceEndGame.h"
#include "Game/Sequences/SequenceEnterDoor.h"
#include "Game/Sequences/SequenceExitDoor.h"
#include "Game/Sequences/SequenceGainAbility.h"
#include "Game/Sequences/SequenceRegistry.h"
#include "Game/Sequences/SequenceSteamPack.h"
#include "Game/Sequences/SequenceWait.h"
#include "Game/Sequences/SequenceWalkTo.h"
#include "Game/Sequences/SequenceZevivavTeleport.h"
#include "Support/ArchiveBytes.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vek::test
{
	namespace
	{
		// The type name picks the class and the cast then checks that it is a T. A mismatch gives
		// a null pointer, so name and T have to agree at each call.
		template<class T>
		std::shared_ptr<T> Make(const char* typeName)
		{
			std::shared_ptr<Sequence> made = SequenceRegistry::Create(typeName);
			return std::dynamic_pointer_cast<T>(made);
		}

		Bytes Saved(const SequenceList& list)
		{
			OutputArchive out(64);
			SaveSequenceList(list, out);
			return BytesOf(out);
		}

		// Also checks that loading used up all the bytes, so a field left unread shows here even
		// if the values compared later agree. Corrupt input throws out of this function before
		// that check is reached.
		SequenceList Loaded(const Bytes& bytes)
		{
			InputArchive in = ArchiveOf(bytes);
			SequenceList list;
			LoadSequenceList(list, in);
			EXPECT_EQ(in.GetRemaining(), 0u);
			return list;
		}

		// Marks a done entry with "+" and a skipped one with "!", then adds a space: a skipped
		// "Death" gives "Death! ". An expected string therefore ends in a space.
		std::string TypesOf(const SequenceList& list)
		{
			std::string types;
			for (const auto& sequence : list)
				types += sequence->typeName + (sequence->done ? "+" : "") + (sequence->skipRequested ? "!" : "") + " ";
			return types;
		}

		TEST(SequenceListTest, OnlyUnfinishedEntriesAreSavedInTheirOrder)
		{
			// Four tag letters and two more bytes, the last of which holds the entry count; the
			// damaged list further down puts 0x05 there.
			const Bytes empty{'S', 'e', 'S', 'y', 0x00, 0x00};
			EXPECT_EQ(Saved({}), empty);

			SequenceList list{Make<Sequence>("wait"), Make<Sequence>("WalkTo"), Make<Sequence>("Death")};
			list[1]->done = true;
			list[2]->skipRequested = true;
			list[2]->label = "fall";
			// "WalkTo" is done and left out, so "Death" moves from index 2 to index 1, the index
			// the label check uses.
			EXPECT_EQ(TypesOf(Loaded(Saved(list))), "wait Death! ");
			EXPECT_EQ(Loaded(Saved(list))[1]->label, "fall");

			for (const auto& sequence : list)
				sequence->done = true;
			// With all entries done the bytes equal those of an empty list, so the count covers
			// the entries written and not the size of the list.
			EXPECT_EQ(Saved(list), empty);
			EXPECT_TRUE(Loaded(Saved(list)).empty());
		}

		// The first entry that is not done decides alone. If it is of another kind the search ends
		// with null and does not go on to a later match.
		TEST(SequenceListTest, OnlyTheFirstUnfinishedEntryRunsAndOnlyForItsKind)
		{
			struct Case
			{
				const char* name;
				std::vector<std::pair<const char*, bool>> entries; // type name, done
				const char* asked;
				int expected; // index of the entry found, -1 for none
			};
			const Case cases[] = {
				{"empty list", {}, "wait", -1},
				{"front of the kind", {{"wait", false}, {"Death", false}}, "wait", 0},
				{"done ones are passed over", {{"Death", true}, {"wait", true}, {"wait", false}}, "wait", 2},
				{"another kind in front", {{"Death", false}, {"wait", false}}, "wait", -1},
				{"every entry done", {{"wait", true}, {"wait", true}}, "wait", -1},
			};
			for (const Case& c : cases)
			{
				SequenceList list;
				for (const auto& [type, done] : c.entries)
				{
					list.push_back(SequenceRegistry::Create(type));
					list.back()->done = done;
				}
				// The sign is tested first because -1 cast to size_t would be a huge index. The
				// result is compared by address: where done ones are passed over, entries 1 and 2
				// are both "wait" and only the address tells them apart.
				const Sequence* expected = c.expected >= 0 ? list[std::size_t(c.expected)].get() : nullptr;
				EXPECT_EQ(FindRunningSequence(list, c.asked), expected) << c.name;
			}
		}

		// Fields set here must survive one round trip, and flags left alone, such as
		// penaltyApplied, must come back false. Floats are compared exactly, which holds for 0.4f
		// too, since the same float value is expected back.
		TEST(SequenceListTest, EveryKindComesBackWithItsFields)
		{
			auto death = Make<SequenceDeath>("Death");
			death->state = 7;
			death->timer = 1.5f;
			death->flashTime = 0.25f;
			death->bannerTime = 3.0f;
			death->bannerSkipped = true;
			death->penalty = 2;
			auto endGame = Make<SequenceEndGame>("EndGame");
			endGame->state = 3;
			endGame->timer = 0.5f;
			auto enter = Make<SequenceEnterDoor>("enter_door");
			enter->destinationLevel = "cave";
			enter->destinationEntity = "gate";
			enter->walkTime = 0.4f;
			enter->fadeTime = 1.0f;
			enter->walkVelocity = {120.0f, -3.0f};
			enter->hideLoading = true;
			enter->fastTravel = true;
			auto exit = Make<SequenceExitDoor>("exit_door");
			exit->walkTime = 0.7f;
			exit->walkVelocity = {-50.0f, 0.0f};
			auto gain = Make<SequenceGainAbility>("gain_ability");
			gain->ability = "jetpack";
			gain->position = {10.0f, 20.0f};
			gain->state = 6;
			gain->timer = 2.0f;
			// Ids above 255, so one cut down to a single byte would not compare equal.
			gain->podiumEntity = 400;
			gain->linkedEntity = 401;
			auto steam = Make<SequenceSteamPack>("SteamPack");
			steam->started = true;
			steam->entity = 9;
			steam->time = 4.0f;
			steam->acceleration = 80.0f;
			steam->accelerationCounter = 12.0f;
			steam->overrideUpgrade = true;
			auto teleport = Make<SequenceZevivavTeleport>("zevivav_teleport");
			teleport->state = 2;
			teleport->timer = 0.1f;
			teleport->teleporterPosition = {600.0f, 480.0f};
			auto wait = Make<SequenceWait>("wait");
			wait->remaining = 2.0f;
			auto walk = Make<SequenceWalkTo>("WalkTo");
			walk->entity = 3;
			walk->targetX = 960.0f;
			walk->facing = -1.0f;
			walk->waitForCamera = true;

			// This order fixes the indices 0 to 8 used in the casts below. A new kind goes at the
			// end, or the indices have to move with it.
			const SequenceList list{death, endGame, enter, exit, gain, steam, teleport, wait, walk};
			const SequenceList read = Loaded(Saved(list));
			// Stops the test on a wrong size, since the lines below index the list read.
			ASSERT_EQ(read.size(), list.size());
			for (std::size_t i = 0; i < list.size(); ++i)
				EXPECT_EQ(read[i]->typeName, list[i]->typeName);

			// A cast to a reference throws std::bad_cast if the entry has another class, so the
			// test fails here instead of reading fields that are not there.
			const auto& d = dynamic_cast<const SequenceDeath&>(*read[0]);
			EXPECT_EQ(d.state, 7);
			EXPECT_EQ(d.timer, 1.5f);
			EXPECT_EQ(d.flashTime, 0.25f);
			EXPECT_EQ(d.bannerTime, 3.0f);
			EXPECT_TRUE(d.bannerSkipped);
			EXPECT_FALSE(d.penaltyApplied);
			EXPECT_EQ(d.penalty, 2);
			const auto& e = dynamic_cast<const SequenceEndGame&>(*read[1]);
			EXPECT_EQ(e.state, 3);
			EXPECT_EQ(e.timer, 0.5f);
			const auto& n = dynamic_cast<const SequenceEnterDoor&>(*read[2]);
			EXPECT_EQ(n.destinationLevel, "cave");
			EXPECT_EQ(n.destinationEntity, "gate");
			EXPECT_EQ(n.walkTime, 0.4f);
			EXPECT_EQ(n.fadeTime, 1.0f);
			EXPECT_EQ(n.walkVelocity, (fpVector2{120.0f, -3.0f}));
			EXPECT_FALSE(n.fadeStarted);
			EXPECT_TRUE(n.hideLoading);
			EXPECT_FALSE(n.fastTravel) << "a fast travel is not saved";
			const auto& x = dynamic_cast<const SequenceExitDoor&>(*read[3]);
			EXPECT_EQ(x.walkTime, 0.7f);
			EXPECT_EQ(x.walkVelocity, (fpVector2{-50.0f, 0.0f}));
			const auto& g = dynamic_cast<const SequenceGainAbility&>(*read[4]);
			EXPECT_EQ(g.ability, "jetpack");
			EXPECT_EQ(g.position, (fpVector2{10.0f, 20.0f}));
			EXPECT_EQ(g.state, 6);
			EXPECT_EQ(g.timer, 2.0f);
			EXPECT_EQ(g.podiumEntity, 400u);
			EXPECT_EQ(g.linkedEntity, 401u);
			const auto& s = dynamic_cast<const SequenceSteamPack&>(*read[5]);
			EXPECT_TRUE(s.started);
			EXPECT_EQ(s.entity, 9u);
			EXPECT_EQ(s.time, 4.0f);
			EXPECT_EQ(s.acceleration, 80.0f);
			EXPECT_EQ(s.accelerationCounter, 12.0f);
			EXPECT_TRUE(s.overrideUpgrade);
			const auto& t = dynamic_cast<const SequenceZevivavTeleport&>(*read[6]);
			EXPECT_EQ(t.state, 2);
			EXPECT_EQ(t.timer, 0.1f);
			EXPECT_EQ(t.teleporterPosition, (fpVector2{600.0f, 480.0f}));
			EXPECT_EQ(dynamic_cast<const SequenceWait&>(*read[7]).remaining, 2.0f);
			const auto& w = dynamic_cast<const SequenceWalkTo&>(*read[8]);
			EXPECT_FALSE(w.started);
			EXPECT_EQ(w.entity, 3u);
			EXPECT_EQ(w.targetX, 960.0f);
			EXPECT_EQ(w.facing, -1.0f);
			EXPECT_FALSE(w.walkFlag);
			EXPECT_TRUE(w.waitForCamera);
		}

		TEST(SequenceListTest, AConversationKeepsOnlyItsBaseFieldsAndSaysSo)
		{
			LogCapture log;
			auto conversation = Make<SequenceConversation>("conversation");
			conversation->state = 4;
			conversation->timer = 3.0f;
			conversation->skipRequested = true;
			// One save and one load make up the two warnings counted below. The state and timer
			// fall back to 0, while skipRequested survives.
			const SequenceList read = Loaded(Saved({conversation}));
			ASSERT_EQ(read.size(), 1u);
			const auto& c = dynamic_cast<const SequenceConversation&>(*read[0]);
			EXPECT_TRUE(c.skipRequested);
			EXPECT_EQ(c.state, 0);
			EXPECT_EQ(c.timer, 0.0f);
			EXPECT_EQ(log.CountContaining("WARNING: Serializing SequenceConversation is not supported"), 2u);
		}

		// Saving accepts states that loading refuses, so the bad lists come from the normal
		// writer. They are built outside the try block, where an exception cannot pass for the
		// expected one.
		TEST(SequenceListTest, DamagedListsThrowCorruptData)
		{
			// A list of one sequence of the kind with the state, as saved.
			const auto withState = [](const char* typeName, int32_t state) {
				// Each cast gives null for an object of another class, so the state is set only on
				// a kind that has one.
				std::shared_ptr<Sequence> sequence = SequenceRegistry::Create(typeName);
				if (auto* death = dynamic_cast<SequenceDeath*>(sequence.get()))
					death->state = state;
				if (auto* endGame = dynamic_cast<SequenceEndGame*>(sequence.get()))
					endGame->state = state;
				if (auto* teleport = dynamic_cast<SequenceZevivavTeleport*>(sequence.get()))
					teleport->state = state;
				if (auto* gain = dynamic_cast<SequenceGainAbility*>(sequence.get()))
					gain->state = state;
				return Saved({sequence});
			};
			// Six bytes of list header and two bytes ahead of the letters put the name at index 8.
			// "wait" becomes "xait", which is no registered type.
			Bytes unknown = Saved({SequenceRegistry::Create("wait")});
			// The type name's first letter.
			unknown[8] = 'x';
			// The sum below is index 20. It holds for a four-letter type name and an empty label;
			// another kind or a label would move the version byte.
			Bytes newerKind = Saved({SequenceRegistry::Create("wait")});
			// After the name (2 + 4 bytes), "SeqN", its version, two bools and
			// the empty label comes the kind's version.
			newerKind[6 + 6 + 4 + 1 + 2 + 1] = 0x01;
			struct Case
			{
				const char* name;
				Bytes bytes;
				const char* message;
			};
			// EndGame state 3 and gain_ability state 6 load in the round trip above, so 4 and 7
			// are the values just past accepted ones. The last case announces five entries and
			// holds none.
			const Case cases[] = {
				{"unknown type", unknown, "Invalid Sequence type."},
				{"kind version", newerKind, "Invalid version"},
				{"EndGame state 4", withState("EndGame", 4), "Invalid enum value."},
				{"teleport state 4", withState("zevivav_teleport", 4), "Invalid enum value."},
				{"gain_ability state 7", withState("gain_ability", 7), "Invalid enum value."},
				{"Death state 9", withState("Death", 9), "Invalid enum value."},
				{"Death state -1", withState("Death", -1), "Invalid enum value."},
				{"count beyond the bytes", {'S', 'e', 'S', 'y', 0x00, 0x05}, "Unexpected end of stream"},
			};
			for (const Case& c : cases)
			{
				InputArchive in = ArchiveOf(c.bytes);
				SequenceList list;
				try
				{
					// Loading has to leave through the exception; reaching the next line is the
					// failure. An exception of another type is not caught here and fails the whole
					// test.
					LoadSequenceList(list, in);
					ADD_FAILURE() << c.name << " was read";
				}
				catch (const InputArchive::CorruptData& error)
				{
					EXPECT_STREQ(error.what(), c.message) << c.name;
				}
			}
			EXPECT_EQ(Loaded(withState("Death", 7)).size(), 1u) << "state 7 has no name but is valid";
		}
	}
}
