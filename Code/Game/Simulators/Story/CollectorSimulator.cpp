/*
 * Turns the persistent record of collectibles into relation points, tiers and rewards for
 * collectors. A collector component added to the level is registered by name, then its points are
 * summed from the collectibles gifted to it, each valued through a tier per collector and one
 * shared table. Rewards follow a separate path that compares the size of the inventory with a
 * rewarded count shared by all collectors. Update reads that second path to point at collectors
 * with a reward waiting, and changes neither points nor rewards.
 */
#include "Game/Simulators/Story/CollectorSimulator.h"

#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Definitions/CollectibleValueTableDefinition.h"
#include "Game/Definitions/CollectorDefinition.h"
#include "Game/Entities/CollectorComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Game/Sequences/Sequence.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/TextSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/UI/PointerHandler.h"

namespace vek
{
	namespace
	{
		constexpr const char* ValueTable = "default";

		// An empty name stands for a component without an owner or definition; UpdateCollectorRP
		// treats it as not registered.
		mapped_const_string_ref CollectorName(const CollectorComponent& collector)
		{
			if (!collector.owner || !collector.owner->definition)
				return mapped_const_string_ref();
			return collector.owner->definition->name;
		}
	}

	CollectorSimulator::CollectorSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(world.levelState.entitySystem.GetSlot<CollectorComponent>().added.Connect(
			CastedEntityEvent<CollectorComponent>::Call(*this, &CollectorSimulator::OnCollectorAdded)));
	}

	void CollectorSimulator::OnCollectorAdded(CollectorComponent& collector)
	{
		// Registration has to come first: UpdateCollectorRP looks the relation up by name and
		// gives up with an error when there is none.
		world.persistent->collectorStats.Register(CollectorName(collector));
		UpdateCollectorRP(collector);
	}

	int32_t CollectorSimulator::GetCollectibleValueTier(
		const mapped_const_string_ref& collector, const mapped_const_string_ref& collectible) const
	{
		const CollectibleDefinition* definition = DefinitionTable<CollectibleDefinition>::Instance().Find(collectible);
		if (!definition)
		{
			VEK_LOG_ERROR("CollectibleDefinition '" << collectible
				<< "' is missing, when fetching collectible value tier for '" << collector << "'");
			return 0;
		}
		const auto found = definition->collectorValues.find(collector);
		if (found == definition->collectorValues.end())
		{
			VEK_LOG_ERROR("CollectorValue for collector '" << collector << "' is missing for CollectibleDefinition "
				<< collectible << ", when fetching collectible value tier.");
			return 0;
		}
		return found->second;
	}

	int32_t CollectorSimulator::GetCollectibleValue(
		const mapped_const_string_ref& collector, const mapped_const_string_ref& collectible) const
	{
		const int32_t tier = GetCollectibleValueTier(collector, collectible);
		const CollectibleValueTableDefinition* table =
			DefinitionTable<CollectibleValueTableDefinition>::Instance().Find(InternString(ValueTable));
		if (!table)
		{
			VEK_LOG_ERROR("CollectibleValueTableDefinition '" << ValueTable << "' is missing.");
			return 0;
		}
		const auto found = table->values.find(tier);
		if (found == table->values.end())
		{
			VEK_LOG_ERROR("Collectible value not found for tier '" << tier
				<< "', missing from CollectibleValueTableDefinition '" << ValueTable << "'.");
			return 0;
		}
		return found->second;
	}

	int32_t CollectorSimulator::ComputeCollectorRP(const mapped_const_string_ref& collector) const
	{
		int32_t points = 0;
		// An entry counts when it carries the Gifted flag and names this collector. Two such
		// entries worth 5 and 10 give 15 points; the sum is built afresh, so nothing is added
		// twice.
		for (const CollectibleEntry& entry : world.persistent->collectibles.entries)
			if ((entry.flags & CollectibleEntry::Gifted) != 0 && entry.giftedTo == collector)
				points += GetCollectibleValue(collector, entry.name);
		return points;
	}

	void CollectorSimulator::UpdateCollectorRP(CollectorComponent& collector)
	{
		const mapped_const_string_ref name = CollectorName(collector);
		const int32_t points = ComputeCollectorRP(name);
		auto& relations = world.persistent->collectorStats.relations;
		// An empty name is not looked up at all and ends in the error below.
		const auto found = name.empty() ? relations.end() : relations.find(name);
		if (found == relations.end())
		{
			VEK_LOG_ERROR("Tried updating RP for Collector '" << name << "' but it has not been registered.");
			return;
		}
		CollectorRelation& relation = found->second;
		// The tier is looked at when the points have changed, so refreshing with the same points
		// leaves tierRaised as it was.
		if (points != relation.relationPoints)
		{
			relation.relationPoints = points;
			relation.tierRaised = false;
			if (collector.definition)
			{
				// Tiers count from 1 along the rewards, whose thresholds must ascend because the
				// loop stops at the first one above the points. With thresholds 10, 20 and 30,
				// tier 0 and 25 points, the tier becomes 1 and the loop ends, although 20 is
				// passed too; the next change of points can raise it to 2. Falling points do not
				// lower the tier.
				int32_t tier = 1;
				for (const CollectorReward& reward : collector.definition->rewards)
				{
					if (reward.threshold > points)
						break;
					if (relation.relationTier < tier)
					{
						relation.relationTier = tier;
						relation.tierRaised = true;
						break;
					}
					++tier;
				}
			}
		}
		RefreshStatusText(collector, points);
	}

	void CollectorSimulator::RefreshStatusText(CollectorComponent& collector, int32_t points)
	{
		TextComponent* text = collector.GetSiblingComponent<TextComponent>();
		if (!text)
			return;
		// The last reward is taken for the highest threshold, which again relies on ascending
		// order. Without rewards the text shows 0 as the maximum.
		int32_t highest = 0;
		if (collector.definition && !collector.definition->rewards.empty())
			highest = collector.definition->rewards.back().threshold;
		else
			VEK_LOG_WARNING("Could not find max RP threshold for '" << CollectorName(collector)
				<< "' for displaying collector info text.");
		const std::string status = Format::FromLine("collector_status") % points % highest;
		collection.GetTextSimulator().SetText(*text, InternString(status.c_str()));
	}

	// Thresholds up to rewardedCount are already handed out. With thresholds 5 and 10 and a
	// rewardedCount of 5, an inventory of 7 gives -1 and one of 12 gives index 1.
	int32_t CollectorSimulator::GetNextRewardIndex(const CollectorDefinition& definition) const
	{
		const CollectiblesInventory& inventory = world.persistent->collectibles;
		for (std::size_t i = 0; i < definition.rewards.size(); ++i)
		{
			const CollectorReward& reward = definition.rewards[i];
			if (reward.threshold <= inventory.rewardedCount)
				continue;
			// Later thresholds are higher still, so the search can end here. The cast to a signed
			// 64-bit type keeps the comparison with the signed threshold free of unsigned
			// conversion.
			if (static_cast<int64_t>(inventory.entries.size()) < reward.threshold)
				return -1;
			return static_cast<int32_t>(i);
		}
		return -1;
	}

	// Unlike GetNextRewardIndex, this ignores how many collectibles are held, so it can name a
	// goal that is still out of reach.
	int32_t CollectorSimulator::GetNextRewardThreshold(const CollectorDefinition& definition) const
	{
		for (const CollectorReward& reward : definition.rewards)
			if (reward.threshold > world.persistent->collectibles.rewardedCount)
				return reward.threshold;
		return -1;
	}

	void CollectorSimulator::GiveCollectorRewards(const CollectorDefinition& definition)
	{
		// The index is searched again after each reward, because handing one out moves
		// rewardedCount.
		for (int32_t index = GetNextRewardIndex(definition); index != -1; index = GetNextRewardIndex(definition))
		{
			const CollectorReward& reward = definition.rewards[static_cast<std::size_t>(index)];
			// A reward may carry no blueprint; its threshold still counts as handed out.
			if (!reward.blueprint.empty())
				collection.GetPlayerSimulator().GiveBlueprint(reward.blueprint, true);
			// This step ends the loop: the chosen threshold is above the old count, so the count
			// rises each time and the same reward cannot be picked again.
			world.persistent->collectibles.rewardedCount = reward.threshold;
		}
	}

	void CollectorSimulator::Update()
	{
		// One unfinished sequence of whatever type is enough to hold back all pointers for this
		// update.
		for (const std::shared_ptr<Sequence>& sequence : world.levelState.activeSequences)
			if (!sequence->done)
				return;
		if (!world.hud.pointerHandler)
			return;
		const ComponentListHandle collectors = world.levelState.entitySystem.GetAll<CollectorComponent>();
		for (const ComponentList::Entry& entry : *collectors)
		{
			const CollectorComponent& collector = entry.Get<CollectorComponent>();
			if (!collector.definition || collector.definition->pointer.empty() || !collector.owner ||
				GetNextRewardIndex(*collector.definition) == -1)
				continue;
			const Entity& entity = *collector.owner;
			// The bounds are relative to the entity's position: at x 100 with bounds.x -8, the
			// area starts at 92.
			const fpRect area{entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y,
				entity.bounds.width, entity.bounds.height};
			world.hud.pointerHandler->ShowPointer(collector.definition->pointer, entity.id, area);
		}
	}
}
