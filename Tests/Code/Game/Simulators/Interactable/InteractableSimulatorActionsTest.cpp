/*
 * Exercises what follows when a level's interactables are used: podiums, doors, teleporters,
 * conversations, workbenches, conveyors and props that bend. A typical test places an entity,
 * activates or toggles it by id, runs a few updates, and then reads the outcome from the level's
 * active sequences, the requests recorded by the test world, the log or the game events. Later
 * tests drive the door, ability and end-of-game sequences directly, counting updates against their
 * timers. Since a running sequence blocks most new uses, tests that activate several entities in
 * turn must finish or clear the sequences between them.
 */
#include "Game/Simulators/Interactable/InteractableSimulator.h"

#include "Code/Game/Simulators/Interactable/InteractableTestWorld.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Core/GameEvents.h"
#include "Game/Definitions/DoorComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Definitions/VendorComponentDefinition.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/DropShadowComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Entities/VendorComponent.h"
#include "Game/Menus/ScreenTutorial.h"
#include "Game/Sequences/SequenceEndGame.h"
#include "Game/Sequences/SequenceEnterDoor.h"
#include "Game/Sequences/SequenceGainAbility.h"
#include "Game/Sequences/SequenceWalkTo.h"
#include "Game/Sequences/SequenceZevivavTeleport.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "Support/ArchiveBytes.h"
#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The game events the drivers fire, in order; "change <level> <entity>
		// <reason>" for a level change.
		class EventLog
		{
		public:
			// Each handler captures this and appends to events, so the log has to stay at one
			// address for as long as the connections exist. One shared list keeps the relative
			// order of different events, which is how a test can tell that "store" came before
			// "change".
			EventLog()
			{
				connections_.push_back(GameEvents::StoreLevelStateEvent.Connect([this] { events.push_back("store"); }));
				connections_.push_back(GameEvents::SaveGameEvent.Connect([this] { events.push_back("save"); }));
				connections_.push_back(GameEvents::CheckpointEvent.Connect([this] { events.push_back("checkpoint"); }));
				connections_.push_back(GameEvents::GameCompletedEvent.Connect([this] { events.push_back("completed"); }));
				// The reason is written as a plain number, and an empty entity name still leaves
				// its separating blank, so a change to tg_plain without an entity reads "change
				// tg_plain  1" with two spaces.
				connections_.push_back(GameEvents::ChangeLevelRequestEvent.Connect(
					[this](const GameEvents::ChangeLevelRequestParameters& change) {
						events.push_back("change " + change.level.ToStdString() + " " + change.entity.ToStdString() +
							" " + std::to_string(change.reason));
					}));
			}
			std::vector<std::string> events;

		private:
			// Declared after events and therefore destroyed before it: while the connections are
			// torn down, the vector their handlers append to still exists.
			std::vector<EventConnection> connections_;
		};

		class InteractableActionsTest : public test::InteractableTestWorld
		{
		protected:
			static void SetUpTestSuite()
			{
				// A static function of this name hides the base's, and the test framework calls
				// only the derived one, so the base's shared setup happens only because of this
				// call.
				InteractableTestWorld::SetUpTestSuite();
				test::TestGameWorld::LoadTestLevels();
				// The static local runs its initializer once per process, so the tables are filled
				// a single time even when the suite is set up again, as in a repeated run. Each
				// load is compared with an empty list of strings, so a complaint about a
				// definition fails here and not in some later test.
				static const bool loaded = [] {
					// The two upgrades differ on purpose. ia_hammer has a name id, which the
					// banner test expects as its header, and lists ia_chisel as locked; ia_chisel
					// has a bare tier, and its banner header is expected to be empty.
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
						<Upgrade Name="ia_hammer"><Tier><NameStringId>ia_hammer_name</NameStringId></Tier>
							<LockedUpgrades><LockedUpgrade Id="ia_chisel"/></LockedUpgrades></Upgrade>
						<Upgrade Name="ia_chisel"><Tier/></Upgrade>
						</UpgradeDefinitions>)"),
						std::vector<std::string>{});
					// These types are spawned by name from other definitions: ia_piece as a
					// conveyor's end piece, ia_front as a podium's front and ia_glow as the effect
					// of an active switch. Renaming one here means renaming it in the test that
					// refers to it.
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(), R"(<EntityDefinitions>
						<Entity Name="ia_piece" Persistent="false"><RigidCharacter/></Entity>
						<Entity Name="ia_front" Persistent="false"><RigidCharacter/><Animation/></Entity>
						<Entity Name="ia_glow" Persistent="false"/>
						</EntityDefinitions>)"),
						std::vector<std::string>{});
					// Quests whose objectives name screen tutorials: one waiting to
					// begin, one in progress with a plain objective first, one in
					// progress with its first objective met.
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<QuestDefinition>::Instance(), R"(<QuestDefinitions>
						<Quest Name="ia_q_waiting"><Objective Name="a" Type="script" ScreenTutorial="ia_tut_waiting"/></Quest>
						<Quest Name="ia_q_plain"><Objective Name="first" Type="script"/>
							<Objective Name="then" Type="script" ScreenTutorial="ia_tut_later"/></Quest>
						<Quest Name="ia_q_running"><Objective Name="done" Type="script" ScreenTutorial="ia_tut_done"/>
							<Objective Name="next" Type="script" Count="2" ScreenTutorial="ia_tut_next"/></Quest>
						</QuestDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			// Made like Spawn, with the direction and bounds set before the
			// components are announced.
			Entity& Place(Types types, const fpVector2& direction, const fpRect& bounds)
			{
				// Setting the bounds before the announcement matters to listeners that read them
				// at once: the conveyor test finds its end pieces placed from these bounds with no
				// update in between. The lambda holds bounds by reference, so it must be called
				// before Place returns.
				return Spawn(std::move(types), direction, [&bounds](Entity& entity) { entity.bounds = bounds; });
			}

			// Builds a door with all that the door tests read: the record for walk time and cue,
			// and an editor component whose name identifies the door in doorsUsed and lastDoor.
			// Destination and name are left for the test to fill in before the door is used. The
			// bounds are centred on the entity's position.
			Entity& Door(const fpVector2& direction = {1.0f, 0.0f}, float walkTime = 0.0f, bool hellCave = false)
			{
				auto record = std::make_shared<DoorComponentDefinition>();
				record->walkTime = walkTime;
				record->hellCaveDoor = hellCave;
				record->onEnterCue = InternString("ia_door_cue");
				return Place({{InteractableComponent::ComponentTypeIndex, Acting(Action::Door)},
								 {AnimationComponent::ComponentTypeIndex, nullptr},
								 {DoorComponent::ComponentTypeIndex, record},
								 {EditorComponent::ComponentTypeIndex, nullptr}},
					direction, {-20.0f, -40.0f, 40.0f, 80.0f});
			}

			// Activation is followed by one update of zero length, which lets the request be
			// carried out without any time passing. A sequence started by it can therefore be
			// checked with its timers untouched, such as a walkTime of exactly 0.8.
			void Use(const Entity& entity)
			{
				Sim().ActivateById(entity.id);
				Run(1, 0.0f);
			}

			size_t EntityCount() { return Level().entitySystem.GetAll<Entity>()->Size(); }

			// The cast is unchecked, so the caller must know which kind of sequence sits at the
			// index, usually by comparing Sequences() first. An index past the end throws from
			// at(). Don't use the returned reference once activeSequences has been cleared.
			template<class T>
			T& SequenceAt(size_t index)
			{
				return static_cast<T&>(*Level().activeSequences.at(index));
			}

			// The framework constructs a new fixture object for each test, so the log starts empty
			// every time and hears only the events of its own test.
			EventLog events;
		};

		TEST_F(InteractableActionsTest, PodiumGivesOnlyUnownedKnownAbilities)
		{
			Entity& player = MakePlayer();
			player.position = {-50.0f, 0.0f};
			Entity& owned = Make(Acting(Action::Upgradepodium, "ia_hammer"));
			game_.persistent->upgrades.SetTier(InternString("ia_hammer"), 1, true);
			Use(owned);
			// Owned: not even the "activated" input.
			EXPECT_FALSE(Input(owned, "activated"));
			EXPECT_TRUE(Level().activeSequences.empty());

			// Taking the hammer back to tier 0 makes it unowned again, so that a later podium in
			// this test can offer the same ability. That ties the first refusal to ownership and
			// not to the ability itself.
			game_.persistent->upgrades.SetTier(InternString("ia_hammer"), 0, true);
			Entity& unknown = Make(Acting(Action::Upgradepodium, "ia_nothing"));
			Use(unknown);
			EXPECT_TRUE(log.Contains("WARNING: Missing ability: ia_nothing"));
			EXPECT_FALSE(Input(unknown, "activated"));
			EXPECT_TRUE(Level().activeSequences.empty());

			Entity& podium = Make(Acting(Action::Upgradepodium, "ia_hammer"),
				{{PodiumComponent::ComponentTypeIndex, nullptr}});
			podium.position = {300.0f, 10.0f};
			// The number is arbitrary: it only has to come back as linkedEntity, which shows that
			// the podium's front is handed on to the sequence.
			podium.GetComponentIfPresent<PodiumComponent>()->frontEntity = 77;
			Use(podium);
			EXPECT_TRUE(log.Contains("INFO: Triggered podium, getting ability: ia_hammer"));
			EXPECT_TRUE(Input(podium, "activated"));
			// The order is part of the result: the player first walks to the podium's x of 300,
			// and the gain comes behind the walk in the list.
			ASSERT_EQ(Sequences(), (std::vector<std::string>{"WalkTo", "gain_ability"}));
			const auto& walk = SequenceAt<SequenceWalkTo>(0);
			EXPECT_EQ(walk.targetX, 300.0f);
			EXPECT_EQ(walk.facing, 0.0f);
			EXPECT_TRUE(walk.walkFlag);
			const auto& gain = SequenceAt<SequenceGainAbility>(1);
			EXPECT_EQ(gain.ability, "ia_hammer");
			EXPECT_EQ(gain.position.x, 300.0f);
			EXPECT_EQ(gain.podiumEntity, podium.id);
			EXPECT_EQ(gain.linkedEntity, 77u);

			// While the gain runs, a second podium does nothing.
			Entity& second = Make(Acting(Action::Upgradepodium, "ia_chisel"));
			// ia_chisel is known and not owned, so neither of the earlier reasons for refusal
			// applies. Only the gain already in the list can hold this podium back, and the count
			// of sequences stays at two.
			Use(second);
			EXPECT_EQ(Level().activeSequences.size(), 2u);
			EXPECT_FALSE(Input(second, "activated"));
		}

		TEST_F(InteractableActionsTest, DoorWithoutDoorComponentWarnsAndStillSwitchesOn)
		{
			// Unlike a refused podium, a door action without its component loses only the walk:
			// the warning is logged and no sequence starts, yet the interactable is switched on
			// and the "activated" input is still sent.
			Entity& fake = Make(Acting(Action::Door));
			Use(fake);
			EXPECT_TRUE(log.Contains("WARNING: Interactable with door action has no DoorComponent"));
			EXPECT_TRUE(Of(fake).on);
			EXPECT_TRUE(Input(fake, "activated"));
			EXPECT_TRUE(Level().activeSequences.empty());
		}

		TEST_F(InteractableActionsTest, DoorStartsTheWalkInWithItsCueAndRecordsTheUse)
		{
			MakePlayer();
			// The direction is picked to pin the rounding: 0.6 becomes 1 under any rounding to
			// nearest, but -0.5 becomes -1 only when halves go away from zero. Rounding halves to
			// even would give 0, and the player would not walk vertically.
			Entity& door = Door({0.6f, -0.5f}, 0.8f);
			auto& leads = *door.GetComponentIfPresent<DoorComponent>();
			leads.destinationLevel = "tg_twin";
			leads.destinationEntity = "ia_arrival";
			door.GetComponentIfPresent<EditorComponent>()->name = "ia_door";
			Use(door);
			ASSERT_EQ(Sequences(), std::vector<std::string>{"enter_door"});
			const auto& walk = SequenceAt<SequenceEnterDoor>(0);
			EXPECT_EQ(walk.destinationLevel, "tg_twin");
			EXPECT_EQ(walk.destinationEntity, "ia_arrival");
			EXPECT_EQ(walk.walkTime, 0.8f);
			// The fade lasts at least the walk.
			EXPECT_EQ(walk.fadeTime, 0.8f);
			// Rounded half away from zero.
			EXPECT_EQ(walk.walkVelocity.x, 1.0f);
			EXPECT_EQ(walk.walkVelocity.y, -1.0f);
			ASSERT_EQ(Level().audioRequests.size(), 1u);
			EXPECT_EQ(Level().audioRequests[0].cue, InternString("ia_door_cue"));
			EXPECT_EQ(Level().audioRequests[0].positional, 0);
			EXPECT_EQ(Level().audioRequests[0].voice, 1);
			const auto& uses = game_.persistent->doorsUsed;
			// The use is remembered under the editor component's name, which is why the door was
			// named before it was used.
			EXPECT_NE(std::find(uses.begin(), uses.end(), "ia_door"), uses.end());

			// A second door while the first walk runs starts nothing.
			Entity& other = Door();
			// The first walk is still in the list because the update made by Use has zero length
			// and cannot finish it.
			Use(other);
			EXPECT_EQ(Level().activeSequences.size(), 1u);
		}

		TEST_F(InteractableActionsTest, LadderDoorThatCannotPlaceThePlayerWarnsAndGoesOn)
		{
			MakePlayer({{PlayerMovementComponent::ComponentTypeIndex, nullptr}});
			Entity& door = Door({0.0f, -1.0f});
			door.GetComponentIfPresent<DoorComponent>()->ladder = true;
			// Makes the attempt to put the player on the ladder fail. The door must still ask for
			// it, log exactly one problem and start the walk regardless; the empty quotes in the
			// message are the name of a door that was never given one.
			movement->grabs = false;
			Use(door);
			EXPECT_TRUE(asked.Contains("ladder 0 -1 forced"));
			EXPECT_EQ(log.Problems().size(), 1u);
			EXPECT_TRUE(log.Contains("WARNING: Could not place player on ladder before starting level transition, "
									 "on Ladder-flagged door: ''."));
			EXPECT_EQ(Sequences(), std::vector<std::string>{"enter_door"});
		}

		TEST_F(InteractableActionsTest, HellEntranceShufflesTheCavesAndTheLastLeadsToTheFinal)
		{
			// Two pairs of transit and main cave, the second without a main, leave three caves.
			// Shuffling whole pairs allows just two orders: t1, m1, t2 or t2, t1, m1.
			game_.constants.hellCaves = {{InternString("ia_t1"), InternString("ia_m1")},
				{InternString("ia_t2"), InternString("")}};
			game_.constants.hellCaveFinal = InternString("ia_final");
			// The generator lives on this test's stack while the global pointer refers to it, so
			// the previous one has to be put back before the test can return. For that reason no
			// ASSERT may stand between the two SetGlobalRandom calls: a failing one would return
			// early and leave the pointer dangling.
			Random random(99);
			Random* before = GetGlobalRandom();
			SetGlobalRandom(&random);
			Entity& entrance = Door({1.0f, 0.0f}, 0.0f, true);
			entrance.GetComponentIfPresent<DoorComponent>()->hellEntrance = true;
			entrance.GetComponentIfPresent<DoorComponent>()->destinationEntity = "ia_ignored";
			Use(entrance);
			SetGlobalRandom(before);

			std::vector<std::string> lines;
			// Collecting begins at the header line and then takes every later INFO line, dropping
			// the six characters of "INFO: ". The count of four below therefore also proves that
			// nothing else was logged at that level after the three caves.
			for (const std::string& line : log.Lines())
				if (line.rfind("INFO: ", 0) == 0 && (!lines.empty() || line == "INFO: Hell cave sequence:\n"))
					lines.push_back(line.substr(6));
			ASSERT_EQ(lines.size(), 4u);
			EXPECT_EQ(lines[0], "Hell cave sequence:\n");
			// Each pair stays whole, transit first; the empty main is left out.
			const bool firstPairFirst = lines[1] == "   ia_t1\n";
			// Either order of the pairs is accepted, so the test depends on the pairing rule and
			// not on the numbers the generator happens to produce for its seed.
			const std::vector<std::string> expected = firstPairFirst
				? std::vector<std::string>{"   ia_t1\n", "   ia_m1\n", "   ia_t2\n"}
				: std::vector<std::string>{"   ia_t2\n", "   ia_t1\n", "   ia_m1\n"};
			EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 4), expected);
			auto& walk = SequenceAt<SequenceEnterDoor>(0);
			// The shuffled list decides where the entrance leads, and the entity set on the door
			// is dropped: "ia_ignored" must not reach the sequence.
			EXPECT_EQ(walk.destinationLevel, firstPairFirst ? "ia_t1" : "ia_t2");
			EXPECT_EQ(walk.destinationEntity, "");
			// Three caves were listed and the entrance has used up the first, which leaves two for
			// the hell-cave doors that follow.
			EXPECT_EQ(game_.persistent->doorSequence.size(), 2u);

			// The list used up, a hell-cave door leads to the final cave.
			game_.persistent->doorSequence.clear();
			// The walk refers to an element of activeSequences, so it is marked done before that
			// list is cleared. With it still running, the last door would start nothing.
			walk.done = true;
			Run(1, 0.0f);
			Level().activeSequences.clear();
			// This door carries the hell-cave flag but not hellEntrance, so the empty list is not
			// filled again and the door falls through to hellCaveFinal. Its own destination entity
			// is dropped here as well.
			Entity& last = Door({1.0f, 0.0f}, 0.0f, true);
			last.GetComponentIfPresent<DoorComponent>()->destinationEntity = "ia_ignored";
			Use(last);
			ASSERT_EQ(Level().activeSequences.size(), 1u);
			EXPECT_EQ(SequenceAt<SequenceEnterDoor>(0).destinationLevel, "ia_final");
			EXPECT_EQ(SequenceAt<SequenceEnterDoor>(0).destinationEntity, "");
		}

		TEST_F(InteractableActionsTest, LastDoorIsKeptOnlyForTheWayIntoChallengeCaves)
		{
			struct Case
			{
				const char* from;
				const char* to;
				const char* expected;
			};
			// Each row names the level the player is in, the door's destination and the lastDoor
			// expected afterwards. Going from a plain level into a cave stores the door's name,
			// moving from cave to cave keeps the earlier value, and the other two destinations
			// empty it.
			const Case cases[] = {
				{"tg_plain", "tg_cave", "ia_door"},
				{"tg_cave", "tg_cave", "ia_before"},
				{"tg_cave", "tg_plain", ""},
				{"tg_plain", "tg_nowhere", ""},
			};
			for (const Case& c : cases)
			{
				// The door of the previous row has left a walk in the list, and a door used while
				// one is running does nothing.
				Level().activeSequences.clear();
				Level().currentLevel = DefinitionTable<LevelDefinition>::Instance().Find(InternString(c.from));
				// Set anew for each row to a value no door has, so that "kept" can be told apart
				// from both "stored" and "emptied".
				game_.persistent->lastDoor = InternString("ia_before");
				Entity& door = Door();
				door.GetComponentIfPresent<DoorComponent>()->destinationLevel = c.to;
				door.GetComponentIfPresent<EditorComponent>()->name = "ia_door";
				Use(door);
				EXPECT_EQ(game_.persistent->lastDoor, InternString(c.expected)) << c.from << " to " << c.to;
			}
		}

		TEST_F(InteractableActionsTest, TeleporterUnlocksAndOpensTheWorldMap)
		{
			Entity& teleporter =
				Make(Acting(Action::Teleport), {{EditorComponent::ComponentTypeIndex, nullptr}});
			teleporter.GetComponentIfPresent<EditorComponent>()->name = "ia_tp";
			Use(teleporter);
			const auto& unlocked = game_.persistent->teleporters;
			EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), "ia_tp"), unlocked.end());
			// The teleporter is preselected before the menu is opened, and the list compares that
			// order as well as the two requests.
			EXPECT_EQ(asked.Names(), (std::vector<std::string>{"preselect ia_tp", "menus 3"}));
		}

		TEST_F(InteractableActionsTest, ZevivavTeleporterWalksThePlayerThenTeleports)
		{
			MakePlayer();
			Entity& teleporter = Make(Acting(Action::ZevivavTeleport));
			teleporter.position = {420.0f, 64.0f};
			Use(teleporter);
			// The walk precedes the teleport in the list. The walk takes only the teleporter's x,
			// whereas the teleport is given its position, as the check of y shows.
			ASSERT_EQ(Sequences(), (std::vector<std::string>{"WalkTo", "zevivav_teleport"}));
			EXPECT_EQ(SequenceAt<SequenceWalkTo>(0).targetX, 420.0f);
			EXPECT_TRUE(SequenceAt<SequenceWalkTo>(0).walkFlag);
			EXPECT_EQ(SequenceAt<SequenceZevivavTeleport>(1).teleporterPosition.y, 64.0f);
		}

		TEST_F(InteractableActionsTest, ActiveEffectIsSpawnedOnceAndKeptWhileOff)
		{
			auto definition = Switch(Mode::Flipflop);
			definition->onActiveEffect = InternString("ia_glow");
			Entity& lamp = Make(definition);
			const size_t before = EntityCount();
			Sim().ToggleById(lamp.id);
			const EntityId glow = Of(lamp).activeEffectId;
			EXPECT_NE(glow, 0u);
			EXPECT_EQ(EntityCount(), before + 1);
			// Toggled off and then on again. The id and the entity count must both be unchanged
			// afterwards, which rules out killing the effect and spawning another just as much as
			// adding a second one.
			Sim().ToggleById(lamp.id);
			Sim().ToggleById(lamp.id);
			EXPECT_EQ(Of(lamp).activeEffectId, glow);
			EXPECT_EQ(EntityCount(), before + 1);
		}

		TEST_F(InteractableActionsTest, ConversationStopsAWalkingSpeaker)
		{
			MakePlayer();
			Entity& speaker = Make(Acting(Action::Conversation, "ia_talk"),
				{{MovementComponent::ComponentTypeIndex, nullptr}});
			auto& walking = *speaker.GetComponentIfPresent<MovementComponent>();
			walking.movingToTarget = true;
			Use(speaker);
			EXPECT_FALSE(walking.movingToTarget);
		}

		TEST_F(InteractableActionsTest, AutoConversationsFollowTheConversationAndQuestChanges)
		{
			// Has to be set before the talker is made: the first expectations run with neither an
			// update nor an event in between, so the request is decided when the component is
			// added.
			conversation->autoStart = {"ia_auto"};
			auto automatic = Acting(Action::Conversation, "ia_auto");
			Entity& talker = Make(automatic);
			Entity& quiet = Make(Acting(Action::Conversation, "ia_plain"));
			EXPECT_TRUE(Of(talker).interactionRequested);
			EXPECT_FALSE(Of(quiet).interactionRequested);

			// While a sequence runs every request is dropped.
			SequenceWalkTo& walk = Collection().GetSequenceSimulator().AddWalkTo();
			GameEvents::ConversationEndedEvent.Fire();
			EXPECT_FALSE(Of(talker).interactionRequested);
			// Marking the walk done is enough. No update runs before the next event, yet the
			// request comes back, so a finished sequence no longer counts as running.
			walk.done = true;
			QuestSimulator::ChangedEvent.Fire();
			EXPECT_TRUE(Of(talker).interactionRequested);
			conversation->autoStart.clear();
			GameEvents::ConversationStartedEvent.Fire();
			EXPECT_FALSE(Of(talker).interactionRequested);
		}

		TEST_F(InteractableActionsTest, ConversationFlagMarksAdvertisedConversationsOutsideSequences)
		{
			conversation->advertised = {"ia_news"};
			Entity& talker = Make(Acting(Action::Conversation, "ia_news"));
			Entity& heard = Make(Acting(Action::Conversation, "ia_heard"));
			Entity& bench = Make(Acting(Action::Workbench, "ia_news"));
			PropertyMap news;
			news.Set("ActionParameter", "ia_news");
			// Definition and instance disagree on purpose: the record says ia_heard, which is not
			// advertised, and the property map says ia_news, which is. The flag can be set only if
			// the instance's value wins.
			Entity& placed = Make(Acting(Action::Conversation, "ia_heard"), {}, news);
			EXPECT_TRUE(Of(talker).hasConversation);
			EXPECT_FALSE(Of(heard).hasConversation);
			EXPECT_FALSE(Of(bench).hasConversation) << "only the conversation action";
			EXPECT_TRUE(Of(placed).hasConversation) << "the instance's parameter counts, not the definition's";

			// Nobody is pointed at while a sequence runs, nor when added then.
			SequenceWalkTo& walk = Collection().GetSequenceSimulator().AddWalkTo();
			Entity& late = Make(Acting(Action::Conversation, "ia_news"));
			EXPECT_FALSE(Of(late).hasConversation);
			QuestSimulator::ChangedEvent.Fire();
			EXPECT_FALSE(Of(talker).hasConversation);
			EXPECT_FALSE(Of(placed).hasConversation);
			walk.done = true;
			GameEvents::ConversationEndedEvent.Fire();
			EXPECT_TRUE(Of(talker).hasConversation);
			EXPECT_TRUE(Of(late).hasConversation);
			EXPECT_FALSE(Of(bench).hasConversation);

			// Swapping the advertised conversation turns every expectation round. The placed
			// entity is the telling one: its definition names ia_heard, now advertised, but its
			// instance still says ia_news, so it has to go quiet.
			conversation->advertised = {"ia_heard"};
			GameEvents::ConversationStartedEvent.Fire();
			EXPECT_FALSE(Of(talker).hasConversation);
			EXPECT_TRUE(Of(heard).hasConversation);
			EXPECT_FALSE(Of(placed).hasConversation);
		}

		TEST_F(InteractableActionsTest, WorkbenchSignalsOpenTheToolsScreen)
		{
			ScriptSimulator& script = Collection().GetScriptSimulator();
			script.signalEvent.Fire(InternString("workbench_upgrades"));
			script.signalEvent.Fire(InternString("workbench_cogs"));
			script.signalEvent.Fire(InternString("ia_other"));
			EXPECT_EQ(asked.Names(), (std::vector<std::string>{"menus 1", "menus 2"}));
		}

		// The workbench's cogs screen starts the tutorial that the first unmet
		// objective of a quest in progress names: not a waiting quest's, not
		// one behind a plain objective, not a met one's; only for the cogs
		// screen, and not over a tutorial already running.
		TEST_F(InteractableActionsTest, TheCogsScreenStartsTheTutorialOfTheFirstUnmetObjectiveInProgress)
		{
			// Replaces starting a tutorial with a record of the request, so that the test can
			// count starts without showing a screen.
			struct Tutorial : ScreenTutorial
			{
				void Start(const std::string& tutorial) override
				{
					started.push_back(tutorial);
					// The name is set as well as the record because a later signal has to find a
					// tutorial running; with only the record kept, nothing would hold the second
					// start back.
					name = tutorial;
				}
				std::vector<std::string> started;
			};
			const auto tutorial = std::make_shared<Tutorial>();
			World().menus.screenTutorial = tutorial;
			QuestState& quests = game_.persistent->questState;
			quests.quests[InternString("ia_q_waiting")].status = QuestCompletionStatus::Unlocked;
			QuestRecord& plain = quests.quests[InternString("ia_q_plain")];
			plain.status = QuestCompletionStatus::InProgress;
			plain.objectives[InternString("first")] = 0;
			plain.objectives[InternString("then")] = 0;
			QuestRecord& running = quests.quests[InternString("ia_q_running")];
			running.status = QuestCompletionStatus::InProgress;
			running.objectives[InternString("done")] = 1;
			// "next" has a Count of 2, so a progress of 1 leaves it unmet, while "done" has no
			// Count and is met at 1. That makes "next" the first unmet objective of this quest,
			// and its tutorial the one expected.
			running.objectives[InternString("next")] = 1;

			ScriptSimulator& script = Collection().GetScriptSimulator();
			script.signalEvent.Fire(InternString("workbench_upgrades"));
			EXPECT_TRUE(tutorial->started.empty()) << "the upgrades screen teaches nothing here";
			script.signalEvent.Fire(InternString("workbench_cogs"));
			EXPECT_EQ(tutorial->started, (std::vector<std::string>{"ia_tut_next"}));
			script.signalEvent.Fire(InternString("workbench_cogs"));
			EXPECT_EQ(tutorial->started.size(), 1u) << "not over the running one";

			tutorial->End();
			// Progress 2 of 2 meets the last objective of the running quest. The other two must
			// still offer nothing: ia_q_plain is held at its plain first objective, and
			// ia_q_waiting is not in progress.
			running.objectives[InternString("next")] = 2;
			script.signalEvent.Fire(InternString("workbench_cogs"));
			EXPECT_EQ(tutorial->started.size(), 1u) << "every objective met";
			// The cogs screen opens on each of its three signals, whether or not a tutorial starts
			// with it.
			EXPECT_EQ(asked.Names(), (std::vector<std::string>{"menus 1", "menus 2", "menus 2", "menus 2"}));
		}

		TEST_F(InteractableActionsTest, PointersShowOverVendorsAndTheFirstWorkbench)
		{
			// The level keeps a plain pointer to this local definition, so currentLevel is set
			// back to null before the test returns.
			LevelDefinition safe;
			safe.isSafeZone = true;
			Level().currentLevel = &safe;
			auto vendorRecord = std::make_shared<VendorComponentDefinition>();
			vendorRecord->pointer = InternString("ia_sell");
			Entity& vendor = Spawn({{VendorComponent::ComponentTypeIndex, vendorRecord}});
			const EntityId benches[2] = {Make(Acting(Action::Workbench)).id, Make(Acting(Action::Workbench)).id};
			// The first in the table's own order.
			EntityId bench = 0;
			const ComponentListHandle all = Level().entitySystem.GetAll<InteractableComponent>();
			for (const ComponentList::Entry& entry : *all)
				if (!bench && (entry.id == benches[0] || entry.id == benches[1]))
					bench = entry.id;
			// With a reminder threshold of 3, two cogs must not bring up the workbench pointer and
			// three must, so the limit itself counts. The inventory is still empty in the first
			// run, so the vendor has no pointer either.
			game_.constants.unusedCogsUntilReminder = 3.0f;
			game_.persistent->cogs = 2;
			Run(1, 0.1f);
			EXPECT_TRUE(asked.calls.empty());

			// The item goes into the second slot and the first stays empty, so the search for
			// something to sell has to look past an empty slot.
			game_.persistent->resourceInventory.slots.resize(2);
			game_.persistent->resourceInventory.slots[1] = {InternString("ia_ore"), 1};
			game_.persistent->cogs = 3;
			Run(1, 0.1f);
			EXPECT_EQ(asked.Names(), (std::vector<std::string>{"pointer ia_sell " + std::to_string(vendor.id),
									  "pointer workbench " + std::to_string(bench)}));
			Level().currentLevel = nullptr;
		}

		TEST_F(InteractableActionsTest, TutorialIndicatorIsTheVendorsWhileThereIsSomethingToSell)
		{
			auto quiet = Switch(Mode::Flipflop);
			quiet->tutorialIndicator = InternString("");
			const EntityId none = Make(quiet).id;
			const EntityId bench = Make(Switch(Mode::Flipflop)).id;
			auto vendorRecord = std::make_shared<VendorComponentDefinition>();
			vendorRecord->tutorialIndicator = InternString("ia_trade");
			const EntityId trader = Make(Switch(Mode::Flipflop), {{VendorComponent::ComponentTypeIndex, vendorRecord}}).id;
			const EntityId plain = Spawn({}).id;
			// Of the four only two lead to a request: one has an empty indicator and plain has no
			// interactable at all. The trader gets the ordinary "use" here, since there is nothing
			// to sell yet.
			for (const EntityId id : {none, bench, trader, plain})
				Sim().ShowTutorialIndicator(id);
			LevelDefinition safe;
			safe.isSafeZone = true;
			Level().currentLevel = &safe;
			game_.persistent->resourceInventory.slots = {{InternString("ia_ore"), 2}};
			Sim().ShowTutorialIndicator(trader);
			EXPECT_EQ(asked.Names(), (std::vector<std::string>{"indicator use " + std::to_string(bench),
									  "indicator use " + std::to_string(trader),
									  "indicator ia_trade " + std::to_string(trader)}));
			Level().currentLevel = nullptr;
		}

		// The player simulation offers the interactable in reach through its
		// prompt: the same indicator, so that the interact button's prompt
		// shows beside the door, the speaker or the workbench.
		TEST_F(InteractableActionsTest, ThePromptOfTheOfferedInteractableIsItsIndicator)
		{
			auto quiet = Switch(Mode::Flipflop);
			quiet->tutorialIndicator = InternString("");
			const EntityId none = Make(quiet).id;
			const EntityId bench = Make(Switch(Mode::Flipflop)).id;
			// An interactable with an empty indicator must stay without a prompt, so only the
			// second call leaves a record.
			Sim().ShowPrompt(none);
			Sim().ShowPrompt(bench);
			EXPECT_EQ(asked.Names(), (std::vector<std::string>{"indicator use " + std::to_string(bench)}));
		}

		TEST_F(InteractableActionsTest, CogIntroWaitsForTheMenusToClose)
		{
			LevelDefinition safe;
			safe.isSafeZone = true;
			Level().currentLevel = &safe;
			// Not cleared the cave-in yet.
			Sim().CheckCogIntro();
			EXPECT_FALSE(Sim().cogIntroPending);
			// With the conversation already in the history, the check must not ask for it again.
			// The flag is cleared by hand first, so a value left from before cannot affect the
			// result.
			game_.persistent->conversationHistory.Add(InternString("workbench_conversation_cog_intro"));
			Sim().cogIntroPending = false;
			Sim().CheckCogIntro();
			EXPECT_FALSE(Sim().cogIntroPending);

			// Set directly to test the waiting on its own. The history already holds the
			// conversation at this point, and it is still started below, so the history is not
			// consulted again once the flag is set.
			Sim().cogIntroPending = true;
			World().hud.menusOpen = true;
			Run(1, 0.1f);
			EXPECT_TRUE(conversation->started.empty());
			World().hud.menusOpen = false;
			// Two updates but one expected start: the flag has to be used up by the first, or the
			// second would start the conversation again.
			Run(2, 0.1f);
			EXPECT_EQ(conversation->started, std::vector<std::string>{"workbench_conversation_cog_intro"});
			Level().currentLevel = nullptr;
		}

		TEST_F(InteractableActionsTest, EnterDoorChangesLevelWhenTheLongerTimeRunsOut)
		{
			Entity& player = MakePlayer({{PlayerComponent::ComponentTypeIndex, nullptr}});
			SequenceEnterDoor& walk = Collection().GetSequenceSimulator().AddEnterDoor();
			walk.destinationLevel = "tg_twin";
			walk.destinationEntity = "ia_arrival";
			walk.walkTime = 0.5f;
			walk.fadeTime = 1.0f;
			walk.walkVelocity = {-1.0f, 0.0f};
			// A paused game moves nothing and starts no fade.
			Run(3, 0.0f);
			EXPECT_EQ(walk.walkTime, 0.5f);
			EXPECT_FALSE(walk.fadeStarted);
			EXPECT_TRUE(asked.calls.empty());

			Run(1, 0.25f);
			EXPECT_EQ(player.GetComponentIfPresent<PlayerComponent>()->movementInput.x, -1);
			EXPECT_EQ(asked.Names(), std::vector<std::string>{"fade 1.000000"});
			// The update that starts the fade does not yet count it down. Starting from 1.0, it
			// takes four more updates of 0.25 s to run out, and by then the walk of 0.5 s is long
			// over.
			EXPECT_EQ(walk.fadeTime, 1.0f);
			Run(3, 0.25f);
			EXPECT_TRUE(events.events.empty());
			Run(1, 0.25f);
			// The level's state is stored before the change is requested, so what is kept is the
			// level being left.
			EXPECT_EQ(events.events, (std::vector<std::string>{"store", "change tg_twin ia_arrival 0"}));
			EXPECT_TRUE(walk.done);

			SequenceEnterDoor& travel = Collection().GetSequenceSimulator().AddEnterDoor();
			travel.destinationLevel = "tg_plain";
			travel.fastTravel = true;
			Run(1, 0.1f);
			// Fast travel shows up as reason 1 where an ordinary door gives 0. With no entity set,
			// two blanks stand before the number.
			EXPECT_EQ(events.events.back(), "change tg_plain  1");
		}

		TEST_F(InteractableActionsTest, GainAbilityPlaysThePodiumAndCheckpointsAfter)
		{
			Constants::Podium& times = game_.constants.podium;
			// Each state waits 0.5 s: its step, two updates of 0.25 s, then the next step.
			times.initialDelay = 0.5f;
			times.repositionDelay = 0.5f;
			times.upgradeActivateTime = 0.5f;
			times.upgradeActiveTime = 0.5f;
			times.abilityGainDelay = 0.5f;
			times.afterAbilityGainDelay = 0.5f;
			times.soundPodiumElevate = InternString("ia_elevate");
			times.soundAbilityGain = InternString("ia_gain");
			Entity& player = MakePlayer({{DropShadowComponent::ComponentTypeIndex, nullptr}});
			player.position = {100.0f, 0.0f};
			Entity& podium = Spawn({{PodiumComponent::ComponentTypeIndex, nullptr},
				{AnimationComponent::ComponentTypeIndex, nullptr}, {AudioComponent::ComponentTypeIndex, nullptr}});
			Entity& front = Spawn({{AnimationComponent::ComponentTypeIndex, nullptr}});
			SequenceSimulator& sequences = Collection().GetSequenceSimulator();
			// Both gains are added at once and share the podium. The second must keep state 0 and
			// a zero timer until the first is done, which is checked near the end.
			SequenceGainAbility& gain = sequences.GainAbility(InternString("ia_chisel"), {300.0f, 0.0f}, podium.id, front.id);
			SequenceGainAbility& next = sequences.GainAbility(InternString("ia_hammer"), {0.0f, 0.0f}, podium.id, 0);
			const auto shadow = [&] { return player.GetComponentIfPresent<DropShadowComponent>()->enabled; };

			Run(1, 0.25f);  // 0: wait
			EXPECT_EQ(gain.state, 1);
			Run(2, 0.25f);
			EXPECT_EQ(gain.state, 1);
			Run(1, 0.25f);  // 1: reposition
			EXPECT_EQ(gain.state, 2);
			EXPECT_EQ(player.position.x, 300.0f);
			{
				// The podium's music is switched off, and so it stays after a load;
				// its share of an ambient sound is not the podium's to silence.
				const AudioComponent& audio = *podium.GetComponentIfPresent<AudioComponent>();
				EXPECT_FALSE(audio.musicEnabled);
				EXPECT_TRUE(audio.uniqueAmbientEnabled);
				OutputArchive out;
				audio.SaveData(out, 2);
				AudioComponent reloaded;
				InputArchive in = test::ArchiveOf(test::BytesOf(out));
				reloaded.LoadData(in, 0, 2);
				EXPECT_FALSE(reloaded.musicEnabled);
			}
			EXPECT_TRUE(game_.calls.Contains("fader paused"));
			// Each block of three updates from here on is one state: two of them use up the 0.5 s
			// delay and the third carries out the step.
			Run(3, 0.25f);  // 2: device up
			EXPECT_TRUE(Triggered(podium.id, "activate"));
			EXPECT_TRUE(Triggered(front.id, "activate"));
			EXPECT_FALSE(shadow());
			ASSERT_EQ(Level().audioRequests.size(), 1u);
			EXPECT_EQ(Level().audioRequests[0].cue, InternString("ia_elevate"));
			Run(3, 0.25f);  // 3: device closes
			EXPECT_EQ(asked.Names(), (std::vector<std::string>{"quake cam_shake_upgrade_small",
									  "quake cam_shake_upgrade_close", "flash upgrade_glow"}));
			// Cleared so that the next comparison lists the requests of the gift alone, without
			// the quakes and the flash.
			asked.Clear();
			Run(3, 0.25f);  // 4: the gift
			// The upgrade is given silently because a banner announces it one state later.
			EXPECT_EQ(asked.Names(), (std::vector<std::string>{"blueprint ia_chisel", "give upgrade ia_chisel silent",
									  "hold pickaxe", "refill"}));
			EXPECT_TRUE(Triggered(front.id, "deactivate"));
			Run(3, 0.25f);  // 5: the banner
			ASSERT_EQ(banners->banners.size(), 1u);
			EXPECT_EQ(banners->banners[0].definition, "banner_gain_ability");
			EXPECT_EQ(banners->banners[0].key, "banner_gain_ability");
			// No upgrade definition of its own tier name: the key stands in
			// where no language is loaded, empty without a definition.
			EXPECT_EQ(banners->banners[0].header, "");
			EXPECT_TRUE(shadow());
			EXPECT_EQ(next.state, 0);
			EXPECT_EQ(next.timer, 0.0f);
			EXPECT_TRUE(events.events.empty());
			Run(3, 0.25f);  // 6: done
			EXPECT_TRUE(gain.done);
			EXPECT_TRUE(podium.GetComponentIfPresent<PodiumComponent>()->used);
			EXPECT_TRUE(Input(podium.id, "disable"));
			EXPECT_TRUE(Input(front.id, "disable"));
			EXPECT_TRUE(game_.calls.Contains("fader resumed"));
			// The second one runs from the next update, and the checkpoint
			// waits for it.
			EXPECT_EQ(next.state, 0);
			Run(1, 0.25f);
			EXPECT_EQ(next.state, 1);
			EXPECT_TRUE(Sim().checkpointPending);
			EXPECT_TRUE(events.events.empty());
			// Ends the second gain by hand instead of playing it through. The next update then
			// finds no gain left and fires the checkpoint that was held back, exactly once.
			next.done = true;
			Run(1, 0.25f);
			EXPECT_EQ(events.events, std::vector<std::string>{"checkpoint"});
			EXPECT_FALSE(Sim().checkpointPending);
		}

		TEST_F(InteractableActionsTest, GainAbilityBannerNamesTheUpgrade)
		{
			SequenceGainAbility& gain = Collection().GetSequenceSimulator().GainAbility(
				InternString("ia_hammer"), {0.0f, 0.0f}, 0, 0);
			// Jumps straight to the gift, so two updates reach the banner. Podium and front are 0
			// here: these steps have to work without either entity. Compared with the chisel's
			// run, no blueprint is requested for the hammer.
			gain.state = 4;
			Run(2, 0.1f);
			EXPECT_EQ(asked.Names(), (std::vector<std::string>{"give upgrade ia_hammer silent", "hold pickaxe", "refill"}));
			ASSERT_EQ(banners->banners.size(), 1u);
			EXPECT_EQ(banners->banners[0].header, "ia_hammer_name");
		}

		TEST_F(InteractableActionsTest, EndGameFadesSavesThenCompletes)
		{
			game_.constants.postgameStartLevel = InternString("ia_after");
			game_.persistent->entrance = InternString("ia_somewhere");
			SequenceEndGame& end = Collection().GetSequenceSimulator().AddEndGame();
			Run(1, 0.25f);
			EXPECT_TRUE(game_.persistent->header.postgame);
			// The level is replaced and the entrance emptied in the first update, long before the
			// save fires, so the save made later already points to the start of the postgame.
			EXPECT_EQ(game_.persistent->level, InternString("ia_after"));
			EXPECT_TRUE(game_.persistent->entrance.empty());
			EXPECT_TRUE(game_.calls.Contains("fader paused"));
			// 1 s to the fade, 2 s to the save, 1 s to the end.
			Run(4, 0.25f);
			EXPECT_TRUE(asked.calls.empty());
			// The update that uses up a delay does not act; the one after it does. Hence the
			// pattern of 4 + 1 updates to the fade, 8 + 1 to the save and 4 + 1 to the end, each
			// of 0.25 s.
			Run(1, 0.25f);
			EXPECT_EQ(asked.Names(), std::vector<std::string>{"fade 1.000000"});
			Run(8, 0.25f);
			EXPECT_TRUE(events.events.empty());
			Run(1, 0.25f);
			EXPECT_EQ(events.events, std::vector<std::string>{"save"});
			Run(4, 0.25f);
			EXPECT_FALSE(end.done);
			Run(1, 0.25f);
			EXPECT_EQ(events.events, (std::vector<std::string>{"save", "completed"}));
			EXPECT_TRUE(end.done);
		}

		TEST_F(InteractableActionsTest, ConveyorEndPiecesSitWhereTheBeltStartsAndEnds)
		{
			struct Case
			{
				fpVector2 direction;
				fpVector2 first;
				fpVector2 second;
			};
			// The belt is 300 by 60, and its pieces sit at the middle of the edges it runs
			// between. For direction (1, 0) that is from x 0 to x 300 at half the height, 30; for
			// (0, -1) it is from y 60 to y 0 at half the width, 150. Reversing the direction swaps
			// the two ends.
			const Case cases[] = {
				{{1.0f, 0.0f}, {0.0f, 30.0f}, {300.0f, 30.0f}},
				{{-1.0f, 0.0f}, {300.0f, 30.0f}, {0.0f, 30.0f}},
				{{0.0f, -1.0f}, {150.0f, 60.0f}, {150.0f, 0.0f}},
				{{0.0f, 1.0f}, {150.0f, 0.0f}, {150.0f, 60.0f}},
			};
			// The presentation makes the characters as the pieces come.
			const EventConnection making = Level().entitySystem.GetSlot<RigidCharacterComponent>().added.Connect(
				[](IEntityComponent& component) {
					// The component needs a character by the time the conveyor sets up its pieces,
					// and the scale check below dereferences it. The connection is therefore made
					// before the first belt is placed and held until the test ends.
					static_cast<RigidCharacterComponent&>(component).character = std::make_shared<RigidCharacter>();
				});
			auto belt = std::make_shared<ConveyorComponentDefinition>();
			belt->endPiece = InternString("ia_piece");
			EntitySystem& entities = Level().entitySystem;
			for (const Case& c : cases)
			{
				Entity& conveyor =
					Place({{ConveyorComponent::ComponentTypeIndex, belt}}, c.direction, {0.0f, 0.0f, 300.0f, 60.0f});
				const auto& pieces = conveyor.GetComponentIfPresent<ConveyorComponent>()->endPieces;
				for (int i = 0; i < 2; ++i)
				{
					const Entity* piece = entities.GetComponent<Entity>(pieces[i]);
					ASSERT_NE(piece, nullptr);
					const fpVector2 expected = i == 0 ? c.first : c.second;
					EXPECT_EQ(piece->position.x, expected.x) << c.direction.x << "," << c.direction.y << " #" << i;
					EXPECT_EQ(piece->position.y, expected.y) << c.direction.x << "," << c.direction.y << " #" << i;
					EXPECT_EQ(piece->direction.y, c.direction.y);
					EXPECT_TRUE(piece->excludeFromSnapshot);
					// The second piece is the first one mirrored, with an x scale of -1, so one
					// entity type serves both ends.
					EXPECT_EQ(entities.GetComponent<RigidCharacterComponent>(pieces[i])->character->scale.x,
						i == 0 ? 1.0f : -1.0f);
				}
			}
		}

		TEST_F(InteractableActionsTest, ConveyorPiecesFollowTheBeltSpeedAndGoWithIt)
		{
			const EventConnection making = Level().entitySystem.GetSlot<RigidCharacterComponent>().added.Connect(
				[](IEntityComponent& component) {
					static_cast<RigidCharacterComponent&>(component).character = std::make_shared<RigidCharacter>();
				});
			struct Case
			{
				float normalSpeed;
				float expected;
			};
			// A normal speed of 0 stops the pieces instead of dividing by it.
			const Case cases[] = {{100.0f, 1.0f}, {0.0f, 0.0f}};
			for (const Case& c : cases)
			{
				auto belt = std::make_shared<ConveyorComponentDefinition>();
				belt->endPiece = InternString("ia_piece");
				belt->speed = 200.0f;
				belt->endPieceNormalSpeed = c.normalSpeed;
				Entity& conveyor = Place({{ConveyorComponent::ComponentTypeIndex, belt},
											 {AudioComponent::ComponentTypeIndex, nullptr}},
					{1.0f, 0.0f}, {0.0f, 0.0f, 300.0f, 60.0f});
				auto& running = *conveyor.GetComponentIfPresent<ConveyorComponent>();
				// The expected speed is 200 / 100 times the ramp of 0.5, which is 1.0. The belt is
				// switched off on the next line and its pieces still move, so the ramp governs
				// them, while the on flag governs the sound checked below.
				running.strengthRamp = 0.5f;
				running.on = false;
				// The record is shared by both rows, so it is emptied to make the two entries
				// checked below belong to this belt.
				characters->speeds.clear();
				UpdateEveryEntity();
				Run(1, 0.1f);
				EXPECT_FALSE(conveyor.GetComponentIfPresent<AudioComponent>()->uniqueAmbientEnabled);
				ASSERT_EQ(characters->speeds.size(), 2u);
				EntitySystem& entities = Level().entitySystem;
				EXPECT_EQ(characters->speeds[0].first,
					entities.GetComponent<RigidCharacterComponent>(running.endPieces[0]));
				EXPECT_EQ(characters->speeds[0].second, c.expected);
				// The mirrored end piece gets the opposite sign, so that both ends appear to turn
				// with the belt.
				EXPECT_EQ(characters->speeds[1].second, -c.expected);

				// The ids are copied out because running belongs to the conveyor, which is about
				// to be removed.
				const EntityId pieces[2] = {running.endPieces[0], running.endPieces[1]};
				Collection().GetBirthSimulator().KillEntity(conveyor.id);
				// Entities killed are removed for good only at the flush, so the lookups for the
				// pieces come after it.
				Level().entitySystem.FlushRemovedEntities();
				EXPECT_EQ(entities.GetComponent<Entity>(pieces[0]), nullptr);
				EXPECT_EQ(entities.GetComponent<Entity>(pieces[1]), nullptr);
			}
		}

		TEST_F(InteractableActionsTest, ConveyorWithoutEndPieceOnlyCopiesItsRunning)
		{
			// With no record, the conveyor has no end piece to spawn. It must add no entities and
			// set no speeds, but its sound must still follow its on state.
			Entity& conveyor = Place({{ConveyorComponent::ComponentTypeIndex, nullptr},
										 {AudioComponent::ComponentTypeIndex, nullptr}},
				{1.0f, 0.0f}, {0.0f, 0.0f, 300.0f, 60.0f});
			const size_t before = EntityCount();
			auto& audio = *conveyor.GetComponentIfPresent<AudioComponent>();
			conveyor.GetComponentIfPresent<ConveyorComponent>()->on = false;
			UpdateEveryEntity();
			Run(1, 0.1f);
			EXPECT_FALSE(audio.uniqueAmbientEnabled);
			Sim().ToggleById(conveyor.id);
			Run(1, 0.1f);
			EXPECT_TRUE(audio.uniqueAmbientEnabled);
			EXPECT_EQ(EntityCount(), before);
			EXPECT_TRUE(characters->speeds.empty());
		}

		TEST_F(InteractableActionsTest, UsedPodiumLooksSpentTogetherWithItsFront)
		{
			auto stand = std::make_shared<PodiumComponentDefinition>();
			stand->frontEntity = InternString("ia_front");
			// The unused pass is the control: announcing the component a second time must leave
			// podium and front alone unless used is set.
			for (const bool used : {false, true})
			{
				Entity& podium = Place({{PodiumComponent::ComponentTypeIndex, stand},
										   {AnimationComponent::ComponentTypeIndex, nullptr}},
					{-1.0f, 0.0f}, {});
				auto& component = *podium.GetComponentIfPresent<PodiumComponent>();
				const EntityId front = component.frontEntity;
				ASSERT_NE(front, 0u);
				// The podium was placed facing -1, so the front does not simply take over its
				// direction.
				EXPECT_EQ(Level().entitySystem.GetComponent<Entity>(front)->direction.x, 1.0f);
				EXPECT_FALSE(Input(front, "force_disable"));
				// A reload brings the saved state back and announces it again.
				component.used = used;
				Level().entitySystem.GetSlot<PodiumComponent>().added.Fire(component);
				EXPECT_EQ(component.frontEntity, front) << "one front only";
				EXPECT_EQ(Input(front, "force_disable"), used);
				EXPECT_EQ(Input(podium, "force_disable"), used);
			}
		}

		TEST_F(InteractableActionsTest, IdlePropWithoutSwaySettlesBackToRest)
		{
			auto prop = Switch(Mode::Flipflop);
			prop->isTouchActivated = true;
			prop->touchWobbleAmount = 1.0f;
			// Speed 0 means there is no spring to pull the prop back, which leaves the damping as
			// the only thing acting on the velocity: 2.0 times 0.00005 is 0.0001 after one second.
			prop->touchWobbleSpeed = 0.0f;
			Entity& plant = Make(prop, {{TextureComponent::ComponentTypeIndex, nullptr}});
			auto& texture = *plant.GetComponentIfPresent<TextureComponent>();
			texture.skew = {0.0f, 0.3f};
			Of(plant).wobbleVelocity = 2.0f;
			UpdateEveryEntity();
			Run(1, 1.0f);
			// Only 0.005 % of the velocity outlives a second.
			EXPECT_NEAR(Of(plant).wobbleVelocity, 2.0f * 0.00005f, 1e-9f);
			EXPECT_EQ(texture.skew.y, 0.0f);
			// With a spring it comes back to rest.
			const_cast<Definition&>(*Of(plant).definition).touchWobbleSpeed = 40.0f;
			// Ten seconds in steps of 0.05 s, long enough for the swing to die down to within the
			// tolerance.
			Run(200, 0.05f);
			EXPECT_NEAR(texture.skew.x, 0.0f, 1e-4f);
			// A paused game bends nothing.
			Of(plant).wobbleVelocity = 1.0f;
			// Whatever tiny skew is left is taken as the reference, and the comparison is exact:
			// an update of zero length must not change it at all, even with a velocity of 1.
			const float rest = texture.skew.x;
			Run(1, 0.0f);
			EXPECT_EQ(texture.skew.x, rest);
		}

		TEST_F(InteractableActionsTest, ToucherBendsThePropAwayFromItsSide)
		{
			struct Case
			{
				float toucherX;
				int sign;
			};
			// Half the interaction width is 10: beyond it there is no pull.
			const Case cases[] = {{5.0f, 1}, {-5.0f, -1}, {15.0f, 0}};
			for (const Case& c : cases)
			{
				auto prop = Switch(Mode::Flipflop);
				prop->isTouchActivated = true;
				prop->touchWobbleAmount = 2.0f;
				prop->touchWobbleSpeed = 10.0f;
				Entity& plant = Make(prop, {{TextureComponent::ComponentTypeIndex, nullptr}});
				Entity& toucher = Spawn({});
				toucher.position = {c.toucherX, 0.0f};
				Of(plant).on = true;
				// The touch is set by hand, so the test covers only the bending and does not
				// depend on how a toucher is found.
				Of(plant).toucherId = toucher.id;
				// With no update list and no time passing, the plant must stay straight. The skew
				// read after this update is the baseline checked below, so the bend has to come
				// from the one timed update.
				Level().updateList = nullptr;
				// Only the one plant wobbles.
				Sim().Update(Step(0.0f));
				Level().updateList = Level().entitySystem.GetAll<Entity>();
				const float before = plant.GetComponentIfPresent<TextureComponent>()->skew.x;
				Run(1, 0.1f);
				const float shear = plant.GetComponentIfPresent<TextureComponent>()->skew.x;
				EXPECT_EQ(before, 0.0f);
				// The difference of the two comparisons is the sign of the shear: 1, -1 or 0. The
				// toucher at 15 lies beyond the reach of 10, so there the shear must be exactly
				// zero.
				EXPECT_EQ((shear > 0.0f) - (shear < 0.0f), c.sign) << c.toucherX;
				// Both entities go before the next row, so an earlier plant or toucher cannot take
				// part in its updates.
				Level().entitySystem.RemoveEntity(plant.id);
				Level().entitySystem.RemoveEntity(toucher.id);
				Level().entitySystem.FlushRemovedEntities();
			}
		}
	}
}
