/*
 * Carries out the script nodes that concern the player: input freeze, rewards and sales, upgrades,
 * quests, conversations, tutorials and level flow. Each handler returns false for a node of
 * another kind and otherwise mostly hands the work to one simulator and returns true. For some
 * nodes false has a second meaning: the sale, the conversation and the wait for input return it
 * until they are over, and the two quest checks return it as their answer. Saved progress may be
 * absent, so handlers that read it directly test for it first. The freeze flags are members shared
 * with the walking node.
 */
#include "Game/Simulators/Story/ScriptSimulator.h"

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollectorDefinition.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Script/ScriptNodesGame.h"
#include "Game/Sequences/SequenceSteamPack.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/CollectorSimulator.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "Game/Simulators/Story/TutorialSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/ButtonsUI.h"
#include "Game/UI/GameUI.h"
#include "Game/UI/SellResourcesUI.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		// Null means the node is of another kind, so one call gives a handler both its type test
		// and its typed access.
		template<class T>
		T* As(ScriptNode_WithCallback& node)
		{
			return dynamic_cast<T*>(&node);
		}

		// The flag exists in two places that must agree. The talk UI is part of the HUD itself,
		// while the buttons UI may not have been created.
		void SetTalkIndicatorsDisabled(GameWorld& world, bool disabled)
		{
			world.hud.talkUI.indicatorsDisabled = disabled;
			if (world.hud.buttonsUI)
				world.hud.buttonsUI->talkIndicatorsDisabled = disabled;
		}
	}

	// Every flag is overwritten from the node, so a second freeze replaces the settings of the
	// first instead of adding to them.
	bool ScriptSimulator::HandleFreezePlayerInput(ScriptNode_WithCallback& node)
	{
		const auto* freeze = As<ScriptNodeFreezePlayerInput>(node);
		if (!freeze)
			return false;
		playerInputFrozen = true;
		HoldMinimapView(true);
		allowPlayerDamage = freeze->allowPlayerDamage;
		letterboxingProhibited = freeze->prohibitLetterboxing;
		hideBanners = freeze->hideBanners;
		SetTalkIndicatorsDisabled(world, freeze->disableTalkIndicators);
		return true;
	}

	// Freezes are not counted: one unfreeze releases the input however many freeze nodes ran
	// before. A player walk that is still under way writes back the flag it saved at its start
	// when it ends, whatever ran in between.
	bool ScriptSimulator::HandleUnfreezePlayerInput(ScriptNode_WithCallback& node)
	{
		if (!As<ScriptNodeUnfreezePlayerInput>(node))
			return false;
		// The damage, letterbox and banner flags stay as the freeze set them:
		// the sequence that follows an unfreeze reads them.
		playerInputFrozen = false;
		HoldMinimapView(false);
		SetTalkIndicatorsDisabled(world, false);
		return true;
	}

	bool ScriptSimulator::HandleAwaitInputUnfrozen(ScriptNode_WithCallback& node)
	{
		if (!As<ScriptNodeAwaitInputUnfrozen>(node))
			return false;
		// Asks the player simulator instead of reading playerInputFrozen, so the node waits for
		// whatever that simulator counts as blocked.
		return !collection.GetPlayerSimulator().IsInputBlocked();
	}

	bool ScriptSimulator::HandleSpecialInteractiveEvent(ScriptNode_WithCallback& node)
	{
		if (!As<ScriptNodeSpecialInteractiveEvent>(node))
			return false;
		specialEvent = true;
		return true;
	}

	// Finds the level whose threshold the total has reached, as an index into an ascending list.
	// With {0, 0, 100, 250}, a total of 50 gives 1, 120 gives 2 and 300 gives 3.
	int32_t ScriptSimulator::SellLevel(const ExperienceDefinition& experience, int32_t total)
	{
		const std::vector<int32_t>& thresholds = experience.experienceLevels;
		// An empty list has no last index: it counts as level 1, so that the
		// bonus is the base alone.
		if (thresholds.empty())
			return 1;
		const int32_t last = int32_t(thresholds.size()) - 1;
		// The search starts at index 2 and needs an entry there. A list of two gives 1.
		if (thresholds.size() < 3)
			return last;
		// The loop stops at the first threshold not reached, one past the level, hence the index -
		// 1 below. At the top it runs off the end: a total of 300 leaves index at 4, and 4 - 1 is
		// the last entry, 3.
		int32_t index = 2;
		while (index <= last && total >= thresholds[std::size_t(index)])
			++index;
		return std::min(index - 1, last);
	}

	// Sells everything the player carries. With a sales screen this takes several passes: the
	// first opens the screen, the next ones wait, and the one that finds it Done plays the outro
	// and pays. Without saved progress it returns false, just as for a node of another kind.
	bool ScriptSimulator::HandleSellOres(ScriptNode_WithCallback& node)
	{
		if (!As<ScriptNodeSellOres>(node) || !world.persistent)
			return false;
		Persistent& state = *world.persistent;
		const ExperienceDefinition& experience = DefinitionTable<ExperienceDefinition>::Instance().GetDefault();
		const int32_t level = SellLevel(experience, state.experience);
		// Level 1 earns the base alone and each further level adds its percentage. With a base of
		// 0.25 and 5 percent per level, level 3 gives 0.25 + 2 * 5 / 100 = 0.35.
		const float factor = sellBaseBonus + float(level - 1) * experience.bonusMoneyPerLevel / 100.0f;
		// The screen presents the sale and the script pays once it is done;
		// without a HUD (tools) the sale is over as soon as it is asked for.
		if (SellResourcesUI* screen = world.hud.sellResourcesUI.get())
		{
			if (screen->GetState() == SellResourcesUI::Closed)
			{
				// Only filled slots are shown. The slots themselves stay untouched until payment,
				// so the carried goods remain in the inventory while the screen is open.
				std::vector<std::pair<mapped_const_string_ref, int32_t>> carried;
				for (const ResourceSlot& slot : state.resourceInventory.slots)
					if (slot.count > 0)
						carried.emplace_back(slot.name, slot.count);
				screen->Open(carried, factor);
				return false;
			}
			// Any state between Closed and Done means the presentation is still running, so
			// nothing may be paid yet.
			if (screen->GetState() != SellResourcesUI::Done)
				return false;
			screen->PlayOutro();
		}
		PlayerSimulator& player = collection.GetPlayerSimulator();
		// Both values are derived from the carried resources and must be read before the slots are
		// emptied below; afterwards there would be nothing left to pay for.
		const int32_t value = player.GetResourceValue();
		const int32_t gained = player.GetResourceExperienceValue();
		// The cast drops the fraction, so a product that lands on 69.9999 instead of 70 would lose
		// a coin; the added 0.001 prevents that. A value of 200 at a factor of 0.35 gives a bonus
		// of 70 and a credit of 270.
		const int32_t bonus = int32_t(float(value) * factor + 0.001f);
		// The slots are reset in place, name and count together, so their number stays the same.
		for (ResourceSlot& slot : state.resourceInventory.slots)
			slot = ResourceSlot();
		const int32_t credited = value + bonus;
		player.AddMoney(credited, PlayerSimulator::MoneyShowCounter | PlayerSimulator::MoneyCounterSound);
		player.AddExperience(gained, false);
		// An empty sale still finishes the node but does not touch the counter.
		if (credited > 0)
			AchievementSystem::UpdateCounter("cntr_resources_sold", credited, false, true);
		// Fired after inventory, money and experience have all changed, so that a save does not
		// catch the sale half done.
		GameEvents::SaveGameEvent.Fire();
		return true;
	}

	bool ScriptSimulator::HandleGiveValuables(ScriptNode_WithCallback& node)
	{
		const auto* give = As<ScriptNodeGiveValuables>(node);
		if (!give)
			return false;
		PlayerSimulator& player = collection.GetPlayerSimulator();
		player.Heal(give->health);
		// A silent gift passes no flags, so the money arrives without counter or sound; otherwise
		// both flags are combined.
		player.AddMoney(give->money,
			give->silent ? 0 : PlayerSimulator::MoneyShowCounter | PlayerSimulator::MoneyCounterSound);
		player.AddCogs(give->cogs, give->silent);
		// The floating text appears only for a real, audible gift of cogs. The other amounts are
		// passed on even when they are zero.
		if (give->cogs > 0 && !give->silent)
		{
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			// Without a localisation handler the key itself is shown, so the text is never empty
			// for that reason.
			const std::string text = localization ? localization->GetString("upgrade_cog") : std::string("upgrade_cog");
			collection.GetBirthSimulator().SpawnText(InternString("world_text"), player.GetTextAnchor(), text.c_str());
		}
		player.AddWater(give->water);
		player.AddDiesel(give->diesel);
		player.AddLight(give->light);
		return true;
	}

	// Raises an upgrade by exactly one tier, with or without payment. An unknown upgrade, absent
	// saved progress or an upgrade already at its last tier finishes the node without giving
	// anything.
	bool ScriptSimulator::HandleGiveUpgrade(ScriptNode_WithCallback& node)
	{
		const auto* give = As<ScriptNodeGiveUpgrade>(node);
		if (!give)
			return false;
		const UpgradeDefinition* upgrade = DefinitionTable<UpgradeDefinition>::Instance().Find(give->upgradeId);
		if (!upgrade)
		{
			VEK_LOG_ERROR("No upgrade with id=" << give->upgradeId.c_str());
			return true;
		}
		if (!world.persistent)
			return true;
		const int32_t tier = world.persistent->upgrades.GetTierByName(give->upgradeId);
		// The owned tier doubles as the index of the next one. With three tiers, an owned tier of
		// 1 takes its price from tiers[1] and gives tier 2; an owned tier of 3 has no entry left,
		// and this check keeps the index below inside the list.
		if (tier >= int32_t(upgrade->tiers.size()))
			return true;
		PlayerSimulator& player = collection.GetPlayerSimulator();
		if (give->requirePayment)
			player.TakeMoney(upgrade->tiers[std::size_t(tier)].moneyCost);
		player.GiveUpgrade(give->upgradeId, tier + 1, false);
		return true;
	}

	// Sets a given tier outright, which may also be lower than the present one, and takes no
	// payment. If the tier already matches, nothing is called, so repeating the node has no
	// further effect.
	bool ScriptSimulator::HandleSetUpgrade(ScriptNode_WithCallback& node)
	{
		const auto* set = As<ScriptNodeSetUpgrade>(node);
		if (!set)
			return false;
		if (!DefinitionTable<UpgradeDefinition>::Instance().Find(set->upgradeId))
		{
			VEK_LOG_ERROR("No upgrade with id=" << set->upgradeId.c_str());
			return true;
		}
		if (world.persistent && world.persistent->upgrades.GetTierByName(set->upgradeId) != set->tier)
			collection.GetPlayerSimulator().GiveUpgrade(set->upgradeId, set->tier, set->hideNewMarker);
		return true;
	}

	bool ScriptSimulator::HandleGiveBlueprint(ScriptNode_WithCallback& node)
	{
		const auto* give = As<ScriptNodeGiveBlueprint>(node);
		if (!give)
			return false;
		// An unknown id is skipped without a log entry, unlike in the two upgrade nodes above.
		if (DefinitionTable<UpgradeDefinition>::Instance().Find(give->upgradeId))
			collection.GetPlayerSimulator().GiveBlueprint(give->upgradeId, true);
		return true;
	}

	bool ScriptSimulator::HandlePayForPriceListItem(ScriptNode_WithCallback& node)
	{
		const auto* pay = As<ScriptNodePayForPriceListItem>(node);
		if (!pay)
			return false;
		// A save is asked for only after a successful purchase. The node finishes either way, so a
		// failed payment does not stop the script.
		if (collection.GetPlayerSimulator().Purchase(pay->priceList))
			GameEvents::SaveGameEvent.Fire();
		else
			VEK_LOG_ERROR("Failed to pay for next price list item; please check preconditions before invoking this "
						  "script node");
		return true;
	}

	bool ScriptSimulator::HandleCollectorReward(ScriptNode_WithCallback& node)
	{
		const auto* reward = As<ScriptNodeCollectorReward>(node);
		if (!reward)
			return false;
		if (const CollectorDefinition* definition =
				DefinitionTable<CollectorDefinition>::Instance().Find(reward->collectorName))
			collection.GetCollectorSimulator().GiveCollectorRewards(*definition);
		else
			VEK_LOG_ERROR("Collector definition " << reward->collectorName.c_str()
												  << " not found when trying to find what reward to give to player.");
		return true;
	}

	bool ScriptSimulator::HandleSetHeldWeapon(ScriptNode_WithCallback& node)
	{
		const auto* held = As<ScriptNodeSetHeldWeapon>(node);
		if (!held)
			return false;
		Entity* entity =
			held->entity != 0 ? world.levelState.entitySystem.GetComponent<Entity>(held->entity) : nullptr;
		// The component is needed only as proof that the entity is a player. SetHeldItem below is
		// not told which entity is meant.
		const PlayerComponent* player = entity ? entity->GetComponentIfPresent<PlayerComponent>() : nullptr;
		if (!player)
			return true;
		if (held->weapon.empty())
		{
			VEK_LOG_WARNING("No weapon id set to show in script SetHeldWeapon.");
			return true;
		}
		// A weapon the entity does not have is ignored, so the script cannot put an unowned one
		// into its hands.
		const AttackComponent* attack = entity->GetComponentIfPresent<AttackComponent>();
		if (attack && attack->HasWeapon(held->weapon))
			collection.GetPlayerSimulator().SetHeldItem(held->weapon);
		return true;
	}

	// Adds the flight as a sequence, copies the node's settings into it and finishes at once. The
	// script does not wait for the flight to end; HandleStopAutoSteampack can cut it short.
	bool ScriptSimulator::HandleAutoSteampack(ScriptNode_WithCallback& node)
	{
		const auto* steam = As<ScriptNodeAutoSteampack>(node);
		if (!steam)
			return false;
		SequenceSteamPack& sequence = collection.GetSequenceSimulator().AddSteamPack();
		sequence.entity = steam->entity;
		sequence.time = steam->time;
		sequence.acceleration = steam->acceleration;
		sequence.accelerationCounter = steam->accelerationCounter;
		sequence.overrideUpgrade = steam->overrideUpgrade;
		return true;
	}

	// Cuts short a flight that has started. Finished and null entries are skipped, and the break
	// makes the first live sequence the only one examined, whatever its type. The flight is not
	// removed from the list; only its time is set to 0.
	bool ScriptSimulator::HandleStopAutoSteampack(ScriptNode_WithCallback& node)
	{
		if (!As<ScriptNodeStopAutoSteampack>(node))
			return false;
		for (const std::shared_ptr<Sequence>& sequence : world.levelState.activeSequences)
		{
			if (!sequence || sequence->done)
				continue;
			// Only the running sequence: a queued flight has not started.
			if (auto* steam = dynamic_cast<SequenceSteamPack*>(sequence.get()); steam && steam->started)
				steam->time = 0.0f;
			break;
		}
		return true;
	}

	bool ScriptSimulator::HandleAchievement(ScriptNode_WithCallback& node)
	{
		const auto* achievement = As<ScriptNodeAchievement>(node);
		if (!achievement)
			return false;
		if (achievement->achievement.empty())
			return true;
		const char* name = achievement->achievement.c_str();
		const auto& counters = AchievementSystem::GetCounterStates();
		// The achievement system decides which path applies: names with a counter are advanced,
		// all others are unlocked outright. A progress value that does not suit the path is
		// logged, but the call is still made.
		if (counters.find(achievement->achievement) != counters.end())
		{
			if (achievement->counterProgress == 0)
				VEK_LOG_ERROR("Achievement " << name << " has counter, but CounterProgress is zero");
			AchievementSystem::UpdateCounter(name, achievement->counterProgress, false, true);
			return true;
		}
		if (achievement->counterProgress != 0)
			VEK_LOG_WARNING("Achievement " << name << " does not have a counter, but CounterProgress is nonzero");
		AchievementSystem::Unlock(name);
		return true;
	}

	// Returns the answer to a question, not whether work is done. The ticked conditions are joined
	// by "or": with ifActive and ifCompleted ticked, status 3 gives true. With none ticked the
	// answer is false.
	bool ScriptSimulator::HandleCheckQuestState(ScriptNode_WithCallback& node)
	{
		const auto* check = As<ScriptNodeQuestState>(node);
		if (!check || !world.persistent)
			return false;
		const QuestState& quests = world.persistent->questState;
		// Readiness to complete is not one of the status numbers compared below, so it is asked
		// for separately.
		const int32_t status = int32_t(quests.GetQuestStatus(check->questName));
		return (check->ifLocked && status == 0) || (check->ifUnlocked && status == 1) ||
			(check->ifActive && status == 2) || (check->ifReadyToComplete && quests.IsQuestReady(check->questName)) ||
			(check->ifCompleted && status == 3);
	}

	bool ScriptSimulator::HandleCheckObjectiveState(ScriptNode_WithCallback& node)
	{
		const auto* check = As<ScriptNodeQuestObjectiveState>(node);
		if (!check || !world.persistent)
			return false;
		const QuestDefinition* quest = DefinitionTable<QuestDefinition>::Instance().Find(check->questName);
		if (!quest)
			return false;
		// The search returns a reference and cannot report a miss with null, so the name of the
		// result is compared with the one asked for.
		const QuestDefinition::Objective& objective = quest->FindObjective(check->objectiveName.c_str());
		// An objective the quest lacks has no count to compare with: false.
		if (!objective.name.Equals(check->objectiveName.c_str()) || objective.name.empty())
			return false;
		// With a count of 5, a progress of 5 or more is completed and 4 is uncompleted. If both
		// conditions are ticked, one of them holds for any progress.
		const int32_t progress =
			world.persistent->questState.GetObjectiveStatus(check->questName, check->objectiveName);
		return (check->ifCompleted && progress >= objective.count) ||
			(check->ifUncompleted && progress < objective.count);
	}

	bool ScriptSimulator::HandleBeginQuest(ScriptNode_WithCallback& node)
	{
		const auto* quest = As<ScriptNodeBeginQuest>(node);
		if (!quest)
			return false;
		collection.GetQuestSimulator().BeginQuest(quest->questName, true);
		return true;
	}

	bool ScriptSimulator::HandleCompleteQuest(ScriptNode_WithCallback& node)
	{
		const auto* quest = As<ScriptNodeCompleteQuest>(node);
		if (!quest)
			return false;
		collection.GetQuestSimulator().AdvanceQuest(quest->questName, true, mapped_const_string_ref());
		return true;
	}

	bool ScriptSimulator::HandleProgressQuest(ScriptNode_WithCallback& node)
	{
		const auto* quest = As<ScriptNodeProgressQuest>(node);
		if (!quest)
			return false;
		collection.GetQuestSimulator().AddObjectiveProgress(quest->questName, quest->objectiveName, quest->increase);
		return true;
	}

	// Starts the conversation on the first pass and waits on the later ones. The node's running
	// flag tells the two apart.
	bool ScriptSimulator::HandleConversation(ScriptNode_WithCallback& node)
	{
		auto* conversation = As<ScriptNodeConversation>(node);
		if (!conversation)
			return false;
		ConversationSimulator& conversations = collection.GetConversationSimulator();
		if (!conversation->running)
		{
			conversations.StartConversation(conversation->conversationId, true);
			conversation->running = true;
			return false;
		}
		// Waits until no conversation at all is running, not just the one this node started.
		if (!conversations.FindRunningConversation().empty())
			return false;
		// Cleared so that the same node starts its conversation again when it is next run.
		conversation->running = false;
		return true;
	}

	bool ScriptSimulator::HandleBuddyConversation(ScriptNode_WithCallback& node)
	{
		const auto* buddy = As<ScriptNodeBuddyConversation>(node);
		if (!buddy)
			return false;
		// The conversation is only offered. Unlike HandleConversation, this node does not wait for
		// it to take place.
		collection.GetConversationSimulator().OfferBuddyConversation(buddy->conversationId, buddy->entity, false);
		return true;
	}

	bool ScriptSimulator::HandleTutorialIndicator(ScriptNode_WithCallback& node)
	{
		const auto* tutorial = As<ScriptNodeTutorialIndicator>(node);
		if (!tutorial)
			return false;
		collection.GetTutorialSimulator().ShowTutorialIndicator(tutorial->tutorialIndicator, 1);
		return true;
	}

	bool ScriptSimulator::HandleToolTutorialIndicator(ScriptNode_WithCallback& node)
	{
		const auto* tutorial = As<ScriptNodeToolTutorialIndicator>(node);
		if (!tutorial)
			return false;
		collection.GetTutorialSimulator().ShowToolTutorialIndicator(tutorial->tutorialIndicator);
		return true;
	}

	bool ScriptSimulator::HandleCheckpoint(ScriptNode_WithCallback& node)
	{
		if (!As<ScriptNodeCheckpoint>(node))
			return false;
		GameEvents::CheckpointEvent.Fire();
		return true;
	}

	bool ScriptSimulator::HandleReloadLevel(ScriptNode_WithCallback& node)
	{
		if (!As<ScriptNodeReloadLevel>(node))
			return false;
		GameEvents::ReloadLevelEvent.Fire();
		return true;
	}

	bool ScriptSimulator::HandleSetRestartLevel(ScriptNode_WithCallback& node)
	{
		const auto* restart = As<ScriptNodeSetRestartLevel>(node);
		if (!restart)
			return false;
		VEK_LOG_INFO("Changing RestartLevel to " << restart->restartLevel.c_str());
		// The level name is kept in the saved progress; without that, the node only writes its log
		// line.
		if (world.persistent)
			world.persistent->restartLevel = restart->restartLevel;
		return true;
	}

	bool ScriptSimulator::HandleDoor(ScriptNode_WithCallback& node)
	{
		const auto* door = As<ScriptNodeDoor>(node);
		if (!door)
			return false;
		// The sequence simulator carries out the change of level, and the node is finished as soon
		// as it has been asked.
		collection.GetSequenceSimulator().EnterDoor(
			door->destinationLevel, door->destinationEntity, door->hideLoading, door->fadeTime);
		return true;
	}

	bool ScriptSimulator::HandleEndGame(ScriptNode_WithCallback& node)
	{
		if (!As<ScriptNodeEndGame>(node))
			return false;
		collection.GetSequenceSimulator().AddEndGame();
		return true;
	}
}
