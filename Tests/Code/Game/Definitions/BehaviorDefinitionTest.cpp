/*
 * Parses Behavior records and checks the programs their trees compile to. A program holds a list
 * of nodes, each with its parent, children and an offset into the program's shared data, where the
 * node's template begins with its kind. Program 0 is the main tree, and the child of each Event
 * becomes a further program that the Event refers to by index. Names of programs derive from the
 * record's name, so the tests set that name before they parse.
 */
#include "Game/Definitions/BehaviorDefinition.h"

#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		TEST(BehaviorDefinitionTest, AttributesAreReadOnlyWhenPresent)
		{
			BehaviorDefinition start;
			EXPECT_EQ(start.stackSize, 90);
			EXPECT_FALSE(start.persistent);
			BehaviorDefinition templateRecord;
			templateRecord.stackSize = 64;
			templateRecord.persistent = true;

			const struct
			{
				const char* xml;
				// A reference, not a copy: start and templateRecord must outlive the table.
				const BehaviorDefinition& over;
				int32_t stackSize;
				bool persistent;
			} cases[] = {
				{"<Behavior/>", start, 90, false},
				{"<Behavior StackSize='40'/>", start, 40, false},
				{"<Behavior Persistent='1'/>", start, 90, true},
				{"<Behavior Persistent=' true'/>", start, 90, true},
				{"<Behavior Persistent='T'/>", start, 90, true},
				{"<Behavior Persistent='yes'/>", start, 90, false},
				{"<Behavior Persistent=''/>", start, 90, false},
				{"<Behavior/>", templateRecord, 64, true},
				{"<Behavior StackSize='120'/>", templateRecord, 120, true},
				{"<Behavior Persistent='false'/>", templateRecord, 64, false},
			};
			for (const auto& c : cases)
			{
				const BehaviorDefinition record = test::ParseDefinitionOver(c.over, c.xml);
				EXPECT_EQ(record.stackSize, c.stackSize) << c.xml;
				EXPECT_EQ(record.persistent, c.persistent) << c.xml;
			}
		}

		// The name is set before the parse because both the program set and its main program take
		// it from the record. Even an empty Behavior gets one main program.
		TEST(BehaviorDefinitionTest, MainProgramIsNamedAfterTheBehaviour)
		{
			BehaviorDefinition record;
			record.name = InternString("bdt_guard");
			test::ParseInto(record, "<Behavior/>");
			EXPECT_EQ(record.programSet.name, "bdt_guard");
			ASSERT_EQ(record.programSet.programs.size(), 1u);
			EXPECT_EQ(record.programSet.programs[0].name, "bdt_guard");

			// A copy of a template keeps the template's main program alone.
			BehaviorDefinition copy = record;
			// Stands in for an event handler program of the template. Parsing the copy must drop
			// it, leaving one program, and rename the set.
			copy.programSet.programs.push_back({"bdt_guardEvent", {}, {}});
			copy.name = InternString("bdt_captain");
			test::ParseInto(copy, "<Behavior/>");
			EXPECT_EQ(copy.programSet.name, "bdt_captain");
			ASSERT_EQ(copy.programSet.programs.size(), 1u);
		}
	
		// Compiles a record under the fixed name "b", which is why handler programs in these tests
		// are called "bEvent" and "bEventEvent".
		BehaviorDefinition Compiled(const std::string& xml)
		{
			BehaviorDefinition record;
			record.name = InternString("b");
			test::ParseInto(record, xml.c_str());
			return record;
		}

		// Lists the node kinds in node order, read from the first data element of each node's
		// template. Comparing this list checks the tree's shape and the data offsets together.
		std::vector<int32_t> Kinds(const BehaviorProgram& program)
		{
			std::vector<int32_t> kinds;
			for (const BehaviorNode& node : program.nodes)
				kinds.push_back(program.data[static_cast<std::size_t>(node.dataOffset)]);
			return kinds;
		}

		// Lists the parent index of each node in node order. The root has no parent and carries an
		// index past the end instead, 6 in a program of six nodes.
		std::vector<int32_t> Parents(const BehaviorProgram& program)
		{
			std::vector<int32_t> parents;
			for (const BehaviorNode& node : program.nodes)
				parents.push_back(node.parent);
			return parents;
		}

		// Pre-order puts a node ahead of its children: Sequence 0, Message 1, Select 2, Wait 3,
		// Reset 4, Sound 5. The root's children are therefore 1, 2 and 5, since 3 and 4 lie inside
		// Select.
		TEST(BehaviorDefinitionTest, TreeCompilesToTemplatesInPreOrder)
		{
			const BehaviorDefinition record = Compiled(
				"<Behavior Name='b'><Sequence><Message/><Select><Wait/><Reset/></Select><Sound/></Sequence>"
				"<Wait/></Behavior>");
			ASSERT_EQ(record.programSet.programs.size(), 1u);
			const BehaviorProgram& program = record.programSet.programs[0];
			// Only the first child of the behaviour is its tree.
			EXPECT_EQ(Kinds(program), (std::vector<int32_t>{1, 3, 2, 4, 10, 6}));
			EXPECT_EQ(Parents(program), (std::vector<int32_t>{6, 0, 0, 2, 2, 0}));
			EXPECT_EQ(program.nodes[0].children, (std::vector<int32_t>{1, 2, 5}));
			EXPECT_EQ(program.nodes[2].children, (std::vector<int32_t>{3, 4}));
			// The element after the kind is the child count; the root has three direct children.
			EXPECT_EQ(program.data[1], 3);
			// One template size per node, 72 in total, so nothing lies between or after the
			// templates.
			EXPECT_EQ(program.data.size(), 12u + 8 + 12 + 16 + 8 + 16);
			for (std::size_t i = 0; i < program.nodes.size(); ++i)
				EXPECT_EQ(program.nodes[i].frameSize, BehaviorFrameSize(Kinds(program)[i])) << i;
		}

		// A decorator written as an attribute becomes a node of its own above the one that carries
		// it. Succeed='false' takes two, an inverter (8) around a succeeder (7), so the Wait ends
		// up third. Invert='false' and a pair of decorators on one node are refused with a
		// warning, and the bare Wait remains.
		TEST(BehaviorDefinitionTest, InlineDecoratorsWrapTheirNode)
		{
			const struct
			{
				const char* node;
				std::vector<int32_t> kinds;
				bool warned;
			} cases[] = {
				{"<Wait Succeed='true'/>", {7, 4}, false},
				{"<Wait Succeed='false'/>", {8, 7, 4}, false},
				{"<Wait Invert='True'/>", {8, 4}, false},
				{"<Wait Repeat='t'/>", {9, 4}, false},
				{"<Wait Succeed='yes'/>", {4}, false},
				{"<Wait Invert='false'/>", {4}, true},
				{"<Wait Invert='true' Repeat='true'/>", {4}, true},
			};
			for (const auto& c : cases)
			{
				test::LogCapture log;
				const BehaviorDefinition record = Compiled(std::string("<Behavior>") + c.node + "</Behavior>");
				const BehaviorProgram& program = record.programSet.programs[0];
				EXPECT_EQ(Kinds(program), c.kinds) << c.node;
				// Each wrapper is the parent of the next node.
				for (std::size_t i = 1; i < program.nodes.size(); ++i)
					EXPECT_EQ(program.nodes[i].parent, static_cast<int32_t>(i) - 1) << c.node;
				EXPECT_EQ(log.Contains("WARNING: Bad set of inline decorators for node: Wait"), c.warned) << c.node;
				// A value that decides nothing stays a property of the node.
				const bool property = program.nodes.back().properties.Find("Succeed") != nullptr;
				// Only the "yes" case keeps Succeed as a property; a value that did create a
				// wrapper is used up by it.
				EXPECT_EQ(property, std::string(c.node).find("yes") != std::string::npos) << c.node;
			}
		}

		// Handlers are numbered depth first: "hurt" is program 1, the "fall" nested in it 2, and
		// "jump" 3. Each level adds "Event" to the name of the enclosing program, so programs 1
		// and 3 share the name "bEvent" and only the index tells them apart.
		TEST(BehaviorDefinitionTest, EventsCompileTheirChildAsHandlerPrograms)
		{
			test::LogCapture log;
			const BehaviorDefinition record = Compiled(
				"<Behavior><Sequence><Event Name='hurt'><Event Name='fall'><Reset/></Event></Event>"
				"<Event Name='jump'><Wait/></Event><Wait/></Sequence></Behavior>");
			const auto& programs = record.programSet.programs;
			ASSERT_EQ(programs.size(), 4u);
			EXPECT_EQ(programs[1].name, "bEvent");
			EXPECT_EQ(programs[2].name, "bEventEvent");
			EXPECT_EQ(programs[3].name, "bEvent");
			// Event nodes (kind 0) stay in the parent's tree and in its child count of 3, and are
			// also listed in eventChildren.
			EXPECT_EQ(Kinds(programs[0]), (std::vector<int32_t>{1, 0, 0, 4}));
			EXPECT_EQ(programs[0].nodes[0].eventChildren, (std::vector<int32_t>{1, 2}));
			EXPECT_EQ(programs[0].data[1], 3);
			// Reads a 32-bit field at an offset counted from the start of the node's own template,
			// not of the program's data.
			const auto field = [](const BehaviorProgram& program, int32_t node, int32_t offset) {
				return ReadFrameField<uint32_t>(program.data.data() + program.nodes[node].dataOffset, offset);
			};
			// Handler index and event bits; an unknown name hears nothing.
			EXPECT_EQ(field(programs[0], 1, 8), 1u);
			EXPECT_EQ(field(programs[0], 1, 12), 4u);
			EXPECT_EQ(field(programs[1], 0, 8), 2u);
			EXPECT_EQ(field(programs[1], 0, 12), 8u);
			EXPECT_EQ(field(programs[0], 2, 8), 3u);
			// The unknown "jump" has no event bits, yet its handler is still compiled and
			// numbered.
			EXPECT_EQ(field(programs[0], 2, 12), 0u);
			EXPECT_EQ(Kinds(programs[2]), (std::vector<int32_t>{10}));
			EXPECT_TRUE(log.Contains("ERROR: Unknown behavior event type: jump"));

			// An Event's name is required: the record does not load.
			EXPECT_ANY_THROW(Compiled("<Behavior><Event><Wait/></Event></Behavior>"));
		}

		TEST(BehaviorDefinitionTest, BadNodesAreLeftOutAndTheRestCompiles)
		{
			std::string many = "<Behavior><Select><Sequence>";
			// One more than the 255 children a node may have, so the whole Sequence is left out.
			for (int i = 0; i < 256; ++i)
				many += "<Reset/>";
			many += "</Sequence><Wait><Reset/></Wait><Reset/></Select></Behavior>";
			{
				test::LogCapture log;
				const BehaviorDefinition record = Compiled(many);
				const BehaviorProgram& program = record.programSet.programs[0];
				EXPECT_TRUE(log.Contains("ERROR: Too many children for node: Sequence (max = 255)"));
				EXPECT_TRUE(log.Contains("ERROR: Invalid number of child behavior nodes for node: Wait"));
				// The parent still counts the left-out nodes; linking stops at
				// the end of the list.
				EXPECT_EQ(Kinds(program), (std::vector<int32_t>{2, 10}));
				EXPECT_EQ(program.data[1], 3);
				EXPECT_EQ(program.nodes[0].children, (std::vector<int32_t>{1}));
			}

			// Text between nodes is skipped with its offset.
			test::LogCapture text;
			// The offset counts from the start of the XML text: the two opening tags take 10
			// characters each, which puts the x at 20.
			const BehaviorDefinition withText = Compiled("<Behavior><Sequence>x<Reset/></Sequence></Behavior>");
			EXPECT_EQ(Kinds(withText.programSet.programs[0]), (std::vector<int32_t>{1, 10}));
			// Skipped text is not counted as a child, unlike a node that is left out.
			EXPECT_EQ(withText.programSet.programs[0].data[1], 1);
			EXPECT_TRUE(text.Contains("WARNING: Empty behavior node. Bad XML comment? Offset: 20"));

			// A behaviour without a tree has a main program without nodes.
			EXPECT_TRUE(Compiled("<Behavior>text</Behavior>").programSet.programs[0].nodes.empty());
		}

		// A record without a tree keeps the template's nodes but not its handler programs. The
		// Event at node 1 would still hold index 1 in a set that now has one program, so its event
		// bits are cleared to 0 and it hears nothing. One problem is logged for it.
		TEST(BehaviorDefinitionTest, TemplateTreeKeepsNoEventNamingADroppedProgram)
		{
			BehaviorDefinition base = Compiled("<Behavior><Sequence><Event Name='hurt'><Reset/></Event></Sequence></Behavior>");
			ASSERT_EQ(base.programSet.programs.size(), 2u);
			test::LogCapture log;
			BehaviorDefinition copy = base;
			test::ParseInto(copy, "<Behavior/>");
			ASSERT_EQ(copy.programSet.programs.size(), 1u);
			const BehaviorProgram& program = copy.programSet.programs[0];
			EXPECT_EQ(ReadFrameField<uint32_t>(program.data.data() + program.nodes[1].dataOffset, 12), 0u);
			EXPECT_EQ(log.Problems().size(), 1u);
		}
	}
}
