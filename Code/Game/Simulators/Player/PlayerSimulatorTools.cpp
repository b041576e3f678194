// The player's tools and abilities, rebuilt from the owned upgrade tiers: each
// tool starts again from its weapon definition and takes the improvements the
// player owns.

#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"

#include <algorithm>

namespace vek
{
	using namespace PlayerNames;

	namespace
	{
		// The weapon entry becomes a full copy of the named definition; a name
		// the table lacks gives a default weapon.
		WeaponDefinition& CopyWeapon(AttackComponent& attack, const mapped_const_string_ref& weapon,
			const mapped_const_string_ref& reference)
		{
			// The entry is overwritten as a whole before any improvement is applied, which is what
			// lets RefreshUpgrades run repeatedly without adding a bonus twice. The returned
			// reference is the attack's own entry, so callers change it in place.
			WeaponDefinition& entry = attack.GetOrAddWeapon(weapon);
			const WeaponDefinition* source = DefinitionTable<WeaponDefinition>::Instance().Find(reference);
			entry = source ? *source : WeaponDefinition();
			return entry;
		}

		float Clamp01(float value)
		{
			// Used for factors of the form 1 - v: a tier value of 1.3 gives 0 and not -0.3, which
			// would turn a cost into a gain.
			return std::clamp(value, 0.0f, 1.0f);
		}

		void ScaleWaterCosts(WeaponDefinition& weapon, float factor)
		{
			weapon.waterCostInitial *= factor;
			weapon.waterCostPerUse *= factor;
			weapon.waterCostPerSecond *= factor;
		}
	}

	// Rebuilds everything from definitions and owned tiers and can be called as often as needed.
	// Without a player or an attack component the weapons are skipped, but the plain fields such
	// as lavaAllowance and dieselFactor are still set.
	void PlayerSimulator::RefreshUpgrades()
	{
		if (!world.persistent)
			return;
		LevelState& level = world.levelState;
		PlayerUpgrades& upgrades = State().upgrades;
		// Cleared even when there is no current level, so the list of a former level cannot
		// linger. This happens before the first tier is read.
		upgrades.suppressed.clear();
		if (level.currentLevel)
			upgrades.suppressed = level.currentLevel->disabledUpgrades;

		// The return type is spelled out because a lambda would otherwise return a copy of the
		// tier for every look-up.
		const auto tier = [&](const mapped_const_string_ref& name) -> const UpgradeDefinition::Tier& {
			return upgrades.GetTierValues(name);
		};
		const auto v = [&](const mapped_const_string_ref& name) { return tier(name).value; };
		const auto v2 = [&](const mapped_const_string_ref& name) { return tier(name).value2; };

		PlayerComponent* player = FindPlayer();
		AttackComponent* attack = player ? player->attack : nullptr;

		if (attack)
		{
			// An empty reference leaves an existing pickaxe entry as it is; nothing is removed
			// here, unlike the slayer, light and thorns further down.
			if (const mapped_const_string_ref reference = tier(Pickaxe()).reference; !reference.empty())
			{
				WeaponDefinition& pickaxe = CopyWeapon(*attack, Pickaxe(), reference);
				if (const mapped_const_string_ref fire = tier(PickaxeFire()).reference; !fire.empty())
				{
					const WeaponDefinition* flame = DefinitionTable<WeaponDefinition>::Instance().Find(fire);
					const WeaponDefinition none;
					// A fire definition that the table lacks is replaced by a default weapon. The
					// fire's damage is added to the pickaxe's own, while hitboxes, animation
					// effect and hidden parts are replaced.
					const WeaponDefinition& source = flame ? *flame : none;
					pickaxe.enemyDamage.Add(source.enemyDamage);
					pickaxe.tileDamage.Add(source.tileDamage);
					pickaxe.hitboxesForward = source.hitboxesForward;
					pickaxe.attackAnimationEffect = source.attackAnimationEffect;
					pickaxe.hidePartIds = source.hidePartIds;
				}
				// The two values are summed before the cut to a whole number: 0.5 and 0.5 give 1,
				// while cutting each first would give 0.
				pickaxe.enemyDamage.reduction += int32_t(v(PickaxeEnemyDamage2()) + v(PickaxeEnemyDamage1()));
				pickaxe.deflectProjectileStrength += int32_t(v(PickaxeDeflect()));
				// A value of 0 means no change. Multiplying by it would wipe out the knockback,
				// and in the speed case below it would remove the cooldowns. A speed of 0.8 turns
				// a cooldown of 0.5 into 0.4.
				if (const float knockback = v(PickaxeKnockback1()); knockback != 0.0f)
				{
					pickaxe.enemyDamage.knockbackMultiplier *= knockback;
					pickaxe.enemyDamage.knockbackMultiplierTime *= knockback;
				}
				if (const float speed = v(PickaxeSpeed1()); speed != 0.0f)
					for (float& cooldown : pickaxe.cooldown)
						cooldown *= speed;
				pickaxe.tileDamage.resourceReduction += int32_t(v(PickaxeResourceDamage1()));
				pickaxe.tileDamage.reduction += int32_t(v(PickaxeTileDamage1()));
				pickaxe.tileDamage.resourceExploder += int32_t(v(PickaxeResourceExploder()));
			}
		}

		hasResourceExploderFate = upgrades.GetTierByName(FateResourceExploder()) > 0;
		extraResourceValue = v(BackpackExtraValue());
		// An allowance of 0 or less makes UpdateLavaExposure return at once, so these two values
		// switch the lava timing on and off.
		lavaAllowance = v(ArmorResistLiquids());
		lavaRecoveryTime = v2(ArmorResistLiquids());

		if (attack)
		{
			if (const mapped_const_string_ref reference = tier(PressureBomb()).reference; !reference.empty())
			{
				WeaponDefinition& bomb = CopyWeapon(*attack, PressureBomb(), reference);
				const int32_t brickbreaker = int32_t(v(BombBrickbreaker()));
				bomb.tileDamage.tileHardness += brickbreaker;
				ScaleWaterCosts(bomb, Clamp01(1.0f - v(BombImprovedWater())));
				// With the air bomb the bomb can be used in the air.
				bomb.onGround = !upgrades.HasUpgrade(BombAirBomb());
				// Copied out before the loop, so the launchers do not read the bomb's entry while
				// CopyWeapon may be adding new ones.
				const bool onGround = bomb.onGround;
				for (const mapped_const_string_ref& launcherName : {BombLauncher(), BombLauncherTriple()})
				{
					const mapped_const_string_ref launcherReference = tier(launcherName).reference;
					if (launcherReference.empty())
						continue;
					// Each launcher starts from its own definition and takes over only the
					// hardness bonus and the ground rule from the bomb.
					WeaponDefinition& launcher = CopyWeapon(*attack, launcherName, launcherReference);
					launcher.tileDamage.tileHardness += brickbreaker;
					launcher.onGround = onGround;
				}
			}

			// The launcher's wind-up glow starts out transparent; the update
			// lights it while the launcher charges.
			if (RigidCharacter* character = player->rigidCharacter ? player->rigidCharacter->character.get() : nullptr)
				if (RigidCharacter::Particle* windup = character->FindParticle(ParticleLauncherWindup().c_str()))
					windup->colour = Color4{1.0f, 1.0f, 1.0f, 0.0f};

			if (const mapped_const_string_ref reference = tier(Jackhammer()).reference; !reference.empty())
			{
				WeaponDefinition& jackhammer = CopyWeapon(*attack, Jackhammer(), reference);
				ScaleWaterCosts(jackhammer, Clamp01(1.0f - v(JackhammerImprovedWater())));
				jackhammer.tileBreakImpulse = {v(JackhammerPush()), v2(JackhammerPush())};
				// A value above 1 would turn the wind-up and the ramp target
				// negative: the factors stay within 0..1, as the water factors do.
				const float windup = Clamp01(1.0f - v(JackhammerFasterWindup()));
				jackhammer.initialCooldown *= windup;
				// Only the first cooldown is shortened, and front() must not be called on an empty
				// list.
				if (!jackhammer.cooldown.empty())
					jackhammer.cooldown.front() *= windup;
				jackhammer.rampCooldown.inTime *= windup;
				const float winddown = v(JackhammerSlowerWinddown());
				// The factor is at least 1, so the wind-down can be lengthened but not cut. A
				// value of 0 leaves outTime unchanged, which matters because UpdateToolShake reads
				// the ramp charge only when outTime is above 0.
				jackhammer.rampCooldown.outTime *= winddown > 1.0f ? winddown : 1.0f;
				jackhammer.rampCooldown.target *= Clamp01(1.0f - v(JackhammerFasterMaxSpeed()));
				jackhammer.range = v(JackhammerShockwave());
				jackhammer.damageFalloff = v2(JackhammerShockwave());
				// This multiplies on top of the earlier water scaling: an improvement of 0.25 and
				// a surcharge of 0.2 give 0.75 * 1.2 = 0.9 of the defined cost.
				ScaleWaterCosts(jackhammer, 1.0f + v2(JackhammerFasterMaxSpeed()));
			}

			const mapped_const_string_ref slayer = tier(SteamPackSlayer()).reference;
			// The slayer needs the steam pack as well. Removing the entry also makes
			// IsSlayerActive return false, as that tests HasWeapon.
			if (!slayer.empty() && upgrades.HasUpgrade(SteamPack()))
				CopyWeapon(*attack, SteamPackSlayer(), slayer);
			else
				attack->RemoveWeapon(SteamPackSlayer());

			// The long hook counts only together with the basic hook. Either definition is copied
			// into the same Hook() entry, so one weapon name serves both.
			const mapped_const_string_ref hook = upgrades.GetTierByName(HookLong()) > 0 && upgrades.HasUpgrade(Hook())
				? tier(HookLong()).reference
				: tier(Hook()).reference;
			if (!hook.empty())
				CopyWeapon(*attack, Hook(), hook);

			if (const mapped_const_string_ref light = tier(LampDamagingLight()).reference; !light.empty())
			{
				CopyWeapon(*attack, LampDamagingLight(), light);
				// The aura works all the time from now on.
				collection.GetAttackSimulator().StartAttack(*attack, LampDamagingLight(), 0);
			}
			else
				attack->RemoveWeapon(LampDamagingLight());

			if (const mapped_const_string_ref thorns = tier(ArmorThorns()).reference; !thorns.empty())
				CopyWeapon(*attack, ArmorThorns(), thorns);
			else
				attack->RemoveWeapon(ArmorThorns());
		}

		hasSteamPack = upgrades.GetTierByName(SteamPack()) > 0;
		// Without the pack the factor is a neutral 1; with it, the tier value is held within 0..1.
		dieselFactor = hasSteamPack ? Clamp01(v(SteamPack())) : 1.0f;
		dieselDropChance = 0.0f;

		if (level.currentLevel && level.currentLevel->isSafeZone)
			RefillLight();

		RefreshToolVisual();
		// Before the first item is held (the refresh as the player arrives)
		// there is no "holding_" input to set.
		if (player && !player->holding.empty())
			SetHeldItem(player->holding);
	}
}
