/*
 * Exercises the condition texts that decide whether a conversation node is taken, and the variable
 * tokens inside spoken lines. Conditions are parsed, put on a bare node and handed to
 * PassesCondition, which answers from the persistent state a test has filled beforehand: quests,
 * money, upgrades, collectors and history. IsAutoStart is asked the same kind of question about
 * whole conversations, which are loaded once for the suite. Warnings matter as much as results, so
 * each test owns a log capture.
 */
#include "Code/Game/Simulators/Story/StoryTestWorld.h"
#include "Game/Sequences/SequenceConversation.h"
#include "Game/State/Persistent.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		class ConversationConditionsTest : public test::StoryTestWorld
		{
		protected:
			// Conversations that start on their own, and one that waits to be
			// asked; read before any test's log exists.
			static void SetUpTestSuite()
			{
				// This static function hides the one in the base class and the framework calls
				// only this one, so the base setup has to be called by hand.
				StoryTestWorld::SetUpTestSuite();
				LoadConversations(R"(<Conversation Name="st_auto_active" If="quest_active:st_q2"><Speak Speaker="player" Text="go"/></Conversation>
					<Conversation Name="st_auto_not_done" If="!quest_completed:st_q2"/>
					<Conversation Name="st_asked"><Speak Speaker="player" Text="hello"/></Conversation>)");
			}
			// Whether a node with that "If" text is taken, with the running
			// conversation given or in the look-ahead (null).
			bool Taken(const char* condition, const SequenceConversation* running = nullptr)
			{
				ConversationSpeak node;
				node.condition = ParseConversationCondition(condition);
				// The tests put only node 78 in the history, so first_time holds for 77 and its
				// negation fails.
				node.id = 77;
				return Talk().PassesCondition(node, running);
			}
			void SetQuest(const char* quest, QuestCompletionStatus status)
			{
				State().questState.quests[N(quest)].status = status;
			}
			test::LogCapture log_;
		};

		TEST_F(ConversationConditionsTest, EveryKeywordWithAndWithoutNegation)
		{
			// Chosen to sit on a boundary: has_money:60 passes and has_money:61 fails. It is also
			// below 80, the next price of st_oil after one purchase.
			State().money = 60;
			State().upgrades.SetTier(N("st_lamp"), 2, true);
			State().collectorStats.Register(N("st_keeper"));
			// The result of find is used unchecked, so Register has to come first. Tier 2 then
			// passes at_least_tier:2 but fails both at_least_tier:3 and has_tier:1, which wants an
			// exact match.
			State().collectorStats.relations.find(N("st_keeper"))->second.relationTier = 2;
			for (int i = 0; i < 7; ++i)
				Give("st_cup", "");
			State().collectibles.lastGifted = N("st_idol");
			State().AddPriceListPurchase(N("st_oil"));
			SetQuest("st_q1", QuestCompletionStatus::InProgress);
			// Objective a stands at 2 and b at 0. A value above zero counts as one completed
			// objective, so a count of 1 passes and a count of 2 fails.
			State().questState.quests[N("st_q1")].objectives[N("a")] = 2;
			State().questState.quests[N("st_q1")].objectives[N("b")] = 0;
			State().conversationHistory.AddNode(78);
			SequenceConversation running;
			// Only rows with running set see this answer. In the look-ahead there is none, so
			// answer:2 fails there and !answer:2 passes.
			running.answer = 2;

			struct Case
			{
				const char* condition;
				bool running;
				bool taken;
			};
			// Optional arguments have defaults worth knowing: has_upgrade without a tier fails for
			// st_buddy while has_upgrade:st_buddy:0 passes, so leaving the tier out asks for more
			// than tier 0. An empty condition is always taken, and a lone exclamation mark, its
			// negation, never is.
			for (const Case& c : std::vector<Case>{
					 {"", false, true},
					 {"!", false, false},
					 {"never", false, false},
					 {"!never", false, true},
					 {"answer:2", true, true},
					 {"answer:1", true, false},
					 {"answer:2", false, false},
					 {"!answer:2", false, true},
					 {"first_time", false, true},
					 {"!first_time", false, false},
					 {"quest_unlocked:st_q1", false, false},
					 {"quest_active:st_q1", false, true},
					 {"!quest_active:st_q1", false, false},
					 {"quest_active_or_completed:st_q1", false, true},
					 {"quest_ready:st_q1", false, false},
					 {"quest_completed:st_q1", false, false},
					 {"quest_objective_completed:st_q1:a", false, true},
					 {"quest_objective_completed:st_q1:b", false, false},
					 {"quest_count_objectives_completed:st_q1:1", false, true},
					 {"quest_count_objectives_completed:st_q1:2", false, false},
					 {"quest_between:st_q1:st_q2", false, true},
					 {"quest_between:st_q2:st_q1", false, false},
					 {"has_money:60", false, true},
					 {"has_money:61", false, false},
					 {"!has_money:61", false, true},
					 {"has_upgrade:st_lamp", false, true},
					 {"has_upgrade:st_lamp:3", false, false},
					 {"has_upgrade:st_buddy", false, false},
					 {"has_upgrade:st_buddy:0", false, true},
					 {"location:st_nowhere", false, false},
					 {"can_afford_upgrade:st_lamp", false, false},
					 {"can_afford_upgrade:st_nothing", false, false},
					 {"collector_at_least_tier:st_keeper:2", false, true},
					 {"collector_at_least_tier:st_keeper:3", false, false},
					 {"collector_has_tier:st_keeper:2", false, true},
					 {"collector_has_tier:st_keeper:1", false, false},
					 {"collector_reached_new_tier:st_counter", false, true},
					 {"collector_reached_new_tier:st_nothing", false, false},
					 {"collector_is_maxed:st_counter", false, false},
					 {"collectible_gifted_name:st_idol", false, true},
					 {"collectible_gifted_name:st_cup", false, false},
					 {"collectible_was_canceled", false, false},
					 {"collectible_gifted_value:st_keeper:2", false, true},
					 {"collectible_gifted_value:st_keeper:1", false, false},
					 {"pricelist_can_afford_next:st_oil", false, false},
					 {"pricelist_bought_out:st_oil", false, false},
					 {"pricelist_bought_out:st_nothing", false, false},
					 {"visited_level:tg_nowhere", false, false},
					 {"collectibles_exactly:7", false, true},
					 {"collectibles_exactly:6", false, false},
					 {"collectibles_atleast:7", false, true},
					 {"collectibles_atleast:8", false, false},
					 {"level_atleast:0", false, true},
				 })
				EXPECT_EQ(Taken(c.condition, c.running ? &running : nullptr), c.taken) << c.condition;

			// Money for the next oil, and a lamp upgrade one tier short of the last.
			State().money = 80;
			// Money equal to the price is enough: the next st_oil costs exactly 80.
			EXPECT_TRUE(Taken("pricelist_can_afford_next:st_oil"));
			State().upgrades.SetTier(N("st_lamp"), 1, true);
			EXPECT_TRUE(Taken("can_afford_upgrade:st_lamp"));
			State().AddPriceListPurchase(N("st_oil"));
			// Bought out: nothing left to afford.
			EXPECT_TRUE(Taken("pricelist_bought_out:st_oil"));
			EXPECT_FALSE(Taken("pricelist_can_afford_next:st_oil"));
			// A completed quest counts every objective as done.
			SetQuest("st_q1", QuestCompletionStatus::Completed);
			EXPECT_TRUE(Taken("quest_count_objectives_completed:st_q1:99"));
			EXPECT_FALSE(Taken("quest_between:st_q2:st_q1"));
			// With st_idol as the last gift this keyword failed in the table above; clearing the
			// name is what makes it hold.
			State().collectibles.lastGifted = mapped_const_string_ref();
			EXPECT_TRUE(Taken("collectible_was_canceled"));
		}

		TEST_F(ConversationConditionsTest, AnUnknownKeywordWarnsAtEveryEvaluation)
		{
			// An unknown keyword evaluates to false and the negation is applied afterwards, so the
			// misspelt condition with an exclamation mark is taken. The count of two shows that
			// the warning is not limited to the first time.
			EXPECT_FALSE(Taken("quest_startd:st_q1"));
			EXPECT_TRUE(Taken("!quest_startd:st_q1"));
			EXPECT_EQ(log_.CountContaining("WARNING: Unrecognized conversation condition 'quest_startd'"), 2u);
		}

		// A conversation starts on its own while the condition of its root
		// holds; one without such a condition, or unknown, only when asked.
		TEST_F(ConversationConditionsTest, AConversationStartsOnItsOwnWhileItsRootConditionHolds)
		{
			struct Case
			{
				const char* conversation;
				bool beforeTheQuest;
				bool whileItRuns;
			};
			const Case cases[] = {
				{"st_auto_active", false, true},
				{"st_auto_not_done", true, true},
				{"st_asked", false, false},
				{"st_no_such_talk", false, false},
			};
			// The same table is walked before the quest starts and again while it runs, so the
			// quest status is the only thing that differs between the two columns.
			for (const Case& c : cases)
				EXPECT_EQ(Talk().IsAutoStart(N(c.conversation)), c.beforeTheQuest) << c.conversation;
			SetQuest("st_q2", QuestCompletionStatus::InProgress);
			for (const Case& c : cases)
				EXPECT_EQ(Talk().IsAutoStart(N(c.conversation)), c.whileItRuns) << c.conversation;
			SetQuest("st_q2", QuestCompletionStatus::Completed);
			// Completion turns both off: the quest is no longer active, and the negated
			// quest_completed now fails.
			EXPECT_FALSE(Talk().IsAutoStart(N("st_auto_active")));
			EXPECT_FALSE(Talk().IsAutoStart(N("st_auto_not_done")));
		}

		TEST_F(ConversationConditionsTest, VariablesFollowTheirTokens)
		{
			// Seven cups give num_artifacts_current its 7, and the single purchase below makes 80
			// the next st_oil price.
			for (int i = 0; i < 7; ++i)
				Give("st_cup", "");
			State().AddPriceListPurchase(N("st_oil"));
			struct Case
			{
				const char* text;
				const char* result;
			};
			// A token stays in the text and its value goes in right after the closing brace, so
			// the token in "found {var num_artifacts_current}!" is followed by 7 and then the
			// exclamation mark. A price list that is not known adds nothing.
			for (const Case& c : std::vector<Case>{
					 {"plain text", "plain text"},
					 {"found {var num_artifacts_current}!", "found {var num_artifacts_current}7!"},
					 {"{var num_artifacts_threshold}", "{var num_artifacts_threshold}3"},
					 {"{var pricelist_next:st_oil} {var pricelist_next:st_nothing}",
						 "{var pricelist_next:st_oil}80 {var pricelist_next:st_nothing}"},
					 {"{var num_artifacts_current}{var num_artifacts_current}",
						 "{var num_artifacts_current}7{var num_artifacts_current}7"},
					 // An unclosed token ends the substitution; the rest stays.
					 {"{var num_artifacts_current}, {var num_artifacts_current", "{var num_artifacts_current}7, {var num_artifacts_current"},
				 })
				EXPECT_EQ(Talk().SubstituteVariables(c.text), c.result) << c.text;
			// Checked before the unknown variable is tried, which proves that the unknown price
			// list and the unclosed token stay silent.
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{});

			// An unknown variable leaves the text as it was and is reported once in the log.
			EXPECT_EQ(Talk().SubstituteVariables("a {var money} b"), "a {var money} b");
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"WARNING: Unknown conversation variable: money\n"});
		}
	}
}
