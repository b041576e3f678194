/*
 * Runs the script simulator's handlers on nodes made by hand and checks what they do to the saved
 * state, the recording player, the achievements, the HUD and the log. Each node goes through the
 * simulator's own handler table by its kind, and the returned bool is the node's signal: waiting
 * handlers answer false until they are done, while a refused purchase or a missing definition
 * still answers true. Most definitions are read once into tables shared by the process.
 * Achievement state, experience levels and event connections are set up anew for every test.
 */
#include "Code/Game/Simulators/Story/ScriptHandlerFixture.h"
#include "Common/Definitions/AchievementDefinition.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Script/ScriptGraph.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameEvents.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/PriceListDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/State/Persistent.h"
#include "Game/UI/ButtonsUI.h"
#include "Game/UI/GameUI.h"
#include "Game/UI/SellResourcesUI.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Support/DefinitionParsing.h"

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// The upgrade "sh_drill" of two tiers at 50 and 80, the price list
		// "sh_list" of one item at 40, the quest "sh_quest" with the objective
		// "dig" of 3, the resource "sh_ore" worth 10, the counter
		// "sh_counter" and the plain achievement "sh_plain".
		class ScriptHandlersPlayerTest : public ScriptHandlerFixture
		{
		protected:
			ScriptHandlersPlayerTest()
			{
				// The loads capture the log themselves: the fixture's capture
				// steps aside meanwhile.
				LogHandler* captured = LogHandler::Instance();
				LogHandler::SetInstance(nullptr);
				// The tables outlive the single test, so they are filled only once and a parse
				// problem shows in the first test that runs.
				static const bool loaded = [] {
					const std::vector<std::string> none;
					EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
						<Upgrade Name="sh_drill"><Tier><MoneyCost>50</MoneyCost></Tier>
							<Tier><MoneyCost>80</MoneyCost></Tier></Upgrade></UpgradeDefinitions>)"),
						none);
					EXPECT_EQ(LoadTableFromText(DefinitionTable<PriceListDefinition>::Instance(),
								  R"(<PriceLists><PriceList Name="sh_list"><Prices>40</Prices></PriceList></PriceLists>)"),
						none);
					EXPECT_EQ(LoadTableFromText(DefinitionTable<QuestDefinition>::Instance(), R"(<QuestDefinitions>
						<Quest Name="sh_quest"><Objective Name="dig" Count="3"/></Quest>
						</QuestDefinitions>)"),
						none);
					EXPECT_EQ(LoadTableFromText(DefinitionTable<ResourceDefinition>::Instance(), R"(<ResourceDefinitions>
						<Resource Name="sh_ore"><MoneyValue>10</MoneyValue><ExperienceValue>2</ExperienceValue></Resource>
						</ResourceDefinitions>)"),
						none);
					// One text serves both tables: each reads the elements of its own name,
					// Counter or Achievement.
					const std::string achievements = R"(<AchievementDefinitions>
						<Counter Name="sh_counter"/><Counter Name="cntr_resources_sold"/>
						<Achievement Name="sh_plain"/></AchievementDefinitions>)";
					EXPECT_EQ(LoadTableFromText(Counters(), achievements), none);
					EXPECT_EQ(LoadTableFromText(Achievements(), achievements), none);
					return true;
				}();
				(void)loaded;
				EXPECT_EQ(experience_.Problems(), std::vector<std::string>());
				// Has to come back before the test body runs, or the checks on the log would look
				// at a capture that receives nothing.
				LogHandler::SetInstance(captured);
				// Done for every test and not in the static block, because two of the selling
				// tests each expect the sold counter to start at 0.
				AchievementSystem::Init(Counters(), Achievements());
				unlockToken_ = AchievementSystem::GetUnlockedEvent().Connect(
					[this](mapped_const_string_ref name) { unlocked.push_back(name.ToStdString()); });
				saveToken_ = GameEvents::SaveGameEvent.Connect([this] { ++saves; });
				// The selling tests write to slots by index, so the slots must exist beforehand.
				State().resourceInventory.slots.resize(4);
			}

			static DefinitionTable<AchievementCounterDefinition>& Counters()
			{
				static DefinitionTable<AchievementCounterDefinition> counters(
					"AchievementDefinitions", "Counter", "@Name", "Definitions/sh_achievements.xml", 0);
				return counters;
			}
			static DefinitionTable<AchievementDefinition>& Achievements()
			{
				static DefinitionTable<AchievementDefinition> achievements(
					"AchievementDefinitions", "Achievement", "@Name", "Definitions/sh_achievements.xml", 0);
				return achievements;
			}

			Persistent& State() { return *World().persistent; }
			RecordingPlayerSimulator& Player() { return *game_.fakes.player; }

			std::vector<std::string> unlocked;
			// Counts the requests to save, which is all these tests see of saving.
			int32_t saves = 0;

		private:
			// Level 3 from 300 experience, 5 percent a level; the player
			// suites of the process hold their own experience table.
			TableOverride<ExperienceDefinition> experience_{R"(<ExperienceDefinitions>
				<ExperienceDefinition Name="default"><BonusMoneyPerLevel>5</BonusMoneyPerLevel>
				<ExperienceLevels>100,300</ExperienceLevels></ExperienceDefinition></ExperienceDefinitions>)"};
			// Both handlers write to members declared above. Declared after those, the connections
			// are destroyed before them.
			EventConnection unlockToken_;
			EventConnection saveToken_;
		};

		TEST_F(ScriptHandlersPlayerTest, UnfreezeKeepsTheFlagsTheFreezeSet)
		{
			auto& freeze = Make<ScriptNodeFreezePlayerInput>("FreezePlayerInput");
			freeze.allowPlayerDamage = true;
			freeze.prohibitLetterboxing = true;
			freeze.hideBanners = true;
			freeze.disableTalkIndicators = true;
			EXPECT_TRUE(Run(freeze));
			EXPECT_TRUE(scripts.playerInputFrozen);
			EXPECT_TRUE(World().hud.buttonsUI->talkIndicatorsDisabled);
			EXPECT_TRUE(World().hud.talkUI.indicatorsDisabled);

			auto& unfreeze = Make<ScriptNodeUnfreezePlayerInput>("UnfreezePlayerInput");
			EXPECT_TRUE(Run(unfreeze));
			// Unfreezing takes back the freeze itself and the two talk indicator switches. The
			// other three flags set by the freeze stay as they were, so a script relies on the
			// next freeze to change them.
			EXPECT_FALSE(scripts.playerInputFrozen);
			EXPECT_FALSE(World().hud.buttonsUI->talkIndicatorsDisabled);
			EXPECT_FALSE(World().hud.talkUI.indicatorsDisabled);
			EXPECT_TRUE(scripts.allowPlayerDamage);
			EXPECT_TRUE(scripts.letterboxingProhibited);
			EXPECT_TRUE(scripts.hideBanners);

			auto& special = Make<ScriptNodeSpecialInteractiveEvent>("SpecialInteractiveEvent");
			EXPECT_TRUE(Run(special));
			EXPECT_TRUE(scripts.specialEvent);
		}

		// A freezing script holds the minimap's view once, however often it
		// freezes, beside the level's other holds, and gives it back when it
		// unfreezes or goes.
		TEST_F(ScriptHandlersPlayerTest, AFreezingScriptHoldsTheMinimapsViewOnce)
		{
			// Stands for a hold by someone else, which the script must neither count as its own
			// nor release.
			Level().freezeCount = 1;
			auto& freeze = Make<ScriptNodeFreezePlayerInput>("FreezePlayerInput");
			auto& unfreeze = Make<ScriptNodeUnfreezePlayerInput>("UnfreezePlayerInput");
			struct Case
			{
				ScriptNode_WithCallback* node;
				int32_t count;
			};
			// A second freeze adds nothing and a second unfreeze takes nothing: from 1 the count
			// goes 2, 2, 1, 1, 2.
			const Case cases[] = {{&freeze, 2}, {&freeze, 2}, {&unfreeze, 1}, {&unfreeze, 1}, {&freeze, 2}};
			for (const Case& c : cases)
			{
				EXPECT_TRUE(Run(*c.node));
				EXPECT_EQ(Level().freezeCount, c.count);
			}
			{
				ScriptSimulator leaving{Collection(), World()};
				// The handler is a pointer to a member function and is called on the second
				// simulator directly, since Run would use the fixture's own.
				const auto handler = leaving.handlers.find(freeze.typeName)->second;
				EXPECT_TRUE((leaving.*handler)(freeze));
				// Two simulators hold the view beside the level's own hold, 1 + 1 + 1. Each script
				// counts its hold by itself.
				EXPECT_EQ(Level().freezeCount, 3);
			}
			EXPECT_EQ(Level().freezeCount, 2) << "a script that goes gives its hold back";
		}

		TEST_F(ScriptHandlersPlayerTest, AwaitInputUnfrozenSignalsInTheFirstWaveAfterTheBlockEnds)
		{
			class Feed : public ScriptNode
			{
			public:
				void Evaluate(ScriptEvaluationContext& context) override { SignalOutputs(fire, context); }
				bool fire = true;
			};
			// Does nothing with its input; it only gives the watched node an output connection
			// whose value can be read.
			class Sink : public ScriptNode
			{
			public:
				void Evaluate(ScriptEvaluationContext&) override {}
			};
			ScriptGraph graph;
			auto feed = std::make_unique<Feed>();
			auto await = std::make_unique<ScriptNodeAwaitInputUnfrozen>();
			// References are taken before the graph becomes the owner of the nodes, since the
			// unique pointers are empty afterwards.
			Feed& first = *feed;
			ScriptNodeAwaitInputUnfrozen& node = *await;
			auto sink = std::make_unique<Sink>();
			ScriptNode& last = *sink;
			graph.AddNode(std::move(feed));
			graph.AddNode(std::move(await));
			graph.AddNode(std::move(sink));
			graph.AddRoot(first);
			graph.AddConnection(first, node);
			// Added last on purpose: the loop reads the signal from the last connection of the
			// graph.
			graph.AddConnection(node, last);
			node.typeName = "AwaitInputUnfrozen";
			// The graph calls this when it evaluates the node; Run then needs the kind set above
			// to find the handler.
			node.handler = [this](ScriptNode_WithCallback& self) { return Run(self); };

			Player().inputBlocked = true;
			std::string signalled;
			for (int wave = 0; wave < 5; ++wave)
			{
				if (wave == 3)
					Player().inputBlocked = false;
				graph.Run(UpdateContext{0.1f, 0.0});
				// The node is asked in the first wave only, so it has to remember that through the
				// blocked waves.
				first.fire = false;
				signalled += graph.connections.back().value ? '1' : '0';
			}
			// Waves 0 to 2 are blocked, the block is lifted before wave 3, which signals, and wave
			// 4 is silent again because the signal is given once.
			EXPECT_EQ(signalled, "00010");
		}

		TEST_F(ScriptHandlersPlayerTest, UpgradesRiseByOneTierChargeOnlyWhenAskedAndNeverPastTheTop)
		{
			State().money = 200;
			auto& give = Make<ScriptNodeGiveUpgrade>("GiveUpgrade");
			give.upgradeId = InternString("sh_drill");
			give.requirePayment = true;
			EXPECT_TRUE(Run(give));
			EXPECT_EQ(State().upgrades.GetTierByName(give.upgradeId), 1);
			// The first tier costs 50 and the second 80, so 200 falls to 150 and then to 70.
			EXPECT_EQ(State().money, 150);
			EXPECT_TRUE(Run(give));
			EXPECT_EQ(State().upgrades.GetTierByName(give.upgradeId), 2);
			EXPECT_EQ(State().money, 70);
			// At the top tier: nothing is charged or changed, and it still signals.
			EXPECT_TRUE(Run(give));
			EXPECT_EQ(State().upgrades.GetTierByName(give.upgradeId), 2);
			EXPECT_EQ(State().money, 70);

			auto& set = Make<ScriptNodeSetUpgrade>("SetUpgrade");
			set.upgradeId = give.upgradeId;
			set.tier = 2;
			// Giving the upgrade may have raised this flag; lowered here, it shows whether setting
			// the tier already held reports a change.
			Player().upgradesChanged = false;
			EXPECT_TRUE(Run(set));
			EXPECT_FALSE(Player().upgradesChanged);
			// Unlike giving, setting a tier can also lower it.
			set.tier = 1;
			EXPECT_TRUE(Run(set));
			EXPECT_EQ(State().upgrades.GetTierByName(give.upgradeId), 1);

			for (ScriptNode_WithCallback* node : {static_cast<ScriptNode_WithCallback*>(&give),
					 static_cast<ScriptNode_WithCallback*>(&set)})
			{
				give.upgradeId = InternString("sh_nothing");
				set.upgradeId = give.upgradeId;
				// Both nodes log the same message, so the first one's must be gone before the
				// second is checked.
				log.Sink().Clear();
				EXPECT_TRUE(Run(*node));
				EXPECT_TRUE(log.Contains("No upgrade with id=sh_nothing")) << node->typeName;
			}
		}

		TEST_F(ScriptHandlersPlayerTest, APriceListPurchaseSavesAndARefusedOneLogsAndStillSignals)
		{
			auto& pay = Make<ScriptNodePayForPriceListItem>("PayForPriceListItem");
			pay.priceList = InternString("sh_list");
			// The item costs 40. With 10 the purchase is refused and nothing is saved, but the
			// script goes on; with 50 it leaves 10 and saves once.
			State().money = 10;
			EXPECT_TRUE(Run(pay));
			EXPECT_TRUE(log.Contains("Failed to pay for next price list item"));
			EXPECT_EQ(saves, 0);
			State().money = 50;
			EXPECT_TRUE(Run(pay));
			EXPECT_EQ(saves, 1);
			EXPECT_EQ(State().money, 10);
		}

		TEST_F(ScriptHandlersPlayerTest, AchievementsCountOrUnlockAndWarnOfAMismatchedProgress)
		{
			auto& achievement = Make<ScriptNodeAchievement>("Achievement");
			// A node without an achievement name passes the signal on and unlocks nothing.
			EXPECT_TRUE(Run(achievement));
			EXPECT_TRUE(unlocked.empty());

			achievement.achievement = InternString("sh_counter");
			achievement.counterProgress = 0;
			EXPECT_TRUE(Run(achievement));
			EXPECT_TRUE(log.Contains("Achievement sh_counter has counter, but CounterProgress is zero"));
			// After the warning for 0 the counter still stands at nothing, so progress of 7 brings
			// it to exactly 7.
			achievement.counterProgress = 7;
			EXPECT_TRUE(Run(achievement));
			EXPECT_EQ(AchievementSystem::GetCounterState("sh_counter").value, 7);

			achievement.achievement = InternString("sh_plain");
			// A plain achievement has nothing to count; the progress of 5 is warned about and the
			// achievement is unlocked all the same.
			achievement.counterProgress = 5;
			EXPECT_TRUE(Run(achievement));
			EXPECT_TRUE(log.Contains("Achievement sh_plain does not have a counter, but CounterProgress is nonzero"));
			EXPECT_EQ(unlocked, (std::vector<std::string>{"sh_plain"}));
		}

		TEST_F(ScriptHandlersPlayerTest, QuestAndObjectiveChecksFollowTheStatusAndTheCount)
		{
			auto& check = Make<ScriptNodeQuestState>("CheckQuestState");
			check.questName = InternString("sh_quest");
			// Several conditions on one node are alternatives: either status is enough for a
			// signal.
			check.ifLocked = true;
			check.ifCompleted = true;
			QuestRecord& record = State().questState.quests[check.questName];
			struct Case
			{
				QuestCompletionStatus status;
				bool answer;
			};
			for (const Case& c : {Case{QuestCompletionStatus::Locked, true}, Case{QuestCompletionStatus::Unlocked, false},
					 Case{QuestCompletionStatus::InProgress, false}, Case{QuestCompletionStatus::Completed, true}})
			{
				record.status = c.status;
				EXPECT_EQ(Run(check), c.answer) << int(c.status);
			}

			// Ready to complete while not in progress: only the readiness asks.
			check.ifLocked = check.ifCompleted = false;
			check.ifReadyToComplete = true;
			record.status = QuestCompletionStatus::Unlocked;
			record.objectives[InternString("dig")] = 3;
			// Compared with the quest state's own answer, so the node has to follow that rule even
			// for a quest with 3 of 3 that is only unlocked.
			EXPECT_EQ(Run(check), State().questState.IsQuestReady(check.questName));

			auto& objective = Make<ScriptNodeQuestObjectiveState>("CheckObjectiveState");
			objective.questName = check.questName;
			objective.objectiveName = InternString("dig");
			// With both conditions on, every count has to pass, whether below, at or above the 3
			// that are needed.
			objective.ifCompleted = objective.ifUncompleted = true;
			record.status = QuestCompletionStatus::InProgress;
			for (const int32_t progress : {0, 2, 3, 5})
			{
				record.objectives[objective.objectiveName] = progress;
				EXPECT_TRUE(Run(objective)) << progress;
			}
			// Now only a met objective passes, and 2 of 3 is not enough.
			objective.ifUncompleted = false;
			record.objectives[objective.objectiveName] = 2;
			EXPECT_FALSE(Run(objective));
			// The quest has no objective of this name. It does not count as uncompleted, so the
			// node stays silent.
			objective.objectiveName = InternString("fly");
			objective.ifUncompleted = true;
			EXPECT_FALSE(Run(objective));
		}

		TEST_F(ScriptHandlersPlayerTest, AConversationSignalsOnceItHasEndedAndStartsAgainWhileAsked)
		{
			RecordingConversationSimulator& talks = *game_.fakes.conversation;
			auto& conversation = Make<ScriptNodeConversation>("Conversation");
			conversation.conversationId = InternString("sh_talk");
			// The first call starts the conversation, the second finds it active, and the third
			// finds it ended and signals. A further call starts it again, which is why the name is
			// recorded twice.
			EXPECT_FALSE(Run(conversation));
			talks.active = true;
			EXPECT_FALSE(Run(conversation));
			talks.active = false;
			EXPECT_TRUE(Run(conversation));
			EXPECT_FALSE(conversation.running);
			EXPECT_FALSE(Run(conversation));
			EXPECT_EQ(talks.started, (std::vector<std::string>{"sh_talk", "sh_talk"}));
		}

		TEST_F(ScriptHandlersPlayerTest, TheRestartLevelIsLoggedAndStored)
		{
			auto& restart = Make<ScriptNodeSetRestartLevel>("SetRestartLevel");
			restart.restartLevel = InternString("sh_town");
			EXPECT_TRUE(Run(restart));
			EXPECT_TRUE(log.Contains("Changing RestartLevel to sh_town"));
			EXPECT_EQ(State().restartLevel.ToStdString(), "sh_town");
		}

		TEST_F(ScriptHandlersPlayerTest, SellingCreditsTheBonusEmptiesTheBagAndSaves)
		{
			auto& sell = Make<ScriptNodeSellOres>("SellOres");
			// No sell screen is set up in this test, so the sale is paid in the same call. An
			// empty bag still gives a payment of 0 and a save.
			EXPECT_TRUE(Run(sell));
			ASSERT_EQ(Player().money.size(), 1u);
			EXPECT_EQ(Player().money[0].amount, 0);
			EXPECT_EQ(AchievementSystem::GetCounterState("cntr_resources_sold").value, 0);
			EXPECT_EQ(saves, 1);

			Player().money.clear();
			scripts.sellBaseBonus = 0.25f;
			State().resourceInventory.slots[0] = ResourceSlot{InternString("sh_ore"), 7};
			EXPECT_TRUE(Run(sell));
			ASSERT_EQ(Player().money.size(), 1u);
			// 70 + int(70 × 0.25 + 0.001).
			EXPECT_EQ(Player().money[0].amount, 87);
			EXPECT_EQ(Player().money[0].kind,
				PlayerSimulator::MoneyShowCounter | PlayerSimulator::MoneyCounterSound);
			EXPECT_EQ(AchievementSystem::GetCounterState("cntr_resources_sold").value, 87);
			EXPECT_EQ(State().resourceInventory.slots[0].count, 0);
			EXPECT_EQ(saves, 2);
		}

		TEST_F(ScriptHandlersPlayerTest, TheSellScreenPresentsTheSaleAndTheScriptPaysOnceItIsDone)
		{
			// The screen without a sheet: no stacks to see, but its states run.
			MenuComponents components(SystemComponents{}, MenuSounds{});
			World().hud.sellResourcesUI = std::make_shared<SellResourcesUI>(components, World().hud);
			SellResourcesUI& screen = *World().hud.sellResourcesUI;
			const auto step = [&screen] {
				UpdateContext time{0.05f, 0.0};
				screen.Update(time);
			};
			auto& sell = Make<ScriptNodeSellOres>("SellOres");

			// Nothing carried: the screen opens and is done at once.
			EXPECT_FALSE(Run(sell));
			// With nothing to show the screen is done at once, but the money waits for the next
			// run of the node.
			EXPECT_EQ(screen.GetState(), SellResourcesUI::Done);
			EXPECT_TRUE(Player().money.empty());
			EXPECT_TRUE(Run(sell));
			ASSERT_EQ(Player().money.size(), 1u);
			EXPECT_EQ(Player().money[0].amount, 0);
			EXPECT_EQ(AchievementSystem::GetCounterState("cntr_resources_sold").value, 0);
			EXPECT_EQ(saves, 1);
			// After the payment it takes an update of the screen itself to close it.
			step();
			EXPECT_EQ(screen.GetState(), SellResourcesUI::Closed);

			struct Case
			{
				int32_t experience;
				int32_t credited;
			};
			// 70 at a base of 0.25: 70 + int(70 × 0.25 + 0.001) at level 1, and
			// 0.10 more at level 3.
			int32_t counted = 0;
			// At level 3 the bonus is 0.25 + 2 × 0.05 = 0.35, so 70 × 0.35 gives 24 and 94 are
			// credited. The counter is not cleared between the cases and ends at 87 + 94 = 181.
			for (const Case c : {Case{0, 87}, Case{300, 94}})
			{
				SCOPED_TRACE(c.experience);
				Player().money.clear();
				saves = 0;
				scripts.sellBaseBonus = 0.25f;
				State().experience = c.experience;
				State().resourceInventory.slots[1] = ResourceSlot{InternString("sh_ore"), 7};
				EXPECT_FALSE(Run(sell));
				EXPECT_EQ(screen.GetState(), SellResourcesUI::Lineup);
				int waves = 0;
				// The limit keeps a screen that never finishes from hanging the test; the state
				// checked after the loop would then be wrong.
				while (waves < 1000)
				{
					step();
					// Leaves before the node runs again, because that run pays; the checks below
					// need the state just before it.
					if (screen.GetState() == SellResourcesUI::Done)
						break;
					EXPECT_FALSE(Run(sell));
					++waves;
				}
				// The bag is emptied only when the screen is done.
				EXPECT_EQ(State().resourceInventory.slots[1].count, 7);
				EXPECT_TRUE(Player().money.empty());
				// The screen shows the plain value of the ores; the bonus is added only in the
				// payment.
				EXPECT_EQ(screen.GetMoney(), 70);
				EXPECT_TRUE(Run(sell));
				ASSERT_EQ(Player().money.size(), 1u);
				EXPECT_EQ(Player().money[0].amount, c.credited);
				EXPECT_EQ(State().resourceInventory.slots[1].count, 0);
				counted += c.credited;
				EXPECT_EQ(AchievementSystem::GetCounterState("cntr_resources_sold").value, counted);
				EXPECT_EQ(saves, 1);
				step();
				EXPECT_EQ(screen.GetState(), SellResourcesUI::Closed);
			}
			// The screen was made from components local to this test, so the HUD lets go of it
			// before they leave scope.
			World().hud.sellResourcesUI.reset();
		}

		TEST_F(ScriptHandlersPlayerTest, TheSaleLevelCountsAnEmptyOrShortTableAsSpecified)
		{
			ExperienceDefinition table;
			struct Case
			{
				std::vector<int32_t> thresholds;
				int32_t experience;
				int32_t level;
			};
			// The level is the last index whose threshold has been reached: 299 stops at index 2
			// and 300 reaches 3, where 9000 ends as well. A table with one entry therefore gives
			// 0, while an empty one gives 1.
			const Case cases[] = {
				{{}, 500, 1},
				{{0}, 500, 0},
				{{0, 0}, 500, 1},
				{{0, 0, 100, 300}, 0, 1},
				{{0, 0, 100, 300}, 100, 2},
				{{0, 0, 100, 300}, 299, 2},
				{{0, 0, 100, 300}, 300, 3},
				{{0, 0, 100, 300}, 9000, 3},
			};
			for (const Case& c : cases)
			{
				table.experienceLevels = c.thresholds;
				EXPECT_EQ(ScriptSimulator::SellLevel(table, c.experience), c.level)
					<< c.thresholds.size() << " " << c.experience;
			}
		}
		TEST_F(ScriptHandlersPlayerTest, SilentValuablesAndQuestProgressReachThePlayerAndTheQuests)
		{
			auto& give = Make<ScriptNodeGiveValuables>("GiveValuables");
			give.money = 12;
			give.cogs = 2;
			give.silent = true;
			// Only the difference is checked, so the test does not depend on how many cogs the
			// state starts with.
			const int32_t cogs = State().cogs;
			EXPECT_TRUE(Run(give));
			ASSERT_EQ(Player().money.size(), 1u);
			EXPECT_EQ(Player().money[0].amount, 12);
			// A silent gift carries none of the flags that a sale passes along with its money.
			EXPECT_EQ(Player().money[0].kind, 0);
			EXPECT_EQ(State().cogs, cogs + 2);

			auto& progress = Make<ScriptNodeProgressQuest>("ProgressQuest");
			progress.questName = InternString("sh_quest");
			progress.objectiveName = InternString("dig");
			progress.increase = 2;
			// Drops the calls recorded so far, so the value read below can only come from this
			// node.
			game_.calls.Clear();
			EXPECT_TRUE(Run(progress));
			EXPECT_EQ(game_.calls.ValueOf("add progress sh_quest dig"), 2.0f);
		}
	}
}
