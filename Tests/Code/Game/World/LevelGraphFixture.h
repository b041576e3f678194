#pragma once

#include "Game/World/LevelGraph.h"
#include "LevelGraphDescription.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// The bytes in a buffer the reader takes.
	inline SharedByteArray ToShared(const std::vector<uint8_t>& bytes)
	{
		SharedByteArray shared(new unsigned char[bytes.size() + 1]);
		if (!bytes.empty())
			std::memcpy(shared.get(), bytes.data(), bytes.size());
		return shared;
	}

	// A graph read from the file our writer makes of the description.
	inline std::shared_ptr<LevelGraph> ReadLevelGraph(const std::string& description)
	{
		const std::vector<uint8_t> bytes = LevelGraphDescription::WriteText(description);
		auto graph = std::make_shared<LevelGraph>();
		graph->Read(ToShared(bytes), static_cast<uint32_t>(bytes.size()), "Levelgraph/levelgraph.bin");
		return graph;
	}
}
