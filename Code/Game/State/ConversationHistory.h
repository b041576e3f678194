#pragma once

#include "Game/State/ArchiveNames.h"

#include "Common/Containers/HashSetRH.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// Which conversations the player has had and which of their nodes were
	// passed, so that conversations can branch on what was heard before.
	class ConversationHistory
	{
	public:
		NameSet conversationsSeen{0.9f};
		HashSetRH<uint32_t> nodesSeen{0.9f};

		// Inserts the id. An empty id is a mistake of the caller: WARNING "Empty
		// conversation ID entered in history", and it is inserted all the same.
		void Add(const mapped_const_string_ref& conversation);
		// Inserts the node id; 0 logs WARNING "Zero conversation node ID entered
		// in history" and is inserted all the same.
		void AddNode(uint32_t node);
		bool Contains(const mapped_const_string_ref& conversation) const;
		bool HasNode(uint32_t node) const;

		// The "CvHi" chunk: version 0, the conversation ids as a name set, then
		// the node count and each node id as 4 bytes. Read empties both sets
		// first and throws InputArchive::CorruptData ("Invalid tag", "Invalid
		// version", "Unexpected end of stream", the counts checked first).
		void Write(OutputArchive& out) const;
		void Read(InputArchive& in);
	};
}
