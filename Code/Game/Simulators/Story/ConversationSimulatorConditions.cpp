// The conditions of conversation nodes and the variables of their lines: they
// read the persistent state and the definition tables and change nothing.

#include "Game/Simulators/Story/ConversationSimulator.h"

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Parse.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollectorDefinition.h"
#include "Game/Definitions/ConversationDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/PriceListDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Sequences/SequenceConversation.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/CollectorSimulator.h"
#include "Game/State/Persistent.h"

#include <optional>
#include <string_view>

namespace vek
{
	namespace
	{
		using Status = QuestCompletionStatus;

		// Gives null for a name the table does not hold. The conditions below turn that into
		// false, and SubstituteVariables into a token without a value.
		template<class T>
		const T* FindDefinition(const std::string& name)
		{
			return DefinitionTable<T>::Instance().Find(InternString(name.c_str()));
		}
	}

	bool ConversationSimulator::PassesCondition(const IConversationNode& node, const SequenceConversation* running) const
	{
		const ConversationCondition& condition = node.condition;
		// An empty keyword stands for true, so with negate set the node is never taken.
		if (condition.keyword.empty())
			return !condition.negate;
		return EvaluateCondition(condition, running, node) != condition.negate;
	}

	bool ConversationSimulator::EvaluateCondition(
		const ConversationCondition& condition, const SequenceConversation* running, const IConversationNode& node) const
	{
		const Persistent& persistent = *world.persistent;
		const std::string_view keyword(condition.keyword.c_str());
		const std::string& a1 = condition.arguments[0];
		const std::string& a2 = condition.arguments[1];
		// Arguments arrive as text. The first is interned once here for the keywords that use it
		// as a name; the keywords that need a number parse it in their own branch.
		const mapped_const_string_ref name1 = InternString(a1.c_str());
		auto status = [&](const std::string& quest) {
			return persistent.questState.GetQuestStatus(InternString(quest.c_str()));
		};
		const int32_t collectibles = static_cast<int32_t>(persistent.collectibles.entries.size());

		if (keyword == "never")
			return false;
		// In the look-ahead there is no running conversation and so no answer: the test is false
		// for every answer number, and a negated one passes.
		if (keyword == "answer")
			return running && running->answer == ParseInt(a1.c_str());
		// Tests the node's own id in the history and takes no argument, so each node keeps its own
		// first time.
		if (keyword == "first_time")
			return !persistent.conversationHistory.HasNode(node.id);
		if (keyword == "quest_unlocked")
			return status(a1) == Status::Unlocked;
		if (keyword == "quest_active")
			return status(a1) == Status::InProgress;
		if (keyword == "quest_active_or_completed")
			return status(a1) == Status::InProgress || status(a1) == Status::Completed;
		if (keyword == "quest_ready")
			return persistent.questState.IsQuestReady(name1);
		if (keyword == "quest_completed")
			return status(a1) == Status::Completed;
		if (keyword == "quest_objective_completed")
			return persistent.questState.IsObjectiveComplete(name1, InternString(a2.c_str()));
		// A completed quest passes whatever number is asked for, without its objectives being
		// counted.
		if (keyword == "quest_count_objectives_completed")
			return status(a1) == Status::Completed ||
				persistent.questState.CountCompletedObjectives(name1) >= ParseInt(a2.c_str());
		if (keyword == "quest_between")
		{
			// Holds from the moment the first quest is in progress until the second is completed.
			// First completed and second in progress gives true; once the second is completed it
			// gives false, whatever the first one's status.
			const Status first = status(a1);
			return (first == Status::InProgress || first == Status::Completed) && status(a2) != Status::Completed;
		}
		if (keyword == "has_money")
			return persistent.money >= ParseInt(a1.c_str());
		if (keyword == "has_resources_worth")
			return collection.GetPlayerSimulator().GetResourceValue() >= ParseInt(a1.c_str());
		// Without a second argument tier 1 is enough, which makes the plain form a test for having
		// the upgrade at all.
		if (keyword == "has_upgrade")
			return persistent.upgrades.GetTierByName(name1) >= (a2.empty() ? 1 : ParseInt(a2.c_str()));
		if (keyword == "location")
			return world.levelState.currentLevel && world.levelState.currentLevel->name == name1;
		if (keyword == "can_afford_upgrade")
		{
			const UpgradeDefinition* upgrade = FindDefinition<UpgradeDefinition>(a1);
			if (!upgrade)
				return false;
			// The current tier doubles as the index of the next one to buy. With three tiers,
			// level 1 compares the money with tiers[1], while level 3 has no next tier and gives
			// false. The range tests must stay ahead of the indexing.
			const int32_t level = persistent.upgrades.GetTier(*upgrade);
			return level >= 0 && static_cast<std::size_t>(level) < upgrade->tiers.size() &&
				persistent.money >= upgrade->tiers[static_cast<std::size_t>(level)].moneyCost;
		}
		if (keyword == "collector_at_least_tier")
			return persistent.collectorStats.GetRelationTier(name1) >= ParseInt(a2.c_str());
		if (keyword == "collector_has_tier")
			return persistent.collectorStats.GetRelationTier(name1) == ParseInt(a2.c_str());
		if (keyword == "collector_reached_new_tier")
		{
			// An unknown collector gives false here and in collector_is_maxed, so a mistyped name
			// does not pass as maxed. In both, -1 is the value that means no further reward.
			const CollectorDefinition* collector = FindDefinition<CollectorDefinition>(a1);
			return collector && collection.GetCollectorSimulator().GetNextRewardIndex(*collector) != -1;
		}
		if (keyword == "collector_is_maxed")
		{
			const CollectorDefinition* collector = FindDefinition<CollectorDefinition>(a1);
			return collector && collection.GetCollectorSimulator().GetNextRewardThreshold(*collector) == -1;
		}
		if (keyword == "collectible_gifted_name")
			return persistent.collectibles.lastGifted == name1;
		if (keyword == "collectible_was_canceled")
			return persistent.collectibles.lastGifted.empty();
		// The first argument names the collector and the second the expected tier; what is rated
		// is the last gifted collectible, read from the persistent state.
		if (keyword == "collectible_gifted_value")
			return collection.GetCollectorSimulator().GetCollectibleValueTier(name1, persistent.collectibles.lastGifted) ==
				ParseInt(a2.c_str());
		if (keyword == "pricelist_can_afford_next")
		{
			const PriceListDefinition* list = FindDefinition<PriceListDefinition>(a1);
			if (!list)
				return false;
			// The number of purchases is the index of the next price. With prices 10, 20 and 30
			// and two purchases, 30 is needed; after the third purchase nothing is left to afford
			// and the result is false, while pricelist_bought_out turns true.
			const int32_t bought = persistent.GetPriceListPurchases(name1);
			return bought >= 0 && static_cast<std::size_t>(bought) < list->prices.size() &&
				persistent.money >= list->prices[static_cast<std::size_t>(bought)];
		}
		if (keyword == "pricelist_bought_out")
		{
			const PriceListDefinition* list = FindDefinition<PriceListDefinition>(a1);
			// Both sides are widened to a signed type, so a negative count compares as smaller
			// than the size instead of wrapping to a huge unsigned number. A list without prices
			// is bought out from the start.
			return list && static_cast<int64_t>(persistent.GetPriceListPurchases(name1)) >=
				static_cast<int64_t>(list->prices.size());
		}
		if (keyword == "visited_level")
			return persistent.HasLevelData(a1);
		if (keyword == "collectibles_exactly")
			return collectibles == ParseInt(a1.c_str());
		if (keyword == "collectibles_atleast")
			return collectibles >= ParseInt(a1.c_str());
		if (keyword == "level_atleast")
			return persistent.GetPlayerLevel() >= ParseInt(a1.c_str());
		// The false returned here still goes through negate in PassesCondition, so a node with a
		// negated unknown keyword is taken, with the warning as the only sign.
		VEK_LOG_WARNING("Unrecognized conversation condition '" << keyword << "'");
		return false;
	}

	std::string ConversationSimulator::SubstituteVariables(const std::string& text) const
	{
		static constexpr std::string_view Open = "{var ";
		const Persistent& persistent = *world.persistent;
		std::string result = text;
		std::size_t position = 0;
		while (position < result.size())
		{
			// Each pass handles one token, left to right. With 7 collectibles, "{var
			// num_artifacts_current} found" becomes "{var num_artifacts_current}7 found".
			const std::size_t start = result.find(Open, position);
			if (start == std::string::npos)
				break;
			const std::size_t close = result.find('}', start + Open.size());
			// An unclosed token leaves the rest of the text as it is.
			if (close == std::string::npos)
				break;
			const std::string inner = result.substr(start + Open.size(), close - start - Open.size());
			std::optional<int32_t> value;
			if (inner == "num_artifacts_threshold")
			{
				// The collector is fixed for this variable, not named in the token. Get yields a
				// reference, so unlike the FindDefinition lookups there is no null case to handle
				// here.
				const CollectorDefinition& cartographer =
					DefinitionTable<CollectorDefinition>::Instance().Get(InternString("collector_cartographer"));
				value = collection.GetCollectorSimulator().GetNextRewardThreshold(cartographer);
			}
			else if (inner == "num_artifacts_current")
				value = static_cast<int32_t>(persistent.collectibles.entries.size());
			else if (const std::size_t colon = inner.find(':');
				colon != std::string::npos && inner.find(':', colon + 1) == std::string::npos &&
				inner.compare(0, colon, "pricelist_next") == 0)
			{
				// Reached only with exactly one colon and precisely "pricelist_next" before it:
				// "pricelist_next:a" looks up list a, while "pricelist_next:a:b" ends in the
				// warning below. An unknown or bought-out list gives no value and no warning.
				const std::string listName = inner.substr(colon + 1);
				if (const PriceListDefinition* list = FindDefinition<PriceListDefinition>(listName))
				{
					const int32_t bought = persistent.GetPriceListPurchases(InternString(listName.c_str()));
					if (bought >= 0 && static_cast<std::size_t>(bought) < list->prices.size())
						value = list->prices[static_cast<std::size_t>(bought)];
				}
			}
			else
				VEK_LOG_WARNING("Unknown conversation variable: " << inner);
			// Moving past the closing brace guarantees progress, since the token stays in the text
			// and would otherwise be found again. The value is inserted at this position, and its
			// digits cannot form a new token.
			position = close + 1;
			if (value)
				result.insert(position, std::to_string(*value));
		}
		return result;
	}
}
