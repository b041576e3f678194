/*
 * Remembers the conversations and conversation nodes passed in two sets and stores both in one
 * archive chunk. Adding an id twice has no further effect, and the two sets are independent:
 * adding a node does not add its conversation.
 */
#include "Game/State/ConversationHistory.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void ConversationHistory::Add(const mapped_const_string_ref& conversation)
	{
		// The condition guards the warning alone; the insertion below happens either way.
		if (conversation.empty())
			VEK_LOG_WARNING("Empty conversation ID entered in history");
		conversationsSeen.Insert(conversation);
	}

	void ConversationHistory::AddNode(uint32_t node)
	{
		if (node == 0)
			VEK_LOG_WARNING("Zero conversation node ID entered in history");
		nodesSeen.Insert(node);
	}

	bool ConversationHistory::Contains(const mapped_const_string_ref& conversation) const
	{
		return conversationsSeen.contains(conversation);
	}

	bool ConversationHistory::HasNode(uint32_t node) const
	{
		return nodesSeen.contains(node);
	}

	void ConversationHistory::Write(OutputArchive& out) const
	{
		out.WriteTag("CvHi", 0);
		WriteNameSet(out, conversationsSeen);
		out.WriteVarint(nodesSeen.size());
		for (const uint32_t node : nodesSeen)
			out.WriteRaw4(node);
	}

	void ConversationHistory::Read(InputArchive& in)
	{
		in.ExpectTag("CvHi");
		in.ReadVersion(0);
		ReadNameSet(in, conversationsSeen);
		nodesSeen.clear();
		// A node takes exactly 4 bytes, so 40 bytes left allow at most 10. A node stored twice
		// collapses into one.
		const uint32_t count = in.ReadCount(4);
		for (uint32_t i = 0; i < count; ++i)
		{
			uint32_t node = 0;
			in.ReadRaw4(node);
			nodesSeen.Insert(node);
		}
	}
}
