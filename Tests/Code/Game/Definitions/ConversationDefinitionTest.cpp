/*
 * Checks how conversation XML becomes a tree of nodes: ids, conditions and common attributes
 * first, then what the separate node kinds read, report and answer about actors. The tests feed
 * element text through ReadConversation, which wraps it in a conversation, and then look at
 * root.children in document order. Where log output is checked, a LogCapture is put in scope
 * before the read, since problems are logged during parsing. Faulty content is expected to be
 * reported while the rest of the conversation is still read.
 */
#include "Game/Definitions/ConversationDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The fixed name "c" is quoted in the error text of the unknown-element test, so changing
		// it breaks that expectation. A start other than the default plays the part of a template
		// that the element is read over.
		ConversationDefinition ReadConversation(const std::string& nodes, const ConversationDefinition& start = {})
		{
			return test::ParseDefinitionOver(start, "<Conversation Name=\"c\">" + nodes + "</Conversation>");
		}

		// The text of a Speak node, "Case" for a Case.
		std::string Describe(const IConversationNode* node)
		{
			if (const auto* speak = dynamic_cast<const ConversationSpeak*>(node))
				return speak->text.ToStdString();
			// dynamic_cast gives null for a null pointer too, so a missing node or one of another
			// kind becomes "?" and shows up as a mismatch in the compared text.
			return dynamic_cast<const ConversationCase*>(node) ? "Case" : "?";
		}

		TEST(ConversationDefinition, NodeIdsAreBase36WithEveryOtherCharacterAZeroDigit)
		{
			struct Case
			{
				const char* text;
				uint32_t expected;
			};
			// The first character is the highest digit: "a1" is 10 * 36 + 1 = 361. Upper-case
			// letters and signs still take up a place but count as 0, so "A1" is 0 * 36 + 1 = 1
			// and "-5" is 5.
			const Case cases[] = {
				{"10", 36u},
				{"a1", 361u},
				{"A1", 1u},
				{"", 0u},
				{"z", 35u},
				{"-5", 5u},
				// 36^7 wraps: 78364164096 mod 2^32.
				{"10000000", 1054752768u},
			};
			for (const Case& c : cases)
				EXPECT_EQ(ParseConversationNodeId(c.text), c.expected) << '"' << c.text << '"';

			// A missing Id attribute gives the same 0 as an empty text, so an id of 0 cannot be
			// told from no id.
			EXPECT_EQ(ReadConversation("<Speak Text=\"t\"/>").root.children.at(0)->id, 0u);
			EXPECT_EQ(ReadConversation("<Speak Id=\"a1\" Text=\"t\"/>").root.children.at(0)->id, 361u);
		}

		TEST(ConversationDefinition, ConditionsSplitAtColonsAfterAnOptionalNegation)
		{
			struct Case
			{
				const char* text;
				bool negate;
				const char* keyword;
				const char* first;
				const char* second;
			};
			// A leading "!" sets negate and is cut off; at the end, as in "never!", it belongs to
			// the keyword. The rest is split into a keyword and two arguments: "a:b:c:d" gives a,
			// b and c and drops d, while "a::c" keeps the empty part, so c stays the second
			// argument.
			const Case cases[] = {
				{"answer:0", false, "answer", "0", ""},
				{"a:b:c:d", false, "a", "b", "c"},
				{"a::c", false, "a", "", "c"},
				{"!", true, "", "", ""},
				{"!quest_completed:q1", true, "quest_completed", "q1", ""},
				{"", false, "", "", ""},
				{"never!", false, "never!", "", ""},
			};
			for (const Case& c : cases)
			{
				const ConversationCondition condition = ParseConversationCondition(c.text);
				EXPECT_EQ(condition.negate, c.negate) << '"' << c.text << '"';
				EXPECT_STREQ(condition.keyword.c_str(), c.keyword) << '"' << c.text << '"';
				EXPECT_EQ(condition.arguments[0], c.first) << '"' << c.text << '"';
				EXPECT_EQ(condition.arguments[1], c.second) << '"' << c.text << '"';
			}

			const ConversationDefinition read =
				ReadConversation("<Speak If=\"!first_time\" Label=\"start\" IsAdvertised=\"true\" Text=\"t\"/><Speak Text=\"u\"/>");
			const IConversationNode& marked = *read.root.children.at(0);
			EXPECT_TRUE(marked.condition.negate);
			EXPECT_STREQ(marked.condition.keyword.c_str(), "first_time");
			EXPECT_STREQ(marked.label.c_str(), "start");
			EXPECT_TRUE(marked.advertised);
			const IConversationNode& plain = *read.root.children.at(1);
			EXPECT_FALSE(plain.condition.negate);
			EXPECT_TRUE(plain.condition.keyword.empty());
			EXPECT_TRUE(plain.label.empty());
			EXPECT_FALSE(plain.advertised);
		}

		TEST(ConversationDefinition, NodeKindsAreRegisteredOnceAndNamesAreNeverReplaced)
		{
			// Reading twice before counting shows that parsing does not make the registry grow.
			// The 12 is also the length of the name list at the end of this test, so a new node
			// kind means changing both.
			ReadConversation("");
			ReadConversation("");
			EXPECT_EQ(ConversationNodeRegistry::Size(), 12u);

			// Registering a taken name is refused with false and the first factory stays. The
			// offered factory makes a Wait node, so the cast to ConversationSpeak below would fail
			// if it had replaced the old one.
			EXPECT_FALSE(ConversationNodeRegistry::Register(
				"Speak", [] { return std::unique_ptr<IConversationNode>(std::make_unique<ConversationWait>()); }));
			EXPECT_EQ(ConversationNodeRegistry::Size(), 12u);
			EXPECT_NE(dynamic_cast<ConversationSpeak*>(ConversationDefinition::CreateNode("Speak").get()), nullptr);
			// Names are matched with their case, and an unknown one gives null, not a default
			// node.
			EXPECT_EQ(ConversationDefinition::CreateNode("speak"), nullptr);

			for (const char* kind : {"Case", "Speak", "Ask", "Wait", "Face", "Animate", "Script", "BeginQuest",
					 "CompleteQuest", "PlaySound", "PlayQuake", "Jump"})
				EXPECT_NE(ConversationDefinition::CreateNode(kind), nullptr) << kind;
		}

		TEST(ConversationDefinition, ATemplateGivesNoNodesAndNoCommonAttributes)
		{
			// The base needs an id, a label and a child of its own; with an empty base the checks
			// on the copy would pass even if these were inherited.
			const ConversationDefinition base =
				test::ParseDefinition<ConversationDefinition>("<Conversation Name=\"base\" Id=\"5\" Label=\"l\">"
															  "<Speak Text=\"t\"/></Conversation>");
			ASSERT_EQ(base.root.children.size(), 1u);

			const ConversationDefinition copy = ReadConversation("", base);
			EXPECT_TRUE(copy.root.children.empty());
			EXPECT_EQ(copy.root.id, 0u);
			EXPECT_TRUE(copy.root.label.empty());

			const ConversationDefinition own = ReadConversation("<Speak Text=\"u\"/>", base);
			ASSERT_EQ(own.root.children.size(), 1u);
			EXPECT_EQ(Describe(own.root.children[0].get()), "u");
		}

		TEST(ConversationDefinition, CollectNodesListsNestedCasesBeforeTheirNodes)
		{
			const ConversationDefinition read = ReadConversation(
				"<Speak Text=\"A\"/>"
				"<Case><Speak Text=\"B\"/><Speak Speaker=\"buddy\" Text=\"C\"/></Case>"
				"<!-- a comment is no node -->"
				"<Speak Text=\"D\"/>");
			std::vector<IConversationNode*> nodes;
			// The walk goes depth first, a Case before its content, and leaves out the root
			// itself. The pointers refer to nodes owned by read, so the list is usable only as
			// long as read lives.
			read.root.CollectNodes(nodes);
			std::vector<std::string> order;
			for (const IConversationNode* node : nodes)
				order.push_back(Describe(node));
			EXPECT_EQ(order, (std::vector<std::string>{"A", "Case", "B", "C", "D"}));

			// C is the line with the speaker "buddy" and sits inside the Case, so both the Case
			// and the root have to take their children into account to answer true.
			EXPECT_TRUE(read.root.InvolvesActor("buddy"));
			EXPECT_TRUE(nodes[1]->InvolvesActor("buddy"));
			EXPECT_FALSE(read.root.InvolvesActor("player"));
		}

		TEST(ConversationDefinition, AnElementWithoutChildrenHasAnEmptyRoot)
		{
			EXPECT_TRUE(ReadConversation("").root.children.empty());
			EXPECT_TRUE(static_cast<const ConversationCase&>(*ReadConversation("<Case/>").root.children.at(0))
							.children.empty());
		}

		TEST(ConversationDefinition, AnUnknownElementIsReportedWithItsConversationAndSkipped)
		{
			test::LogCapture log;
			const ConversationDefinition read =
				ReadConversation("<Speak Text=\"A\"/><Case><Dance/></Case><Speak Text=\"B\"/>");
			EXPECT_EQ(log.Problems(),
				(std::vector<std::string>{"ERROR: Unknown conversation node 'Dance' in conversation 'c'\n"}));
			// The Case with the unknown child stays, merely empty, and the Speak after it is still
			// read: only the Dance element is lost.
			ASSERT_EQ(read.root.children.size(), 3u);
			EXPECT_TRUE(static_cast<const ConversationCase&>(*read.root.children[1]).children.empty());
		}

		TEST(ConversationNodeKinds, OptionsAreCutAtCommasAndTrimmedWithEmptyPartsKept)
		{
			struct Case
			{
				const char* attribute;
				std::vector<std::string> expected;
			};
			// An empty or missing attribute still gives one empty option, not an empty list. In "
			// a ,b,, c" the blanks around the names go, but the gap between the two commas stays
			// as a third, empty option.
			const Case cases[] = {
				{" Options=\"yes, no\"", {"yes", "no"}},
				{" Options=\", no\"", {"", "no"}},
				{" Options=\"\"", {""}},
				{"", {""}},
				{" Options=\" a ,b,, c\"", {"a", "b", "", "c"}},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const ConversationDefinition read =
					ReadConversation(std::string("<Ask Speaker=\"s\" Text=\"t\"") + c.attribute + "/>");
				std::vector<std::string> options;
				for (const mapped_const_string_ref& option :
					static_cast<const ConversationAsk&>(*read.root.children.at(0)).options)
					options.push_back(option.ToStdString());
				EXPECT_EQ(options, c.expected) << c.attribute;
				EXPECT_TRUE(log.Problems().empty()) << c.attribute;
			}
		}

		TEST(ConversationNodeKinds, KindsReadTheirAttributes)
		{
			const ConversationDefinition read = ReadConversation(
				"<Speak Speaker=\"s\" Text=\"t\" StyleOverride=\"loud\" SpeakerNameOverride=\"n\"/>"
				"<Ask Speaker=\"s\" Text=\"t\" StyleOverride=\"quiet\" SpeakerNameOverride=\"m\" IsShop=\"true\""
				" QuickSelection=\"1\"/>"
				"<Wait Seconds=\" 2.5\"/>"
				"<Face Actor=\"a\" Towards=\"left\"/>"
				"<Animate Actor=\"a\" Input=\"wave\" InputValue=\"true\"/>"
				"<Script Trigger=\"go\" Skippable=\"true\"/>"
				"<BeginQuest QuestName=\"q1\"/>"
				"<CompleteQuest QuestName=\"q2\"/>"
				"<PlaySound Cue=\"ding\" OnEntity=\"a\"/>"
				"<PlayQuake QuakeId=\"big\"/>"
				"<Jump TargetConversation=\"other\" TargetLabel=\"end\"/>");
			const auto& nodes = read.root.children;
			ASSERT_EQ(nodes.size(), 11u);

			// The reference form of dynamic_cast throws on a wrong type, so these lines also check
			// that each element made its own kind, in document order.
			const auto& speak = dynamic_cast<const ConversationSpeak&>(*nodes[0]);
			EXPECT_STREQ(speak.styleOverride.c_str(), "loud");
			EXPECT_STREQ(speak.speakerNameOverride.c_str(), "n");
			const auto& ask = dynamic_cast<const ConversationAsk&>(*nodes[1]);
			EXPECT_STREQ(ask.styleOverride.c_str(), "quiet");
			EXPECT_STREQ(ask.speakerNameOverride.c_str(), "m");
			EXPECT_TRUE(ask.isShop);
			EXPECT_TRUE(ask.quickSelection);
			EXPECT_FLOAT_EQ(dynamic_cast<const ConversationWait&>(*nodes[2]).seconds, 2.5f);
			EXPECT_STREQ(dynamic_cast<const ConversationFace&>(*nodes[3]).towards.c_str(), "left");
			const auto& animate = dynamic_cast<const ConversationAnimate&>(*nodes[4]);
			EXPECT_STREQ(animate.input.c_str(), "wave");
			EXPECT_TRUE(animate.inputValue);
			const auto& script = dynamic_cast<const ConversationScript&>(*nodes[5]);
			EXPECT_STREQ(script.trigger.c_str(), "go");
			EXPECT_TRUE(script.skippable);
			EXPECT_STREQ(dynamic_cast<const ConversationBeginQuest&>(*nodes[6]).questName.c_str(), "q1");
			EXPECT_STREQ(dynamic_cast<const ConversationCompleteQuest&>(*nodes[7]).questName.c_str(), "q2");
			EXPECT_STREQ(dynamic_cast<const ConversationPlaySound&>(*nodes[8]).cue.c_str(), "ding");
			EXPECT_STREQ(dynamic_cast<const ConversationPlayQuake&>(*nodes[9]).quakeId.c_str(), "big");
			const auto& jump = dynamic_cast<const ConversationJump&>(*nodes[10]);
			EXPECT_STREQ(jump.targetConversation.c_str(), "other");
			EXPECT_STREQ(jump.targetLabel.c_str(), "end");
		}

		TEST(ConversationNodeKinds, MissingNamesAreReportedInOrderAndTheNodeStays)
		{
			struct Case
			{
				const char* node;
				std::vector<std::string> errors;
			};
			// Order matters in the lists: the speaker or actor is reported before the text, input
			// or target. A Speak without a speaker and a Jump without a label are accepted in
			// silence.
			const Case cases[] = {
				{"<Speak Speaker=\"s\"/>", {"Text empty in Speak conversation node"}},
				{"<Speak Text=\"t\"/>", {}},
				{"<Ask/>", {"Speaker empty in Ask conversation node", "Text empty in Ask conversation node"}},
				{"<Ask Speaker=\"s\"/>", {"Text empty in Ask conversation node"}},
				{"<Wait Seconds=\" 2.5\"/>", {}},
				{"<Wait Seconds=\"-1\"/>", {"Seconds negative in Wait conversation node"}},
				{"<Face/>", {"Actor empty in Face conversation node", "Towards empty in Face conversation node"}},
				{"<Animate/>", {"Actor empty in Animate conversation node", "Input empty in Animate conversation node"}},
				{"<Script/>", {"Trigger empty in Script conversation node"}},
				{"<BeginQuest/>", {"QuestName empty in BeginQuest conversation node"}},
				{"<CompleteQuest/>", {"QuestName empty in CompleteQuest conversation node"}},
				{"<PlaySound OnEntity=\"a\"/>", {"Cue empty in PlaySound conversation node"}},
				{"<PlayQuake/>", {"QuakeId empty in PlayQuake conversation node"}},
				{"<Jump TargetLabel=\"l\"/>", {"TargetConversation empty in Jump conversation node"}},
				{"<Jump TargetConversation=\"other\"/>", {}},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				// This sink is built on log's handler, so it has to be declared after log;
				// destruction in reverse order then ends it first. With the "%2%" format a
				// recorded line is expected to be just the source file name, which the loop below
				// compares.
				test::RecordingLogSink sources(log.Handler(), LogHandler::LevelWarning, "%2%");
				const ConversationDefinition read = ReadConversation(c.node);
				std::vector<std::string> expected;
				for (const std::string& error : c.errors)
					expected.push_back("ERROR: " + error + "\n");
				EXPECT_EQ(log.Problems(), expected) << c.node;
				EXPECT_EQ(sources.Count(), c.errors.size()) << c.node;
				for (const std::string& source : sources.Lines())
					EXPECT_EQ(source, "ConversationDefinition.cpp") << c.node;
				EXPECT_EQ(read.root.children.size(), 1u) << c.node;
			}

			// The negative time is reported but not clamped or replaced, so code that uses seconds
			// still meets -1.
			const ConversationDefinition negative = ReadConversation("<Wait Seconds=\"-1\"/>");
			EXPECT_FLOAT_EQ(static_cast<const ConversationWait&>(*negative.root.children.at(0)).seconds, -1.0f);
		}

		TEST(ConversationNodeKinds, OnlySpeakersActorsAndANamedSoundEntityInvolveAnActor)
		{
			struct Case
			{
				const char* node;
				const char* actor;
				bool involved;
			};
			// Names are compared whole, so "bo" does not match "bob". An empty speaker matches an
			// empty actor name, but an empty or missing OnEntity does not. Face answers for Actor
			// and not for Towards; quest names, triggers and jump targets do not count.
			const Case cases[] = {
				{"<Speak Speaker=\"bob\" Text=\"t\"/>", "bob", true},
				{"<Speak Speaker=\"bob\" Text=\"t\"/>", "bo", false},
				{"<Speak Text=\"t\"/>", "", true},
				{"<Ask Speaker=\"bob\" Text=\"t\"/>", "bob", true},
				{"<Face Actor=\"bob\" Towards=\"ann\"/>", "bob", true},
				{"<Face Actor=\"bob\" Towards=\"ann\"/>", "ann", false},
				{"<Animate Actor=\"bob\" Input=\"i\"/>", "bob", true},
				{"<PlaySound Cue=\"c\" OnEntity=\"bob\"/>", "bob", true},
				{"<PlaySound Cue=\"c\" OnEntity=\"\"/>", "", false},
				{"<PlaySound Cue=\"c\"/>", "", false},
				{"<Script Trigger=\"bob\"/>", "bob", false},
				{"<BeginQuest QuestName=\"bob\"/>", "bob", false},
				{"<Jump TargetConversation=\"bob\" TargetLabel=\"bob\"/>", "bob", false},
				{"<Wait/>", "", false},
			};
			for (const Case& c : cases)
			{
				test::LogCapture quiet;
				EXPECT_EQ(ReadConversation(c.node).root.children.at(0)->InvolvesActor(c.actor), c.involved)
					<< c.node << " / \"" << c.actor << '"';
			}
		}
	}
}
