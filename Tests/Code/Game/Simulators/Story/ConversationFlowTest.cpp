/*
 * Plays whole conversations update by update and checks which line is up, which events fire and
 * when the talk ends. A test loads its conversations, calls StartConversation and then Ticks; the
 * call enters the name in the history at once, while the started event and the first line wait for
 * an update. Progress comes from outside, through a choice in the talk box, a skip request or a
 * script signal, and takes effect in the following Tick. Conversations started together play one
 * after another, and a broken one must end without blocking the next.
 */
#include "Code/Game/Simulators/Story/StoryTestWorld.h"
#include "Game/Core/GameEvents.h"
#include "Game/Definitions/WispMovementComponentDefinition.h"
#include "Game/Entities/WispMovementComponent.h"
#include "Game/Sequences/SequenceConversation.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/ButtonsUI.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		class ConversationFlowTest : public test::StoryTestWorld
		{
		protected:
			ConversationFlowTest()
			{
				started_ = GameEvents::ConversationStartedEvent.Connect([this] { events_.push_back("started"); });
				ended_ = GameEvents::ConversationEndedEvent.Connect([this] { events_.push_back("ended"); });
				player_ = &Player();
			}
			TalkUI& Box() { return World().hud.talkUI; }
			// The key of the line on show (the text without its missing-line mark).
			std::string Line() const
			{
				// With no localised text the box holds "first: EMPTY LINE", which is cut here to
				// "first" so that tests can compare plain keys.
				const std::string& text = game_.world->hud.talkUI.pendingLine.text;
				const std::size_t mark = text.find(": EMPTY LINE");
				return mark == std::string::npos ? text : text.substr(0, mark);
			}
			// The box's continue (or answer) as the player gives it.
			void Continue(int32_t answer = -1)
			{
				// The choice must be made before the Tick that consumes it; on return Line()
				// already gives what follows. An answer of -1 means that none was chosen.
				Box().Choose(answer);
				Tick();
			}
			bool Running() { return Talk().IsConversationRunning(); }
			void Skip()
			{
				// Raised for one update only. Left up, it would also skip whatever later Ticks
				// bring.
				World().hud.buttonsUI->skipRequested = true;
				Tick();
				World().hud.buttonsUI->skipRequested = false;
			}

			// Declared before the connections and so destroyed after them, because their handlers
			// write to it through this.
			std::vector<std::string> events_;
			EventConnection started_;
			EventConnection ended_;
			Entity* player_ = nullptr;
		};

		TEST_F(ConversationFlowTest, AnEmptyConversationStartsAndEndsInOneUpdate)
		{
			LoadConversations(R"(<Conversation Name="f_empty"/>)");
			// Stands for a line left up from earlier; the end of the conversation has to take it
			// down even though no line was ever shown.
			Box().lineActive = true;
			Talk().StartConversation(N("f_empty"));
			EXPECT_TRUE(State().conversationHistory.Contains(N("f_empty")));
			EXPECT_EQ(Talk().FindRunningConversation(), N("f_empty"));
			Tick();
			EXPECT_EQ(events_, (std::vector<std::string>{"started", "ended"}));
			EXPECT_FALSE(Running());
			EXPECT_FALSE(Box().lineActive);
		}

		TEST_F(ConversationFlowTest, ConditionsCasesAndJumpsPickTheLines)
		{
			// A Case enters the first child whose condition passes and control does not come back
			// out. In f_main the inner Case is barred by never, so the outer one goes on to
			// "nested", and "after_the_case" is not reached.
			LoadConversations(R"(
				<Conversation Name="f_main">
					<Speak If="!" Text="never_shown"/>
					<Speak Text="first"/>
					<Case><Case If="never"><Speak Text="skipped"/></Case><Speak Text="nested"/></Case>
					<Speak Text="after_the_case"/>
				</Conversation>
				<Conversation Name="f_jumper"><Jump TargetConversation="f_target"/><Speak Text="not_here"/></Conversation>
				<Conversation Name="f_labelled"><Jump TargetConversation="f_target" TargetLabel="deep"/></Conversation>
				<Conversation Name="f_target">
					<Speak Text="target_first"/>
					<Case><Speak Text="before_deep"/><Speak Label="deep" Text="deep_line"/></Case>
				</Conversation>)");
			test::LogCapture log;
			Talk().StartConversation(N("f_main"));
			Tick();
			EXPECT_EQ(Line(), "first");
			Continue();
			EXPECT_EQ(Line(), "nested");
			// The nested Case's end is the conversation's end.
			Continue();
			EXPECT_FALSE(Running());

			Talk().StartConversation(N("f_jumper"));
			Tick();
			EXPECT_EQ(Line(), "target_first");
			Continue();
			EXPECT_EQ(Line(), "before_deep");
			// The first of these two moves on to deep_line, the second ends the talk. The Speak
			// after the Jump in f_jumper is not returned to.
			Continue();
			Continue();
			EXPECT_FALSE(Running());

			// The label is found inside the Case, so the talk opens at deep_line without passing
			// target_first or before_deep.
			Talk().StartConversation(N("f_labelled"));
			Tick();
			EXPECT_EQ(Line(), "deep_line");
			// A jump adds nothing to the history.
			EXPECT_FALSE(State().conversationHistory.Contains(N("f_target")));
			EXPECT_EQ(log.Problems(), std::vector<std::string>{});
		}

		TEST_F(ConversationFlowTest, ABrokenOrEndlessJumpEndsTheConversation)
		{
			// The three ways a jump can fail: no such conversation, no such label, and a jump that
			// leads back to itself without reaching a line. The label error names the target
			// f_loop, not f_nolabel, where the jump stands.
			LoadConversations(R"(
				<Conversation Name="f_nowhere"><Jump TargetConversation="f_missing"/></Conversation>
				<Conversation Name="f_nolabel"><Jump TargetConversation="f_loop" TargetLabel="gone"/></Conversation>
				<Conversation Name="f_loop"><Jump Label="again" TargetConversation="f_loop" TargetLabel="again"/></Conversation>)");
			struct Case
			{
				const char* conversation;
				const char* message;
			};
			for (const Case& c : std::vector<Case>{
					 {"f_nowhere", "ERROR: Invalid jump; destination f_missing does not exist\n"},
					 {"f_nolabel", "ERROR: Invalid jump; destination label \"gone\" not found in f_loop\n"},
					 {"f_loop", "ERROR: Invalid jump; too many jumps in f_loop\n"},
				 })
			{
				// A new capture and a cleared event list for each case, since both are compared as
				// exact lists.
				test::LogCapture log;
				events_.clear();
				Talk().StartConversation(N(c.conversation));
				Tick();
				EXPECT_FALSE(Running()) << c.conversation;
				EXPECT_EQ(log.Problems(), std::vector<std::string>{c.message});
				EXPECT_EQ(events_, (std::vector<std::string>{"started", "ended"})) << c.conversation;
			}
		}

		TEST_F(ConversationFlowTest, SkippingRunsUpToAQuestionOrAScriptThatMustRun)
		{
			LoadConversations(R"(
				<Conversation Name="f_skip">
					<Speak Text="one"/><Speak Text="two"/><Wait Seconds="30"/><Script Trigger="f_fx" Skippable="true"/>
					<Ask Speaker="player" Text="question" Options="yes,no,maybe"/>
					<Speak If="answer:2" Text="maybe_then"/>
					<Speak If="!answer:2" Text="not_maybe"/>
					<Ask Speaker="player" Text="again" Options="a,b"/>
					<Speak If="answer:2" Text="still_two"/>
					<Script Trigger="f_must"/>
					<Speak Text="end"/>
				</Conversation>)");
			Talk().StartConversation(N("f_skip"));
			Tick();
			EXPECT_EQ(Line(), "one");
			// One skip passes both lines, the thirty-second wait and the skippable script within a
			// single update, and stops at the question.
			Skip();
			EXPECT_EQ(Line(), "question");
			ASSERT_EQ(Box().pendingLine.choices.size(), 3u);
			// A question cannot be skipped: it stays up until it is answered.
			Skip();
			EXPECT_EQ(Line(), "question");
			// Answers count from zero, so 2 picks "maybe", the third option. That passes answer:2
			// and fails !answer:2, which is why "again" follows directly after maybe_then.
			Continue(2);
			EXPECT_EQ(Line(), "maybe_then");
			Continue();
			EXPECT_EQ(Line(), "again");
			// The next question forgets the answer; cancelling gives none.
			Continue(-1);
			EXPECT_TRUE(Running());
			// An unskippable script waits for its signal, skip or not.
			Skip();
			EXPECT_TRUE(Running());
			// Had the earlier answer 2 survived the second question, still_two would be on show
			// instead of the wait for f_must.
			EXPECT_NE(Line(), "end");
			// Only a signal with the script's own trigger name releases the wait; another name
			// changes nothing.
			Talk().OnScriptSignal(N("f_other"));
			Tick();
			EXPECT_TRUE(Running());
			Talk().OnScriptSignal(N("f_must"));
			Tick();
			EXPECT_EQ(Line(), "end");
		}

		// Read back from a checkpoint, a conversation is only its sequence's
		// base part, with no place in any tree: it ends at once with a
		// warning, and the talk after it runs.
		TEST_F(ConversationFlowTest, AConversationReadBackWithoutItsPlaceEndsAtOnce)
		{
			LoadConversations(R"(<Conversation Name="f_after"><Speak Text="after_line"/></Conversation>)");
			auto readBack = std::make_shared<SequenceConversation>();
			readBack->typeName = "conversation";
			// Placed ahead of f_after in the active list, so the new talk can only run once this
			// one has been ended. The test keeps its own pointer to read the done flag afterwards.
			World().levelState.activeSequences.push_back(readBack);
			Talk().StartConversation(N("f_after"));
			test::LogCapture log;
			Tick();
			EXPECT_TRUE(readBack->done);
			EXPECT_EQ(log.CountContaining("was read back without its place"), 1u);
			// The update that ends the old sequence only makes f_after the running one; its line
			// takes another Tick.
			EXPECT_EQ(Talk().FindRunningConversation(), N("f_after"));
			Tick();
			EXPECT_EQ(Line(), "after_line");
		}

		TEST_F(ConversationFlowTest, ASecondConversationWaitsAndAnOpenMenuPauses)
		{
			LoadConversations(R"(<Conversation Name="f_a"><Speak Text="a_line"/></Conversation>
				<Conversation Name="f_b"><Speak Text="b_line"/></Conversation>)");
			Talk().StartConversation(N("f_a"));
			Talk().StartConversation(N("f_b"));
			World().hud.gameMenuOpen = true;
			Tick();
			// With the menu open not even the started event fires, although f_a is already
			// waiting.
			EXPECT_TRUE(events_.empty());
			World().hud.gameMenuOpen = false;
			Tick();
			EXPECT_EQ(Line(), "a_line");
			Continue();
			EXPECT_EQ(Talk().FindRunningConversation(), N("f_b"));
			Tick();
			EXPECT_EQ(Line(), "b_line");
		}

		TEST_F(ConversationFlowTest, AMovingPlayerHoldsTheStartForASecond)
		{
			LoadConversations(R"(<Conversation Name="f_wait"><Speak Text="w"/></Conversation>)");
			// The player is never stopped. Four updates of 0.25 make up the full second of
			// holding, and the fifth starts the talk although the velocity is still set.
			Body(*player_).motion.velocity = {50.0f, 0.0f};
			Talk().StartConversation(N("f_wait"));
			for (int i = 0; i < 4; ++i)
				Tick(0.25f);
			EXPECT_TRUE(events_.empty());
			Tick(0.25f);
			EXPECT_EQ(events_, std::vector<std::string>{"started"});
		}

		TEST_F(ConversationFlowTest, MissingActorsAndLinesAreReportedAndTheLineStillShows)
		{
			LoadConversations(R"(<Conversation Name="f_lost">
				<Speak Speaker="f_ghost" Text="f_unlocalised"/>
				<Face Actor="f_ghost" Towards="left"/><Face Actor="f_host" Towards="f_ghost"/>
				<Animate Actor="f_ghost" Input="wave"/>
				<Ask Speaker="f_host" Text="shop" IsShop="true" Options="buy"/>
				</Conversation>)");
			// Spawned before the start, because speakers are looked up in StartConversation: the
			// warning about f_ghost is counted before the first Tick.
			const Entity& host = Speaker("f_host");
			test::LogCapture log;
			Talk().StartConversation(N("f_lost"));
			EXPECT_EQ(log.CountContaining("WARNING: Failed to find speaker=f_ghost"), 1u);
			Tick();
			EXPECT_EQ(Box().pendingLine.speaker, 0u);
			EXPECT_EQ(Box().pendingLine.text, "f_unlocalised: EMPTY LINE");
			// Both Face nodes and the Animate run in this one update and report their missing
			// actors without stopping, so the shop question is already up afterwards.
			Continue();
			EXPECT_EQ(log.CountContaining("ERROR: Can't find actor named 'f_ghost' in Face"), 1u);
			EXPECT_EQ(log.CountContaining("ERROR: Can't find actor 'f_ghost' to face towards"), 1u);
			EXPECT_EQ(log.CountContaining("ERROR: Can't find actor 'f_ghost' in Animate"), 1u);
			EXPECT_EQ(Box().pendingLine.speaker, host.id);
			EXPECT_EQ(World().hud.statusUI.shopMoneyState, 1);
			Continue(0);
			EXPECT_EQ(World().hud.statusUI.shopMoneyState, 3);
			EXPECT_FALSE(Running());
		}

		TEST_F(ConversationFlowTest, ActorsAndAdvertisedConversationsFollowTheReachableNodes)
		{
			// The advertised line of f_news is barred, but its jump reaches one in f_more, so
			// f_news counts as advertised. In f_old the only advertised line can never be taken.
			LoadConversations(R"(
				<Conversation Name="f_news"><Speak If="never" IsAdvertised="true" Text="x"/>
					<Jump TargetConversation="f_more"/></Conversation>
				<Conversation Name="f_more"><Speak Speaker="f_host" IsAdvertised="true" Text="y"/></Conversation>
				<Conversation Name="f_old"><Speak Speaker="f_host" IsAdvertised="true" If="never" Text="z"/></Conversation>)");
			const Entity& host = Speaker("f_host");
			EXPECT_TRUE(Talk().IsConversationAdvertised(N("f_news")));
			EXPECT_FALSE(Talk().IsConversationAdvertised(N("f_old")));
			EXPECT_FALSE(Talk().IsConversationAdvertised(N("f_undefined")));
			EXPECT_FALSE(Talk().IsActorInConversation(host.id));
			Talk().StartConversation(N("f_more"));
			// True before any Tick: the actors are known as soon as the conversation is started.
			// The player has no line in f_more and is not counted.
			EXPECT_TRUE(Talk().IsActorInConversation(host.id));
			EXPECT_FALSE(Talk().IsActorInConversation(player_->id));
		}

		TEST_F(ConversationFlowTest, TheBuddysLineWaitsForTheBuddyToArrive)
		{
			LoadConversations(R"(<Conversation Name="f_buddy"><Speak Speaker="player_buddy" Text="hello"/></Conversation>)");
			Entity& buddy = Spawn("player_buddy",
				{{SpeakerComponent::ComponentTypeIndex, nullptr},
					{WispMovementComponent::ComponentTypeIndex, std::make_shared<WispMovementComponentDefinition>()},
					{PhysicsComponent::ComponentTypeIndex, nullptr}});
			// Set before the start, since buddyParticipates is already expected right after
			// StartConversation, with no update in between.
			Level().buddyId = buddy.id;
			WispMovementComponent& wisp = *buddy.GetComponentIfPresent<WispMovementComponent>();
			Talk().StartConversation(N("f_buddy"));
			ASSERT_TRUE(Talk().FindRunningSequence()->buddyParticipates);
			// Only the player and the buddy speak: the buddy's own conversation.
			EXPECT_TRUE(Talk().runningBuddyConversation);

			struct Case
			{
				float distance;
				float speed;
				bool shown;
			};
			// Both limits must be met: 7 away is too far even at rest, and 5 away at speed 81 is
			// still too fast, while speed 80 is accepted. The passing case stands last, because
			// Line() reads what the box holds and an earlier success would carry over.
			for (const Case& c : std::vector<Case>{{7.0f, 0.0f, false}, {5.0f, 81.0f, false}, {5.0f, 80.0f, true}})
			{
				wisp.targetPoint = buddy.position + fpVector2{c.distance, 0.0f};
				Body(buddy).motion.velocity = {0.0f, c.speed};
				Tick();
				EXPECT_EQ(Line() == "hello", c.shown) << c.distance << " " << c.speed;
			}
		}
	}
}
