/*
 * Runs script node kinds, made by name, through small graphs and compares what they signal with
 * short strings such as "1.1.". KindRig builds the graph: pattern roots feed the node under test,
 * that node feeds sinks, and Run turns the sinks' records into one character a wave. Other tests
 * carry a node's or a graph's state through an archive into a fresh one. The settings tests work
 * on a handler that their fixture installs as the shared instance for as long as a test lasts.
 */
#include "Common/Script/FrameworkScriptNodes.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Script/ScriptGraphState.h"
#include "Common/Script/ScriptNodeAlternate.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Common/Script/ScriptNodesLogic.h"
#include "Common/Script/ScriptNodesTimed.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Framework/Code/Common/Script/ScriptTestNodes.h"
#include "Support/ArchiveBytes.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		using Params = std::vector<std::pair<const char*, const char*>>;

		// Values go in as text, numbers and booleans included: {"Times", "1"} is stored as a text
		// Variant, so the node's own ReadParameters has to convert it.
		PropertyMap MakeProperties(const Params& params)
		{
			PropertyMap properties;
			for (const auto& [key, value] : params)
				properties.Set(key, Variant(value));
			return properties;
		}

		// One node of a kind fed by pattern roots (one per input), with a sink on
		// its outputs, or for Alternate a sink on each of the ports named.
		class KindRig
		{
		public:
			// Sources are added before the probed node and sinks after it, and connections follow
			// the same order. Two rigs of the same shape therefore give their connections the same
			// indexes, which the tests that load one rig's state into another depend on.
			KindRig(const char* kind, const Params& params, const std::vector<std::string>& inputs,
				const char* ports = "")
			{
				// Runs again for each rig in the process, so registering has to bear being
				// repeated.
				RegisterFrameworkScriptNodes();
				std::vector<ScriptNode*> sources;
				for (const std::string& pattern : inputs)
				{
					ScriptNode& source = test::AddNode<test::PatternNode>(graph, pattern);
					graph.AddRoot(source);
					sources.push_back(&source);
				}
				std::unique_ptr<ScriptNode> made = CreateScriptNode(kind);
				// Taken before the move below, which empties the unique_ptr. The graph owns the
				// node from then on, and this pointer is good for as long as the rig's graph
				// lives.
				node = made.get();
				graph.AddNode(std::move(made));
				// The warning about an unknown setting quotes this name, so the text expected
				// there changes with it.
				node->name = "probe";
				node->ReadParameters(MakeProperties(params));
				for (ScriptNode* source : sources)
					graph.AddConnection(*source, *node);
				// Alternate picks an output by its port lists, so a plain connection is not enough
				// for it: the connection's index must also be entered under a port. With no ports
				// named the loop adds no sink at all.
				if (auto* alternate = dynamic_cast<ScriptNodeAlternate*>(node))
					for (const char* port = ports; *port; ++port)
					{
						test::SinkNode& sink = test::AddNode<test::SinkNode>(graph);
						// Digits count from 1 and ports from 0, so '3' fills ports[2]. Only '1' to
						// '4' may be passed, as nothing here checks the range.
						alternate->ports[std::size_t(*port - '1')].push_back(graph.AddConnection(*node, sink));
						sinks.push_back({*port, &sink});
					}
				else
				{
					test::SinkNode& sink = test::AddNode<test::SinkNode>(graph);
					graph.AddConnection(*node, sink);
					sinks.push_back({'1', &sink});
				}
			}

			// Per wave the sink that saw true, '.' for none.
			std::string Run(int waves, float dt)
			{
				std::string seen;
				for (int wave = 0; wave < waves; ++wave)
				{
					graph.Run(UpdateContext{dt, 0.0});
					char c = '.';
					// A sink the wave did not reach keeps its old lastTrue. The graph raises its
					// generation after a wave, so a sink evaluated in the wave just run carries
					// generation - 1; without this test an old true would be reported again.
					for (const auto& [digit, sink] : sinks)
						if (sink->lastGeneration == graph.generation - 1 && sink->lastTrue)
							c = digit;
					seen += c;
				}
				return seen;
			}

			ScriptGraph graph;
			ScriptNode* node = nullptr;
			std::vector<std::pair<char, test::SinkNode*>> sinks;
		};

		// Delay of 0.5 on "1000" shows how time is counted: the input's own wave brings 0.25, the
		// next one 0.5, so the signal comes in the second wave. On "11000" the second input starts
		// the count anew and the signal moves to the third wave. A Cooldown of 1 takes four waves,
		// hence "1...1...1.".
		TEST(FrameworkScriptNodesTest, KindsSignalByTheirRules)
		{
			struct Case
			{
				const char* name;
				const char* kind;
				Params params;
				std::vector<std::string> inputs;
				int waves;
				// One character a wave, so its length must equal waves. For Alternate the
				// character is the digit of the port that signalled, for other kinds '1'.
				const char* expected;
				const char* ports = "";
				// A quarter has an exact binary form, so sums such as 0.25 + 0.25 meet a period of
				// 0.5 or 1 exactly, in the very wave expected.
				float dt = 0.25f;
			};
			// Start counts from 0 while the expected digits count from 1: a Start of 2 begins at
			// '3', and -3 wraps over the four outputs to 1, which is '2'. With SkipEmpty off and
			// port 2 unconnected, the second input is used up with no signal, giving "1.341.".
			// Toggle signals its state in waves without input too, so "1010" gives "11..": on,
			// still on, off, still off. Xor goes by an odd count: three trues pass, two do not.
			const Case cases[] = {
				{"And passes its one input", "And", {}, {"1010"}, 4, "1.1."},
				{"And needs every input", "And", {}, {"1100", "1010"}, 4, "1..."},
				{"Or needs one input", "Or", {}, {"1100", "1010"}, 4, "111."},
				{"Not is true only when both are false", "Not", {}, {"1100", "1010"}, 4, "...1"},
				{"Xor of three trues is true", "Xor", {}, {"110", "110", "100"}, 3, "1.."},
				{"Once fires once on a lasting input", "Once", {}, {"0111"}, 4, ".1.."},
				{"Alternate once through four outputs", "Alternate", {{"Times", "1"}}, {"111111"}, 6, "1234..",
					"1234"},
				{"Alternate forever", "Alternate", {}, {"1111111111"}, 10, "1234123412", "1234"},
				{"Alternate starts where told", "Alternate", {{"Start", "2"}}, {"111"}, 3, "341", "1234"},
				{"Alternate reduces a start outside the outputs", "Alternate", {{"Start", "-3"}}, {"11"}, 2, "23",
					"1234"},
				{"Alternate skips to its only output", "Alternate", {}, {"1111"}, 4, "3333", "3"},
				{"Alternate without skipping swallows the empty output", "Alternate", {{"SkipEmpty", "false"}},
					{"111111"}, 6, "1.341.", "134"},
				{"Delay passes once, its input's wave counted", "Delay", {{"Delay", "0.5"}}, {"1000"}, 4, ".1.."},
				{"Delay restarts on a new input", "Delay", {{"Delay", "0.5"}}, {"11000"}, 5, "..1.."},
				{"Delay of 0 never passes", "Delay", {{"Delay", "0"}}, {"1111"}, 4, "...."},
				{"Delay below 0 never passes", "Delay", {{"Delay", "-1"}}, {"1111"}, 4, "...."},
				{"Cooldown passes at once, then a whole period later", "Cooldown", {{"Cooldown", "1"}},
					{"1111111111"}, 10, "1...1...1."},
				{"Cooldown passes one input after a quiet stretch", "Cooldown", {{"Cooldown", "1"}},
					{"1000000000001111111"}, 19, "1...........1...1.."},
				{"Cooldown start counts from the first input", "Cooldown",
					{{"Start", "0.5"}, {"NeedStartSignal", "true"}}, {"0001111"}, 7, "....1.."},
				{"Cooldown start counts from creation", "Cooldown", {{"Start", "0.5"}}, {"0001111"}, 7, "...1..."},
				{"Toggle flips on every input", "Toggle", {}, {"1010"}, 4, "11.."},
				{"Toggle not toggleable flips once", "Toggle", {{"Toggleable", "false"}}, {"10100"}, 5, "11111"},
				{"Toggle starts on", "Toggle", {{"On", "true"}}, {"0100"}, 4, "1..."},
				{"Always three times", "Always", {{"Trigger Count", "3"}}, {}, 5, "111.."},
				{"Always forever", "Always", {}, {}, 4, "1111"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				// A new rig for each case, so no counter, timer or pattern position carries over
				// to the next.
				KindRig rig(c.kind, c.params, c.inputs, c.ports);
				EXPECT_EQ(rig.Run(c.waves, c.dt), c.expected);
			}
		}

		TEST(FrameworkScriptNodesTest, AlternateWithNothingConnectedSpendsItselfOnItsFirstInput)
		{
			KindRig rig("Alternate", {}, {"0111"});
			auto& alternate = static_cast<ScriptNodeAlternate&>(*rig.node);
			rig.Run(1, 0.25f);
			// A count of 0 does not mean used up: without Times the node alternates forever, as
			// the table above shows. That is why running out has a value of its own, Spent, which
			// only the second wave, the first with a true input, brings about.
			EXPECT_EQ(alternate.cyclesLeft, 0);
			rig.Run(1, 0.25f);
			EXPECT_EQ(alternate.cyclesLeft, ScriptNodeAlternate::Spent);
		}

		// Every kind's state, saved after a few waves, loads into a fresh node of
		// its kind and saves again to the same bytes.
		TEST(FrameworkScriptNodesTest, SavedStatesReadBackWhole)
		{
			const char* kinds[] = {"Once", "Alternate", "And", "Or", "Not", "Xor", "Comment", "Delay", "Cooldown",
				"SettingSet", "SettingIncrease", "SettingEquals", "Always", "Toggle"};
			test::LogCapture log;
			for (const char* kind : kinds)
			{
				SCOPED_TRACE(kind);
				// One parameter set serves all the kinds in the list, and the ports matter to
				// Alternate alone. "101" gives the kinds both true and false waves, so counters
				// and timers can have moved from their defaults before the save.
				KindRig rig(kind, {{"Comment", "note"}, {"Setting", "S"}, {"Value", "v"}, {"Delay", "3"}}, {"101"},
					"24");
				rig.Run(3, 0.25f);
				OutputArchive out;
				rig.node->Save(out);
				const std::unique_ptr<ScriptNode> back = CreateScriptNode(kind);
				InputArchive in = test::ArchiveOf(test::BytesOf(out));
				back->Load(in);
				// Nothing left over shows that Load takes as many bytes as Save wrote; equal bytes
				// alone would not reveal a field that both sides skip on the second trip.
				EXPECT_EQ(in.GetRemaining(), 0u);
				OutputArchive again;
				back->Save(again);
				EXPECT_EQ(test::BytesOf(again), test::BytesOf(out));
			}
		}

		TEST(FrameworkScriptNodesTest, OnceStaysFiredAfterReload)
		{
			KindRig fired("Once", {}, {"1"});
			EXPECT_EQ(fired.Run(1, 0.25f), "1");
			OutputArchive out;
			fired.node->Save(out);

			// The same shape as the first rig, because Load also replaces the node's connection
			// indexes, and these must point at the matching connections here.
			KindRig reloaded("Once", {}, {"111"});
			InputArchive in = test::ArchiveOf(test::BytesOf(out));
			reloaded.node->Load(in);
			EXPECT_EQ(reloaded.Run(3, 0.25f), "...");
		}

		// A level's graph is built again from its patches before its saved
		// state comes back: every node takes its own record, but only when the
		// saved kinds are the rebuilt graph's, node for node.
		TEST(FrameworkScriptNodesTest, AGraphsStateReturnsIntoTheGraphBuiltAgain)
		{
			KindRig saved("Toggle", {}, {"1"});
			EXPECT_EQ(saved.Run(1, 0.25f), "1");
			OutputArchive out;
			WriteScriptGraphState(&saved.graph, out);
			const test::Bytes bytes = test::BytesOf(out);

			// The pattern holds no true input, so the signals expected below can come only from
			// the loaded state.
			KindRig rebuilt("Toggle", {}, {"0000"});
			InputArchive in = test::ArchiveOf(bytes);
			EXPECT_TRUE(LoadScriptGraphState(rebuilt.graph, ReadScriptGraphState(in)));
			EXPECT_EQ(in.GetRemaining(), 0u);
			EXPECT_EQ(rebuilt.Run(4, 0.25f), "1111") << "the toggle stays on";

			KindRig changed("Once", {}, {"1"});
			InputArchive again = test::ArchiveOf(bytes);
			// Reading works, since the bytes are whole; it is the load that refuses, as the saved
			// kind is Toggle and this node is Once. The run after it shows that the refusal left
			// the node able to fire.
			EXPECT_FALSE(LoadScriptGraphState(changed.graph, ReadScriptGraphState(again)));
			EXPECT_EQ(changed.Run(1, 0.25f), "1") << "a changed graph starts fresh";

			OutputArchive none;
			WriteScriptGraphState(nullptr, none);
			InputArchive empty = test::ArchiveOf(test::BytesOf(none));
			EXPECT_FALSE(LoadScriptGraphState(rebuilt.graph, ReadScriptGraphState(empty)));

			// The casts give all three list elements the type of bytes.size() - 1, without which
			// the braced list would not compile. Reading is a step apart from loading, so cut data
			// throws before any graph is involved.
			for (const std::size_t cut : {std::size_t(3), std::size_t(8), bytes.size() - 1})
			{
				SCOPED_TRACE(cut);
				InputArchive damaged = test::ArchiveOf(test::Bytes(bytes.begin(), bytes.begin() + cut));
				EXPECT_THROW(ReadScriptGraphState(damaged), InputArchive::CorruptData);
			}
		}

		TEST(FrameworkScriptNodesTest, CooldownStatesOfEveryVersion)
		{
			ScriptNodeCooldown saved;
			saved.remaining = 0.5f;
			saved.cooldown = 2.0f;
			saved.waitForStart = false;
			OutputArchive out;
			saved.Save(out);
			const test::Bytes current = test::BytesOf(out);
			// The fields behind the base chunk: version, two floats, the bool.
			const std::size_t versionAt = current.size() - 10;
			ASSERT_EQ(current[versionAt], ScriptNodeCooldown::Version);

			// Version 0 ends before the bool, so the last byte goes as well as the version
			// changing. The version's offset still holds, because bytes are dropped only behind
			// it.
			test::Bytes older(current.begin(), current.end() - 1);
			older[versionAt] = 0;
			test::Bytes newer = current;
			newer[versionAt] = 2;
			test::Bytes badBool = current;
			badBool.back() = 2;

			struct Case
			{
				const char* name;
				test::Bytes bytes;
				const char* error;
				bool waitForStart;
			};
			const Case cases[] = {
				{"version 1 reads the flag", current, "", false},
				{"version 0 keeps the parameters' flag", older, "", true},
				{"version 2 is newer", newer, "Invalid version", true},
				{"bool byte of 2", badBool, "Invalid bool value", true},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				ScriptNodeCooldown node;
				// Sets the flag to true, the opposite of the saved false, so the check at the end
				// can tell a flag that was read from one that was left alone.
				node.ReadParameters(MakeProperties({{"NeedStartSignal", "true"}}));
				InputArchive in = test::ArchiveOf(c.bytes);
				std::string error;
				try
				{
					node.Load(in);
				}
				catch (const InputArchive::CorruptData& e)
				{
					error = e.what();
				}
				EXPECT_EQ(error, c.error);
				// A load that fails at the bool has already passed the two floats, so their values
				// are checked only after a load without error.
				if (error.empty())
				{
					EXPECT_EQ(node.remaining, 0.5f);
					EXPECT_EQ(node.cooldown, 2.0f);
				}
				EXPECT_EQ(node.waitForStart, c.waitForStart);
			}
		}

		class SettingsNodesTest : public ::testing::Test
		{
		protected:
			SettingsNodesTest()
			{
				SettingsHandler::SetInstance(&settings);
				settings.Register("Count", "", Variant(int32_t(4)), SettingsHandler::Temporary, SettingsHandler::Internal);
				settings.Register("Name", "", Variant("alpha"), SettingsHandler::Temporary, SettingsHandler::Internal);
				settings.Register("Unset", "", Variant(), SettingsHandler::Temporary, SettingsHandler::Internal);
			}
			// The body runs before the members are destroyed, so the shared pointer is cleared
			// while settings still exists.
			~SettingsNodesTest() override { SettingsHandler::SetInstance(nullptr); }

			// Declared before settings, so it is built first and destroyed last, and catches
			// messages for the whole life of the handler.
			test::LogCapture log;
			SettingsHandler settings;
		};

		TEST_F(SettingsNodesTest, SettingsNodesReadSetAndCompare)
		{
			struct Case
			{
				const char* name;
				const char* kind;
				Params params;
				const char* expected;
				const char* setting;
				const char* valueAfter;
			};
			// The cases share one handler and run in order. Values are compared as text, so the
			// integer 4 raised by one is expected as "5".
			const Case cases[] = {
				{"increase an integer", "SettingIncrease", {{"Setting", "Count"}}, "1", "Count", "5"},
				{"equal text", "SettingEquals", {{"Setting", "Name"}, {"Value", "alpha"}}, "1", "Name", "alpha"},
				{"other text", "SettingEquals", {{"Setting", "Name"}, {"Value", "beta"}}, ".", "Name", "alpha"},
				{"no value equals the empty text", "SettingEquals", {{"Setting", "Unset"}}, "1", "Unset", ""},
				{"no value equals nothing else", "SettingEquals", {{"Setting", "Unset"}, {"Value", "x"}}, ".", "Unset",
					""},
				// Last: the cases before it compare the value it changes.
				{"set a text", "SettingSet", {{"Setting", "Name"}, {"Value", "beta"}}, "1", "Name", "beta"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				KindRig rig(c.kind, c.params, {"1"});
				EXPECT_EQ(rig.Run(1, 0.25f), c.expected);
				EXPECT_EQ(settings.GetString(c.setting), c.valueAfter);
			}
			EXPECT_TRUE(log.Problems().empty());
		}

		TEST_F(SettingsNodesTest, UnknownSettingIsReportedAndLeftAlone)
		{
			struct Case
			{
				const char* kind;
				const char* expected;
			};
			// Setting and increasing pass their input on even when the setting is missing; the
			// comparison counts as false.
			const Case cases[] = {{"SettingSet", "1"}, {"SettingIncrease", "1"}, {"SettingEquals", "."}};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.kind);
				// One capture serves all the cases, and the check below expects exactly one line,
				// so earlier warnings must go first.
				log.Sink().Clear();
				KindRig rig(c.kind, {{"Setting", "Missing"}, {"Value", ""}}, {"1"});
				EXPECT_EQ(rig.Run(1, 0.25f), c.expected);
				EXPECT_EQ(log.Lines(), std::vector<std::string>{
					"WARNING: Can't find Setting \"Missing\" for script node: probe\n"});
				EXPECT_FALSE(settings.Exists("Missing"));
			}
		}

		TEST_F(SettingsNodesTest, CommentLogsItsTextOnAnInput)
		{
			// Only the middle wave has a true input, so a single log line shows that waves without
			// one stay silent.
			KindRig rig("Comment", {{"Comment", "the gate opened"}}, {"010"});
			EXPECT_EQ(rig.Run(3, 0.25f), ".1.");
			EXPECT_EQ(log.Lines(), std::vector<std::string>{"INFO: the gate opened\n"});
		}
	}
}
