/*
 * Drives the quest simulator over a test world: a test writes quest records directly, makes a call
 * or runs an update, then reads back records, queued notices, fired events and the log. The quests
 * come from one XML text, and most are unlocked by a quest that waits for itself, so they move
 * only when a test moves them. The simulator is made lazily because its construction already acts
 * on the records. One derived fixture adds the HUD's objective list and short waits to follow how
 * notices are presented. Another adds doors, named entities and a level graph to follow how quest
 * pointers find a target.
 */
#include "Game/Simulators/Story/QuestSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Core/GameEvents.h"
#include "Game/Definitions/PointerDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/EditorComponent.h"
#include "Game/State/Persistent.h"
#include "Game/UI/ObjectiveList.h"
#include "Game/UI/PointerHandler.h"
#include "Game/World/LevelGraph.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Status = QuestCompletionStatus;
		using Type = QuestSimulator::ObjectiveType;

		// Every quest of these tests; the program's table only grows, so they
		// are read once, after whatever the other suites read.
		constexpr const char* Quests = R"(<QuestDefinitions>
			<Quest Name="qs_count"><Objective Name="dig" Count="3"/></Quest>
			<Quest Name="qs_skip"><AllowSkipAhead>true</AllowSkipAhead><UnlockedBy>qs_never</UnlockedBy>
				<Objective Name="gem" Count="10"/></Quest>
			<Quest Name="qs_walk_a"><UnlockedBy>qs_never</UnlockedBy>
				<Objective Name="o" Type="unblock_entity" Target="rock" Count="9"/></Quest>
			<Quest Name="qs_walk_b"><UnlockedBy>qs_never</UnlockedBy><AllowSkipAhead>true</AllowSkipAhead>
				<Objective Name="o" Type="unblock_entity" Target="rock" Count="9"/></Quest>
			<Quest Name="qs_walk_c"><UnlockedBy>qs_never</UnlockedBy>
				<Objective Name="o" Type="unblock_entity" Target="rock" Count="9"/></Quest>
			<Quest Name="qs_walk_d"><UnlockedBy>qs_never</UnlockedBy><AllowSkipAhead>true</AllowSkipAhead>
				<Objective Name="o" Type="unblock_entity" Target="rock" Count="9"/></Quest>
			<Quest Name="qs_walk_idle"><UnlockedBy>qs_never</UnlockedBy>
				<Objective Name="o" Type="unblock_entity" Target="boulder" Count="9"/></Quest>
			<Quest Name="qs_cleared"><UnlockedBy>qs_never</UnlockedBy>
				<Objective Name="rubble" Type="unblock_entity" Target="qs_rubble" Count="1"/>
				<Objective Name="boss" Type="unblock_entity" Target="qs_gate_rock" Count="2"/></Quest>
			<Quest Name="qs_tier"><UnlockedBy>qs_never</UnlockedBy>
				<Objective Name="t" Type="upgrade_tier" Target="qs_drill" Count="5"/></Quest>
			<Quest Name="qs_worth"><UnlockedBy>qs_never</UnlockedBy>
				<Objective Name="w" Type="net_worth" Count="1000"/><Objective Name="m" Type="min_money" Count="1000"/></Quest>
			<Quest Name="qs_worth_idle"><UnlockedBy>qs_never</UnlockedBy>
				<Objective Name="w" Type="net_worth" Count="1000"/></Quest>
			<Quest Name="qs_auto"><UnlockedBy>qs_never</UnlockedBy><AutoComplete>true</AutoComplete>
				<Description>d_auto</Description>
				<Objective Name="one" Count="1"/><Objective Name="two" Count="1"/></Quest>
			<Quest Name="qs_chain_a"><UnlockedBy>qs_never</UnlockedBy></Quest>
			<Quest Name="qs_chain_b"><UnlockedBy>qs_chain_a</UnlockedBy><Description>d_b</Description>
				<ExperienceReward>10</ExperienceReward></Quest>
			<Quest Name="qs_chain_c"><UnlockedBy>qs_chain_b</UnlockedBy><Description>d_c</Description>
				<ExperienceReward>20</ExperienceReward></Quest>
			<Quest Name="qs_after"><UnlockedBy>qs_never</UnlockedBy>
				<Objective Name="q" Type="quest" Target="qs_chain_c" Count="1"/></Quest>
			<Quest Name="qs_medal"><UnlockedBy>qs_never</UnlockedBy><Achievement BlockedByCompleted="qs_count">qs_medal_won</Achievement></Quest>
			<Quest Name="qs_medal_free"><UnlockedBy>qs_never</UnlockedBy><Achievement>qs_free_won</Achievement></Quest>
			<Quest Name="qs_orphan"><UnlockedBy>qs_missing</UnlockedBy></Quest>
			<Quest Name="qs_gate"><UnlockedBy>qs_never</UnlockedBy></Quest>
			<Quest Name="qs_autostart"><UnlockedBy>qs_gate</UnlockedBy><AutoStart>true</AutoStart>
				<Description>d_autostart</Description></Quest>
			<Quest Name="qs_menu_gate"><UpdateQuestThroughMenu>true</UpdateQuestThroughMenu></Quest>
			<Quest Name="qs_menu_next"><UnlockedBy>qs_menu_gate</UnlockedBy></Quest>
			<Quest Name="qs_plain_gate"/>
			<Quest Name="qs_plain_next"><UnlockedBy>qs_plain_gate</UnlockedBy></Quest>
			<Quest Name="qs_present"><UnlockedBy>qs_never</UnlockedBy><Description>d_present</Description>
				<Objective Name="p" Count="2"/></Quest>
			<Quest Name="qs_never"><UnlockedBy>qs_never</UnlockedBy></Quest>
			<Quest Name="qp_live"><UnlockedBy>qs_never</UnlockedBy>
				<Objective Name="a" Count="1"/><Objective Name="b" Count="1"/>
				<Pointer Objective="a" Level="tg_plain" Entity="qp_target" Definition="qp_arrow"/>
				<Pointer Objective="a" ObjectiveCompleted="b" Level="tg_plain" Entity="qp_target" Definition="qp_arrow"/>
				<Pointer Level="tg_plain" Entity="qp_target" Definition="qp_arrow"/></Quest>
			<Quest Name="qp_nowhere"><UnlockedBy>qs_never</UnlockedBy>
				<Pointer Entity="qp_target" Definition="qp_arrow"/></Quest>
			<Quest Name="qp_far"><UnlockedBy>qs_never</UnlockedBy><Objective Name="x" Count="1"/>
				<Pointer Level="qp_far_level" Definition="qp_arrow"/>
				<Pointer Objective="x" Level="qp_far_level" Entity="qp_far_thing" Definition="qp_arrow"/></Quest>
			<Quest Name="qp_path"><UnlockedBy>qs_never</UnlockedBy><IsMainQuest>true</IsMainQuest>
				<Pointer Level="qp_far_level" Entity="qp_far_thing"/></Quest>
			<Quest Name="qp_island"><UnlockedBy>qs_never</UnlockedBy>
				<Pointer Level="qp_island_level" Definition="qp_arrow"/></Quest>
			<Quest Name="qp_main"><UnlockedBy>qs_never</UnlockedBy><IsMainQuest>true</IsMainQuest>
				<Pointer Level="tg_plain" Entity="qp_target" Definition="qp_arrow"/></Quest>
			<Quest Name="qp_popup"><UnlockedBy>qs_never</UnlockedBy><PopupMap>true</PopupMap><Description>d_popup</Description>
				<Pointer Level="tg_plain" Entity="qp_target" Definition="qp_arrow"/></Quest>
			</QuestDefinitions>)";

		mapped_const_string_ref N(const char* text) { return InternString(text); }

		// Records the order of additions and does them.
		class CountingQuests : public QuestSimulator
		{
		public:
			using QuestSimulator::QuestSimulator;
			// Catches the additions the simulator makes itself as well as those of the tests,
			// because the call is virtual. The name is noted before the base class works, so the
			// list keeps the order in which the calls began.
			void AddObjectiveProgress(const mapped_const_string_ref& quest, const mapped_const_string_ref& objective,
				int32_t amount) override
			{
				added.push_back(quest.ToStdString());
				QuestSimulator::AddObjectiveProgress(quest, objective, amount);
			}
			std::vector<std::string> added;
		};

		class QuestSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			QuestSimulatorTest()
			{
				// The index by objective type is shared by all simulators of the process. This
				// body runs after the members are made, so the quests are already loaded and an
				// index built later includes them.
				QuestSimulator::ResetObjectiveTypeIndex();
				changed_ = QuestSimulator::ChangedEvent.Connect([this] { ++changes_; });
			}
			// Leaves no index behind for whichever suite runs next in the process.
			~QuestSimulatorTest() override { QuestSimulator::ResetObjectiveTypeIndex(); }

			QuestState& State() { return World().persistent->questState; }
			// Creates the record when there is none, so reading through it also adds to the state.
			// Checks that a record is absent therefore use contains instead.
			QuestRecord& Record(const char* quest) { return State().quests[N(quest)]; }
			// Writes the status past the simulator: nothing is announced, no event fires and no
			// unlock pass is asked for.
			void Set(const char* quest, Status status) { Record(quest).status = status; }
			// An objective nobody has counted yet reads as 0, and the lookup adds an entry for it.
			int32_t Progress(const char* quest, const char* objective)
			{
				return Record(quest).objectives[N(objective)];
			}
			// Made on first use, after the test set the state it starts from.
			CountingQuests& Sim()
			{
				if (!sim_)
				{
					sim_ = std::make_unique<CountingQuests>(Collection(), World());
					// Events fired while the simulator was being constructed do not count for the
					// test.
					changes_ = 0;
				}
				return *sim_;
			}
			// With the default of zero an update runs its logic without using up any wait.
			void Tick(float dt = 0.0f) { Sim().Update(Step(dt)); }
			std::vector<LevelState::QuestNotice>& Notices() { return Level().questList; }

			// Read before the log is watched: the reading watches its own.
			static bool LoadQuests()
			{
				// The static initialiser runs only for the first test that gets here, so a problem
				// in the quest text is reported there and not again by the tests after it.
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<QuestDefinition>::Instance(), Quests),
						std::vector<std::string>{});
					return true;
				}();
				return loaded;
			}
			// Must stay declared before log_: members are made in this order, and the quests have
			// to be read before the capture starts.
			const bool loaded_ = LoadQuests();
			test::LogCapture log_;
			int changes_ = 0;
			// Declared after the counter its handler writes to and before the simulator.
			// Destruction runs the other way round, so the simulator goes first, then the
			// connection, then the rest.
			EventConnection changed_;
			std::unique_ptr<CountingQuests> sim_;
		};

		TEST_F(QuestSimulatorTest, ObjectiveProgressIsClampedAndAnUnchangedValueDoesNothing)
		{
			// Made before the status is set, so that whatever construction does to the records
			// cannot touch the state the test starts from. Most tests here keep this order.
			Sim();
			Set("qs_count", Status::InProgress);
			struct Case
			{
				int32_t value;
				int32_t stored;
			};
			// The objective counts to 3: 5 is cut to 3, -2 is raised to 0 and 2 is kept. The last
			// case also leaves the value that is set again below.
			for (const Case& c : std::vector<Case>{{5, 3}, {-2, 0}, {2, 2}})
			{
				Sim().SetObjectiveProgress(N("qs_count"), N("dig"), c.value);
				EXPECT_EQ(Progress("qs_count", "dig"), c.stored) << c.value;
			}
			const int changes = changes_;
			// Lowered by hand, since the changes above may have raised it; only then does a false
			// flag show that setting 2 over 2 asked for no refresh.
			Sim().refreshObjectiveList = false;
			Sim().SetObjectiveProgress(N("qs_count"), N("dig"), 2);
			EXPECT_FALSE(Sim().refreshObjectiveList);
			EXPECT_TRUE(Notices().empty());
			EXPECT_EQ(changes_, changes);
		}

		// While the quest is merely unlocked, an addition replaces the stored count: 4 and then 3
		// leave 3, not 7. Once it is in progress the same call adds up, 3 + 3 = 6, still below the
		// limit of 10.
		TEST_F(QuestSimulatorTest, ProgressOfAQuestCountingAheadIsNotAddedUpUntilItBegins)
		{
			Sim();
			Set("qs_skip", Status::Unlocked);
			Sim().AddObjectiveProgress(N("qs_skip"), N("gem"), 4);
			Sim().AddObjectiveProgress(N("qs_skip"), N("gem"), 3);
			EXPECT_EQ(Progress("qs_skip", "gem"), 3);
			Set("qs_skip", Status::InProgress);
			Sim().AddObjectiveProgress(N("qs_skip"), N("gem"), 3);
			EXPECT_EQ(Progress("qs_skip", "gem"), 6);
		}

		TEST_F(QuestSimulatorTest, ProgressByTypeWorksQuestsInProgressFirstThenTheOnesCountingAheadBackwards)
		{
			Sim();
			Set("qs_walk_a", Status::InProgress);
			Set("qs_walk_b", Status::Unlocked);
			Set("qs_walk_c", Status::InProgress);
			// Locked quests that allow skipping ahead count too, not only unlocked ones.
			Set("qs_walk_d", Status::Locked);
			// In progress like the others but after a different target, so progress on the rock
			// must pass it by.
			Set("qs_walk_idle", Status::InProgress);
			Sim().ProgressObjectives(Type::UnblockEntity, N("rock"), 2);
			// The two quests in progress come in the order of their definitions, a before c. The
			// two that may skip ahead follow from the back, d before b.
			EXPECT_EQ(Sim().added, (std::vector<std::string>{"qs_walk_a", "qs_walk_c", "qs_walk_d", "qs_walk_b"}));
			EXPECT_EQ(Progress("qs_walk_a", "o"), 2);
			EXPECT_EQ(Progress("qs_walk_idle", "o"), 0);

			// Only quests in progress are asked about.
			EXPECT_TRUE(Sim().IsUnblockTarget(N("rock")));
			EXPECT_TRUE(Sim().IsUnblockTarget(N("boulder")));
			// With a set back and c finished, only b and d still name the rock. They may count
			// ahead, but that does not make the rock a target.
			Set("qs_walk_a", Status::Unlocked);
			Set("qs_walk_c", Status::Completed);
			EXPECT_FALSE(Sim().IsUnblockTarget(N("rock")));
			// Target and type must both match: the boulder is wanted by an unblocking objective,
			// not by a scripted one.
			EXPECT_FALSE(Sim().IsObjectiveTarget(Type::Script, N("boulder")));
		}

		TEST_F(QuestSimulatorTest, AnObjectiveAlreadyMetNoLongerWantsItsTargetBlocked)
		{
			// A met objective of a quest still in progress must not bring its
			// blocker back on the next visit.
			Sim();
			Set("qs_cleared", Status::InProgress);
			EXPECT_TRUE(Sim().IsUnblockTarget(N("qs_rubble")));
			Sim().ProgressObjectives(Type::UnblockEntity, N("qs_rubble"), 1);
			// Brings the second objective to 1 of 2, which keeps the quest from being finished.
			Sim().ProgressObjectives(Type::UnblockEntity, N("qs_gate_rock"), 1);
			// Rules out the other explanation for the next check: the rubble is no longer a target
			// because its objective is met, not because the quest has ended.
			ASSERT_EQ(World().persistent->questState.GetQuestStatus(N("qs_cleared")), Status::InProgress);
			EXPECT_FALSE(Sim().IsUnblockTarget(N("qs_rubble")));
			EXPECT_TRUE(Sim().IsUnblockTarget(N("qs_gate_rock"))) << "one of two is not met yet";
		}

		TEST_F(QuestSimulatorTest, AbsoluteObjectivesFollowUpgradesWorthAndMoneyOfQuestsThatCount)
		{
			Sim();
			Set("qs_tier", Status::InProgress);
			Set("qs_worth", Status::InProgress);
			Set("qs_worth_idle", Status::Unlocked);
			World().persistent->upgrades.tiers[N("qs_drill")] = 2;
			// The tier was written straight into the state, so the event that makes the simulator
			// read it has to be fired by hand. The objective takes over the tier itself, 2 of 5,
			// instead of adding to a count.
			GameEvents::UpgradesChangedEvent.Fire();
			EXPECT_EQ(Progress("qs_tier", "t"), 2);

			// The update copies the worth, here 300, into the quest in progress. The quest that is
			// only unlocked and may not skip ahead stays at 0.
			World().persistent->money = 300;
			Tick();
			EXPECT_EQ(Progress("qs_worth", "w"), 300);
			EXPECT_EQ(Progress("qs_worth_idle", "w"), 0);
			// An update leaves minimum money objectives alone; they move only with the explicit
			// refresh below.
			EXPECT_EQ(Progress("qs_worth", "m"), 0);

			// The stored value is the amount handed in, 250, and not the 300 the player owns at
			// this moment.
			Sim().RefreshMinMoneyObjectives(250);
			EXPECT_EQ(Progress("qs_worth", "m"), 250);
		}

		TEST_F(QuestSimulatorTest, AnAutoCompletingQuestCompletesInTheCallThatFinishesIt)
		{
			Sim();
			Set("qs_auto", Status::InProgress);
			// One of two objectives is met, so the quest has to stay in progress; the second one
			// completes it without any update in between.
			Sim().SetObjectiveProgress(N("qs_auto"), N("one"), 1);
			EXPECT_EQ(Record("qs_auto").status, Status::InProgress);
			Sim().SetObjectiveProgress(N("qs_auto"), N("two"), 1);
			EXPECT_EQ(Record("qs_auto").status, Status::Completed);
			ASSERT_EQ(Notices().size(), 1u);
			EXPECT_EQ(Notices()[0].quest, N("qs_auto"));
			// The notice names the objective whose progress finished the quest.
			EXPECT_EQ(Notices()[0].secondName, N("two"));
			EXPECT_TRUE(Notices()[0].flags[0]);
			EXPECT_TRUE(Notices()[0].flags[1]);
			EXPECT_TRUE(log_.Contains("Automatically completing quest=qs_auto"));
		}

		TEST_F(QuestSimulatorTest, CompletingAheadCompletesTheOpenPredecessorsAndAnnouncesOnce)
		{
			Sim();
			Set("qs_chain_a", Status::Completed);
			Set("qs_chain_b", Status::Unlocked);
			Set("qs_chain_c", Status::Locked);
			Set("qs_after", Status::InProgress);
			// Planted so that the empty cache checked below proves that a completion clears it.
			Sim().pointerCache[N("qs_chain_c")].push_back({});
			const int before = changes_;
			// Only c is asked for. The walk goes back along UnlockedBy and completes b, which was
			// merely unlocked, then stops at a, which is already completed.
			Sim().AdvanceQuest(N("qs_chain_c"), true, mapped_const_string_ref());
			EXPECT_EQ(Record("qs_chain_c").status, Status::Completed);
			EXPECT_EQ(Record("qs_chain_b").status, Status::Completed);
			ASSERT_EQ(Notices().size(), 1u);
			EXPECT_EQ(Notices()[0].quest, N("qs_chain_c"));
			// Differs from the notice of the quest that completed itself, where this flag is set.
			EXPECT_FALSE(Notices()[0].flags[1]);
			const auto& experience = game_.fakes.player->experience;
			ASSERT_EQ(experience.size(), 2u);
			// Rewards follow the walk backwards: 20 for the quest asked for, then 10 for its
			// predecessor. Both are paid although only one notice is queued and one event fires.
			EXPECT_EQ(experience[0].amount, 20);
			EXPECT_EQ(experience[1].amount, 10);
			EXPECT_EQ(changes_ - before, 1);
			// An objective of another quest that waits for c is counted in the same call.
			EXPECT_EQ(Progress("qs_after", "q"), 1);
			EXPECT_TRUE(Sim().pointerCache.empty());
			// Quests that follow are not unlocked here; the completion only leaves a request that
			// a later update carries out.
			EXPECT_TRUE(Sim().unlockPassPending);

			// Again: a warning, and nothing announced.
			Sim().AdvanceQuest(N("qs_chain_c"), true, mapped_const_string_ref());
			EXPECT_TRUE(log_.Contains("Attempted to complete quest=qs_chain_c which was already completed"));
			EXPECT_EQ(changes_ - before, 1);
			EXPECT_EQ(Notices().size(), 1u);
		}

		TEST_F(QuestSimulatorTest, TheAchievementNeedsABlockingQuestThatIsStillOpen)
		{
			Sim();
			// The blocking quest has to be open, and any status but completed would do for that;
			// the achievement is then asked for.
			Set("qs_count", Status::InProgress);
			Sim().AdvanceQuest(N("qs_medal"), false, mapped_const_string_ref());
			// This quest names no blocking quest for its achievement, so the name must not turn up
			// in the log at all.
			Sim().AdvanceQuest(N("qs_medal_free"), false, mapped_const_string_ref());
			// The test program defines no achievements: an unlock shows as its error.
			EXPECT_TRUE(log_.Contains("Achievement qs_medal_won is not defined."));
			EXPECT_FALSE(log_.Contains("qs_free_won"));
		}

		TEST_F(QuestSimulatorTest, AChainIntoAQuestWithoutRecordEndsThereAndStillAnnounces)
		{
			Sim();
			Set("qs_orphan", Status::InProgress);
			const int before = changes_;
			// The definition names a predecessor that has no record. The walk logs that and ends,
			// while the quest itself is completed and the change is still announced once.
			Sim().AdvanceQuest(N("qs_orphan"), true, mapped_const_string_ref());
			EXPECT_EQ(Record("qs_orphan").status, Status::Completed);
			EXPECT_TRUE(log_.Contains("No such quest=qs_missing"));
			EXPECT_EQ(changes_ - before, 1);
			// Looking for the missing predecessor must not create a record for it.
			EXPECT_FALSE(State().quests.contains(N("qs_missing")));

			// Direct requests for an unknown quest change nothing either: no record appears and
			// the count of events stays where it was.
			Sim().SetObjectiveProgress(N("qs_missing"), N("o"), 1);
			Sim().AdvanceQuest(N("qs_missing"), true, mapped_const_string_ref());
			EXPECT_FALSE(State().quests.contains(N("qs_missing")));
			EXPECT_EQ(changes_ - before, 1);
		}

		TEST_F(QuestSimulatorTest, ConstructionPrunesStaleRecordsAndStartsWhatIsDue)
		{
			// The lookup alone creates this record, under a name that no definition has.
			Record("qs_stale_record");
			Set("qs_gate", Status::Completed);
			Set("qs_autostart", Status::Locked);
			// Made last in this test, because construction is what is being checked and has to
			// find the records above. It drops the stale one, then takes the locked quest through
			// to in progress, since its predecessor is completed and it starts by itself.
			Sim();
			EXPECT_TRUE(log_.Contains("Pruning quest state with id=qs_stale_record since its definition is missing"));
			EXPECT_FALSE(State().quests.contains(N("qs_stale_record")));
			EXPECT_TRUE(log_.Contains("Autostarting quest=qs_autostart"));
			EXPECT_EQ(Record("qs_autostart").status, Status::InProgress);
			// A quest started during construction is not announced, although it has a description.
			EXPECT_TRUE(Notices().empty());
		}

		TEST_F(QuestSimulatorTest, TheDeferredUnlockWaitsForMenuAndTalkUnlessTheQuestGoesThroughTheMenu)
		{
			Sim();
			Set("qs_plain_next", Status::Locked);
			Set("qs_menu_next", Status::Locked);
			// Any menu in this place counts as open; its content plays no part.
			World().menus.activeMenu = std::make_shared<test::RecordingGameMenus>();

			// This quest is marked to update through the menu, so the quest behind it is unlocked
			// at the next update in spite of the open menu.
			Sim().AdvanceQuest(N("qs_menu_gate"), false, mapped_const_string_ref());
			Tick();
			EXPECT_EQ(Record("qs_menu_next").status, Status::Unlocked);

			Sim().AdvanceQuest(N("qs_plain_gate"), false, mapped_const_string_ref());
			// The same steps without that mark: the request is kept, not lost, until menu and talk
			// panel are both gone, three updates later.
			Tick();
			EXPECT_EQ(Record("qs_plain_next").status, Status::Locked);
			World().menus.activeMenu.reset();
			// A panel that is only half visible still holds the pass back; it has to reach 0.
			World().hud.talkUI.panelVisibility = 0.5f;
			Tick();
			EXPECT_EQ(Record("qs_plain_next").status, Status::Locked);
			World().hud.talkUI.panelVisibility = 0.0f;
			Tick();
			EXPECT_EQ(Record("qs_plain_next").status, Status::Unlocked);
			EXPECT_FALSE(Sim().unlockPassPending);
		}

		TEST_F(QuestSimulatorTest, RequestsOnQuestsInTheWrongStateSayWhatTheyDo)
		{
			Sim();
			Set("qs_count", Status::InProgress);
			// The request is carried out in spite of the warning, so a quest in progress falls
			// back to unlocked.
			Sim().UnlockQuest(N("qs_count"));
			EXPECT_TRUE(log_.Contains("Unlocking quest=qs_count that wasn't locked to begin with"));
			EXPECT_EQ(Record("qs_count").status, Status::Unlocked);

			Sim().BeginQuest(N("qs_nowhere"), true);
			EXPECT_TRUE(log_.Contains("No such quest=qs_nowhere"));
			EXPECT_FALSE(State().quests.contains(N("qs_nowhere")));

			Set("qs_chain_a", Status::Locked);
			// Being locked does not stop the start either; the log only notes that it was forced.
			Sim().BeginQuest(N("qs_chain_a"), false);
			EXPECT_TRUE(log_.Contains("Quest=qs_chain_a is not unlocked; forcing begin anyway"));
			EXPECT_EQ(Record("qs_chain_a").status, Status::InProgress);
		}

		// The HUD's list without a look: its timers show what the simulator did.
		class QuestPresentationTest : public QuestSimulatorTest
		{
		protected:
			QuestPresentationTest()
			{
				Constants::QuestPresentation& settings = game_.constants.questPresentation;
				// The three waits differ, so a timer value tells which one is running. They are
				// exact in binary floating point, so a step of the same length uses a wait up
				// completely.
				settings.waitShowOld = 0.5f;
				settings.waitPlayEffect = 0.25f;
				settings.waitHideNew = 0.75f;
				settings.completionSound = N("qs_done_cue");
				settings.newQuestSound = N("qs_new_cue");
				game_.constants.questObjective.displayTime = 4.0f;
				World().hud.objectiveList = list_;
			}

			// Checks that each request plays at full volume, normal pitch and without a position,
			// then returns the cue names in order. The requests are not removed, so a later call
			// also lists the earlier ones.
			std::vector<std::string> Cues()
			{
				std::vector<std::string> cues;
				for (const LevelState::AudioRequest& request : Level().audioRequests)
				{
					EXPECT_EQ(request.volume, 1.0f);
					EXPECT_EQ(request.pitch, 1.0f);
					EXPECT_EQ(request.positional, 0);
					cues.push_back(request.cue.ToStdString());
				}
				return cues;
			}

			// Declared before the list, which is constructed from it.
			MenuComponents components_{World().systemComponents, MenuSounds{}};
			std::shared_ptr<ObjectiveList> list_ =
				std::make_shared<ObjectiveList>(components_, nullptr, MenuProperties(), SpriteRef());
		};

		TEST_F(QuestPresentationTest, ANewQuestIsShownThenSoundedThenLeavesTheQueue)
		{
			Sim();
			Set("qs_present", Status::Unlocked);
			Sim().BeginQuest(N("qs_present"), true);
			ASSERT_EQ(Notices().size(), 1u);
			EXPECT_TRUE(Sim().presenting);

			Tick(0.1f);
			EXPECT_EQ(Notices()[0].stage, 1);
			EXPECT_EQ(list_->displayTime, 4.0f);
			EXPECT_EQ(list_->shown, 1.0f);
			// Uses up the wait of 0.5 exactly, but an update that ends a wait does not act on it
			// yet. The stage changes and the sound plays in the one after.
			Tick(0.5f);
			EXPECT_EQ(Notices()[0].stage, 1);
			EXPECT_TRUE(Cues().empty());
			Tick(0.1f);
			EXPECT_EQ(Notices()[0].stage, 2);
			EXPECT_EQ(Cues(), std::vector<std::string>{"qs_new_cue"});
			// The same pattern for the last wait: 0.75 uses it up and the following update removes
			// the notice.
			Tick(0.75f);
			Tick(0.1f);
			EXPECT_TRUE(Notices().empty());
			EXPECT_FALSE(Sim().presenting);
		}

		TEST_F(QuestPresentationTest, ACompletionPlaysTheEffectAndClosesTheList)
		{
			Sim();
			Set("qs_present", Status::InProgress);
			Sim().AdvanceQuest(N("qs_present"), true, N("p"));
			// The first update runs the unlock pass the completion asked for;
			// presenting waits for it.
			Tick();
			EXPECT_EQ(Notices()[0].stage, 0);
			// From here each wait takes two updates: this one shows the list, 0.5 uses up the
			// first wait, the next plays the cue and sets 0.25, that is used up, and the last one
			// removes the notice.
			Tick();
			Tick(0.5f);
			Tick();
			EXPECT_EQ(Cues(), std::vector<std::string>{"qs_done_cue"});
			// A completion waits for its effect, 0.25, where a new quest waits 0.75 before it
			// leaves.
			EXPECT_EQ(Notices()[0].timer, 0.25f);
			Tick(0.25f);
			Tick();
			EXPECT_TRUE(Notices().empty());
			EXPECT_EQ(list_->displayTime, 0.0f);
		}

		TEST_F(QuestPresentationTest, NothingIsPresentedWhileSomethingElseHasThePlayer)
		{
			Sim();
			Set("qs_present", Status::Unlocked);
			Sim().BeginQuest(N("qs_present"), true);
			struct Case
			{
				const char* what;
				std::function<void(bool)> hold;
			};
			const std::vector<Case> cases = {
				{"input blocked", [&](bool on) { game_.fakes.player->inputBlocked = on; }},
				{"game menu", [&](bool on) {
					 World().menus.activeMenu = on ? std::make_shared<test::RecordingGameMenus>() : nullptr;
				 }},
				{"unlock pass", [&](bool on) { Sim().unlockThroughMenu = Sim().unlockPassPending = on; }},
			};
			// Each hold is released before the next is tried, so every one has to block by itself.
			// The check after the loop shows that none of them lingers.
			for (const Case& c : cases)
			{
				c.hold(true);
				EXPECT_FALSE(Sim().CanPresent()) << c.what;
				// For the unlock pass this update may carry out the pass itself; even then the
				// notice must not move in the same update.
				Sim().Update(Step(0.1f));
				EXPECT_EQ(Notices()[0].stage, 0) << c.what;
				c.hold(false);
			}
			EXPECT_TRUE(Sim().CanPresent());
		}

		// The test level "tg_plain" with doors and named entities spawned here,
		// and a graph: tg_plain -(qp_east)-> qp_mid -> qp_far_level; the level
		// qp_island_level has no way in.
		class QuestPointerTest : public QuestSimulatorTest
		{
		protected:
			QuestPointerTest()
			{
				auto graph = std::make_shared<LevelGraph>();
				// These references and the door links to the nodes need a map that does not move
				// its elements when further levels are inserted.
				LevelNode& here = graph->levels["tg_plain"];
				LevelNode& mid = graph->levels["qp_mid"];
				LevelNode& far = graph->levels["qp_far_level"];
				LevelNode& island = graph->levels["qp_island_level"];
				here.name = N("tg_plain");
				mid.name = N("qp_mid");
				far.name = N("qp_far_level");
				island.name = N("qp_island_level");
				// A door leads on both by name and by a pointer to the node. No door leads to the
				// island, which makes it unreachable.
				here.doors.push_back({N("qp_east"), N("qp_mid"), {}, 0.0f, 0.0f, &mid, nullptr});
				mid.doors.push_back({N("qp_mid_door"), N("qp_far_level"), {}, 0.0f, 0.0f, &far, nullptr});
				Level().levelGraph = graph;
				World().persistent->level = N("tg_plain");
			}

			// Gives the entity the name that pointers and graph doors are looked up by. The
			// component was asked for in the spawn, so it is used without a null check.
			Entity& Named(const char* name, fpVector2 at = {0.0f, 0.0f})
			{
				Entity& entity = Spawn({{EditorComponent::ComponentTypeIndex, nullptr}});
				entity.GetComponentIfPresent<EditorComponent>()->name = name;
				entity.position = at;
				return entity;
			}
			// The door gets no editor name, so a search can find it only by its destination.
			Entity& Door(const char* destination, bool notInGraph = false)
			{
				Entity& entity = Spawn({{DoorComponent::ComponentTypeIndex, nullptr}});
				DoorComponent& door = *entity.GetComponentIfPresent<DoorComponent>();
				door.destinationLevel = destination;
				door.notInGraph = notInGraph;
				return entity;
			}
			// The list starts empty at each call, but the simulator's pointer cache lives on
			// between calls. A test that changes objectives by hand has to clear it first.
			std::vector<QuestSimulator::QuestPointerRequest> Find(const char* quest)
			{
				std::vector<QuestSimulator::QuestPointerRequest> requests;
				Sim().FindQuestPointers(DefinitionTable<QuestDefinition>::Instance().Get(N(quest)), requests);
				return requests;
			}
			void Begin(const char* quest) { Set(quest, Status::InProgress); }
			// The real handler over the world, updated as the HUD does after
			// the simulators.
			PointerHandler& Pointers()
			{
				if (!World().hud.pointerHandler)
					World().hud.pointerHandler =
						std::make_shared<PointerHandler>(Level(), World().menus, World().persistent, upgrades_);
				return *World().hud.pointerHandler;
			}
			void Frame()
			{
				Tick();
				Pointers().Update(0.0f, 0.0);
			}
			Event<> upgrades_;
		};

		TEST_F(QuestPointerTest, OnlyPointersOfOpenObjectivesWhoseConditionIsMetAreLive)
		{
			const Entity& target = Named("qp_target");
			Sim();
			Begin("qp_live");
			struct Case
			{
				int32_t a;
				int32_t b;
				std::size_t live;
			};
			// The last pointer has no objective and is always live.
			for (const Case& c : std::vector<Case>{{0, 0, 2}, {0, 1, 3}, {1, 1, 1}, {1, 0, 1}})
			{
				// With a open and b not, the first and last pointers are live, 2. With b done the
				// second joins them, 3. Once a is done both of its pointers go, whatever b says,
				// and 1 remains.
				Record("qp_live").objectives[N("a")] = c.a;
				Record("qp_live").objectives[N("b")] = c.b;
				Sim().pointerCache.clear();
				const auto requests = Find("qp_live");
				ASSERT_EQ(requests.size(), c.live) << c.a << " " << c.b;
				EXPECT_EQ(requests.back().target, &target);
				EXPECT_EQ(requests.back().mode, 0);
			}
			// The cache is left alone here on purpose of the check: a finished quest yields
			// nothing, not even the pointer without an objective.
			Set("qp_live", Status::Completed);
			EXPECT_TRUE(Find("qp_live").empty());
		}

		TEST_F(QuestPointerTest, APointerWithoutLevelIsAMissThatStaysCached)
		{
			Named("qp_target");
			Sim();
			Begin("qp_nowhere");
			EXPECT_TRUE(Find("qp_nowhere").empty());
			EXPECT_TRUE(Find("qp_nowhere").empty());
			// Two searches leave one entry, and its target 0 stands for nothing found.
			ASSERT_EQ(Sim().pointerCache[N("qp_nowhere")].size(), 1u);
			EXPECT_EQ(Sim().pointerCache[N("qp_nowhere")][0].target, 0u);
		}

		TEST_F(QuestPointerTest, ADoorStraightToTheLevelIsTakenUnlessItStaysOutOfTheGraph)
		{
			// Spawned first and leading to the same level, yet passed over because it is kept out
			// of the graph.
			Door("qp_far_level", true);
			const Entity& door = Door("qp_far_level");
			Sim();
			Begin("qp_far");
			const auto requests = Find("qp_far");
			ASSERT_EQ(requests.size(), 2u);
			EXPECT_EQ(requests[0].target, &door);
			// The mode is 0 when the pointer names only the level behind the door, and 1 below,
			// where it names an entity inside that level.
			EXPECT_EQ(requests[0].mode, 0);
			EXPECT_EQ(requests[1].target, &door);
			EXPECT_EQ(requests[1].mode, 1);
		}

		TEST_F(QuestPointerTest, ALongerWayPointsAtTheFirstDoorAndNoWayIsACachedMiss)
		{
			// With only this door the direct way is ruled out, and the search has to use the
			// graph.
			Door("qp_far_level", true);
			// Carries the name of the first door on the way in the graph; the pointer is matched
			// by that name, and mode 2 marks a target on a longer way.
			const Entity& east = Named("qp_east");
			Sim();
			Begin("qp_far");
			Begin("qp_island");
			const auto requests = Find("qp_far");
			ASSERT_EQ(requests.size(), 2u);
			EXPECT_EQ(requests[0].target, &east);
			EXPECT_EQ(requests[0].mode, 2);

			EXPECT_TRUE(Find("qp_island").empty());
			EXPECT_TRUE(log_.Contains("Could not find path for quest 'qp_island"));
			EXPECT_TRUE(Find("qp_island").empty());
			// One message after two searches shows that the second was answered from the cache.
			EXPECT_EQ(log_.CountContaining("Could not find path for quest 'qp_island"), 1u);

			Level().levelGraph.reset();
			// Without this the target found earlier would still answer, and the missing graph
			// would go unnoticed.
			Sim().pointerCache.clear();
			EXPECT_TRUE(Find("qp_far").empty());
			EXPECT_TRUE(log_.Contains("No levelgraph to pathfind in for quest."));
		}

		TEST_F(QuestPointerTest, AVanishedTargetIsSearchedAgainInTheSameUpdate)
		{
			const EntityId firstId = Named("qp_target").id;
			Sim();
			Begin("qp_main");
			ASSERT_EQ(Find("qp_main").size(), 1u);
			// Removal only takes effect with the flush that follows; the cached id then belongs to
			// no entity.
			Level().entitySystem.RemoveEntity(firstId);
			Level().entitySystem.FlushRemovedEntities();
			const Entity& second = Named("qp_target");
			const auto requests = Find("qp_main");
			ASSERT_EQ(requests.size(), 1u);
			EXPECT_EQ(requests[0].target, &second);
			// The new target replaces the old entry instead of being added beside it.
			ASSERT_EQ(Sim().pointerCache[N("qp_main")].size(), 1u);
			EXPECT_EQ(Sim().pointerCache[N("qp_main")][0].target, second.id);
		}

		TEST_F(QuestPointerTest, TheMainQuestShowsItsPointersUnlessTheMapMarksThem)
		{
			Entity& target = Named("qp_target", {10.0f, 20.0f});
			target.bounds = {1.0f, 2.0f, 30.0f, 40.0f};
			// The handler has to be on the HUD before the update that hands pointers to it.
			Pointers();
			Sim();
			Begin("qp_main");
			Frame();
			const LevelState::NameIdKey key{{}, static_cast<int32_t>(target.id)};
			ASSERT_EQ(Level().hudPointers.size(), 1u);
			const LevelState::Pointer& shown = *Level().hudPointers.begin()->second;
			EXPECT_EQ(Level().hudPointers.begin()->first.id, key.id);
			EXPECT_EQ(shown.mode, 0);
			EXPECT_EQ(shown.worldMapLevel, N("tg_plain"));
			EXPECT_EQ(shown.worldMapEntity, N("qp_target"));
			// Without a definition of that name: the centre of the moved bounds.
			EXPECT_EQ(shown.position.x, 26.0f);
			EXPECT_EQ(shown.position.y, 42.0f);

			// Marks the same level and entity on the map; the next frame then takes the HUD
			// pointer away.
			Level().questPairs.push_back({"tg_plain", "qp_target", {0, 0, 0, 0}, true});
			Frame();
			EXPECT_TRUE(Level().hudPointers.empty());
		}

		TEST_F(QuestPointerTest, APointerWithoutDefinitionUsesTheDefaultOneWithAWarning)
		{
			Named("qp_east");
			Pointers();
			Sim();
			Begin("qp_path");
			Frame();
			EXPECT_TRUE(log_.Contains("No pointer definition specified for pointer in quest 'qp_path'."));
			ASSERT_EQ(Level().hudPointers.size(), 1u);
			EXPECT_EQ(Level().hudPointers.begin()->second->mode, 2);
			// Compared by address, so the pointer has to use the very object the table returns.
			EXPECT_EQ(Level().hudPointers.begin()->second->definition,
				&DefinitionTable<PointerDefinition>::Instance().Get(N("default")));
		}

		class OpeningMenus : public test::RecordingGameMenus
		{
		public:
			// Only notes the mode, so a test can see that the map was asked for without a real
			// menu.
			void Open(int mode) override { opened.push_back(mode); }
			std::vector<int> opened;
		};

		TEST_F(QuestPointerTest, AQuestThatPopsTheMapUpMarksItsTargetsWithTheUpgrade)
		{
			Named("qp_target");
			auto menus = std::make_shared<OpeningMenus>();
			World().menus.gameMenus = menus;
			Sim();
			// The order matters, because neither the pairs nor the opened modes are cleared
			// between the passes: without the upgrade both stay empty, with it each gets one
			// entry.
			for (const bool owned : {false, true})
			{
				if (owned)
					World().persistent->upgrades.tiers[N("minimap.quest_pointer")] = 1;
				// The first pass leaves the quest in progress, so it is set back before it can
				// begin again.
				Set("qp_popup", Status::Unlocked);
				Sim().BeginQuest(N("qp_popup"), true);
				EXPECT_EQ(Level().questPairs.size(), owned ? 1u : 0u);
				EXPECT_EQ(menus->opened, owned ? std::vector<int>{4} : std::vector<int>{});
			}
			EXPECT_EQ(Level().questPairs[0].level, "tg_plain");
			EXPECT_EQ(Level().questPairs[0].entity, "qp_target");
			EXPECT_TRUE(Level().questPairs[0].shown);
		}
	}
}
