/*
 * Drives behaviour trees through BehaviorSimulator and checks how events, timers, resets,
 * cutscenes and enabling steer them. Spawn turns a short XML tree into an entity; the tests raise
 * events or set component fields, call Update and then read the component, the pending event bits
 * or the log. Pending events are kept per entity in the level and are taken only once the main
 * program is running, so several tests update once before raising one. Program 0 is the main
 * program, and Event nodes get programs of their own.
 */
#include "Game/Simulators/Actors/BehaviorSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr float Frame60 = 1.0f / 60.0f;
		// Event kinds are single bits, so several fit in one call and in one pending value: Hurt |
		// Noise is 516.
		constexpr uint32_t Hurt = 4;
		constexpr uint32_t Fall = 8;
		constexpr uint32_t EndTimer = 64;
		constexpr uint32_t Noise = 512;

		class BehaviorSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			// Node types have to be registered before a tree is parsed. The fixture is built anew
			// for each test, so the registration has to bear being repeated.
			BehaviorSimulatorTest() { RegisterBehaviorNodes(); }

			// An entity running the tree as behaviour "b".
			BehaviorComponent& Spawn(const std::string& tree, const std::function<void(Entity&)>& before = {})
			{
				auto definition = std::make_shared<BehaviorDefinition>();
				definition->name = InternString("b");
				test::ParseInto(*definition, ("<Behavior>" + tree + "</Behavior>").c_str());
				// The qualified name is needed because this Spawn hides the one of the base class.
				Entity& entity
					= SimulatorTestWorld::Spawn({{BehaviorComponent::ComponentTypeIndex, definition}}, {1.0f, 0.0f}, before);
				return *entity.GetComponentIfPresent<BehaviorComponent>();
			}

			BehaviorSimulator& Behaviors() { return Collection().GetBehaviorSimulator(); }
			void Update(float step = Frame60) { Behaviors().Update(Step(step)); }
			auto& Pending() { return Level().behaviorEvents; }
			// An entity without an entry gives 0, the same as one with no bits set.
			uint32_t PendingOf(const BehaviorComponent& component)
			{
				const auto found = Pending().find(component.GetEntityId());
				return found == Pending().end() ? 0 : found->second;
			}
			// The time left of the Wait on top of the program's stack.
			static float WaitLeft(BehaviorComponent& component, int32_t program = 0)
			{
				// Reads a float at byte 12 of the top frame without checking which node owns it,
				// so the result has a meaning only while a Wait is on top.
				BehaviorState& state = component.states[static_cast<std::size_t>(program)];
				return ReadFrameField<float>(TopFrame(state), 12);
			}
		};

		TEST_F(BehaviorSimulatorTest, HandlersRunLastQueuedFirstAndHoldTheMainProgram)
		{
			test::LogCapture log;
			BehaviorComponent& guard = Spawn("<Sequence><Event Name='hurt'><Sequence><Message Text='hurt'/>"
											 "<Wait Time='0.04'/></Sequence></Event><Event Name='noise'><Message Text='noise'/>"
											 "</Event><Wait Time='10'/></Sequence>");
			// The main program has to be on its Wait before the events are raised; otherwise they
			// would stay pending.
			Update();
			const float left = WaitLeft(guard);
			EXPECT_FLOAT_EQ(left, 10.0f - Frame60);

			Behaviors().RaiseEvents(guard.GetEntityId(), Hurt | Noise);
			Update();
			EXPECT_EQ(log.Lines(), (std::vector<std::string>{"INFO: noise\n", "INFO: hurt\n"}));
			EXPECT_TRUE(Pending().empty());
			// The noise handler has finished. The hurt handler, program 1, is still in its Wait
			// with 0.04 - 1/60, about 0.023, left.
			EXPECT_EQ(guard.eventPrograms, (BehaviorEventPrograms{1}));
			Update();
			EXPECT_EQ(WaitLeft(guard), left);
			// The handler ends in the fourth update, which runs the main program.
			Update();
			// The handler's Wait goes from 0.023 to 0.007 and then below zero. The main program
			// goes on in that same update, so its own Wait is just one frame shorter.
			EXPECT_TRUE(guard.eventPrograms.empty());
			EXPECT_FLOAT_EQ(WaitLeft(guard), left - Frame60);
		}

		TEST_F(BehaviorSimulatorTest, EventsWaitForARunningMainProgramAndAnEnabledBehaviour)
		{
			test::LogCapture log;
			// This tree finishes in every run, so it is never running between
			// updates: its events stay pending.
			BehaviorComponent& quick = Spawn("<Sequence><Event Name='hurt'><Message Text='x'/></Event></Sequence>");
			Behaviors().RaiseEvents(quick.GetEntityId(), Hurt);
			Update();
			Update();
			EXPECT_EQ(PendingOf(quick), Hurt);

			// The first entity keeps its pending event and would log 'x', so the checks for 'hurt'
			// speak of this one alone.
			BehaviorComponent& guard
				= Spawn("<Sequence><Event Name='hurt'><Message Text='hurt'/></Event><Wait Time='10'/></Sequence>");
			Update();
			Behaviors().RaiseEvents(guard.GetEntityId(), Hurt);
			Behaviors().EnableBehavior(guard.GetEntityId(), false);
			// Disabled: kept, but what is raised now is lost.
			Behaviors().RaiseEvents(guard.GetEntityId(), Noise);
			Update();
			EXPECT_EQ(PendingOf(guard), Hurt);
			EXPECT_FALSE(log.Contains("INFO: hurt"));
			Behaviors().EnableBehavior(guard.GetEntityId(), true);
			Update();
			EXPECT_TRUE(log.Contains("INFO: hurt"));
			EXPECT_EQ(PendingOf(guard), 0u);

			// A removed entity's entry goes with it.
			const EntityId id = quick.GetEntityId();
			Level().entitySystem.RemoveEntity(id);
			EXPECT_EQ(Pending().find(id), Pending().end());
		}

		TEST_F(BehaviorSimulatorTest, ResetActsAtTheNextUpdateAndKeepsCounterAndEnabled)
		{
			BehaviorComponent& guard
				= Spawn("<Sequence><Counter Mode='add' Value='1'/><Reset/><Wait Time='10'/></Sequence>");
			Update();
			EXPECT_EQ(guard.nodeCounter, 1);
			EXPECT_TRUE(guard.resetRequested);
			// Nodes are numbered in document order: Sequence 0, Counter 1, Reset 2, Wait 3.
			// Standing at 3 shows that the run went on past the Reset.
			EXPECT_EQ(guard.states[0].nodeIndex, 3);
			// Set by hand between the two runs to show that the reset clears the timer and the
			// registers.
			guard.timeLeft = 5.0f;
			guard.registers[0] = 7;

			Update();
			EXPECT_EQ(guard.nodeCounter, 2);
			EXPECT_TRUE(guard.enabled);
			EXPECT_EQ(guard.timeLeft, 0.0f);
			EXPECT_EQ(guard.registers.size(), 0u);
			// Ten less one frame means the Wait began anew; one that had run on would have lost
			// two frames.
			EXPECT_FLOAT_EQ(WaitLeft(guard), 10.0f - Frame60);
		}

		TEST_F(BehaviorSimulatorTest, TimerRaisesEndTimerOncePerSetting)
		{
			BehaviorComponent& guard = Spawn("<Sequence><Event Name='end_timer'><Counter Mode='add' Value='1'/></Event>"
											 "<Wait Time='100'/></Sequence>");
			// Steps of 0.25 are exact in binary, so four of them bring 1.0 to exactly 0. The event
			// is raised in the fourth update and is still pending after it; the handler runs in a
			// later one.
			guard.timeLeft = 1.0f;
			for (int i = 0; i < 4; ++i)
				Update(0.25f);
			EXPECT_EQ(PendingOf(guard), EndTimer);
			for (int i = 0; i < 6; ++i)
				Update(0.25f);
			EXPECT_EQ(guard.nodeCounter, 1);
			EXPECT_LE(guard.timeLeft, 0.0f);
			guard.timeLeft = 0.5f;
			// Two steps use up the 0.5 and the other two leave room for the handler to run.
			for (int i = 0; i < 4; ++i)
				Update(0.25f);
			EXPECT_EQ(guard.nodeCounter, 2);
		}

		TEST_F(BehaviorSimulatorTest, CutsceneFreezesOnlyFlaggedEntitiesTimerIncluded)
		{
			// This tree ends within one run, so the counter tells how many updates ran it.
			BehaviorComponent& frozen
				= Spawn("<Counter Mode='add' Value='1'/>", [](Entity& entity) { entity.scriptFlag = true; });
			BehaviorComponent& free = Spawn("<Counter Mode='add' Value='1'/>");
			frozen.timeLeft = 1.0f;
			free.timeLeft = 1.0f;
			Collection().GetScriptSimulator().playerInputFrozen = true;
			Update(0.5f);
			EXPECT_EQ(frozen.nodeCounter, 0);
			EXPECT_EQ(frozen.timeLeft, 1.0f);
			EXPECT_EQ(free.nodeCounter, 1);
			EXPECT_EQ(free.timeLeft, 0.5f);
			Collection().GetScriptSimulator().playerInputFrozen = false;
			Update(0.5f);
			EXPECT_EQ(frozen.nodeCounter, 1);
		}

		TEST_F(BehaviorSimulatorTest, CounterModesChangeAndTestTheComponentsCounter)
		{
			// This tree does not matter: the entity only lends its id and its counter to the
			// programs run directly below.
			BehaviorComponent& guard = Spawn("<Message/>");
			// In the second case the counter drops to -1 before the test fails and stays there: a
			// Sequence that fails undoes nothing.
			const struct
			{
				const char* tree;
				int32_t before;
				BehaviorResult result;
				int32_t after;
			} cases[] = {
				{"<Counter Mode='add' Value='-1'/>", 0, BehaviorResult::Success, -1},
				{"<Sequence><Counter Mode='add' Value='-1'/><Counter Mode='test_greater_or_equal' Value='0'/></Sequence>",
					0, BehaviorResult::Failure, -1},
				{"<Counter Mode='test_greater_or_equal' Value='0'/>", 0, BehaviorResult::Success, 0},
				{"<Counter Mode='test_equal' Value='3'/>", 3, BehaviorResult::Success, 3},
				{"<Counter Mode='test_equal' Value='3'/>", 2, BehaviorResult::Failure, 2},
				{"<Counter Mode='set' Value='9'/>", 2, BehaviorResult::Success, 9},
				// No valid mode: test_equal with a WARNING at compile time.
				{"<Counter Mode='mul' Value='0'/>", 0, BehaviorResult::Success, 0},
			};
			for (const auto& c : cases)
			{
				// Opened before parsing, since the warning about the mode comes while the tree is
				// compiled.
				test::LogCapture log;
				BehaviorDefinition definition;
				definition.name = InternString("b");
				test::ParseInto(definition, (std::string("<Behavior>") + c.tree + "</Behavior>").c_str());
				// New states for each case, so only the counter set below carries a value into the
				// run.
				BehaviorStates states(1);
				states[0].data.resize(90);
				guard.nodeCounter = c.before;
				EXPECT_EQ(RunBehaviorProgram(definition.programSet, states, 0, Frame60, &World(), &Collection(),
							  guard.GetEntityId()),
					c.result)
					<< c.tree;
				EXPECT_EQ(guard.nodeCounter, c.after) << c.tree;
				EXPECT_EQ(log.Contains("WARNING: No mode (or incorrect one) set for Counter node."),
					std::string(c.tree).find("mul") != std::string::npos)
					<< c.tree;
			}
		}

		TEST_F(BehaviorSimulatorTest, FallListeningFollowsTheRunningMainProgram)
		{
			// The Event sits in the inner Sequence, so listening lasts only as long as that one
			// runs.
			BehaviorComponent& guard = Spawn("<Sequence><Sequence><Event Name='fall'><Message Text='fell'/></Event>"
											 "<Wait Time='0.02'/></Sequence><Wait Time='1'/></Sequence>");
			EXPECT_FALSE(guard.listensForFall);
			Update();
			EXPECT_TRUE(guard.listensForFall);

			// A fall runs the tree at once, with no time passing.
			test::LogCapture log;
			Behaviors().RaiseEvents(guard.GetEntityId(), Fall);
			// With a step of 0 the handler runs but the Wait keeps 0.02 - 1/60, about 0.0033. The
			// next full update uses that up and moves on to the outer Wait.
			Behaviors().RunEntity(guard, 0);
			EXPECT_TRUE(log.Contains("INFO: fell"));
			EXPECT_FLOAT_EQ(WaitLeft(guard), 0.02f - Frame60);

			// Once the listening Sequence has ended, nothing hears a fall.
			Update();
			EXPECT_FALSE(guard.listensForFall);
		}

		TEST_F(BehaviorSimulatorTest, EnableAndTargetAnswerForTheEntitysBehaviour)
		{
			BehaviorComponent& guard = Spawn("<Wait Time='1'/>");
			const EntityId id = guard.GetEntityId();
			EXPECT_EQ(Behaviors().GetTarget(id), 0u);
			// Register 1 does not count as a target; only register 0 does, and it answers even
			// while the behaviour is disabled.
			guard.registers[1] = 5;
			EXPECT_EQ(Behaviors().GetTarget(id), 0u);
			guard.registers[0] = 9;
			guard.enabled = false;
			EXPECT_EQ(Behaviors().GetTarget(id), 9u);
			EXPECT_EQ(Behaviors().GetTarget(id + 100), 0u);

			Behaviors().EnableBehavior(id, true);
			EXPECT_TRUE(guard.enabled);
			test::LogCapture log;
			// The capture starts after the GetTarget calls, so the single warning expected comes
			// from this call.
			Behaviors().EnableBehavior(id + 100, false);
			EXPECT_EQ(log.Problems(), (std::vector<std::string>{"WARNING: No such entity id=" + std::to_string(id + 100) + "\n"}));
		}
	
		TEST_F(BehaviorSimulatorTest, SampleGuardCountsHitsAndCalmsDownAfterThree)
		{
			pugi::xml_document document;
			ASSERT_TRUE(document.load_file(VEK_TEST_DATA_DIR "/Behaviors/sample_behaviors.xml"));
			auto definition = std::make_shared<BehaviorDefinition>();
			definition->name = InternString("sample_guard");
			// Opened before Parse, so the closing check covers compiling the tree as well as
			// running it.
			test::LogCapture log;
			definition->Parse(document.document_element().child("Behavior"));
			ASSERT_EQ(definition->programSet.programs.size(), 3u);
			Entity& entity = SimulatorTestWorld::Spawn({{BehaviorComponent::ComponentTypeIndex, definition}});
			BehaviorComponent& guard = *entity.GetComponentIfPresent<BehaviorComponent>();

			auto hitAndWait = [&] {
				// Sixty frames let one second pass before the next hit.
				Behaviors().RaiseEvents(entity.id, Hurt);
				for (int i = 0; i < 60; ++i)
					Update();
			};
			// Starts the main program, without which the first hit would stay pending.
			Update();
			hitAndWait();
			hitAndWait();
			EXPECT_EQ(guard.nodeCounter, 2);
			hitAndWait();
			EXPECT_EQ(guard.nodeCounter, 0);
			EXPECT_TRUE(log.Problems().empty());
		}
	}
}
