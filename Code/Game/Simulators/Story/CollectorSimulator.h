#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class CollectorComponent;
	class CollectorDefinition;
	class GameWorld;
	class SimulatorCollection;

	// Runs the collectors and the player's relations with them: each collector's
	// relation points (RP) grow with the collectibles given to it and raise its
	// relation tier as they pass its thresholds; the number of collectibles found
	// unlocks its rewards. Everything it knows lives in the persistent state, so
	// the simulator keeps only its connection. Built with the collection and the
	// world, which it keeps.
	class CollectorSimulator
	{
	public:
		// Hears every new collector component.
		CollectorSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~CollectorSimulator() = default;
		CollectorSimulator(const CollectorSimulator&) = delete;
		CollectorSimulator& operator=(const CollectorSimulator&) = delete;

		// Called only while the level has a definition: points at collectors
		// with a reward waiting, while no sequence runs.
		virtual void Update();

		// Registers the collector's name, then refreshes its RP.
		void OnCollectorAdded(CollectorComponent& collector);
		// Recomputes the RP; a change that passes the next threshold raises the
		// tier by one step. The status text is refreshed either way.
		void UpdateCollectorRP(CollectorComponent& collector);
		// The sum of the values of the collectibles gifted to the collector.
		int32_t ComputeCollectorRP(const mapped_const_string_ref& collector) const;
		// The RP one collectible brings to one collector; 0 after an ERROR for
		// a missing definition, value entry, table or tier.
		int32_t GetCollectibleValue(const mapped_const_string_ref& collector,
			const mapped_const_string_ref& collectible) const;
		int32_t GetCollectibleValueTier(const mapped_const_string_ref& collector,
			const mapped_const_string_ref& collectible) const;
		// The reward that can be handed out now, or -1.
		int32_t GetNextRewardIndex(const CollectorDefinition& definition) const;
		// The threshold of the next reward not yet handed out, or -1.
		int32_t GetNextRewardThreshold(const CollectorDefinition& definition) const;
		// Every reward the number found has passed, in ascending order, each once.
		void GiveCollectorRewards(const CollectorDefinition& definition);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void RefreshStatusText(CollectorComponent& collector, int32_t points);

		std::vector<EventConnection> connections_;
	};
}
