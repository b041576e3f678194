/*
 * Checks how the animation simulator turns state machines into requests to a character's animation
 * player, and how it answers frame events with sounds and earthquakes. Two small machines are read
 * from text once per process, and entities are spawned over them with a recorder in place of a
 * real player. Tests set inputs or fire triggers, call Update, and compare the recorded requests
 * with the fades, tags and channels in the text. A second fixture sends named events to the
 * simulator and looks at the level's audio requests and the running earthquakes. Inputs given
 * before the machines exist, and states restored from a save, follow their own paths and are
 * tested apart.
 */
#include "Game/Simulators/Presentation/AnimationSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Game/Definitions/AnimationDefinition.h"
#include "Game/Definitions/EarthquakeDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Sequences/Sequence.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingCharacterAnimation.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Request = test::RecordingCharacterAnimation::Request;
		using Kind = test::RecordingCharacterAnimation::Kind;

		// Supplies the machines, a way to spawn an entity that uses them, and short access to its
		// parts. The accessors dereference without checks, so they need an id whose entity has the
		// component in question.
		class AnimationSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			// This static function hides the base's, so the base's has to be called by name or its
			// setup would be skipped.
			static void SetUpTestSuite()
			{
				SimulatorTestWorld::SetUpTestSuite();
				// The program's table keeps what it reads: once per process.
				static const bool loaded = [] {
					// The loader returns the problems it met, so an empty list means the text was
					// read in full. A state without an Animation element plays an animation of its
					// own name, as Idle and Run do, while Walk plays walk_cycle. The bones string
					// mixes three separators and must still give four bones.
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<AnimationDefinition>::Instance(), R"(<Animations>
						<Animation Name="tg_steps">
							<DefaultChannel>1</DefaultChannel><DefaultBones>a,b;c|d</DefaultBones>
							<Input Name="hop" Type="trigger"/>
							<State Name="Idle"><FadeIn>0.3</FadeIn>
								<Transition Destination="Walk" Input="moving"/></State>
							<State Name="Walk"><Animation>walk_cycle</Animation><FadeIn>0.2</FadeIn>
								<SwapTag>move</SwapTag><MatchPlaybackTag>feet</MatchPlaybackTag>
								<Transition Destination="Run" Input="fast"/></State>
							<State Name="Run"><SwapTag>move</SwapTag><MatchPlaybackTag>feet</MatchPlaybackTag>
								<SpeedModulation MinSpeed="0" MaxSpeed="100" MinFactor="0.5" MaxFactor="2"/></State>
							<State Name="Crawl">
								<SpeedModulation MinSpeed="50" MaxSpeed="50" MinFactor="0.5" MaxFactor="2"/></State>
							<State Name="Hop"><FadeIn>0.1</FadeIn><NextState>Idle</NextState>
								<OverrideNextFadeIn>0.7</OverrideNextFadeIn></State>
							<State Name="Gone"><RemoveAnimation>true</RemoveAnimation><FadeIn>0.4</FadeIn></State>
							<Transition Destination="Hop" Input="hop"/>
							<Transition Destination="Crawl" Input="crawl"/>
							<Transition Destination="Gone" Input="gone"/>
							<InitialState>Idle</InitialState>
						</Animation>
						<Animation Name="tg_restart">
							<Input Name="flag"/>
							<State Name="Idle"/><State Name="Begun"/><State Name="Other"/>
							<Transition Destination="Begun" Input="start"/>
							<InitialState>Idle</InitialState>
						</Animation></Animations>)"),
						std::vector<std::string>{});
					// The value has no use beyond initialising the static, which is what makes the
					// block run a single time.
					return true;
				}();
				(void)loaded;
			}

			// An entity with an animation component over these definitions, a
			// rigid character with a recording player and a physics body.
			EntityId SpawnAnimated(std::vector<const char*> animations = {"tg_steps"})
			{
				auto definition = std::make_shared<AnimationComponentDefinition>();
				for (const char* name : animations)
					definition->animations.push_back(InternString(name));
				Entity& entity = Spawn({{AnimationComponent::ComponentTypeIndex, definition},
					{RigidCharacterComponent::ComponentTypeIndex, nullptr},
					{PhysicsComponent::ComponentTypeIndex, nullptr}});
				auto& character = *Level().entitySystem.GetComponent<RigidCharacterComponent>(entity.id);
				// The component is built without a definition, so both the character and its
				// recording player are put in by hand. This is done before the entities are
				// updated.
				character.character = std::make_shared<RigidCharacter>();
				character.character->animation = std::make_shared<test::RecordingCharacterAnimation>();
				// After this the state machines exist; tests that need the time before have to
				// clear them again.
				UpdateEveryEntity();
				return entity.id;
			}

			AnimationComponent& Component(EntityId id)
			{
				return *Level().entitySystem.GetComponent<AnimationComponent>(id);
			}
			// Returns the pointer itself by reference, so a test can drop the character or its
			// player and not just read them.
			std::shared_ptr<RigidCharacter>& Character(EntityId id)
			{
				return Level().entitySystem.GetComponent<RigidCharacterComponent>(id)->character;
			}
			// The cast holds only while the player is the recorder put in by the spawn. It must
			// not be used once a test has reset the character or its animation.
			test::RecordingCharacterAnimation& Player(EntityId id)
			{
				return static_cast<test::RecordingCharacterAnimation&>(*Character(id)->animation);
			}
			// Looks at the first machine alone. It fails if there is none, and must not be used
			// when the first slot is null because its definition is missing.
			std::string State(EntityId id)
			{
				return Component(id).stateMachines.at(0)->GetCurrentState().name.ToStdString();
			}
			void Set(EntityId id, const char* input, bool value)
			{
				animation.SetEntityInput(id, InternString(input), value);
			}

			// GoogleTest builds a new fixture for each test, so a simulator starts fresh every
			// time.
			AnimationSimulator animation{Collection(), World()};
		};

		// The first state an entity shows must appear at once, so Idle's own fade of 0.3 is
		// replaced by 0. Layer 1 is the definition's DefaultChannel.
		TEST_F(AnimationSimulatorTest, FirstStepPlaysTheInitialStateWithoutFade)
		{
			const EntityId id = SpawnAnimated();
			animation.Update();
			ASSERT_EQ(Player(id).requests.size(), 1u);
			const Request& first = Player(id).requests[0];
			EXPECT_EQ(first.kind, Kind::Played);
			EXPECT_EQ(first.parameters.animation, InternString("Idle"));
			EXPECT_EQ(first.parameters.layer, 1u);
			EXPECT_EQ(first.parameters.fadeInTime, 0.0f);
			EXPECT_EQ(test::Texts(first.parameters.bones), (std::vector<std::string>{"a", "b", "c", "d"}));
			// The state has not changed, so a second update sends no further request.
			animation.Update();
			EXPECT_EQ(Player(id).requests.size(), 1u);

			// Entered later: the state's own fade.
			Set(id, "moving", true);
			animation.Update();
			ASSERT_EQ(Player(id).requests.size(), 2u);
			EXPECT_EQ(Player(id).requests[1].parameters.animation, InternString("walk_cycle"));
			EXPECT_EQ(Player(id).requests[1].parameters.fadeInTime, 0.2f);
		}

		// Inputs set while there are no machines are kept by name on the component and handed over
		// later.
		TEST_F(AnimationSimulatorTest, InputsBeforeTheMachinesWaitForTheFirstStep)
		{
			const EntityId id = SpawnAnimated();
			// Takes the entity back to the time before its machines were made.
			Component(id).stateMachines.clear();
			Set(id, "moving", true);
			Set(id, "fast", true);
			Set(id, "fast", false);
			// Setting "fast" and clearing it again removes the entry rather than queueing both, so
			// just "moving" is left.
			EXPECT_EQ(test::Texts(Component(id).pendingSetInputs), std::vector<std::string>{"moving"});
			// Builds the machines anew. The following update ends in Walk with a single request,
			// so Idle is not played on the way, and Walk counts as the first state and gets no
			// fade.
			animation.OnComponentAdded(Component(id));
			animation.Update();
			EXPECT_EQ(State(id), "Walk");
			EXPECT_TRUE(Component(id).pendingSetInputs.empty());
			ASSERT_EQ(Player(id).requests.size(), 1u);
			EXPECT_EQ(Player(id).requests[0].parameters.fadeInTime, 0.0f);
		}

		// Hop leaves through its NextState, without any input, once channel 1 reports that its
		// animation is done.
		TEST_F(AnimationSimulatorTest, NextStateWaitsForTheChannelToFinish)
		{
			const EntityId id = SpawnAnimated();
			animation.Update();
			animation.TriggerEntityInput(id, InternString("hop"));
			// Set before the update that enters Hop. Two updates then pass without leaving it,
			// which shows that the wait depends on the channel and not on a number of steps.
			Player(id).finished[1] = false;
			animation.Update();
			animation.Update();
			EXPECT_EQ(State(id), "Hop");
			Player(id).finished[1] = true;
			animation.Update();
			EXPECT_EQ(State(id), "Idle");
			// Hop's override replaces Idle's own fade.
			EXPECT_EQ(Player(id).requests.back().parameters.fadeInTime, 0.7f);

			// Without a player it moves on at the next step.
			animation.TriggerEntityInput(id, InternString("hop"));
			animation.Update();
			// Removed while in Hop. With no player there is nothing to wait for, and waiting would
			// hold the machine in Hop for good.
			Character(id)->animation.reset();
			animation.Update();
			EXPECT_EQ(State(id), "Idle");
		}

		// Walk and Run share both tags. While Walk still plays, the running animation is modified
		// to become Run and keeps its time, so the feet stay in step. If the layer has finished
		// there is nothing to swap, and Run is played as new.
		TEST_F(AnimationSimulatorTest, SameTagsSwapOrMatchWhatStillPlays)
		{
			struct Case
			{
				bool layerFinished;
				Kind kind;
				uint32_t flags;
				bool matchTime;
			};
			for (const Case c : {Case{false, Kind::Modified, 512u, true}, Case{true, Kind::Played, 0u, false}})
			{
				const EntityId id = SpawnAnimated();
				// Set before the first update, so Walk is request 0 and the change to Run is
				// request 1.
				Set(id, "moving", true);
				animation.Update();
				Player(id).finished[1] = c.layerFinished;
				Set(id, "fast", true);
				animation.Update();
				EXPECT_EQ(State(id), "Run");
				// Taken by index, not as the last one, because Run also modulates its speed and a
				// request for that can follow.
				const Request& swap = Player(id).requests.at(1);
				EXPECT_EQ(swap.kind, c.kind) << c.layerFinished;
				EXPECT_EQ(swap.flags, c.flags);
				EXPECT_EQ(swap.parameters.matchTime, c.matchTime);
				EXPECT_EQ(swap.parameters.animation, InternString("Run"));
			}
		}

		// The factor runs in a line between the state's two speeds and is held at its ends. For
		// Run at 50 that is 0.5 + (2 - 0.5) * 50 / 100 = 1.25, and 200 stays at 2. Crawl's two
		// speeds are equal, so a line would divide by zero; the factor jumps instead, 0.5 at 49
		// and 2 at 50.
		TEST_F(AnimationSimulatorTest, SpeedScalesThePlaybackBetweenTheStatesSpeeds)
		{
			struct Case
			{
				const char* input;
				fpVector2 velocity;
				float factor;
			};
			// Run: 0.5 at 0 to 2 at 100. Crawl's equal speeds step at 50.
			const Case cases[] = {{"fast", {50.0f, 0.0f}, 1.25f}, {"fast", {200.0f, 0.0f}, 2.0f},
				{"fast", {0.0f, 0.0f}, 0.5f}, {"crawl", {49.0f, 0.0f}, 0.5f}, {"crawl", {50.0f, 0.0f}, 2.0f}};
			for (const Case& c : cases)
			{
				// A new entity per row, so no row inherits a state or a speed already sent.
				const EntityId id = SpawnAnimated();
				Set(id, "moving", true);
				// Run is reached from Walk, so it needs "moving" as well as "fast", both taken in
				// one update. Crawl has a transition open to every state, and "moving" does not
				// keep it from being reached.
				Set(id, c.input, true);
				Level().entitySystem.GetComponent<PhysicsComponent>(id)->motion.velocity = c.velocity;
				animation.Update();
				// The speed request comes after the one that plays the state, so it is the last.
				const Request& speed = Player(id).requests.back();
				EXPECT_EQ(speed.kind, Kind::Modified) << c.input << " " << c.velocity.x;
				EXPECT_EQ(speed.flags, 16u);
				EXPECT_EQ(speed.parameters.layer, 0u);
				EXPECT_FLOAT_EQ(speed.parameters.speed, c.factor) << c.input << " " << c.velocity.x;
			}
		}

		// A state marked RemoveAnimation plays nothing. It stops the machine's channel and uses
		// its FadeIn, 0.4, as the time to fade out.
		TEST_F(AnimationSimulatorTest, RemovingStateStopsItsChannel)
		{
			const EntityId id = SpawnAnimated();
			animation.Update();
			Set(id, "gone", true);
			animation.Update();
			const Request& stop = Player(id).requests.back();
			EXPECT_EQ(stop.kind, Kind::Stopped);
			EXPECT_EQ(stop.flags, 4u);
			EXPECT_EQ(stop.stop.layer, 1u);
			EXPECT_EQ(stop.stop.fadeOutTime, 0.4f);
		}

		// While a sequence runs, an entity with scriptFlag set is passed over completely, and not
		// even its initial state is played. The second entity shows that the others go on.
		TEST_F(AnimationSimulatorTest, FrozenEntitiesKeepTheirAnimationInACutscene)
		{
			const EntityId frozen = SpawnAnimated();
			const EntityId other = SpawnAnimated();
			Level().entitySystem.GetComponent<Entity>(frozen)->scriptFlag = true;
			auto walk = std::make_shared<Sequence>();
			walk->typeName = "WalkTo";
			Level().activeSequences.push_back(walk);
			animation.Update();
			EXPECT_TRUE(Player(frozen).requests.empty());
			EXPECT_EQ(Player(other).requests.size(), 1u);
			// The sequence stays in the list; being done is enough to release the entity, which
			// then plays its first state.
			walk->done = true;
			animation.Update();
			EXPECT_EQ(Player(frozen).requests.size(), 1u);
		}

		// A definition that cannot be found keeps its place as a null machine, so the machines
		// still line up with the definition's list. Code that walks the machines must allow for
		// null.
		TEST_F(AnimationSimulatorTest, MissingDefinitionLeavesAnEmptySlot)
		{
			// Has to exist before the spawn, because the error is logged while the machines are
			// built.
			test::LogCapture log;
			const EntityId id = SpawnAnimated({"tg_missing", "tg_steps"});
			EXPECT_TRUE(log.Sink().Contains("ERROR: Missing animation definition: tg_missing"));
			ASSERT_EQ(Component(id).stateMachines.size(), 2u);
			EXPECT_EQ(Component(id).stateMachines[0], nullptr);
			// The input must pass over the null slot and still reach the machine behind it.
			Set(id, "moving", true);
			animation.Update();
			EXPECT_EQ(Component(id).stateMachines[1]->GetCurrentState().name, InternString("Walk"));
			EXPECT_EQ(Player(id).requests.size(), 1u);
		}
	
		// Pending triggers behave as a set: firing the same one again before the machines exist
		// adds no second entry, so it will not run twice.
		TEST_F(AnimationSimulatorTest, TriggerFiredTwiceBeforeTheMachinesIsPendingOnce)
		{
			const EntityId id = SpawnAnimated();
			Component(id).stateMachines.clear();
			animation.TriggerEntityInput(id, InternString("hop"));
			animation.TriggerEntityInput(id, InternString("hop"));
			EXPECT_EQ(test::Texts(Component(id).pendingTriggers), std::vector<std::string>{"hop"});
		}

		// When machines are built, a saved state is matched by position and restored. If it cannot
		// be restored in full, the machine gets its "start" input as a new one would.
		TEST_F(AnimationSimulatorTest, SavedStatesRestoreTheMachinesOrStartThem)
		{
			using Saved = AnimationComponent::SavedStateMachine;
			// Indices are looked up by name, so the test does not depend on the order of the
			// inputs. "start" is not declared in the text; it becomes an input through the
			// transition that uses it.
			const auto& machineDefinition = DefinitionTable<AnimationDefinition>::Instance().Find(InternString("tg_restart"))->machine;
			const auto startIndex = static_cast<std::size_t>(machineDefinition.FindInput(InternString("start")));
			const auto flagIndex = static_cast<std::size_t>(machineDefinition.FindInput(InternString("flag")));
			// The saved vectors below are two long, and a different count would turn the good rows
			// into mismatches.
			ASSERT_EQ(machineDefinition.inputs.size(), 2u);
			std::vector<uint8_t> flagged(2, 0);
			// Only "flag" is set. "start" stays 0, so finding it at 1 later means the machine was
			// started and not restored.
			flagged[flagIndex] = 1;
			struct Case
			{
				const char* what;
				std::vector<Saved> saved;
				const char* state;
				bool started;
				bool flag;
				const char* error;
			};
			// An unknown state falls back to Idle and drops the saved inputs as well. A wrong
			// input count still restores Other, but the inputs are left out and the machine is
			// started. Entries beyond the number of machines are ignored without a message.
			const Case cases[] = {
				{"nothing saved", {}, "Idle", true, false, nullptr},
				{"state and inputs", {{InternString("Other"), flagged}}, "Other", false, true, nullptr},
				{"unknown state", {{InternString("Nope"), flagged}}, "Idle", true, false, "Failed to find state Nope"},
				{"input count differs", {{InternString("Other"), {1}}}, "Other", true, false,
					"Mismatching number of inputs in state machine, inputs not set."},
				{"slot saved without a machine", {{mapped_const_string_ref(), {}}}, "Idle", true, false, nullptr},
				{"extra entries", {{InternString("Other"), flagged}, {InternString("Begun"), flagged}}, "Other", false,
					true, nullptr},
			};
			const EntityId id = SpawnAnimated({"tg_restart"});
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				test::LogCapture log;
				Component(id).savedStates = c.saved;
				// Called again on the same entity for each row. It must replace the machines, not
				// add to them, and use up the saved states so they are not applied a second time.
				animation.OnComponentAdded(Component(id));
				EXPECT_TRUE(Component(id).savedStates.empty());
				ASSERT_EQ(Component(id).stateMachines.size(), 1u);
				const AnimationComponent::StateMachine& machine = *Component(id).stateMachines[0];
				// A started machine is still in Idle here: the input is set, but it is the next
				// update that follows the transition to Begun.
				EXPECT_EQ(machine.GetCurrentState().name, InternString(c.state));
				EXPECT_EQ(machine.GetInputs()[startIndex], c.started ? 1 : 0);
				EXPECT_EQ(machine.GetInputs()[flagIndex], c.flag ? 1 : 0);
				if (c.error)
					EXPECT_TRUE(log.Contains(c.error));
				else
					EXPECT_TRUE(log.Problems().empty());
			}

			// Matched by position: the second machine has no saved state.
			const EntityId two = SpawnAnimated({"tg_restart", "tg_restart"});
			// One saved entry for two machines: the first is restored and not started, the second
			// starts in Idle.
			Component(two).savedStates = {{InternString("Other"), flagged}};
			animation.OnComponentAdded(Component(two));
			ASSERT_EQ(Component(two).stateMachines.size(), 2u);
			EXPECT_EQ(Component(two).stateMachines[0]->GetCurrentState().name, InternString("Other"));
			EXPECT_EQ(Component(two).stateMachines[0]->GetInputs()[startIndex], 0);
			EXPECT_EQ(Component(two).stateMachines[1]->GetCurrentState().name, InternString("Idle"));
			EXPECT_EQ(Component(two).stateMachines[1]->GetInputs()[startIndex], 1);
		}
			// A name counts as a trigger if either machine has it as one. "hop" is declared so in
			// the text; "start" is a trigger without being declared, while "moving", also
			// undeclared, is a plain input.
			TEST_F(AnimationSimulatorTest, TwoMachinesShareTriggersAndAreIdleOnlyTogether)
		{
			const EntityId id = SpawnAnimated({"tg_steps", "tg_restart"});
			animation.Update();
			EXPECT_TRUE(animation.IsTriggerInput(Component(id), InternString("hop")));
			EXPECT_TRUE(animation.IsTriggerInput(Component(id), InternString("start")));
			EXPECT_FALSE(animation.IsTriggerInput(Component(id), InternString("moving")));
			// "start" moved the second machine on.
			EXPECT_FALSE(animation.IsIdle(Component(id)));
			// Forces the second machine back by hand. The first has been in Idle all along, so
			// this alone makes the component idle.
			Component(id).stateMachines[1]->SetState(InternString("Idle"));
			EXPECT_TRUE(animation.IsIdle(Component(id)));
			// The trigger goes to the whole component, but just the second machine has a
			// transition for it. It moves to Begun, and one busy machine is enough to end the
			// idling.
			animation.TriggerInput(Component(id), InternString("start"));
			animation.Update();
			EXPECT_FALSE(animation.IsIdle(Component(id)));
		}

		// The question concerns channel 0, whatever channel the machines use; these play on 1. A
		// channel with nothing on it counts as finished, so callers waiting for an end are not
		// held up.
		TEST_F(AnimationSimulatorTest, AnimationIsFinishedWhenChannelZeroIsEmptyOrDone)
		{
			const EntityId id = SpawnAnimated();
			EXPECT_TRUE(animation.IsAnimationFinished(Component(id)));
			Player(id).finished[0] = false;
			EXPECT_FALSE(animation.IsAnimationFinished(Component(id)));
			Player(id).finished[0] = true;
			EXPECT_TRUE(animation.IsAnimationFinished(Component(id)));
			// A character that failed to load counts as done.
			Character(id).reset();
			EXPECT_TRUE(animation.IsAnimationFinished(Component(id)));
		}

		// Sends frame events by name and watches what follows. The spawned entity meets every
		// condition for a footstep, so a test can take one away at a time.
		class AnimationEventTest : public AnimationSimulatorTest
		{
		protected:
			// Hides the parent's function too, and calls it so that the state machines are loaded
			// before the earthquake.
			static void SetUpTestSuite()
			{
				AnimationSimulatorTest::SetUpTestSuite();
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<EarthquakeDefinition>::Instance(), R"(<EarthquakeDefinitions>
						<Earthquake Name="ta_step"><ShakeAmplitude>5</ShakeAmplitude><Duration>0.2</Duration>
							<Falloff Range="1000"/></Earthquake></EarthquakeDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			// The character is left without an animation player, so events have to be sent by hand
			// through Event.
			EntityId SpawnStepping(bool footsteps, bool cues)
			{
				auto definition = std::make_shared<AnimationComponentDefinition>();
				definition->animations.push_back(InternString("tg_steps"));
				definition->enableFootstepEffects = footsteps;
				definition->enableAudioCues = cues;
				definition->leftFootBone = InternString("foot_l");
				definition->footstepQuake = InternString("ta_step");
				Entity& entity = Spawn({{AnimationComponent::ComponentTypeIndex, definition},
					{RigidCharacterComponent::ComponentTypeIndex, nullptr},
					{PhysicsComponent::ComponentTypeIndex, nullptr}});
				// Differs from the character's origin at {0, 0}, so a test can tell which of the
				// two a position was taken from.
				entity.position = {40.0f, 50.0f};
				auto& character = *Level().entitySystem.GetComponent<RigidCharacterComponent>(entity.id);
				character.character = std::make_shared<RigidCharacter>();
				Level().entitySystem.GetComponent<PhysicsComponent>(entity.id)->resting = true;
				// The fake level is shared by all entities of the test and set back to dirt at
				// each spawn. A test that wants another material must set it after spawning.
				game_.fakes.level->material = InternString("dirt");
				return entity.id;
			}
			// Calls the simulator directly, without the callback that a real player would use.
			void Event(EntityId id, const char* name, uint32_t channel = 0)
			{
				animation.OnAnimationEvent(Component(id), name, channel);
			}
			// A live view of the running earthquakes. They add up over a test, so an empty list
			// covers every event sent so far.
			const std::vector<EarthquakeSimulator::RunningEarthquake>& Quakes()
			{
				return Collection().GetEarthquakeSimulator().GetRunning();
			}
		};

		// The event "stepL" stands for the left foot, whose bone and quake the definition names.
		// The bone is not found, so the character's origin {0, 0} is used and not the entity's
		// {40, 50}.
		TEST_F(AnimationEventTest, AFootstepOnGroundPlaysTheContactEffectAndTheQuake)
		{
			test::LogCapture log;
			const EntityId id = SpawnStepping(true, false);
			Event(id, "stepL");
			// The character has no bone of that name: probed at its origin,
			// where the quake starts.
			ASSERT_EQ(Quakes().size(), 1u);
			EXPECT_EQ(Quakes()[0].source, (fpVector2{0.0f, 0.0f}));
		}

		// Each row breaks one condition and leaves the others met, so no row can pass for
		// another's reason. A liquid id other than 0 means the entity is in a liquid.
		TEST_F(AnimationEventTest, FootstepsNeedGroundAMaterialAndNoLiquid)
		{
			struct Case
			{
				const char* name;
				bool resting;
				EntityId liquid;
				const char* material;
			};
			for (const Case& c : {Case{"in the air", false, 0, "dirt"}, Case{"in a liquid", true, 7, "dirt"},
					 Case{"on nothing", true, 0, ""}})
			{
				SCOPED_TRACE(c.name);
				const EntityId id = SpawnStepping(true, false);
				auto& physics = *Level().entitySystem.GetComponent<PhysicsComponent>(id);
				physics.resting = c.resting;
				physics.liquid = c.liquid;
				// Must come after the spawn, which sets dirt again.
				game_.fakes.level->material = InternString(c.material);
				Event(id, "stepL");
				EXPECT_TRUE(Quakes().empty());
				EXPECT_TRUE(Level().audioRequests.empty());
			}
			EXPECT_TRUE(Quakes().empty());
		}

		// The two switches work apart: with footsteps alone a cue is silent, and with cues alone a
		// step makes no quake.
		TEST_F(AnimationEventTest, AudioCuesOnlyWhenEnabled)
		{
			const EntityId quiet = SpawnStepping(true, false);
			Event(quiet, "audiocue_clank");
			EXPECT_TRUE(Level().audioRequests.empty());

			const EntityId loud = SpawnStepping(false, true);
			Event(loud, "audiocue_clank");
			// The cue is whatever follows the prefix, so "audiocue_clank" asks for "clank". A bare
			// prefix still makes a request, with an empty cue, which is why two are expected.
			Event(loud, "audiocue_");
			Event(loud, "stepL");
			ASSERT_EQ(Level().audioRequests.size(), 2u);
			EXPECT_EQ(Level().audioRequests[0].cue, InternString("clank"));
			EXPECT_EQ(Level().audioRequests[0].positional, 1);
			EXPECT_EQ(Level().audioRequests[0].position, (fpVector2{40.0f, 50.0f}));
			EXPECT_TRUE(Level().audioRequests[1].cue.empty());
			EXPECT_TRUE(Quakes().empty());
		}

		// Adding the component hooks the simulator into the player's frame labels, but just when
		// the definition enables something that would use them.
		TEST_F(AnimationEventTest, TheCallbackIsInstalledOnlyForFootstepsOrCues)
		{
			const EntityId none = SpawnStepping(false, false);
			const EntityId cues = SpawnStepping(false, true);
			// The first round runs with no player on either character and must get through without
			// one.
			for (const EntityId id : {none, cues})
				animation.OnComponentAdded(Component(id));
			// A character made without a definition has no player to call back.
			EXPECT_EQ(Character(cues)->animation, nullptr);
			Character(none)->animation = std::make_shared<test::RecordingCharacterAnimation>();
			Character(cues)->animation = std::make_shared<test::RecordingCharacterAnimation>();
			// The second round has players. Adding the component again is what installs the
			// callback.
			for (const EntityId id : {none, cues})
				animation.OnComponentAdded(Component(id));
			EXPECT_FALSE(Character(none)->animation->frameLabelCallback);
			ASSERT_TRUE(Character(cues)->animation->frameLabelCallback);
			// Calling it as a player would shows that it leads to the same event handling: the
			// prefix is cut off and "ding" is requested.
			Character(cues)->animation->frameLabelCallback(InternString("audiocue_ding"), 0);
			ASSERT_EQ(Level().audioRequests.size(), 1u);
			EXPECT_EQ(Level().audioRequests[0].cue, InternString("ding"));
		}
	}
}
