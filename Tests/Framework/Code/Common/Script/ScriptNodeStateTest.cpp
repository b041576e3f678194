/*
 * Checks how nodes are made by name and how their saved state is written, read back and refused
 * when damaged. Most tests save a node to bytes, alter the bytes or the node's fields, and load
 * the result through ReadError, which turns a CorruptData exception into its message. A node
 * outside a graph can hold any connection indexes, while loading into a node of a graph checks
 * them against that graph's connections.
 */
#include "Common/Script/ScriptNode.h"

#include "Common/Script/ScriptGraph.h"
#include "Common/Script/ScriptNodeAlternate.h"
#include "Common/Script/ScriptNodeRegistry.h"
#include "Framework/Code/Common/Script/ScriptTestNodes.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;

		// Both kinds behave alike and differ only in type, so a dynamic_cast can tell which of the
		// two makers the registry kept.
		class FirstKind : public test::SinkNode
		{};
		class SecondKind : public test::SinkNode
		{};

		// Gives an empty string when the load succeeds, so one comparison covers good and bad
		// input. Other exception types pass through and fail the test. After an error the node may
		// be partly loaded.
		std::string ReadError(ScriptNode& node, const Bytes& bytes)
		{
			InputArchive archive = test::ArchiveOf(bytes);
			try
			{
				node.Load(archive);
			}
			catch (const InputArchive::CorruptData& error)
			{
				return error.what();
			}
			return "";
		}

		TEST(ScriptNodeRegistryTest, FirstRegistrationOfANameStays)
		{
			// The name stays taken after this test, so it must be one that no other code in the
			// program registers.
			EXPECT_TRUE(RegisterScriptNode("TestRegistryKind", &MakeScriptNode<FirstKind>));
			EXPECT_FALSE(RegisterScriptNode("TestRegistryKind", &MakeScriptNode<SecondKind>));
			const std::unique_ptr<ScriptNode> node = CreateScriptNode("TestRegistryKind");
			ASSERT_NE(node, nullptr);
			EXPECT_NE(dynamic_cast<FirstKind*>(node.get()), nullptr);
			EXPECT_EQ(node->typeName, "TestRegistryKind");
			EXPECT_EQ(node->index, -1);
			EXPECT_EQ(node->graph, nullptr);
			EXPECT_EQ(CreateScriptNode("TestNobodyRegisteredThis"), nullptr);
		}

		TEST(ScriptNodeStateTest, StateChunkHasItsLayoutAndReadsBack)
		{
			test::SinkNode node;
			node.area = fpRect{1.0f, 2.0f, 3.0f, 4.0f};
			node.inputs = {0, 1, 2};
			OutputArchive out;
			node.Save(out);
			// Comparing exact bytes pins the format itself: a change of field order or width made
			// in both Save and Load would still pass a round trip.
			const Bytes expected{0x53, 0x63, 0x4E, 0x6F, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40,
				0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x40, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
				0x02, 0x00, 0x00, 0x00, 0x00};
			ASSERT_EQ(test::BytesOf(out), expected);

			test::SinkNode back;
			// Values set beforehand show what Load touches: name and outputs are replaced by the
			// saved empty ones, while typeName and lastGeneration are not part of the state and
			// must survive.
			back.name = "before";
			back.outputs = {7};
			back.typeName = "kept";
			back.lastGeneration = 9;
			InputArchive in = test::ArchiveOf(expected);
			back.Load(in);
			EXPECT_EQ(back.name, "");
			EXPECT_EQ(back.area, node.area);
			EXPECT_EQ(back.inputs, node.inputs);
			EXPECT_TRUE(back.outputs.empty());
			EXPECT_EQ(back.typeName, "kept");
			EXPECT_EQ(back.lastGeneration, 9u);
			EXPECT_EQ(in.GetRemaining(), 0u);
		}

		TEST(ScriptNodeStateTest, DamagedStateChunksAreRefused)
		{
			test::SinkNode node;
			node.inputs = {1};
			OutputArchive out;
			node.Save(out);
			const Bytes good = test::BytesOf(out);

			struct Case
			{
				const char* name;
				Bytes bytes;
				const char* error;
			};
			Bytes wrongTag = good;
			wrongTag[3] = 'X';
			Bytes newer = good;
			newer[4] = 1;
			// The empty name, the area, then an inputs count of five bytes beyond
			// 32 bits.
			Bytes hugeCount(good.begin(), good.begin() + 4 + 1 + 1 + 16);
			hugeCount.insert(hugeCount.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
			std::vector<Case> cases{
				{"wrong tag", wrongTag, "Invalid tag"},
				{"newer version", newer, "Invalid version"},
				{"count beyond 32 bits", hugeCount, "Size invalid or out of range"},
			};
			// Takes each proper prefix, from no bytes to one short of the whole. The full length
			// is left out because it would load without error.
			for (std::size_t cut = 0; cut < good.size(); ++cut)
				cases.push_back({"cut", Bytes(good.begin(), good.begin() + std::ptrdiff_t(cut)),
					"Unexpected end of stream"});
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.bytes.size()));
				test::SinkNode back;
				EXPECT_EQ(ReadError(back, c.bytes), c.error);
			}
		}

		TEST(ScriptNodeStateTest, LoadedConnectionsOutsideTheGraphAreRefused)
		{
			ScriptGraph graph;
			ScriptNodeAlternate& alternate = test::AddNode<ScriptNodeAlternate>(graph);
			test::SinkNode& sink = test::AddNode<test::SinkNode>(graph);
			// The graph's only connection, so 0 is the one index that a loaded state may name.
			alternate.ports[1].push_back(graph.AddConnection(alternate, sink));

			struct Case
			{
				const char* name;
				std::vector<int32_t> inputs;
				std::vector<int32_t> port;
				int32_t current;
				const char* error;
			};
			const Case cases[] = {
				{"in range", {}, {0}, 3, ""},
				{"negative input", {-1}, {0}, 0, "Size invalid or out of range"},
				{"input past the table", {1}, {0}, 0, "Size invalid or out of range"},
				{"port past the table", {}, {5}, 0, "Size invalid or out of range"},
				{"current port below 0", {}, {0}, -1, "Invalid enum value."},
				{"current port above 3", {}, {0}, 4, "Invalid enum value."},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				// Belongs to no graph, and Save writes its fields unchecked, so bad indexes reach
				// the bytes and the refusal is left to Load. The connection lists and the current
				// port fail with different messages; current must lie between 0 and 3.
				ScriptNodeAlternate saved;
				saved.inputs = c.inputs;
				saved.ports[2] = c.port;
				saved.current = c.current;
				OutputArchive out;
				saved.Save(out);
				EXPECT_EQ(ReadError(alternate, test::BytesOf(out)), c.error);
			}
		}
	}
}
