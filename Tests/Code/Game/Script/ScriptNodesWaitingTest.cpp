#include "Game/Script/ScriptNodesGame.h"

#include "Code/Game/Script/ScriptNodeTestKit.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Script/ScriptGraph.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace vek::test
{
	namespace
	{
		// feed -> node -> sink, the node's handler a stand-in with scripted
		// answers.
		template<class T>
		class Chain
		{
		public:
			Chain()
			{
				feed = &Add<FeedNode>();
				node = &Add<T>();
				sink = &Add<SinkNode>();
				graph.AddRoot(*feed);
				graph.AddConnection(*feed, *node);
				out = graph.AddConnection(*node, *sink);
				node->ReadParameters(PropertyMap{});
				node->handler = [this](ScriptNode_WithCallback&) {
					++calls;
					return answer ? answer(*node) : false;
				};
			}

			// One wave with the input as given; what the node wrote, as '1',
			// '0', or '-' when it wrote nothing in the wave.
			char Wave(bool input)
			{
				feed->value = input;
				const uint32_t generation = graph.generation;
				graph.Run(UpdateContext{0.1f, 0.0});
				const ScriptConnection& written = graph.connections.at(std::size_t(out));
				if (written.stamp != generation)
					return '-';
				return written.value ? '1' : '0';
			}

			std::string Waves(const std::string& inputs)
			{
				std::string outputs;
				for (const char input : inputs)
					outputs += Wave(input == '1');
				return outputs;
			}

			// Saves the node and loads it back into itself after its
			// parameters were read again, as a level rebuilt from its script
			// would.
			void Reload()
			{
				OutputArchive archive;
				node->Save(archive);
				node->ReadParameters(PropertyMap{});
				InputArchive in(archive.ShareBytes(), archive.GetSize());
				node->Load(in);
				EXPECT_EQ(in.GetRemaining(), 0u);
			}

			ScriptGraph graph;
			FeedNode* feed = nullptr;
			T* node = nullptr;
			SinkNode* sink = nullptr;
			int32_t out = -1;
			int calls = 0;
			std::function<bool(T&)> answer;

		private:
			template<class N>
			N& Add()
			{
				auto made = std::make_unique<N>();
				N& added = *made;
				graph.AddNode(std::move(made));
				return added;
			}
		};

		TEST(ScriptWaitingNodeTest, AwaitInputUnfrozenSaysTrueOnceInItsLifeAlsoAfterALoad)
		{
			Chain<ScriptNodeAwaitInputUnfrozen> chain;
			chain.answer = [](ScriptNodeAwaitInputUnfrozen&) { return true; };
			EXPECT_EQ(chain.Waves("0"), "0");
			EXPECT_EQ(chain.calls, 0);
			EXPECT_EQ(chain.Waves("1"), "1");
			EXPECT_EQ(chain.node->debugColor, ScriptNode_WithCallback::TrueColor);
			EXPECT_EQ(chain.Waves("101"), "000");
			chain.Reload();
			EXPECT_EQ(chain.Waves("11"), "00");
			EXPECT_EQ(chain.calls, 1);

			// Blocked at first: it goes on asking with its input gone.
			Chain<ScriptNodeAwaitInputUnfrozen> blocked;
			int free = 3;
			blocked.answer = [&free](ScriptNodeAwaitInputUnfrozen&) { return --free == 0; };
			EXPECT_EQ(blocked.Waves("1000"), "0010");
			EXPECT_EQ(blocked.calls, 3);
			// Waiting survives a load too.
			Chain<ScriptNodeAwaitInputUnfrozen> resumed;
			resumed.answer = [](ScriptNodeAwaitInputUnfrozen&) { return false; };
			resumed.Waves("1");
			resumed.Reload();
			EXPECT_TRUE(resumed.node->waiting);
			resumed.answer = [](ScriptNodeAwaitInputUnfrozen&) { return true; };
			EXPECT_EQ(resumed.Waves("0"), "1");
		}

		TEST(ScriptWaitingNodeTest, SellOresWritesOnlyWhenTheSaleIsDoneAndForgetsItOnLoad)
		{
			Chain<ScriptNodeSellOres> chain;
			chain.answer = [&chain](ScriptNodeSellOres&) { return chain.calls == 4; };
			// Idle: nothing written, the handler not asked.
			EXPECT_EQ(chain.Waves("00"), "--");
			EXPECT_EQ(chain.calls, 0);
			EXPECT_EQ(chain.Waves("10001"), "---1-");
			EXPECT_EQ(chain.calls, 5);
			// Its target ran in the one wave it was written.
			EXPECT_EQ(chain.sink->evaluations, 1);
			EXPECT_EQ(chain.node->debugColor, ScriptNode_WithCallback::TrueColor);

			Chain<ScriptNodeSellOres> saved;
			saved.answer = [](ScriptNodeSellOres&) { return false; };
			EXPECT_EQ(saved.Waves("1"), "-");
			EXPECT_TRUE(saved.node->pending);
			OutputArchive bytes;
			saved.node->Save(bytes);
			OutputArchive base;
			saved.node->WriteState(base);
			EXPECT_EQ(bytes.GetSize(), base.GetSize());
			saved.Reload();
			EXPECT_FALSE(saved.node->pending);
			saved.answer = [](ScriptNodeSellOres&) { return true; };
			EXPECT_EQ(saved.Waves("0"), "-");
			EXPECT_EQ(saved.calls, 1);
		}

		TEST(ScriptWaitingNodeTest, ZevivavMessageSaysTrueOnceWhenThePresentationEnds)
		{
			Chain<ScriptNodeZevivavMessage> chain;
			chain.answer = [&chain](ScriptNodeZevivavMessage&) { return chain.calls == 3; };
			EXPECT_EQ(chain.Waves("100000"), "001000");
			EXPECT_EQ(chain.calls, 3);
			EXPECT_FALSE(chain.node->pending);
		}

		TEST(ScriptWaitingNodeTest, ConversationAsksWhileRunningAndRunningSurvivesALoad)
		{
			// The stand-in starts a conversation when the node is not running
			// and reports its end on the fourth call.
			const auto talk = [](Chain<ScriptNodeConversation>& chain) {
				chain.answer = [&chain](ScriptNodeConversation& node) {
					if (!node.running)
					{
						node.running = true;
						return false;
					}
					if (chain.calls % 4 != 0)
						return false;
					node.running = false;
					return true;
				};
			};
			Chain<ScriptNodeConversation> once;
			talk(once);
			EXPECT_EQ(once.Waves("000"), "000");
			EXPECT_EQ(once.calls, 0);
			EXPECT_EQ(once.Waves("100000"), "000100");
			EXPECT_EQ(once.calls, 4);

			// A held input starts the conversation again in the next wave.
			Chain<ScriptNodeConversation> held;
			talk(held);
			EXPECT_EQ(held.Waves("11111"), "00010");
			EXPECT_TRUE(held.node->running);

			Chain<ScriptNodeConversation> saved;
			talk(saved);
			saved.Waves("10");
			saved.Reload();
			EXPECT_TRUE(saved.node->running);
			EXPECT_EQ(saved.Waves("000"), "010");
		}

		// The kinds that step through states: each with its finished state and
		// whether it says true once per run however often the handler does.
		template<class T>
		void CheckSequence(int32_t finished, bool once)
		{
			SCOPED_TRACE(typeid(T).name());
			Chain<T> chain;
			int starts = 0;
			int trueAnswers = 0;
			// The stand-in starts a run from idle, then says true twice and
			// finishes on the second.
			chain.answer = [&](T& node) {
				if (node.state == 0)
				{
					++starts;
					node.state = 1;
					return false;
				}
				if (++trueAnswers == 2)
					node.state = finished;
				return true;
			};
			EXPECT_EQ(chain.Waves("000"), "000");
			EXPECT_EQ(chain.calls, 0);
			// Started by one wave, on with the input false; the second true input
			// starts nothing new; finished, it is idle in the next wave.
			EXPECT_EQ(chain.Waves("10100"), once ? "01000" : "01100");
			EXPECT_EQ(starts, 1);
			EXPECT_EQ(chain.calls, 3);
			EXPECT_EQ(chain.node->state, 0);
			// A new run after the last.
			trueAnswers = 0;
			EXPECT_EQ(chain.Waves("1000"), once ? "0100" : "0110");
			EXPECT_EQ(starts, 2);
		}

		TEST(ScriptWaitingNodeTest, SequencesRunToTheEndOnceStartedAndReturnToIdle)
		{
			CheckSequence<ScriptNodeCameraTarget>(ScriptNodeCameraTarget::Finished, true);
			CheckSequence<ScriptNodeForegroundLiquid>(ScriptNodeForegroundLiquid::Finished, true);
			CheckSequence<ScriptNodePopupImage>(ScriptPopupState::Finished, false);
			CheckSequence<ScriptNodePopupMessage>(ScriptPopupState::Finished, false);
		}

		TEST(ScriptWaitingNodeTest, ASequenceResumesFromItsSavedState)
		{
			Chain<ScriptNodeCameraTarget> chain;
			chain.answer = [](ScriptNodeCameraTarget& node) {
				node.state = node.state == 0 ? 1 : node.state + 1;
				return node.state == ScriptNodeCameraTarget::Finished;
			};
			EXPECT_EQ(chain.Waves("1"), "0");
			chain.Reload();
			EXPECT_EQ(chain.node->state, 1);
			EXPECT_EQ(chain.Waves("000"), "010");
		}
	}
}
