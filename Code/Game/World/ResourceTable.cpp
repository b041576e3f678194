#include "Game/World/ResourceTable.h"

#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"

#include <cmath>
#include <limits>

namespace vek
{
	ResourceTable::ResourceTable(const ResourceTableDefinition::Group& group) : group_(&group)
	{
		depthList_.reserve(group.entries.size());
		for (std::size_t i = 0; i < group.entries.size(); ++i)
			depthList_.push_back({group.entries[i].depth, group.scatterVariance, static_cast<int32_t>(i)});
	}

	void ResourceTable::PickResource(Result& result, float x, Random& random)
	{
		candidates_.clear();
		if (depthList_.empty())
		{
			result.name = mapped_const_string_ref();
			return;
		}

		const DepthRecord* nearest = nullptr;
		float nearestDistance = std::numeric_limits<float>::max();
		for (const DepthRecord& record : depthList_)
		{
			const float distance = std::fabs(record.depth - x);
			if (distance < nearestDistance)
			{
				nearestDistance = distance;
				nearest = &record;
			}
			if (x >= record.depth - 3.0f * record.sigma && x <= record.depth + 3.0f * record.sigma)
				candidates_.push_back(record);
		}

		// Depths so far from x that not even the largest float is nearer (a
		// NaN) leave no nearest: the first record stands in.
		int32_t chosen = nearest != nullptr ? nearest->entryIndex : depthList_.front().entryIndex;
		if (!candidates_.empty())
		{
			// Single precision throughout. With a deviation of 0 the weights are
			// not numbers, no running sum exceeds r, and the last candidate wins.
			weights_.clear();
			float total = 0.0f;
			for (const DepthRecord& candidate : candidates_)
			{
				const float offset = x - candidate.depth;
				const float variance = candidate.sigma * candidate.sigma;
				const float weight = std::exp(-(offset * offset) / (2.0f * variance)) / std::sqrt(6.2831855f * variance);
				weights_.push_back(weight);
				total += weight;
			}
			const float r = total * random.NextUnit();
			chosen = candidates_.back().entryIndex;
			float sum = 0.0f;
			for (std::size_t i = 0; i < candidates_.size(); ++i)
			{
				sum += weights_[i];
				if (sum > r)
				{
					chosen = candidates_[i].entryIndex;
					break;
				}
			}
		}

		if (chosen >= 0 && static_cast<std::size_t>(chosen) < group_->entries.size())
		{
			const ResourceTableDefinition::Entry& entry = group_->entries[static_cast<std::size_t>(chosen)];
			result.name = entry.name;
			result.clusterSize = entry.clusterSize;
		}
		else
		{
			VEK_LOG_WARNING("Bad depthIndex: " << chosen);
			result.name = mapped_const_string_ref();
		}
	}
}
