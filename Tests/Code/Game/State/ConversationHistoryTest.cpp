/*
 * Checks that the history of seen conversations and dialogue nodes behaves as two sets, both in
 * memory and in its saved form. Written bytes are fed back into a history that already holds other
 * entries, because Read has to replace the contents and not merge into them.
 */
#include "Game/State/ConversationHistory.h"

#include "StateDefinitions.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;

		TEST(ConversationHistory, AnIdAddedTwiceIsWrittenOnce)
		{
			ConversationHistory history;
			history.Add(InternString("a"));
			history.Add(InternString("a"));
			history.AddNode(7);
			history.AddNode(7);
			EXPECT_TRUE(history.Contains(InternString("a")));
			EXPECT_FALSE(history.Contains(InternString("b")));
			EXPECT_TRUE(history.HasNode(7));
			EXPECT_FALSE(history.HasNode(8));
			const Bytes bytes = test::Written([&](OutputArchive& out) { history.Write(out); });
			// Both ids were added twice, yet the text byte 0x61 and the little-endian 7 appear
			// once each.
			EXPECT_EQ(bytes, (Bytes{0x43, 0x76, 0x48, 0x69, 0x00, 0x01, 0x01, 0x00, 0x61, 0x01, 0x07, 0x00, 0x00, 0x00}));

			ConversationHistory read;
			read.Add(InternString("stale"));
			read.AddNode(99);
			InputArchive in = test::ArchiveOf(bytes);
			read.Read(in);
			EXPECT_EQ(read.conversationsSeen.size(), 1u);
			EXPECT_TRUE(read.Contains(InternString("a")));
			EXPECT_EQ(read.nodesSeen.size(), 1u);
			EXPECT_TRUE(read.HasNode(7));

			const Bytes empty = test::Written([](OutputArchive& out) { ConversationHistory().Write(out); });
			InputArchive emptyIn = test::ArchiveOf(empty);
			// Here read still holds the entries of the first pass, so an empty chunk has to clear
			// both sets.
			read.Read(emptyIn);
			EXPECT_EQ(read.conversationsSeen.size(), 0u);
			EXPECT_EQ(read.nodesSeen.size(), 0u);
		}

		TEST(ConversationHistory, EmptyIdsAndZeroNodesWarnAndAreKept)
		{
			test::LogCapture log;
			ConversationHistory history;
			// A default-constructed reference and an interned empty text count as the same id, as
			// the lookup below shows. The warning does not stop the entry from being stored.
			history.Add(mapped_const_string_ref());
			history.AddNode(0);
			EXPECT_TRUE(history.Contains(InternString("")));
			EXPECT_TRUE(history.HasNode(0));
			EXPECT_EQ(test::Problems(log), (std::vector<std::string>{"WARNING: Empty conversation ID entered in history",
										  "WARNING: Zero conversation node ID entered in history"}));
		}
	}
}
