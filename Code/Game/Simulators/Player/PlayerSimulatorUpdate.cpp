// The player's per-frame update: refills and healing, the fuel of the tools,
// the slayer glow, lava exposure, the HUD's status widgets, the low-health
// warning, the town portal's charge, the experience meter, the interact
// target, the level-up banners, the held tool's shaking and wind-up glows and
// the lazy achievement. It runs every step, also while the player is dead.

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Popup.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/SimplexNoise.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/LiquidComponentDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Simulators/Interactable/InteractableSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/BannerHandler.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vek
{
	using namespace PlayerNames;

	namespace
	{
		// Below this the player counts as dead.
		constexpr float AliveHealth = 0.00001f;

		// Falls back to a default-constructed Constants, built once on first use, so callers need
		// no null test. RefillWaterOverTime does not go through here: it does nothing while
		// Constants::Current is null.
		const Constants& Tuning()
		{
			static const Constants defaults;
			return Constants::Current ? *Constants::Current : defaults;
		}

		// The liquid the body is in, with its definition; both null outside.
		const LiquidDefinition* FindLiquid(LevelState& level, const PlayerComponent& player)
		{
			// The physics component holds the id of a liquid entity, with 0 for none. The id leads
			// to the component and its type to the table entry; a break anywhere in that chain
			// gives null, which callers treat as being outside any liquid.
			if (player.physics == nullptr || player.physics->liquid == 0)
				return nullptr;
			const LiquidComponent* liquid = level.entitySystem.GetComponent<LiquidComponent>(player.physics->liquid);
			if (liquid == nullptr || liquid->definition == nullptr)
				return nullptr;
			return DefinitionTable<LiquidDefinition>::Instance().Find(liquid->definition->type);
		}

		// The fully coloured white at the alpha, premultiplied.
		Color4 WhiteAt(float alpha)
		{
			return Color4{alpha, alpha, alpha, alpha};
		}
	}

	void PlayerSimulator::Update(const UpdateContext& time)
	{
		PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->owner == nullptr || !world.persistent)
			return;
		const float dt = time.timeStep;
		Persistent& state = State();
		// A copy for this step. UpdateHealthRegeneration gets it by reference and reads it again
		// when its interval ends, so it has to run before the health bar and the warning use the
		// number.
		float health = player->health ? player->health->health : 0.0f;
		// The meter shows the fuel of any lamp that burns, the first one
		// included: every game starts with a lamp that runs out in the dark,
		// and a meter kept empty until the lamp's upgrade would hide that.
		const float lampCapacity = GetLampCapacity();
		// Taken before UpdateLight, so the meter shows the light at the start of the step. Without
		// a capacity the -1 avoids a division by zero, and UpdateStatusBars clamps it to an empty
		// meter.
		const float lightFraction = lampCapacity > 0.0f ? state.lamp / lampCapacity : -1.0f;

		// Cleared at the start and copied to the character near the end, so the player shows again
		// in any step where nothing in between sets it.
		hidePlayer = false;
		ProcessDebugSwitches();
		UpdateSafeZone(*player, dt);
		if (state.timedEffectLeft > 0.0f)
			state.timedEffectLeft -= dt;
		if (player->playerMovement && player->playerMovement->slayerTimer > 0.0f)
			player->playerMovement->slayerTimer -= dt;
		UpdateLight(time);
		UpdateBuddy();
		UpdateHook();
		UpdateCogReminder();

		bool inRefillingLiquid = false;
		// A dead player gets no fuel. When this is skipped inRefillingLiquid stays false, so
		// healing in water also depends on owning a water tool or the steam pack.
		if (health >= AliveHealth && (HasWaterTool() || Upgrades().HasUpgrade(SteamPack())))
			inRefillingLiquid = UpdateFuel(*player, dt);
		UpdateSlayer(*player, dt);
		UpdateHealthRegeneration(*player, inRefillingLiquid, dt, health);
		UpdateLavaExposure(*player, dt);
		UpdateStatusBars(*player, health, lightFraction, dt);
		UpdateHealthWarning(health, dt);
		UpdateTownPortal(*player, dt);
		UpdateAbilityBar(*player, dt);
		UpdateExperienceMeterHold(dt);

		UpdateExitDoorSequence(dt);
		UpdateDeathSequence();
		UpdateTeleportSequence(dt);
		UpdateZevivavMessage(dt);

		// The notices may run below 0: a notice is due at 0 or less.
		needWaterCooldown -= dt;
		needDieselCooldown -= dt;

		UpdateInteractTarget(*player);
		if (PlayerMovementComponent* movement = player->playerMovement)
		{
			movement->steampackHoldTime += dt;
			// Cleared only after UpdateFuel has had its chance to read it through
			// CanRechargeDiesel; clearing it earlier would lose the bounce as a reason to
			// recharge.
			movement->bounced = false;
		}
		if (player->rigidCharacter)
			player->rigidCharacter->hidden = hidePlayer;
		UpdateLevelUpBanners(dt);
		UpdateToolShake(*player, time.totalTime);
		UpdateWindupGlows(*player);
		UpdateLazyDistance(*player);
	}

	void PlayerSimulator::UpdateSafeZone(PlayerComponent& player, float dt)
	{
		const LevelDefinition* level = world.levelState.currentLevel;
		if (level == nullptr || !level->isSafeZone)
			return;
		const Constants& tuning = Tuning();
		// Water flows in on every step, while health comes in portions of 0.5, one for each
		// interval of the timer below.
		RefillWaterOverTime(GetWaterCapacity(), dt);
		safeZoneHealingTimer += dt;
		if (safeZoneHealingTimer <= tuning.safeZoneHealthRefillInterval)
			return;
		// The timer starts over from 0 whether or not healing is needed, so a player hurt in the
		// safe zone may wait up to a full interval for the first portion.
		safeZoneHealingTimer = 0.0f;
		if (player.health && GetMaxHealth() > player.health->health)
		{
			Heal(0.5f);
			world.levelState.QueueFlatSound(tuning.healthRegenerationSound);
		}
	}

	// Needs three things at once: a safe zone, unused cogs, and an upgrade that can be reached but
	// is not owned. Nothing here remembers an earlier offer, so the conversation is offered on
	// each step while they hold.
	void PlayerSimulator::UpdateCogReminder()
	{
		const LevelDefinition* level = world.levelState.currentLevel;
		if (level == nullptr || !level->isSafeZone || !collection.GetInteractableSimulator().HasUnusedCogs() ||
			!Upgrades().HasUnownedReachableUpgrade())
			return;
		const mapped_const_string_ref reminder = Tuning().useUpgradeCogsReminder;
		if (!reminder.empty())
			collection.GetConversationSimulator().OfferBuddyConversation(reminder, 0, false);
	}

	// Refills water first, then diesel. The result says only that the body is in a refilling
	// liquid; it is also true with a full tank or without a water tool, because
	// UpdateHealthRegeneration needs it for healing.
	bool PlayerSimulator::UpdateFuel(PlayerComponent& player, float dt)
	{
		Persistent& state = State();
		const bool waterTool = HasWaterTool();
		bool inRefillingLiquid = false;
		if (const LiquidDefinition* liquid = FindLiquid(world.levelState, player))
		{
			// Without a water tool the limit is 0, so no refill starts, yet the liquid is still
			// reported to the caller.
			const float limit = waterTool ? GetWaterCapacity() : 0.0f;
			inRefillingLiquid = liquid->refillsPlayerWater;
			if (inRefillingLiquid && limit > state.water)
				RefillWaterOverTime(limit, dt);
		}
		else
			player.waterRefillDone = false;

		// Written straight to the state and not through AddWater, which would play the refill glow
		// on every step. A condenser value of 0.5 and a step of 0.02 s add 0.01, up to the
		// capacity.
		if (const float condenser = Upgrades().GetTierValues(WaterTankCondenser()).value; waterTool && condenser != 0.0f)
			state.water = std::min(GetWaterCapacity(), state.water + dt * condenser);

		PlayerMovementComponent* movement = player.playerMovement;
		// No diesel is added while the pack runs or the gauge is full. The test for a definition
		// must come before it is dereferenced below.
		if (!Upgrades().HasUpgrade(SteamPack()) || movement == nullptr || movement->definition == nullptr ||
			movement->steampackActive || state.steam >= 1.0f)
			return inRefillingLiquid;
		const PlayerMovementComponentDefinition& tuning = *movement->definition;
		float& refill = movement->steampackRefillTimer;
		// CanRechargeDiesel is needed only to start the timer; once it is above 0 this branch
		// keeps it running. With a delay of 1 and steps of 0.25 s, diesel flows from the fourth
		// step on.
		if (CanRechargeDiesel() || refill > 0.0f)
		{
			refill += dt;
			if (refill >= tuning.steamPackRefreshDelay)
				AddDiesel(tuning.steamPackRefreshRate * dt);
		}
		else if (Upgrades().HasUpgrade(SteamPackInAirCooling()))
		{
			refill += dt;
			if (refill >= Upgrades().GetTierValues(SteamPackInAirCooling()).value)
				AddDiesel(tuning.steamPackRefreshRate * dt);
		}
		return inRefillingLiquid;
	}

	void PlayerSimulator::UpdateSlayer(PlayerComponent& player, float dt)
	{
		PlayerMovementComponent* movement = player.playerMovement;
		const PlayerMovementComponentDefinition* tuning = movement ? movement->definition : nullptr;
		const bool active = IsSlayerActive();
		// Set back to its full time on each active step and counted down in Update, so the weapon
		// stays enabled for slayerActiveTime seconds after the slayer has ended.
		if (active && tuning)
			movement->slayerTimer = tuning->slayerActiveTime;
		if (player.attack && player.attack->HasWeapon(SteamPackSlayer()))
			if (AttackComponent::WeaponInfo* info = player.attack->FindWeaponInfo(SteamPackSlayer()))
				info->disabled = !active && (movement == nullptr || movement->slayerTimer <= 0.0f);
		const float fadeIn = tuning ? tuning->slayerFadeIn : 0.0f;
		const float fadeOut = tuning ? tuning->slayerFadeOut : 0.0f;
		// Moves towards 1 or 0 at separate rates per second: a fade-in of 4 with steps of 0.05 s
		// adds 0.2 each, so five steps lead from dark to full. Without a movement definition both
		// rates are 0 and the glow keeps its value.
		slayerGlow = active ? std::min(1.0f, slayerGlow + fadeIn * dt) : std::max(0.0f, slayerGlow - fadeOut * dt);
		RigidCharacter* character = player.rigidCharacter ? player.rigidCharacter->character.get() : nullptr;
		if (character == nullptr)
			return;
		RigidCharacter::Particle* glow = character->FindParticle(ParticleSlayer().c_str());
		RigidCharacter::Particle* pulse = character->FindParticle(ParticleSlayerPulse().c_str());
		// Both particles are coloured together or not at all, so a character with only one of them
		// keeps that one unchanged.
		if (glow && pulse)
			glow->colour = pulse->colour = WhiteAt(slayerGlow);
	}

	void PlayerSimulator::UpdateHealthRegeneration(
		PlayerComponent& player, bool inRefillingLiquid, float dt, float& health)
	{
		const Constants& tuning = Tuning();
		healthRegenerationTimer += dt;
		if (healthRegenerationTimer < tuning.healthRegenerationInterval)
			return;
		// The interval is subtracted and the rest kept, so the average rate does not depend on the
		// step length: with an interval of 1, a timer of 1.02 goes on from 0.02.
		healthRegenerationTimer -= tuning.healthRegenerationInterval;
		const float regeneration = Upgrades().GetTierValues(WaterTankHealthRegen()).value;
		if (inRefillingLiquid && regeneration > 0.0f && player.health && player.health->health < GetMaxHealth())
		{
			world.levelState.QueueFlatSound(tuning.healthRegenerationSound);
			Heal(regeneration);
		}
		// Read again even when nothing was healed, so the caller's copy also takes in changes made
		// earlier in the step, such as safe zone healing.
		if (player.health)
			health = player.health->health;
	}

	// Runs two clocks for the lava resistance: exposure grows towards lavaAllowance, and recovery
	// counts the unbroken time outside. Both limits come from RefreshUpgrades.
	void PlayerSimulator::UpdateLavaExposure(PlayerComponent& player, float dt)
	{
		if (lavaAllowance <= 0.0f)
			return;
		const LiquidDefinition* liquid = FindLiquid(world.levelState, player);
		// A damaging liquid is not enough: its name must be Lava() as well, so other harmful
		// liquids do not use up the allowance.
		const bool inLava = liquid && bool(liquid->periodicDamage) && liquid->name == Lava();
		float& exposure = player.lavaExposureTime;
		float& recovery = player.lavaRecoveryTime;
		if (inLava)
		{
			exposure += dt;
			// Touching lava again restarts the recovery, so only an unbroken stay outside counts.
			recovery = 0.0f;
			return;
		}
		// An exposure once started is used up to the allowance even outside.
		if (exposure > 0.0f && exposure < lavaAllowance)
			exposure += dt;
		if (exposure > 0.0f)
		{
			recovery += dt;
			// Exposure is wiped in one go, not worked off. With an allowance of 3 and a recovery
			// time of 5, one second in lava is followed by a rise to 3 during two seconds outside,
			// and after five seconds outside both are 0 again.
			if (recovery >= lavaRecoveryTime)
			{
				exposure = 0.0f;
				recovery = 0.0f;
			}
		}
	}

	void PlayerSimulator::UpdateStatusBars(PlayerComponent& player, float health, float lightFraction, float dt)
	{
		const Persistent& state = State();
		StatusUI& status = world.hud.GetStatusUI();
		HealthBarUI& healthBar = status.GetHealthBar();
		healthBar.value = health;
		// The bar's armor field receives the maximum health, the ceiling that goes with the value
		// above.
		healthBar.armor = GetMaxHealth();

		AttributeBarUI& water = status.GetWaterBar();
		water.visible = HasWaterTool();
		if (water.visible)
		{
			const float capacity = GetWaterCapacity();
			water.maximum = capacity;
			// The bar is written only when the level or the capacity differs from what was last
			// written. hasValue covers the first time, when the remembered numbers do not yet
			// describe this bar.
			if (!water.hasValue || state.water != waterBarValue || capacity != waterBarMaximum)
			{
				water.value = state.water;
				water.hasValue = true;
				waterBarValue = state.water;
				waterBarMaximum = capacity;
			}
		}

		AttributeBarUI& diesel = status.GetDieselBar();
		diesel.visible = Upgrades().HasUpgrade(SteamPack()) && debugSwitches.hideDieselBar == 0;
		if (diesel.visible)
		{
			// The gauge is given the spent share, not the remaining one: steam of 0.25 gives 0.75,
			// and a full supply gives 0.
			diesel.value = 1.0f - std::clamp(state.steam, 0.0f, 1.0f);
			PlayerMovementComponent* movement = player.playerMovement;
			const float fadeout = movement && movement->definition ? movement->definition->steamPackFadeoutTime : 0.0f;
			// A full, idle gauge fades out. With a fade time of 2 s, after 0.5 s the alpha is 0.75
			// of the base, and the cap on the counter keeps it from going below 0. The test for a
			// fade time above 0 protects the division.
			if (movement && !movement->steampackActive && state.steam >= 1.0f && fadeout > 0.0f)
			{
				movement->steampackGaugeFade = std::min(movement->steampackGaugeFade + dt, fadeout);
				diesel.alpha = diesel.baseAlpha * (1.0f - movement->steampackGaugeFade / fadeout);
			}
			else
				diesel.alpha = diesel.baseAlpha;
		}

		status.GetLightIndicator().fill = std::clamp(lightFraction, 0.0f, 1.0f);
	}

	void PlayerSimulator::UpdateHealthWarning(float health, float dt)
	{
		healthWarningTimer -= dt;
		// The timer keeps falling while a cutscene, a freeze or a message holds the warning back,
		// so an overdue warning comes on the first free step.
		if (healthWarningTimer >= 0.0f || health <= 0.0f || collection.IsInCutscene() || collection.IsPlayerFrozen() ||
			messageState != 0)
			return;
		const Constants::HealthWarningSound warning = Tuning().FindHealthWarning(health);
		// Taken over even when this health has no sound, so the interval also decides when health
		// is looked at next.
		healthWarningTimer = warning.interval;
		if (warning.sound.empty())
			return;
		world.levelState.QueueFlatSound(warning.sound);
		world.hud.GetStatusUI().GetHealthBar().Flash();
	}

	void PlayerSimulator::UpdateTownPortal(PlayerComponent& player, float dt)
	{
		const bool ready = Upgrades().HasUpgrade(BackpackTownPortal()) && CanUseTownPortal(true);
		if (player.portalBlockTimer > 0.0f)
			player.portalBlockTimer -= dt;
		// The wait runs down only while the portal is owned and usable. A single step in which it
		// is not puts the whole wait back, so the player must stay ready for all of it without a
		// break.
		if (ready)
			player.portalWaitTimer = std::max(0.0f, player.portalWaitTimer - dt);
		else
			player.portalWaitTimer = Tuning().townPortalCooldownReset;
	}

	void PlayerSimulator::UpdateAbilityBar(const PlayerComponent& player, float dt)
	{
		const PlayerUpgrades& upgrades = Upgrades();
		const Persistent& state = State();
		AbilityBarUI& bar = world.hud.GetStatusUI().GetAbilityBar();
		// The icon is updated for owned and unowned upgrades alike, and the result lets the caller
		// skip the charge of an ability the player lacks.
		const auto show = [&](const mapped_const_string_ref& icon, const mapped_const_string_ref& upgrade) {
			const bool owned = upgrades.HasUpgrade(upgrade);
			bar.ShowIcon(icon.c_str(), owned);
			return owned;
		};

		// The total is 0 until a cooldown has been set, and the test keeps it out of the division.
		// With a total of 8 and 2 left the charge is 0.75.
		if (show(AbilityArmorDeflect(), ArmorDeflect()) && state.timedEffectTotal != 0.0f)
			bar.SetCharge(AbilityArmorDeflect().c_str(), 1.0f - state.timedEffectLeft / state.timedEffectTotal);
		if (show(AbilityArmorGuts(), ArmorGuts()))
			bar.SetCharge(AbilityArmorGuts().c_str(), state.gutsUsed ? 0.0f : 1.0f);
		if (show(AbilityTownPortal(), BackpackTownPortal()))
		{
			const float reset = Tuning().townPortalCooldownReset;
			const float share = reset != 0.0f ? player.portalWaitTimer / reset : 0.0f;
			// The icon stays empty until the last quarter of the wait and then fills four times as
			// fast. With a reset of 4 s, 1 s left gives 0, 0.5 s gives 4 * (0.25 - 0.125) = 0.5,
			// and 0 s gives 1.
			bar.SetCharge(AbilityTownPortal().c_str(), 4.0f * std::clamp(0.25f - share, 0.0f, 1.0f));
		}
		if (show(AbilityResistLiquid(), ArmorResistLiquids()))
		{
			const float target =
				lavaAllowance != 0.0f ? 1.0f - player.lavaExposureTime / lavaAllowance : 1.0f;
			const float step = 4.0f * dt;
			// The icon follows its target by at most 4 per second, so a full swing takes a quarter
			// of a second: at 1 with a target of 0.25, a step of 0.05 s leads to 0.8. The outer
			// clamp is needed because an exposure beyond the allowance makes the target negative.
			resistLiquidIconCharge = std::clamp(
				std::clamp(target, resistLiquidIconCharge - step, resistLiquidIconCharge + step), 0.0f, 1.0f);
			bar.SetCharge(AbilityResistLiquid().c_str(), resistLiquidIconCharge);
		}
	}

	// Chooses between three courses: run the meter, count down the pause before it, or hold it
	// while something else has the player's attention.
	void PlayerSimulator::UpdateExperienceMeterHold(float dt)
	{
		const bool idle = experienceMeterState == 0 && experienceMeterTimer > 0.0f;
		const bool menuOpen = world.menus.activeMenu && world.menus.activeMenu->IsShown();
		const bool held = collection.IsPlayerFrozen() || IsInputBlocked() || menuOpen ||
			collection.GetQuestSimulator().presenting || !GetPopups().empty() || messageState != 0;
		if (!held && !idle)
		{
			UpdateExperienceMeter(dt);
			if (experienceTextAmount > 0)
			{
				// Experience gathered while the meter was held is shown as one sum when it runs
				// again, then cleared so it appears only once.
				ShowExperienceText(experienceTextAmount);
				experienceTextAmount = 0;
			}
		}
		else if (!held && dt > 0.0f)
			experienceMeterTimer -= dt;
		else if (experienceMeterState != 3)
		{
			// A hold sends the sequence back to its start with the full delay, so it does not
			// resume midway once the screen is free. State 3 is exempt and stays where it was.
			experienceMeterState = 0;
			experienceMeterTimer = Tuning().experienceMeter.sequenceDelay;
		}
	}

	void PlayerSimulator::UpdateInteractTarget(const PlayerComponent& player)
	{
		if (IsPlayerBusy())
		{
			// Cleared while the player is busy, so the target of an earlier step does not remain
			// selected.
			interactTarget = 0;
			return;
		}
		const Entity& entity = *player.owner;
		// The entity's bounds are offsets from its position and are turned into a world rectangle:
		// position (100, 50) with an offset of (-8, -16) starts at (92, 34).
		const fpRect bounds{entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y,
			entity.bounds.width, entity.bounds.height};
		InteractableSimulator& interactables = collection.GetInteractableSimulator();
		interactTarget = interactables.FindBestInteractable(bounds);
		if (interactTarget != 0)
			interactables.ShowPrompt(interactTarget);
	}

	void PlayerSimulator::UpdateLevelUpBanners(float dt)
	{
		// A delay above 0 means that an announcement is pending. It fires on the step that takes
		// the delay to 0 or below, and this test stops it from firing again. The level is read
		// only then, so several level-ups within the delay share one announcement.
		if (levelUpBannerDelay <= 0.0f)
			return;
		levelUpBannerDelay -= dt;
		if (levelUpBannerDelay > 0.0f)
			return;
		const int32_t level = State().GetPlayerLevel();
		const ExperienceDefinition& experience = DefinitionTable<ExperienceDefinition>::Instance().GetDefault();
		const float fraction = float(level - 1) * experience.bonusMoneyPerLevel / 100.0f;
		// Adding 0.5 rounds to the nearest whole percent where a plain cast would cut off. At
		// level 4 with 5 per level the fraction is 0.15 and the banner shows 15; level 1 gives 0.
		const int32_t bonus = int32_t(fraction * 100.0f + 0.5f);
		BannerHandler* banners = world.hud.bannerHandler.get();
		if (banners == nullptr)
			return;
		banners->ShowBanner(BannerBonusUp(), BannerBonusUp(), std::string(), BannerBonusUpText(),
			std::to_string(bonus), mapped_const_string_ref());
		if (HasUpgradeUnlockingAtLevel(level))
			banners->ShowBanner(BannerLevelUp(), BannerLevelUp(), std::string(), BannerLevelUpText(), std::string(),
				mapped_const_string_ref());
	}

	void PlayerSimulator::UpdateToolShake(PlayerComponent& player, double gameTime)
	{
		if (player.attack == nullptr || player.rigidCharacter == nullptr || !player.rigidCharacter->character)
			return;
		const WeaponDefinition* weapon = player.attack->FindWeapon(player.holding);
		const AttackComponent::WeaponInfo* info = player.attack->FindWeaponInfo(player.holding);
		if (weapon == nullptr || info == nullptr || weapon->amplitude <= 0.0f ||
			(player.playerMovement && player.playerMovement->ladder != 0))
			return;
		// The attack code keeps the ramp in charge and the seconds charged in
		// holdTime.
		float intensity = weapon->rampCooldown.outTime > 0.0f ? std::clamp(info->charge, 0.0f, 1.0f)
			: weapon->chargeMax != 0.0f                     ? info->holdTime / weapon->chargeMax
															: 0.0f;
		if (info->active)
		{
			// While the tool is active the shake rises early and then levels off: an intensity of
			// 0 stays 0, 0.25 becomes 1 - 0.5 cubed = 0.875, and from 0.5 on it is 1. Without an
			// active attack it follows the charge directly.
			const float rest = std::max(0.0f, 1.0f - 2.0f * intensity);
			intensity = 1.0f - rest * rest * rest;
		}
		// Multiplied in double and narrowed afterwards, which loses less precision when the total
		// time is large.
		const float t = float(gameTime * double(weapon->frequency));
		const float n1 = (SimplexNoise1D(t) + 1.0f) * 0.5f;
		// Shifted by 1000 to read another stretch of the same noise; with equal inputs both axes
		// would move alike and the tool would shake only along a diagonal.
		const float n2 = (SimplexNoise1D(t + 1000.0f) + 1.0f) * 0.5f;
		RigidCharacter& character = *player.rigidCharacter->character;
		// The offset is divided by the scale, so the shake keeps its size on a scaled character:
		// amplitude 2, intensity 0.5, full noise and scale 2 give 0.5. A scale of 0 is replaced by
		// 1 for that division.
		const fpVector2 scale{character.scale.x != 0.0f ? character.scale.x : 1.0f,
			character.scale.y != 0.0f ? character.scale.y : 1.0f};
		if (RigidCharacter::Bone* bone = character.FindBone(weapon->bone.c_str()))
			bone->offset = fpVector2{(2.0f * n1 - 1.0f) * weapon->amplitude * intensity / scale.x,
				(2.0f * n2 - 1.0f) * weapon->amplitude * intensity / scale.y};
	}

	void PlayerSimulator::UpdateWindupGlows(PlayerComponent& player)
	{
		RigidCharacter* character = player.rigidCharacter ? player.rigidCharacter->character.get() : nullptr;
		if (character == nullptr)
			return;
		const bool onLadder = player.playerMovement && player.playerMovement->ladder != 0;
		const AttackComponent* attack = player.attack;
		if (RigidCharacter::Particle* windup = character->FindParticle(ParticleJackhammerWindup().c_str()))
		{
			const AttackComponent::WeaponInfo* info = attack ? attack->FindWeaponInfo(Jackhammer()) : nullptr;
			const bool lit = player.holding == Jackhammer() && !onLadder && info;
			// The colour is written on each step, lit or not, so the glow goes out as soon as the
			// tool is changed or a ladder is taken.
			windup->colour = WhiteAt(lit ? std::clamp(info->charge, 0.0f, 1.0f) : 0.0f);
		}
		if (RigidCharacter::Particle* windup = character->FindParticle(ParticleLauncherWindup().c_str()))
		{
			float alpha = 0.0f;
			const mapped_const_string_ref launcher = GetBombLauncherWeapon();
			const WeaponDefinition* weapon = attack && !launcher.empty() ? attack->FindWeapon(launcher) : nullptr;
			const AttackComponent::WeaponInfo* info = weapon ? attack->FindWeaponInfo(launcher) : nullptr;
			// The held item is the bomb itself; the launcher's entry is used only for the charge.
			// A non-null info implies a non-null weapon, so chargeMax can be read here.
			if (player.holding == PressureBomb() && info && weapon->chargeMax > 0.0f)
			{
				const float start = weapon->chargeMax * weapon->chargeEffectStart;
				const float span = weapon->chargeMax - start;
				// The glow waits for part of the charge: with chargeMax 2 and chargeEffectStart
				// 0.5 it begins at 1 s and is half lit at 1.5 s. If the start leaves no span, it
				// jumps from dark to full and nothing is divided by zero.
				alpha = span > 0.0f ? std::clamp((info->holdTime - start) / span, 0.0f, 1.0f)
									: (info->holdTime >= start ? 1.0f : 0.0f);
			}
			windup->colour = WhiteAt(alpha);
		}
	}

	void PlayerSimulator::UpdateLazyDistance(const PlayerComponent& player)
	{
		const fpVector2 position = player.owner->position;
		if (!IsInputBlocked())
		{
			// Only horizontal travel counts, in either direction; climbing and falling add
			// nothing.
			lazyDistance += std::abs(lastPlayerPosition.x - position.x);
			const float goal = Tuning().achievements.lazyPersonDistance;
			// A goal of 0 turns the achievement off. Once the goal is reached, Unlock is called on
			// each further step with free input.
			if (goal > 0.0f && lazyDistance >= goal)
				AchievementSystem::Unlock("ach_lazy_person");
		}
		// Updated while input is blocked too, so distance covered during a block is not added in
		// one piece afterwards.
		lastPlayerPosition = position;
	}

	// Needs the pack running, diesel left and the slayer's weapon entry, which RefreshUpgrades
	// keeps only while its upgrades are owned.
	bool PlayerSimulator::IsSlayerActive() const
	{
		const PlayerComponent* player = FindPlayer();
		return player && player->playerMovement && player->playerMovement->steampackActive && world.persistent &&
			State().steam > 0.0f && player->attack && player->attack->HasWeapon(SteamPackSlayer());
	}

	bool PlayerSimulator::CanRechargeDiesel() const
	{
		const PlayerComponent* player = FindPlayer();
		const PlayerMovementComponent* movement = player ? player->playerMovement : nullptr;
		if (movement == nullptr)
			return false;
		// Any contact is enough: a bounce in this step, the ground, a wall or a ladder.
		if (movement->bounced || (player->movement && player->movement->onGround) || movement->wallSide != 0 ||
			movement->ladder != 0)
			return true;
		MovementSimulator& movementSimulator = collection.GetMovementSimulator();
		// Hanging from the hook counts too, but hookReached matters only while the hook is alive,
		// so a flag left from an earlier hook has no effect.
		return movementSimulator.IsHookAlive(*movement) && movement->hookReached;
	}
}
