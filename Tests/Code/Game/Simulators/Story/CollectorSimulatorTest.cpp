/*
 * Checks how the collector simulator counts relation points, raises tiers, hands out rewards, asks
 * for pointers and reports missing data. Gifts are placed in the persistent state first, then a
 * collector is spawned, and the spawn itself brings about the first count and the first status
 * text. Later changes to the state take effect only when a test calls the simulator again. Results
 * are read back from the state, the recorded texts, the recorded pointers and the log.
 */
#include "Game/Simulators/Story/CollectorSimulator.h"

#include "Code/Game/Simulators/Story/StoryTestWorld.h"
#include "Game/Definitions/TextComponentDefinition.h"
#include "Game/Sequences/SequenceConversation.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/PointerHandler.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		// The pointers the collectors ask for, by pointer name.
		class RecordingPointers : public PointerHandler
		{
		public:
			using PointerHandler::PointerHandler;
			// Records the request without calling the base class. The name is copied into a
			// std::string so that it can be compared with plain literals.
			void ShowPointer(mapped_const_string_ref pointer, EntityId id, const fpRect& area) override
			{
				shown.push_back({pointer.ToStdString(), id, area});
			}
			struct Shown
			{
				std::string pointer;
				EntityId id;
				fpRect area;
			};
			std::vector<Shown> shown;
		};

		class CollectorSimulatorTest : public test::StoryTestWorld
		{
		protected:
			CollectorSimulator& Sim() { return Collection().GetCollectorSimulator(); }
			static std::shared_ptr<const CollectorDefinition> Definition(const char* name)
			{
				return DefinitionTable<CollectorDefinition>::Instance().FindShared(N(name));
			}
			// A collector character of that name with its definition and a text.
			Entity& Collector(const char* name, const char* definition, bool withText = true)
			{
				// The text component is optional because the pointer test has no use for a status
				// text.
				std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> types{
					{CollectorComponent::ComponentTypeIndex, Definition(definition)}};
				if (withText)
					types.push_back({TextComponent::ComponentTypeIndex, std::make_shared<TextComponentDefinition>()});
				return Spawn(name, types, {100.0f, 200.0f}, {-10.0f, -20.0f, 30.0f, 40.0f});
			}
			const CollectorRelation& Relation(const char* name)
			{
				// The lookup result is used unchecked, so a collector of that name must have been
				// registered by a spawn before this is called.
				return State().collectorStats.relations.find(N(name))->second;
			}
			std::string Text(const Entity& entity)
			{
				// Texts are kept by component address. Looking up a component that was never
				// written to yields an empty string, which the test of the nameless collector
				// relies on.
				return text_->texts[entity.GetComponentIfPresent<TextComponent>()];
			}
			test::LogCapture log_;
			test::TableLines lines_;
		};

		TEST_F(CollectorSimulatorTest, OneRpChangeRaisesTheTierOneStepAndAnUnchangedOneOnlyRefreshesTheText)
		{
			// The first placeholder takes the current points and the second the highest threshold,
			// so 45 points with a top threshold of 100 read "45 of 100".
			lines_.lines["collector_status"] = "%1% of %2%";
			Give("st_cup", "st_keeper");
			Give("st_bowl", "st_keeper");
			Give("st_idol", "st_keeper");
			Give("st_shard", "st_other");
			// The gifts come before the spawn, as the count checked next is the one made while
			// spawning. The shard went to another collector and adds nothing to the 45 points.
			const Entity& keeper = Collector("st_keeper", "st_keeper");
			EXPECT_EQ(Relation("st_keeper").relationPoints, 45);
			EXPECT_EQ(Relation("st_keeper").relationTier, 1);
			EXPECT_TRUE(Relation("st_keeper").tierRaised);
			EXPECT_EQ(Text(keeper), "45 of 100");

			// The same RP: tier and flag stay, the text is written again.
			text_->texts.clear();
			// The recorded texts were just cleared, so the text found afterwards must come from
			// this call.
			Sim().UpdateCollectorRP(*keeper.GetComponentIfPresent<CollectorComponent>());
			EXPECT_EQ(Relation("st_keeper").relationTier, 1);
			EXPECT_TRUE(Relation("st_keeper").tierRaised);
			EXPECT_EQ(Text(keeper), "45 of 100");

			// 50 RP: the next threshold above the tier is reached.
			State().collectibles.entries.clear();
			// Points are counted afresh from the entries and not added to the old total: idol and
			// coin give 50, not 95.
			Give("st_idol", "st_keeper");
			Give("st_coin", "st_keeper");
			Sim().UpdateCollectorRP(*keeper.GetComponentIfPresent<CollectorComponent>());
			EXPECT_EQ(Relation("st_keeper").relationPoints, 50);
			EXPECT_EQ(Relation("st_keeper").relationTier, 2);
			EXPECT_TRUE(Relation("st_keeper").tierRaised);
			// Down to 35: no new threshold, and the flag clears.
			Give("st_cup", "");
			// Entry 1 is the coin given above. Turned into a gifted cup, it leaves idol and cup
			// with 35 points. The tier stays at 2, because losing points does not lower it.
			State().collectibles.entries[1].name = N("st_cup");
			State().collectibles.entries[1].flags = CollectibleEntry::Gifted;
			Sim().UpdateCollectorRP(*keeper.GetComponentIfPresent<CollectorComponent>());
			EXPECT_EQ(Relation("st_keeper").relationPoints, 35);
			EXPECT_EQ(Relation("st_keeper").relationTier, 2);
			EXPECT_FALSE(Relation("st_keeper").tierRaised);
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{});
		}

		TEST_F(CollectorSimulatorTest, RewardsAreHandedOutInOrderOnceEach)
		{
			for (int i = 0; i < 7; ++i)
				Give("st_cup", "");
			const CollectorDefinition& counter = *Definition("st_counter");
			EXPECT_EQ(Sim().GetNextRewardIndex(counter), 0);
			// One call hands out each reward that has been reached, here st_a and st_b, and not
			// just the next in line.
			Sim().GiveCollectorRewards(counter);
			EXPECT_TRUE(State().upgrades.blueprints.contains(N("st_a")));
			EXPECT_TRUE(State().upgrades.blueprints.contains(N("st_b")));
			EXPECT_FALSE(State().upgrades.blueprints.contains(N("st_c")));
			EXPECT_EQ(State().collectibles.rewardedCount, 7);
			// With rewardedCount at 7 the next threshold is 10. Seven cups do not reach it, so
			// there is a next threshold but no reward ready, and the index is -1.
			EXPECT_EQ(Sim().GetNextRewardThreshold(counter), 10);
			EXPECT_EQ(Sim().GetNextRewardIndex(counter), -1);
			// Nothing is left above the last threshold once it is rewarded.
			State().collectibles.rewardedCount = 10;
			EXPECT_EQ(Sim().GetNextRewardThreshold(counter), -1);
			// A definition without rewards gives -1 for both questions, the same answer as when
			// nothing is left.
			EXPECT_EQ(Sim().GetNextRewardIndex(CollectorDefinition()), -1);
			EXPECT_EQ(Sim().GetNextRewardThreshold(CollectorDefinition()), -1);
		}

		TEST_F(CollectorSimulatorTest, ARewardWithoutABlueprintGrantsNoneAndStillAdvancesTheThreshold)
		{
			for (int i = 0; i < 3; ++i)
				Give("st_cup", "");
			CollectorDefinition plain;
			// Three cups reach both thresholds, 2 and 3. The first reward names no blueprint, and
			// it must neither add an empty entry nor keep the second from being granted.
			plain.rewards = {{2, 0, mapped_const_string_ref()}, {3, 0, N("st_c")}};
			Sim().GiveCollectorRewards(plain);
			EXPECT_FALSE(State().upgrades.blueprints.contains(mapped_const_string_ref()));
			EXPECT_TRUE(State().upgrades.blueprints.contains(N("st_c")));
			EXPECT_EQ(State().upgrades.blueprints.size(), 1u);
			EXPECT_EQ(State().collectibles.rewardedCount, 3);
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{});
		}

		TEST_F(CollectorSimulatorTest, PointersOnlyOverCollectorsWithAPointerAndAWaitingRewardWhileNoSequenceRuns)
		{
			Event<> upgrades;
			auto pointers = std::make_shared<RecordingPointers>(Level(), World().menus, World().persistent, upgrades);
			// The simulator's pointer requests go through the HUD, so putting the recorder there
			// catches them.
			World().hud.pointerHandler = pointers;
			// Twenty-five cups leave both collectors with a reward waiting. The counter still gets
			// no pointer, which shows that a waiting reward alone is not enough.
			for (int i = 0; i < 25; ++i)
				Give("st_cup", "");
			const Entity& keeper = Collector("st_keeper", "st_keeper", false);
			Collector("st_counter", "st_counter", false);
			Sim().Update();
			ASSERT_EQ(pointers->shown.size(), 1u);
			EXPECT_EQ(pointers->shown[0].pointer, "st_pointer");
			EXPECT_EQ(pointers->shown[0].id, keeper.id);
			// The area is the collector's box moved to its position: 100 - 10 = 90 and 200 - 20 =
			// 180, with the size unchanged.
			EXPECT_EQ(pointers->shown[0].area.x, 90.0f);
			EXPECT_EQ(pointers->shown[0].area.y, 180.0f);
			EXPECT_EQ(pointers->shown[0].area.width, 30.0f);
			EXPECT_EQ(pointers->shown[0].area.height, 40.0f);

			pointers->shown.clear();
			SequenceConversation& talk = Collection().GetSequenceSimulator().AddConversation();
			Sim().Update();
			EXPECT_TRUE(pointers->shown.empty());
			// Only the flag changes; the sequence simulator is not updated in between. A finished
			// conversation must stop holding back pointers even before it is cleared away.
			talk.done = true;
			Sim().Update();
			EXPECT_EQ(pointers->shown.size(), 1u);
		}

		TEST_F(CollectorSimulatorTest, MissingDataIsReportedWordForWordAndCountsNothing)
		{
			struct Case
			{
				const char* collector;
				const char* collectible;
				const char* message;
			};
			// The first case has no definition for the collectible. The second has one, but it
			// holds no value for that collector. Both return tier 0, and the messages tell them
			// apart.
			for (const Case& c : std::vector<Case>{
					 {"st_keeper", "st_ghost",
						 "ERROR: CollectibleDefinition 'st_ghost' is missing, when fetching collectible value tier for "
						 "'st_keeper'\n"},
					 {"st_stranger", "st_cup",
						 "ERROR: CollectorValue for collector 'st_stranger' is missing for CollectibleDefinition st_cup, "
						 "when fetching collectible value tier.\n"},
				 })
			{
				EXPECT_EQ(Sim().GetCollectibleValueTier(N(c.collector), N(c.collectible)), 0) << c.collectible;
				EXPECT_EQ(log_.Problems().back(), c.message);
			}
			// A tier the table lacks (0 after a failed lookup).
			EXPECT_EQ(Sim().GetCollectibleValue(N("st_stranger"), N("st_cup")), 0);
			EXPECT_EQ(log_.Problems().back(),
				"ERROR: Collectible value not found for tier '0', missing from CollectibleValueTableDefinition "
				"'default'.\n");
		}

		TEST_F(CollectorSimulatorTest, ACollectorWithoutANameIsNeverRegistered)
		{
			const Entity& nameless = Collector("", "st_keeper");
			EXPECT_TRUE(State().collectorStats.relations.empty());
			// The spawn still tries to update the points, finds no relation and reports it. No
			// status text is written in that case.
			EXPECT_EQ(log_.Problems().back(),
				"ERROR: Tried updating RP for Collector '' but it has not been registered.\n");
			EXPECT_TRUE(Text(nameless).empty());
		}

		TEST_F(CollectorSimulatorTest, ACollectorWithoutRewardsShowsAHighestThresholdOfZero)
		{
			lines_.lines["collector_status"] = "%1%/%2%";
			const Entity& plain = Collector("st_plain", "st_missing_definition");
			EXPECT_EQ(Text(plain), "0/0");
			// The missing maximum is logged once for the one text written, and the text falls back
			// to 0 for the highest threshold.
			EXPECT_EQ(log_.CountContaining(
						  "Could not find max RP threshold for 'st_plain' for displaying collector info text."),
				1u);
		}
	}
}
