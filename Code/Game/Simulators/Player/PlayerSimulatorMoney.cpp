// The player's money, cogs and experience, the experience meter that counts
// granted experience into the bar and levels the player up, and the value and
// discarding of the carried resources.

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Popup.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/BannerHandler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek
{
	using namespace PlayerNames;

	namespace
	{
		const ExperienceDefinition& Experience()
		{
			return DefinitionTable<ExperienceDefinition>::Instance().GetDefault();
		}

		const Constants::ExperienceMeter& MeterTuning()
		{
			static const Constants::ExperienceMeter defaults;
			return Constants::Current ? Constants::Current->experienceMeter : defaults;
		}

		// Sums that cannot wrap: a bag of large stacks stops at the largest int.
		int32_t Saturate(int64_t value)
		{
			return static_cast<int32_t>(std::clamp<int64_t>(
				value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
		}

		int32_t AddSaturated(int32_t a, int32_t b)
		{
			// Widened before adding: 2,000,000,000 + 500,000,000 gives 2,147,483,647 instead of a
			// negative number.
			return Saturate(int64_t{a} + b);
		}
	}

	void PlayerSimulator::ShowWorldText(const char* format, int32_t amount)
	{
		const std::string text = Format::FromLine(format) % amount;
		collection.GetBirthSimulator().SpawnText(WorldText(), GetTextAnchor(), text.c_str());
	}

	// A dead player gains nothing. The flags choose the counter, its sound and the floating text;
	// the money is booked whichever are set.
	void PlayerSimulator::AddMoney(int32_t amount, int32_t flags)
	{
		if (!world.persistent || IsPlayerDead() || amount == 0)
			return;
		Persistent& state = State();
		state.money = AddSaturated(state.money, amount);
		state.lifetimeMoney = AddSaturated(state.lifetimeMoney, amount);
		// The last argument is the reverse of the flag: true when no sound was asked for.
		if (flags & MoneyShowCounter)
			world.hud.GetStatusUI().ShowMoneyChange(amount, (flags & MoneyCounterSound) == 0);
		if (flags & MoneyWorldText)
			ShowWorldText("gain_gold", amount);
		GameEvents::InventoryChangedEvent.Fire();
		// Runs after the booking, because the objectives are compared with the new total.
		collection.GetQuestSimulator().RefreshMinMoneyObjectives(state.money);
	}

	void PlayerSimulator::TakeMoney(int32_t amount)
	{
		if (!world.persistent || amount == 0)
			return;
		Persistent& state = State();
		state.money = AddSaturated(state.money, -amount);
		// Money does not go below zero: taking 50 from 30 gives -20, which is stored as 0.
		// Lifetime money is not reduced by spending.
		if (state.money < 0)
		{
			VEK_LOG_WARNING("Took more money than player had");
			state.money = 0;
		}
		world.hud.GetStatusUI().ShowMoneyChange(-amount, false);
		GameEvents::InventoryChangedEvent.Fire();
	}

	void PlayerSimulator::AddCogs(int32_t amount, bool quiet)
	{
		if (!world.persistent || IsPlayerDead())
			return;
		State().cogs = AddSaturated(State().cogs, amount);
		if (!quiet)
			world.hud.GetStatusUI().ShowCogsChange(amount);
	}

	// Books small immediate grants at once and queues the rest in pendingExperience for
	// UpdateExperienceMeter. A grant that would cross a level is queued even if immediate, because
	// OnLevelUp is called from the meter.
	void PlayerSimulator::AddExperience(int32_t amount, bool immediate)
	{
		if (!world.persistent || IsPlayerDead() || amount <= 0)
			return;
		Persistent& state = State();
		if (state.IsMaxPlayerLevel())
			return;
		const int32_t before = state.GetPlayerLevel();
		const int32_t after = state.GetPlayerLevelForExperience(AddSaturated(state.experience, amount));
		// With 40 points to the next level, an immediate grant of 30 is booked here and one of 50
		// is queued.
		if (immediate && before == after)
		{
			state.experience = AddSaturated(state.experience, amount);
			const bool menuOpen = world.menus.activeMenu && world.menus.activeMenu->IsShown();
			// While the player cannot act or a menu is open, the amount is added up for a later
			// text instead of being shown now.
			if (IsInputBlocked() || menuOpen || collection.IsPlayerFrozen())
				experienceTextAmount = AddSaturated(experienceTextAmount, amount);
			else
				ShowExperienceText(amount);
			return;
		}
		state.pendingExperience = AddSaturated(state.pendingExperience, amount);
		experienceTextAmount = AddSaturated(experienceTextAmount, amount);
		ResetClaimSpeed();
	}

	void PlayerSimulator::ShowExperienceText(int32_t amount)
	{
		ShowWorldText("gain_xp", amount);
	}

	// A small state machine: 0 and 4 are idle, 1 waits for the bar to appear, 2 counts pending
	// experience into the bar, and 3 holds the full bar after a level-up. The states share
	// experienceMeterTimer, so each change of state sets it anew.
	void PlayerSimulator::UpdateExperienceMeter(float dt)
	{
		if (!world.persistent)
			return;
		Persistent& state = State();
		// State 3 must go on without pending experience, or the full bar would not be put away
		// after a level-up that used up the last point.
		if (dt <= 0.0f || (state.pendingExperience < 1 && experienceMeterState != 3))
			return;
		// At the highest level there is nothing to fill, so what is still queued is dropped.
		if (state.IsMaxPlayerLevel())
			state.pendingExperience = 0;
		const Constants::ExperienceMeter& tuning = MeterTuning();
		if ((experienceMeterState == 0 || experienceMeterState == 4) && state.pendingExperience > 0)
		{
			experienceMeterState = 1;
			experienceMeterTimer = tuning.startupDelay;
		}
		if (experienceClaimSpeed <= 0.0f)
			ResetClaimSpeed();

		XPBarUI& bar = world.hud.GetStatusUI().GetXPBar();
		// The fraction is the part of a point not booked yet, which lets the bar move smoothly.
		// With 30 points into the level, 70 to go and a fraction of 0.5, progress is 30.5 / 100 =
		// 0.305.
		const auto showProgress = [&](float fraction) {
			bar.maxLevel = state.IsMaxPlayerLevel();
			bar.level = state.GetPlayerLevel();
			if (bar.maxLevel)
				return;
			const int32_t into = state.GetExperienceIntoLevel();
			const int32_t toGo = state.GetExperienceToNextLevel();
			bar.experienceIntoLevel = into;
			bar.experienceForLevel = AddSaturated(into, toGo);
			bar.pointsToGo = toGo;
			bar.progress = bar.experienceForLevel > 0
				? std::clamp((float(into) + fraction) / float(bar.experienceForLevel), 0.0f, 1.0f)
				: 1.0f;
		};

		experienceMeterTimer -= dt;
		switch (experienceMeterState)
		{
		case 1:
			if (!state.IsMaxPlayerLevel())
				showProgress(0.0f);
			if (!bar.shown && bar.displayTimer <= 0.0f)
			{
				bar.PlayAnimation("intro");
				bar.shown = true;
			}
			// Set again in each step of this state, so the time on display does not run down
			// during the startup delay.
			bar.displayTimer = tuning.displayTimeMin;
			if (experienceMeterTimer < 0.0f)
			{
				experienceMeterState = 2;
				experienceMeterTimer = 0.0f;
			}
			break;
		case 2:
		{
			const int32_t before = state.GetPlayerLevel();
			// Never more than the next level needs in one step, so that every
			// level boundary is reached exactly.
			experienceClaimAccumulator = std::min(experienceClaimAccumulator + dt * experienceClaimSpeed,
				float(state.GetExperienceToNextLevel()));
			// Only whole points are booked and the rest waits for the next step: 90 points a
			// second at 1/60 s give 1.5, so 1 is moved and 0.5 kept.
			const float whole = std::floor(experienceClaimAccumulator);
			if (whole >= 1.0f)
			{
				// The queue may hold less than the accumulator asks for. Experience moves from one
				// counter to the other, so the sum stays the same.
				const int32_t moved = std::min(Saturate(int64_t(whole)), state.pendingExperience);
				state.pendingExperience -= moved;
				state.experience = AddSaturated(state.experience, moved);
				experienceClaimAccumulator -= whole;
			}
			const int32_t after = state.GetPlayerLevel();
			// The timer is tested before it is lowered, so a tick sounds in the first step in
			// which it has run out, and then about once per tickCueDelay.
			if (experienceTickCueTimer <= 0.0f)
			{
				world.levelState.QueueFlatSound(tuning.tickCue);
				experienceTickCueTimer = tuning.tickCueDelay;
			}
			experienceTickCueTimer -= dt;
			showProgress(experienceClaimAccumulator);
			// Experience flows into the bar: its cap effect keeps emitting.
			bar.keepEffect = true;
			if (after > before)
			{
				// Must come before state 3 is handled, as it sets levelUpBannerDelay, on which
				// that state waits.
				OnLevelUp();
				experienceClaimSpeed = experienceBaseClaimSpeed;
				world.levelState.QueueFlatSound(tuning.fullCue);
				bar.full = true;
				bar.pulseRate = 6.0f;
				bar.pulseStrength = 0.35f;
				if (!levelUpIntroPlayed)
				{
					bar.PlayAnimation("level_up_intro");
					levelUpIntroPlayed = true;
				}
				levelUpOutroPlayed = false;
				experienceMeterState = 3;
				experienceMeterTimer = tuning.barFullDelay;
			}
			else if (state.pendingExperience <= 0)
			{
				experienceMeterState = 4;
				experienceMeterTimer = 0.0f;
			}
			break;
		}
		case 3:
		{
			bar.full = true;
			const BannerHandler* banners = world.hud.bannerHandler.get();
			const bool bannerShown =
				banners && (banners->IsBannerShown(BannerBonusUp()) || banners->IsBannerShown(BannerLevelUp()));
			// The timer is refilled while the level-up banner is due or on screen, so barFullDelay
			// is counted from the moment the banner is gone. The outro starts in that same moment.
			if (levelUpBannerDelay > 0.0f || bannerShown)
				experienceMeterTimer = tuning.barFullDelay;
			else if (!levelUpOutroPlayed)
			{
				bar.PlayAnimation("level_up_outro");
				levelUpOutroPlayed = true;
			}
			if (experienceMeterTimer <= 0.0f)
			{
				experienceMeterTimer = 0.0f;
				bar.full = false;
				levelUpIntroPlayed = false;
				// With more experience waiting the count goes on without a new startup delay;
				// otherwise the meter goes idle.
				experienceMeterState = state.pendingExperience >= 1 ? 2 : 4;
			}
			break;
		}
		default:
			break;
		}
	}

	// Called by UpdateExperienceMeter once for each level boundary reached. It refills health,
	// spawns the effects at the player, checks the achievement and schedules the banner.
	void PlayerSimulator::OnLevelUp()
	{
		RefillHealth();
		if (const PlayerComponent* player = FindPlayer(); player && player->owner)
		{
			BirthSimulator& birth = collection.GetBirthSimulator();
			const Entity& entity = *player->owner;
			for (const mapped_const_string_ref& effect : Experience().levelupEffects)
			{
				if (effect.empty())
					continue;
				birth.SpawnEntity(effect, entity.position, entity.direction);
			}
		}
		const Persistent& state = State();
		const int32_t maxLevelValue = Constants::Current ? Constants::Current->achievements.maxLevelValue : 0;
		// A positive maxLevelValue sets the level that earns the achievement: with 20 it comes at
		// level 20. Without one, the real highest level is needed.
		if (maxLevelValue > 0 ? state.GetPlayerLevel() >= maxLevelValue : state.IsMaxPlayerLevel())
			AchievementSystem::Unlock("ach_max_level");
		const float delay = Constants::Current ? Constants::Current->levelUpBannerDelay : 0.0f;
		// Zero would read as no banner due in state 3 of the meter, so a missing delay becomes a
		// very short one.
		levelUpBannerDelay = delay > 0.0f ? delay : 0.001f;
	}

	int32_t PlayerSimulator::GetResourceValue() const
	{
		return world.persistent ? State().resourceInventory.GetTotalValue() : 0;
	}

	int32_t PlayerSimulator::GetGemstoneValue() const
	{
		return world.persistent ? State().resourceInventory.GetGemValue() : 0;
	}

	int32_t PlayerSimulator::GetResourceExperienceValue() const
	{
		if (!world.persistent)
			return 0;
		// Added up in 64 bits and cut to the int range only at the end, so large stacks cannot
		// wrap on the way.
		int64_t sum = 0;
		const DefinitionTable<ResourceDefinition>& resources = DefinitionTable<ResourceDefinition>::Instance();
		// Emptied slots stay in the list with no name and a count of 0, and must be skipped before
		// the lookup.
		for (const ResourceSlot& slot : State().resourceInventory.slots)
			if (slot.count > 0 && !slot.name.empty())
				sum += int64_t{slot.count} * resources.Get(slot.name).experienceValue;
		return Saturate(sum);
	}

	// Only works out what a stack would pay and changes nothing; DiscardResourceStack does the
	// paying. An index out of range or an empty stack gives the default rewards.
	PlayerSimulator::DiscardRewards PlayerSimulator::GetDiscardRewards(int32_t stack) const
	{
		DiscardRewards rewards;
		if (!world.persistent)
			return rewards;
		const std::vector<ResourceSlot>& slots = State().resourceInventory.slots;
		if (stack < 0 || std::size_t(stack) >= slots.size() || slots[std::size_t(stack)].count <= 0)
			return rewards;
		const ResourceSlot& slot = slots[std::size_t(stack)];
		const ResourceDefinition& resource = DefinitionTable<ResourceDefinition>::Instance().Get(slot.name);
		const PlayerUpgrades& upgrades = Upgrades();
		const float moneyFactor = upgrades.GetTierValues(BackpackDiscardMoney()).value;
		const UpgradeDefinition::Tier& health = upgrades.FindEffect(BackpackDiscardHealth());
		// Rounded down: a factor of 0.25 on 3 pieces worth 10 each is 7.5, which pays 7.
		rewards.money =
			Saturate(int64_t(std::floor(double(moneyFactor) * double(slot.count) * double(resource.moneyValue))));

		// The health upgrade holds two rates: value2 for gemstones and value for other resources.
		const double perUnit = resource.isGemstone ? health.value2 : health.value;
		const double raw = double(slot.count) * perUnit;
		const PlayerComponent* player = FindPlayer();
		const HealthComponentDefinition* healthDefinition =
			player && player->health ? player->health->definition : nullptr;
		// Health is rounded up: 3 pieces at 4 each make 12, and with a quantifier of 5 that
		// becomes 3 units, or 15.
		const double quantifier = healthDefinition ? healthDefinition->quantifier : 0.0;
		// Health is paid in whole units of the quantifier; without a unit the
		// health is paid as it is.
		rewards.health = float(quantifier > 0.0 ? std::ceil(raw / quantifier) * quantifier : raw);
		return rewards;
	}

	void PlayerSimulator::DiscardResourceStack(int32_t stack)
	{
		if (!world.persistent)
			return;
		std::vector<ResourceSlot>& slots = State().resourceInventory.slots;
		if (stack < 0 || std::size_t(stack) >= slots.size() || slots[std::size_t(stack)].count == 0)
			return;
		// Worked out before the slot is emptied, since it reads the slot's name and count.
		const DiscardRewards rewards = GetDiscardRewards(stack);
		if (rewards.money > 0)
			AddMoney(rewards.money, MoneyShowCounter | MoneyCounterSound);
		if (rewards.health > 0.0f)
			Heal(rewards.health);
		// Fetched after the payouts, so that no reference to the slot is held while AddMoney fires
		// its event.
		ResourceSlot& slot = slots[std::size_t(stack)];
		// Needs the name, so it comes before the clearing. A resource without a definition is
		// discarded silently.
		if (const ResourceDefinition* resource = DefinitionTable<ResourceDefinition>::Instance().Find(slot.name))
			world.levelState.QueueFlatSound(resource->isGemstone ? DiscardGemSound() : DiscardResourceSound());
		// The slot is emptied but not erased, so the other stacks keep their indexes.
		slot.name = mapped_const_string_ref();
		slot.count = 0;
		// AddMoney may have fired this event already, but the stack was still in place then;
		// listeners need it again now that the slot is empty.
		GameEvents::InventoryChangedEvent.Fire();
	}
}
