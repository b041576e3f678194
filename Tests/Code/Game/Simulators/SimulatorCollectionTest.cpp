#include "Game/Simulators/SimulatorCollection.h"

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Input/UserInput.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Support/CountingLevelFakes.h"
#include "Support/TestGameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The trace entries of the passes, without what the fakes record.
		std::vector<std::string> Steps(const test::CallRecorder& calls)
		{
			std::vector<std::string> steps;
			for (const std::string& name : calls.Names())
			{
				for (const char* prefix : {"flush", "update ", "first ", "second ", "limit ", "frame "})
				{
					if (name.starts_with(prefix))
					{
						steps.push_back(name);
						break;
					}
				}
			}
			return steps;
		}

		// Turns bare simulator names into trace entries: "build " and "Debug" give "build Debug".
		// The same name tables can so serve for both building and deleting.
		std::vector<std::string> Prefixed(const char* prefix, const std::vector<std::string>& names)
		{
			std::vector<std::string> result;
			for (const std::string& name : names)
				result.push_back(prefix + name);
			return result;
		}

		// Construction order is not the slot order below, though both hold the same names. Boss,
		// for example, is the 24th to be built but sits in the fourth slot, and Player is built
		// after Cell and Physics but sits before them.
		const std::vector<std::string> BuildOrder = {"Debug", "Entity", "Birth", "Level", "Camera", "Movement", "Cell",
			"Physics", "Player", "Collision", "Graphics", "RigidCharacter", "Texture", "Text", "Attack", "Animation",
			"Health", "Behavior", "Actor", "Sequence", "Fow", "VisualEffect", "Script", "Boss", "Conversation",
			"Interactable", "Pickup", "Effect", "Quest", "Drop", "Earthquake", "Tutorial", "Projectile", "Respawn",
			"Light", "Sandstorm", "Audio", "Fuse", "Blocker", "Crusher", "Collector", "Liquid", "TimeEffect", "Alarm",
			"Ghost", "Noise", "Turret", "DeathCharacter", "ScreenParticleEffect", "InterpolatedEntity", "DropShadow",
			"Overlay", "Flash", "FlyMovement"};

		// The slots in declaration order: deletion runs from the last.
		const std::vector<std::string> SlotOrder = {"Debug", "Entity", "Birth", "Boss", "Level", "Camera", "Movement",
			"Player", "Cell", "Physics", "Collision", "Graphics", "RigidCharacter", "Texture", "Text", "Attack",
			"Animation", "Health", "Behavior", "Actor", "Fow", "Sequence", "Interactable", "VisualEffect",
			"Conversation", "Script", "Pickup", "Effect", "Quest", "Drop", "Earthquake", "Tutorial", "Projectile",
			"Respawn", "Light", "Sandstorm", "Audio", "Fuse", "Blocker", "Crusher", "Collector", "Liquid", "TimeEffect",
			"Alarm", "Ghost", "Noise", "Turret", "DeathCharacter", "ScreenParticleEffect", "InterpolatedEntity",
			"DropShadow", "Overlay", "Flash", "FlyMovement"};

		// Steps 1 to 45 of the fixed step.
		const std::vector<std::string> FixedSteps = {"update Birth", "update TimeEffect", "update Sequence",
			"update Level", "update Sandstorm", "update Blocker", "update Collector", "update Fuse", "update Player",
			"update Boss", "update Alarm", "update Behavior", "update Turret", "first Movement", "update FlyMovement",
			"update Ghost", "update Projectile", "update Cell", "update Attack", "update Script", "update Physics",
			"second Movement", "limit FlyMovement", "update Crusher", "update Health", "update Earthquake",
			"update ScreenParticleEffect", "update Camera", "update Animation", "update Tutorial",
			"update VisualEffect", "update Conversation", "update Interactable", "update Liquid", "update Fow",
			"update Pickup", "update DeathCharacter", "update Effect", "update Quest", "update Light",
			"update DropShadow", "update Overlay", "update Audio", "update InterpolatedEntity", "update Flash"};

		// These run in UpdateFrame, after the fixed step. Effect, Light, Crusher and Player have a
		// step in both passes, while RigidCharacter, Texture and Text appear here alone.
		const std::vector<std::string> FrameSteps = {"frame RigidCharacter", "frame Texture", "frame Text",
			"frame Effect", "frame Light", "frame Crusher", "frame Player"};

		// The first list is taken by value, so appending changes a copy and the shared constant
		// tables stay as they are.
		std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
		{
			a.insert(a.end(), b.begin(), b.end());
			return a;
		}

		class SimulatorCollectionTest : public test::GameComponentTypesFixture
		{
		protected:
			SimulatorCollectionTest()
			{
				// Building the world records entries of its own; the clear after it lets each test
				// start from an empty trace.
				game_.BuildWorld();
				game_.calls.Clear();
			}

			// Looked up at each call and not kept as a reference, because tests replace the
			// collection or build the world again midway.
			SimulatorCollection& Collection() { return *game_.collection; }
			LevelState& Level() { return game_.world->levelState; }

			// One fixed step of 0.25 s scaled from 0.5 s, then one frame.
			void Step()
			{
				Collection().Update(UpdateContext{0.25f, 10.0}, UpdateContext{0.5f, 10.0});
				Collection().UpdateFrame(0.016f, 0.5f);
			}

			// Sequences go to the back of the list, so the order of calls is the order in which
			// the collection meets them. The cutscene cases depend on that.
			void AddSequence(const char* type, bool done)
			{
				auto sequence = std::make_shared<test::CountingSequence>(destroyedSequences_, type);
				sequence->done = done;
				Level().activeSequences.push_back(sequence);
			}

			test::TestGameWorld game_;
			int destroyedSequences_ = 0;
		};

		TEST_F(SimulatorCollectionTest, BuildsInConstructionOrderAndDeletesFromTheLastSlot)
		{
			// The fixture's own collection is destroyed before the clear. Assigning a new one
			// straight over it would build the new collection first and then delete the old one,
			// leaving both in the trace.
			game_.collection.reset();
			game_.calls.Clear();
			game_.collection = std::make_unique<SimulatorCollection>(*game_.world);
			EXPECT_EQ(game_.calls.NamesStartingWith("build "), Prefixed("build ", BuildOrder));

			game_.calls.Clear();
			game_.collection.reset();
			// Members are destroyed in reverse order of declaration, so FlyMovement in the last
			// slot goes first and Debug goes last.
			const std::vector<std::string> reversed(SlotOrder.rbegin(), SlotOrder.rend());
			EXPECT_EQ(game_.calls.NamesStartingWith("delete "), Prefixed("delete ", reversed));
		}

		TEST_F(SimulatorCollectionTest, FixedStepFlushesRunsTheEntitySimulatorThenTheTableOrder)
		{
			Step();
			EXPECT_EQ(Steps(game_.calls), Concat(Concat({"flush", "update Entity"}, FixedSteps), FrameSteps));
			// The camera gets both times; the player the scaled one.
			EXPECT_FLOAT_EQ(game_.calls.ValueOf("camera time"), 0.25f);
			EXPECT_FLOAT_EQ(game_.calls.ValueOf("camera unscaled time"), 0.5f);
			EXPECT_FLOAT_EQ(game_.calls.ValueOf("player time"), 0.25f);
		}

		TEST_F(SimulatorCollectionTest, MasterSwitchStopsTheFixedStepAfterTheEntitySimulatorOnly)
		{
			// The master switch cuts off what follows the entity simulator in the fixed step. The
			// flush and the entity update come before that point, and the frame pass does not heed
			// the switch, so these three parts remain.
			Collection().switches.disableAll = 1;
			Step();
			EXPECT_EQ(Steps(game_.calls), Concat({"flush", "update Entity"}, FrameSteps));
		}

		TEST_F(SimulatorCollectionTest, EachSwitchSkipsItsOwnStepsOnly)
		{
			struct Case
			{
				// A pointer to member lets each row name the switch it sets, so a single loop can
				// serve them all.
				uint8_t SimulatorCollection::Switches::*simulatorSwitch;
				std::vector<std::string> skipped;
			};
			const Case cases[] = {
				{&SimulatorCollection::Switches::disableBirth, {"update Birth"}},
				{&SimulatorCollection::Switches::disableMovement, {"first Movement", "second Movement"}},
				{&SimulatorCollection::Switches::disablePlayer, {"update Player", "frame Player"}},
				{&SimulatorCollection::Switches::disableCrusher, {"update Crusher", "frame Crusher"}},
				// Presence-only slots have no step to skip.
				{&SimulatorCollection::Switches::disableGraphics, {}},
			};
			for (const Case& c : cases)
			{
				// The switches are reset for each case; otherwise those of earlier rows would stay
				// on and their steps would be missing too.
				Collection().switches = {};
				Collection().switches.*c.simulatorSwitch = 1;
				game_.calls.Clear();
				Step();
				// The expected trace is the full one minus the skipped names. This proves that the
				// named steps are gone and also that the rest still run in their usual order. With
				// disableMovement, both "first Movement" and "second Movement" must vanish.
				std::vector<std::string> expected;
				for (const std::string& step : Concat(Concat({"flush", "update Entity"}, FixedSteps), FrameSteps))
					if (std::find(c.skipped.begin(), c.skipped.end(), step) == c.skipped.end())
						expected.push_back(step);
				EXPECT_EQ(Steps(game_.calls), expected) << (c.skipped.empty() ? "none" : c.skipped.front());
			}
		}

		TEST_F(SimulatorCollectionTest, WithoutALevelDefinitionOnlyTheCollectorIsSkipped)
		{
			// The level definition is the one thing removed. The collector step has to be left out
			// for lack of it, while the steps around it and the frame pass go on.
			Level().currentLevel = nullptr;
			Step();
			std::vector<std::string> expected = {"flush", "update Entity"};
			for (const std::string& step : FixedSteps)
				if (step != "update Collector")
					expected.push_back(step);
			EXPECT_EQ(Steps(game_.calls), Concat(expected, FrameSteps));
		}

		TEST_F(SimulatorCollectionTest, FlushDeletesTheEntitiesQueuedForRemoval)
		{
			EntityDefinition definition;
			definition.components.Set(0);
			BirthSimulator& birth = Collection().GetBirthSimulator();
			Entity& entity = *birth.CreateFromDefinition(definition, {0.0f, 0.0f}, {1.0f, 0.0f}, 0, fpRect{});
			birth.FinishSpawn(entity);
			// Killing only queues the entity. The assertion that follows makes sure the queue is
			// filled, as the final check would otherwise pass on a queue that had been empty all
			// along.
			birth.KillEntity(entity.id);
			ASSERT_FALSE(Level().entitySystem.GetRemovalQueue().empty());
			// With the table of fixed steps switched off, an emptied queue cannot be the work of
			// one of those steps.
			Collection().switches.disableAll = 1;
			Step();
			EXPECT_TRUE(Level().entitySystem.GetRemovalQueue().empty());
		}

		TEST_F(SimulatorCollectionTest, CutsceneFollowsTheFirstUnfinishedSequenceTheScriptAndTheMessage)
		{
			struct Sequence
			{
				const char* type;
				bool done;
			};
			struct Case
			{
				const char* name;
				std::vector<Sequence> sequences;
				bool inputFrozen;
				int32_t messageState;
				bool expected;
			};
			// The first unfinished sequence decides: Death means no cutscene, another type means
			// there is one. An unfinished Death therefore hides the enter_door behind it, but a
			// finished Death is passed over and the WalkTo after it counts. Frozen input is enough
			// by itself, even during a death, and so is a message state of 2 or 3, but not 1.
			const Case cases[] = {
				{"nothing", {}, false, 0, false},
				{"death first", {{"Death", false}}, false, 0, false},
				{"death before a door", {{"Death", false}, {"enter_door", false}}, false, 0, false},
				{"finished before a door", {{"WalkTo", true}, {"enter_door", false}}, false, 0, true},
				{"finished only", {{"WalkTo", true}}, false, 0, false},
				{"finished death before a walk", {{"Death", true}, {"WalkTo", false}}, false, 0, true},
				{"script froze input", {}, true, 0, true},
				{"script froze input during a death", {{"Death", false}}, true, 0, true},
				{"message state 1", {}, false, 1, false},
				{"message state 2", {}, false, 2, true},
				{"message state 3", {}, false, 3, true},
			};
			for (const Case& c : cases)
			{
				// The collection is shared by the cases, so all three inputs are set anew each
				// time and nothing carries over from the row before.
				Level().activeSequences.clear();
				for (const Sequence& sequence : c.sequences)
					AddSequence(sequence.type, sequence.done);
				Collection().GetScriptSimulator().playerInputFrozen = c.inputFrozen;
				Collection().GetPlayerSimulator().messageState = c.messageState;
				EXPECT_EQ(Collection().IsInCutscene(), c.expected) << c.name;
			}
		}

		TEST_F(SimulatorCollectionTest, PlayerIsFrozenBySpecialEventOrWhileCarrying)
		{
			// No player has been spawned yet, so the answer must also hold without a player
			// component.
			EXPECT_FALSE(Collection().IsPlayerFrozen());
			Collection().GetScriptSimulator().specialEvent = true;
			EXPECT_TRUE(Collection().IsPlayerFrozen());
			Collection().GetScriptSimulator().specialEvent = false;

			EntityDefinition definition;
			definition.components.Set(0);
			definition.components.Set(PlayerComponent::ComponentTypeIndex);
			definition.records.push_back({PlayerComponent::ComponentTypeIndex, nullptr});
			BirthSimulator& birth = Collection().GetBirthSimulator();
			Entity& spawned = *birth.CreateFromDefinition(definition, {0.0f, 0.0f}, {1.0f, 0.0f}, 0, fpRect{});
			birth.FinishSpawn(spawned);
			// The level finds its player through this id; until it is set, the spawned entity is
			// not taken for the player.
			Level().playerId = spawned.id;
			PlayerComponent* player = Level().GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			EXPECT_FALSE(Collection().IsPlayerFrozen());
			player->carrying = true;
			EXPECT_TRUE(Collection().IsPlayerFrozen());
			// Carrying freezes the player without counting as a cutscene, so the two questions
			// must stay separate.
			EXPECT_FALSE(Collection().IsInCutscene());
		}

		TEST_F(SimulatorCollectionTest, LevelEntryFlashesSetsTheQuestFlagAndRevealsTheFog)
		{
			struct Case
			{
				const char* level;
				int32_t entryKind;
				bool questFlag;
			};
			// In tg_plain the flag is set with entry kind 0. The other two levels leave it unset
			// for kind 0 and set it for kind 3.
			const Case cases[] = {
				{"tg_plain", 0, true},
				{"tg_cave", 0, false},
				{"tg_cave", 3, true},
				{"tg_nowhere", 0, false},
				{"tg_nowhere", 3, true},
			};
			for (const Case& c : cases)
			{
				game_.EnterLevel(c.level);
				game_.BuildWorld();
				// Set after the world is built, because Level() refers to the world that exists at
				// the time of the call.
				Level().entryKind = c.entryKind;
				game_.calls.Clear();
				Collection().OnLevelEntered();
				EXPECT_EQ(Collection().GetQuestSimulator().levelFlag, c.questFlag) << c.level << " " << c.entryKind;
				// The whole trace is compared, so the flash must come before the fog and nothing
				// else may be recorded on entry.
				EXPECT_EQ(game_.calls.Names(), (std::vector<std::string>{"flash level entered", "fow level entered"}));
			}
		}

		TEST_F(SimulatorCollectionTest, InputGoesToTheSequenceThenThePlayerThenOnlyATestingCamera)
		{
			struct Case
			{
				bool sequenceTakes;
				bool playerTakes;
				bool zoomBiasTest;
				bool cameraTakes;
				std::vector<std::string> asked;
				bool taken;
			};
			// Each receiver is asked only if the one before it declined. In the first row all
			// would take the input, yet only the sequence is asked. In the third the camera would
			// take it but is passed over, as zoomBiasTest is off, and the input stays untaken.
			const Case cases[] = {
				{true, true, true, true, {"input sequence"}, true},
				{false, true, true, true, {"input sequence", "input player"}, true},
				{false, false, false, true, {"input sequence", "input player"}, false},
				{false, false, true, true, {"input sequence", "input player", "input camera"}, true},
				{false, false, true, false, {"input sequence", "input player", "input camera"}, false},
			};
			for (const Case& c : cases)
			{
				game_.fakes.sequence->takesInput = c.sequenceTakes;
				game_.fakes.player->takesInput = c.playerTakes;
				game_.fakes.camera->takesInput = c.cameraTakes;
				Collection().GetCameraSimulator().zoomBiasTest = c.zoomBiasTest;
				game_.calls.Clear();
				UserInput input;
				EXPECT_EQ(Collection().HandleInput(input), c.taken);
				EXPECT_EQ(game_.calls.Names(), c.asked);
			}
		}
	}
}
