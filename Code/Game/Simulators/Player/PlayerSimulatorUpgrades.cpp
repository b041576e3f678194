// The one way the rest of the game changes the player's upgrades, finds
// blueprints and buys from price lists; the workbench achievement is checked
// here as the last top-level upgrade reaches its top tier.

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/PriceListDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Simulators/Pickup/PickupTools.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/BannerHandler.h"

#include <optional>
#include <string>

namespace vek
{
	using namespace PlayerNames;

	namespace
	{
		// Applies upgrade tiers, blueprints and price list purchases to the persistent state. A
		// gift by name is resolved to its definition, then SetUpgradeTier writes the tier, raises
		// upgradesChanged and, for a top-level upgrade, runs the achievement check. Methods that
		// touch the saved state test world.persistent before they call State() or Upgrades(), and
		// do nothing or return false without it. Questions about the whole set of upgrades scan
		// the definition table through one helper that stops at the first match.
		const DefinitionTable<UpgradeDefinition>& UpgradeTable()
		{
			return DefinitionTable<UpgradeDefinition>::Instance();
		}

		// The downcast is unchecked, so the table must hold nothing but UpgradeDefinition records.
		// An empty table gives false.
		template<class Visit>
		bool AnyUpgrade(Visit visit)
		{
			for (const auto& record : UpgradeTable().GetRecords())
				if (visit(static_cast<const UpgradeDefinition&>(*record)))
					return true;
			return false;
		}
	}

	void PlayerSimulator::GiveUpgrade(mapped_const_string_ref upgrade, bool silent)
	{
		GiveUpgrade(upgrade, 1, silent);
	}

	void PlayerSimulator::GiveUpgrade(mapped_const_string_ref upgrade, int32_t tier, bool quiet)
	{
		// No fallback to the table's default record: an unknown name is a
		// mistake of the caller's data, not an upgrade.
		const UpgradeDefinition* definition = UpgradeTable().Find(upgrade);
		if (definition == nullptr)
		{
			VEK_LOG_WARNING("Trying to give invalid upgrade: " << upgrade.c_str());
			return;
		}
		SetUpgradeTier(*definition, tier, false, quiet);
	}

	// The two flags act apart: silent holds back UpgradesChangedEvent, while quiet is only handed
	// on to SetTier. upgradesChanged is raised in either case. A dead player's upgrades stay as
	// they are.
	void PlayerSimulator::SetUpgradeTier(const UpgradeDefinition& upgrade, int32_t tier, bool silent, bool quiet)
	{
		if (!world.persistent || IsPlayerDead())
			return;
		State().upgrades.SetTier(upgrade.name, tier, quiet);
		upgradesChanged = true;
		if (!silent)
			GameEvents::UpgradesChangedEvent.Fire();
		// This has to follow SetTier, because the check reads the owned tiers back from the state.
		if (upgrade.isTopLevelUpgrade)
			CheckAllWorkbenchUpgrades();
	}

	// Removal is a write of tier 0. Unlike SetUpgradeTier it also works on a dead player and fires
	// no event, so only upgradesChanged tells of it.
	void PlayerSimulator::RemoveUpgrade(const UpgradeDefinition& upgrade)
	{
		if (!world.persistent)
			return;
		State().upgrades.SetTier(upgrade.name, 0, false);
		upgradesChanged = true;
	}

	void PlayerSimulator::CheckAllWorkbenchUpgrades()
	{
		if (!world.persistent)
			return;
		const PlayerUpgrades& upgrades = Upgrades();
		const bool missing = AnyUpgrade([&](const UpgradeDefinition& upgrade) {
			// Upgrades with a single tier do not count towards the achievement. With three tiers,
			// owning tier 2 gives 2 < 3 and blocks it, while owning tier 3 does not.
			return upgrade.isTopLevelUpgrade && upgrade.tiers.size() > 1 &&
				std::size_t(upgrades.GetTier(upgrade)) < upgrade.tiers.size();
		});
		if (!missing)
			AchievementSystem::Unlock("ach_all_workbench_upgrades");
	}

	bool PlayerSimulator::HasUpgradeUnlockingAtLevel(int32_t level) const
	{
		return AnyUpgrade([&](const UpgradeDefinition& upgrade) {
			// Tiers are compared for the exact level, whether or not the player already owns them:
			// a tier that requires level 5 matches 5, not 6.
			for (const UpgradeDefinition::Tier& tier : upgrade.tiers)
				if (tier.requiredExperienceLevel == level)
					return true;
			return false;
		});
	}

	bool PlayerSimulator::HasWaterTool() const
	{
		return world.persistent && (Upgrades().HasUpgrade(Jackhammer()) || Upgrades().HasUpgrade(PressureBomb()));
	}

	void PlayerSimulator::GiveBlueprint(mapped_const_string_ref upgrade, bool showBanner)
	{
		if (!world.persistent)
			return;
		Persistent& state = State();
		PlayerUpgrades& upgrades = state.upgrades;
		// Leaving early for a known blueprint also keeps a secret from being counted twice.
		if (upgrades.blueprints.contains(upgrade))
			return;
		upgrades.UnlockBlueprint(upgrade);
		if (PlayerUpgrades::IsSecretLockedUpgrade(upgrade))
		{
			const LevelDefinition* level = world.levelState.currentLevel;
			int32_t& found = state.secretsFound[level ? level->name : mapped_const_string_ref()];
			++found;
		}
		const UpgradeDefinition& definition = UpgradeTable().Get(upgrade);
		// The blueprint is unlocked and the secret counted by now, so a missing banner changes
		// only what is shown.
		if (!showBanner || definition.tiers.empty() || !world.hud.bannerHandler)
			return;
		const UpgradeDefinition::Tier& first = definition.tiers.front();
		const std::string name = PickupTools::Localise(first.nameStringId.c_str());
		world.hud.bannerHandler->ShowBanner(
			BannerBlueprint(), BannerBlueprintHeader(), name, BannerBlueprintText(), std::string(), first.icon);
	}

	bool PlayerSimulator::Purchase(mapped_const_string_ref priceList)
	{
		if (!world.persistent)
			return false;
		const std::string prefix = "Can't purchase next item from price list " + priceList.ToStdString();
		const PriceListDefinition* list = DefinitionTable<PriceListDefinition>::Instance().Find(priceList);
		if (list == nullptr)
		{
			VEK_LOG_ERROR(prefix << ": no such list");
			return false;
		}
		Persistent& state = State();
		const std::optional<int32_t> price = list->GetNextPrice(state.GetPriceListPurchases(priceList));
		if (!price)
		{
			VEK_LOG_ERROR(prefix << ": already bought everything");
			return false;
		}
		// Having exactly the price is enough: with 50 money and a price of 50, 50 < 50 is false
		// and the purchase goes on.
		if (state.money < *price)
		{
			VEK_LOG_ERROR(prefix << ": not enough money");
			return false;
		}
		// Money and purchase count change only after each test has passed, so a refused purchase
		// leaves both untouched. The count picks the next price, so both calls belong together.
		// Handing over the goods is left to the caller, who learns of success from the result.
		TakeMoney(*price);
		state.AddPriceListPurchase(priceList);
		return true;
	}
}
