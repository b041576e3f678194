/*
 * Checks the queue of story sequences in the level's activeSequences: how updates end them, how a
 * skip press is spent and how sequences are created. The fixture puts waits straight into the
 * queue through the registry, while the other kinds come from the simulator's own creator methods.
 * Both ways end in the same list, which Queue reads back as type names. A reference to a queued
 * sequence is good only while something still owns it, so the tests read theirs before the update
 * that removes it.
 */
#include "Game/Simulators/Story/SequenceSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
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

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class SequenceSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			// Each press needs a new input, because HandleInput clears the press it uses.
			static UserInput SkipPressed()
			{
				UserInput input;
				InputHandler::FindOrAddAction(input, "skip").flags |= ActionPressed;
				return input;
			}

			SequenceWait& AddWait(float seconds)
			{
				std::shared_ptr<Sequence> wait(SequenceRegistry::Create("wait"));
				// The registry returns the base type. The cast holds because "wait" creates a
				// SequenceWait, which the registry test below checks.
				static_cast<SequenceWait&>(*wait).remaining = seconds;
				Level().activeSequences.push_back(wait);
				return static_cast<SequenceWait&>(*wait);
			}

			std::vector<std::string> Queue()
			{
				std::vector<std::string> names;
				for (const auto& sequence : Level().activeSequences)
					names.push_back(sequence->typeName);
				return names;
			}

			SequenceSimulator sequences{Collection(), World()};
		};

		TEST_F(SequenceSimulatorTest, EmptyQueueLeavesTheSkipPressUnconsumed)
		{
			UserInput input = SkipPressed();
			sequences.Update(Step(0.5f));
			// HandleInput also returns false when it does consume a press, as the skip test shows,
			// so the result alone would prove nothing and the press is checked too.
			EXPECT_FALSE(sequences.HandleInput(input));
			EXPECT_TRUE(InputHandler::WasActionPressed(input, "skip"));
		}

		TEST_F(SequenceSimulatorTest, WaitLeavesInTheUpdateItsTimeRunsOut)
		{
			AddWait(2.0f);
			// Half seconds are exact in binary, so no rounding can add an update: 2.0 falls to
			// 1.5, 1.0 and 0.5 here, and the fourth step brings it to 0.
			for (int update = 1; update <= 3; ++update)
			{
				sequences.Update(Step(0.5f));
				EXPECT_EQ(Level().activeSequences.size(), 1u) << update;
			}
			sequences.Update(Step(0.5f));
			EXPECT_TRUE(Level().activeSequences.empty());
		}

		TEST_F(SequenceSimulatorTest, SkipEndsAWaitAndASecondPressMarksTheNextSequence)
		{
			// With a hundred seconds on each wait and an update of zero length at the end, only
			// the skip can remove them.
			SequenceWait& first = AddWait(100.0f);
			SequenceWait& second = AddWait(100.0f);
			UserInput input = SkipPressed();
			EXPECT_FALSE(sequences.HandleInput(input));
			EXPECT_FALSE(InputHandler::WasActionPressed(input, "skip"));
			EXPECT_TRUE(first.skipRequested);
			EXPECT_FALSE(second.skipRequested);

			// The front wait is already marked, so this press passes it by and marks the next in
			// the queue.
			UserInput again = SkipPressed();
			sequences.HandleInput(again);
			EXPECT_TRUE(second.skipRequested);

			// Both were skipped: the first ends at the next update and the
			// second follows it out in the same one.
			sequences.Update(Step(0.0f));
			EXPECT_TRUE(Level().activeSequences.empty());
		}

		TEST_F(SequenceSimulatorTest, LaterSequenceDoneEarlyLeavesWithTheFrontOne)
		{
			SequenceWait& front = AddWait(1.0f);
			sequences.AddWalkTo().done = true;
			sequences.AddDeath();
			sequences.Update(Step(0.5f));
			// The walk is done but stays queued, because the wait in front of it is still running
			// with 0.5 seconds left.
			EXPECT_EQ(Queue(), (std::vector<std::string>{"wait", "WalkTo", "Death"}));
			EXPECT_FALSE(front.done);
			sequences.Update(Step(0.5f));
			// The wait reaches 0 and leaves, the finished walk follows in the same update, and the
			// removal stops at Death, which is not done.
			EXPECT_EQ(Queue(), std::vector<std::string>{"Death"});
		}

		TEST_F(SequenceSimulatorTest, EachCreatorAppendsItsKindWithItsLabel)
		{
			using Creator = std::function<Sequence&(SequenceSimulator&)>;
			struct Case
			{
				Creator create;
				const char* typeName;
			};
			const mapped_const_string_ref label = InternString("intro");
			// The return type has to be spelled out: a lambda without it would return a copy, and
			// the address check below would not see the queued object.
			const Case cases[] = {
				{[&](SequenceSimulator& s) -> Sequence& { return s.AddDeath(label); }, "Death"},
				{[&](SequenceSimulator& s) -> Sequence& { return s.AddEndGame(label); }, "EndGame"},
				{[&](SequenceSimulator& s) -> Sequence& { return s.AddEnterDoor(label); }, "enter_door"},
				{[&](SequenceSimulator& s) -> Sequence& { return s.AddExitDoor(label); }, "exit_door"},
				{[&](SequenceSimulator& s) -> Sequence& { return s.AddConversation(label); }, "conversation"},
				{[&](SequenceSimulator& s) -> Sequence& { return s.AddGainAbility(label); }, "gain_ability"},
				{[&](SequenceSimulator& s) -> Sequence& { return s.AddSteamPack(label); }, "SteamPack"},
				{[&](SequenceSimulator& s) -> Sequence& { return s.AddZevivavTeleport(label); }, "zevivav_teleport"},
				{[&](SequenceSimulator& s) -> Sequence& { return s.AddWalkTo(label); }, "WalkTo"},
			};
			for (const Case& c : cases)
			{
				Sequence& made = c.create(sequences);
				EXPECT_EQ(made.typeName, c.typeName);
				EXPECT_EQ(&made, Level().activeSequences.back().get()) << c.typeName;
				std::ostringstream text;
				made.Describe(text);
				// With a label the description is the type name and the label in brackets, such as
				// "Death(intro)"; the registry test shows the bare name for a sequence without
				// one.
				EXPECT_EQ(text.str(), std::string(c.typeName) + "(intro)");
			}
			EXPECT_EQ(Level().activeSequences.size(), std::size(cases));
		}

		TEST_F(SequenceSimulatorTest, RegistryKnowsTheTenKindsAndKeepsTheFirstRegistration)
		{
			// These are the nine kinds the creators above make, plus "wait", which the fixture
			// gets from the registry.
			for (const char* name : {"Death", "EndGame", "enter_door", "exit_door", "conversation", "gain_ability",
					 "SteamPack", "zevivav_teleport", "wait", "WalkTo"})
			{
				const std::unique_ptr<Sequence> made = SequenceRegistry::Create(name);
				// Has to be an ASSERT, since the next lines use the pointer.
				ASSERT_NE(made, nullptr) << name;
				EXPECT_EQ(made->typeName, name);
				std::ostringstream text;
				made->Describe(text);
				EXPECT_EQ(text.str(), name);
			}
			// Names are matched with their case, so "Wait" is unknown and gives null.
			EXPECT_EQ(SequenceRegistry::Create("Wait"), nullptr);
			EXPECT_FALSE(SequenceRegistry::Register("wait", [] { return std::make_unique<SequenceEnterDoor>(); }));
			// The refused registration would have made a door, for which this cast gives null.
			EXPECT_NE(dynamic_cast<SequenceWait*>(SequenceRegistry::Create("wait").get()), nullptr);
		}

		TEST_F(SequenceSimulatorTest, EnterDoorTakesTheConstantsFadeForANegativeTime)
		{
			game_.constants.enterDoorFadeTime = 0.75f;
			struct Case
			{
				float fadeTime;
				float stored;
			};
			// Only a negative time means "take the constant": 0.0 is a real fade time and is
			// stored as it is.
			for (const Case c : {Case{-1.0f, 0.75f}, Case{0.0f, 0.0f}, Case{0.3f, 0.3f}})
			{
				SequenceEnterDoor& door =
					sequences.EnterDoor(InternString("tg_twin"), InternString("door_a"), true, c.fadeTime);
				EXPECT_EQ(door.fadeTime, c.stored) << c.fadeTime;
				EXPECT_EQ(door.destinationLevel, "tg_twin");
				EXPECT_EQ(door.destinationEntity, "door_a");
				EXPECT_TRUE(door.hideLoading);
			}

			// The two entity ids differ, so a mix-up of podium and linked entity would show.
			SequenceGainAbility& gain =
				sequences.GainAbility(InternString("dash"), fpVector2{3.0f, 4.0f}, EntityId(7), EntityId(9));
			EXPECT_EQ(gain.ability, "dash");
			EXPECT_EQ(gain.position.x, 3.0f);
			EXPECT_EQ(gain.podiumEntity, 7u);
			EXPECT_EQ(gain.linkedEntity, 9u);
		}
	}
}
