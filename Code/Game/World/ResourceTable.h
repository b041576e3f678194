#pragma once

#include "Common/Shared/StringPool.h"
#include "Game/Definitions/ResourceTableDefinition.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class Random;

	// The runtime form of one resource group: picks the resource of a tile by
	// its depth, at random, weighted by a normal distribution around each
	// entry's depth with the group's ScatterVariance as its deviation. The
	// level generator builds one per group and asks it once per filled tile.
	class ResourceTable
	{
	public:
		// What is set into the rock.
		struct Result
		{
			mapped_const_string_ref name;
			int32_t clusterSize = 0;
		};

		struct DepthRecord
		{
			float depth = 0.0f;
			float sigma = 0.0f;
			// The entry's position in the group.
			int32_t entryIndex = 0;
		};

		// The group must outlive the table.
		explicit ResourceTable(const ResourceTableDefinition::Group& group);

		// Draws the resource for depth x (in the unit of the entries' depths),
		// stepping random at most once: once when x lies within three
		// deviations of some entry's depth, never otherwise (then the nearest
		// entry is taken, the first of equally near ones). An empty group gives
		// the empty name. An entry the group no longer has (it changed after the
		// table was built) is WARNING "Bad depthIndex: <index>" and the empty
		// name, the cluster size left as it was.
		void PickResource(Result& result, float x, Random& random);

		// The candidates of the last choice; the list keeps its capacity, so a
		// choice allocates nothing once it has grown.
		const std::vector<DepthRecord>& GetCandidates() const { return candidates_; }

	private:
		const ResourceTableDefinition::Group* group_;
		std::vector<DepthRecord> depthList_;
		std::vector<DepthRecord> candidates_;
		// The candidates' weights, beside them; reused like them.
		std::vector<float> weights_;
	};
}
