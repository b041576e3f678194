// The rules that make the player unlike every other damageable entity:
// whether it can be hurt at all, the protection that keeps it alive, the
// once-per-life guts save, retaliation, the heavy-hit and fall effects, and
// the death penalty that scatters part of the carried resources.

#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Game/Simulators/Pickup/PickupTools.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/State/Persistent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	using namespace PlayerNames;

	namespace
	{
		// A crush at or above this is beyond what guts can save.
		constexpr float GutsCrushLimit = 7777.0f;

	}

	// Only message state 2 refuses damage outright; the other non-zero states merely cap it in
	// FilterPlayerDamage. A script that freezes the input refuses it too, unless it allows player
	// damage.
	bool PlayerSimulator::CanTakeDamage(const DamageRequest& request) const
	{
		const ScriptSimulator& script = collection.GetScriptSimulator();
		if (HasRunningSequence(world.levelState.activeSequences) || collection.GetCameraSimulator().IsTargetActive() ||
			(script.playerInputFrozen && !script.allowPlayerDamage) || messageState == 2)
			return false;
		const PlayerComponent* player = FindPlayer();
		// Lava is waived up to and including the allowance: with an allowance of 2, an exposure of
		// 1.5 does nothing and one of 2.1 hurts.
		return !(lavaAllowance > 0.0f && request.damage.damageType == LavaDamage() && player &&
			lavaAllowance >= player->lavaExposureTime);
	}

	// Returns the damage left after the rules, applied in a fixed order: the cap, guts,
	// retaliation, then the effects, which judge the final amount. Of the two flags, knockback is
	// only ever cleared and hit only ever set, so the caller's values stand otherwise. Without a
	// player, its health or the persistent state, the damage passes unchanged.
	float PlayerSimulator::FilterPlayerDamage(float damage, const DamageRequest& request, bool& knockback, bool& hit)
	{
		PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->owner == nullptr || player->health == nullptr || !world.persistent)
			return damage;
		Persistent& state = State();
		const Constants* constants = Constants::Current;
		const LevelDefinition* level = world.levelState.currentLevel;
		// Read once, before guts may refill the health, so it stays the value from before the hit.
		const float health = player->health->health;
		const ScriptSimulator& script = collection.GetScriptSimulator();

		float result = damage;
		bool capped = false;
		// Under a script freeze the script's permission alone decides the cap; the safe zone and
		// the other reasons below are not consulted.
		if (script.playerInputFrozen)
			capped = script.allowPlayerDamage;
		else
		{
			const int32_t entry = world.levelState.entryKind;
			capped = (level && level->isSafeZone) || messageState != 0 || collection.IsPlayerFrozen() ||
				((entry == 3 || entry == 4) && constants && state.timeInLevel < constants->checkpointBuddhaTime);
		}
		if (capped)
		{
			// Never kills, and below 0.5 health never heals either.
			result = std::max(0.0f, std::min(damage, health - 0.5f));
			// Counts as a hit even when the cap has cut the damage to 0.
			if (damage > 0.0f)
				hit = true;
		}

		// Uses the capped amount, so a capped hit on a living player is not lethal and does not
		// spend guts: 50 damage at 10 health becomes 9.5 and leaves 0.5.
		const bool lethal = health - result <= 0.0f;
		if (!state.gutsUsed && Upgrades().HasUpgrade(ArmorGuts()) && lethal &&
			(request.damage.damageType != CrushDamage() || result < GutsCrushLimit))
		{
			const std::string text = PickupTools::Localise(UpgradeArmorGuts().c_str());
			collection.GetBirthSimulator().SpawnText(WorldText(), GetTextAnchor(), text.c_str());
			world.levelState.QueueFlatSound(UpgradeArmorGuts());
			state.gutsUsed = true;
			result = 0.0f;
			RefillHealth();
			// The bar is set straight from the refilled component, not from the local health,
			// which is out of date by now.
			world.hud.GetStatusUI().GetHealthBar().value = player->health->health;
		}

		const EntityId playerId = world.levelState.playerId;
		// Guts has already run, so a hit it absorbed arrives here as 0: the slayer can still
		// answer it, but thorns cannot.
		if (request.triggersRetaliation && request.attacker != 0 && request.attacker != playerId && player->attack)
		{
			AttackSimulator& attacks = collection.GetAttackSimulator();
			bool thorns = true;
			if (player->attack->HasWeapon(SteamPackSlayer()))
			{
				attacks.StartAttack(*player->attack, SteamPackSlayer(), request.attacker);
				// Looked up after the attack has started, so that the hit list can already hold
				// this attacker. Only an attacker on that list has its damage and knockback
				// cancelled; otherwise thorns gets its turn.
				const AttackComponent::WeaponInfo* slayer = player->attack->FindWeaponInfo(SteamPackSlayer());
				if (slayer && std::find(slayer->hitTargets.begin(), slayer->hitTargets.end(), request.attacker) !=
						slayer->hitTargets.end())
				{
					result = 0.0f;
					knockback = false;
					thorns = false;
				}
			}
			if (thorns && result > 0.0f && player->attack->HasWeapon(ArmorThorns()))
				attacks.StartAttack(*player->attack, ArmorThorns(), request.attacker);
		}

		// Reset even by a hit reduced to 0, unlike the portal block below, which needs real
		// damage.
		safeZoneHealingTimer = 0.0f;
		if (result > 0.0f)
		{
			world.hud.GetStatusUI().GetHealthBar().PresentDamage(result);
			if (constants)
				player->portalBlockTimer = constants->townPortalCooldownDamage;
		}

		if (constants)
		{
			const fpVector2 centre = BoundsCentre(*player->owner);
			// The threshold is a share of the maximum health: 0.25 of 100 makes every hit of 25 or
			// more heavy.
			const float threshold = constants->playerHeavyDamage.threshold * GetMaxHealth();
			mapped_const_string_ref quake = constants->playerFallDamageQuake;
			if (result >= threshold)
			{
				quake = constants->playerHeavyDamage.quake;
				if (!constants->playerHeavyDamage.effect.empty())
					collection.GetBirthSimulator().SpawnEntity(constants->playerHeavyDamage.effect, centre, {1.0f, 0.0f});
			}
			// Only falls shake the ground. A heavy fall uses the heavy quake in place of the fall
			// quake, and a heavy hit of another kind shows just its effect.
			if (request.damage.damageType == FallDamage() && !quake.empty())
				collection.GetEarthquakeSimulator().TriggerEarthquake(quake, 1.0f, centre);
		}
		return result;
	}

	bool PlayerSimulator::HasCheckpoint() const
	{
		return world.checkpointSnapshot != nullptr;
	}

	// Empties a random share of the filled stacks and, with launch, throws their contents out of
	// the player. Nothing is lost when there is a checkpoint to return to.
	int32_t PlayerSimulator::ApplyDeathPenalty(bool launch)
	{
		if (!world.persistent)
			return 0;
		if (HasCheckpoint())
			return 0;
		const Constants* constants = Constants::Current;
		if (constants == nullptr)
			return 0;
		const Constants::Death& death = constants->death;
		const PlayerUpgrades& upgrades = Upgrades();
		// Both backpack upgrades subtract from the share: 0.5 - 0.1 - 0.1 leaves 0.3, which of 7
		// stacks takes round(2.1) = 2. Reductions that reach 0 or below take nothing.
		const float p = death.penalty - upgrades.GetTierValues(BackpackLowerPenalty1()).value -
			upgrades.GetTierValues(BackpackLowerPenalty2()).value;

		std::vector<ResourceSlot>& slots = State().resourceInventory.slots;
		auto countFilled = [&slots] {
			return int32_t(std::count_if(slots.begin(), slots.end(), [](const ResourceSlot& s) { return s.count > 0; }));
		};
		const int32_t s = countFilled();
		// A penalty above 1 takes every stack, no more: the draw below must
		// find n different ones among s. The share is capped before the
		// product is turned into a count, so that a huge penalty cannot
		// overflow it.
		const double share = p > 1.0f ? 1.0 : double(p);
		const int32_t n = share > 0.0 ? int32_t(std::round(double(s) * share)) : 0;
		if (n <= 0)
			return 0;

		Random* random = GetGlobalRandom();
		std::vector<bool> chosen(std::size_t(s), false);
		// Draws again whenever a stack was already chosen, which ends because n is at most s.
		// Without a random source the first n stacks are taken.
		for (int32_t drawn = 0; drawn < n; ++drawn)
		{
			int32_t index;
			do
				index = random ? random->NextInt(s) : drawn;
			while (chosen[std::size_t(index)]);
			chosen[std::size_t(index)] = true;
		}

		std::vector<mapped_const_string_ref> names;
		int32_t filled = 0;
		for (ResourceSlot& slot : slots)
		{
			if (slot.count <= 0)
				continue;
			// The counter runs over filled slots only, matching the numbering of the draw; empty
			// slots were skipped above without advancing it.
			if (chosen[std::size_t(filled++)])
			{
				if (launch)
				{
					const mapped_const_string_ref name = InternString(("projectile_" + slot.name.ToStdString()).c_str());
					// One projectile for the whole stack or one for each unit in it, depending on
					// the constants. The name must be built before the slot is cleared below.
					names.insert(names.end(), death.resourceStacks ? 1 : std::size_t(slot.count), name);
				}
				slot.count = 0;
				slot.name = mapped_const_string_ref();
			}
		}

		const PlayerComponent* player = FindPlayer();
		// Without a player the chosen stacks are still lost, but nothing is fired.
		if (!names.empty() && player && player->owner)
		{
			const fpVector2 origin = BoundsCentre(*player->owner);
			// This is minus a quarter turn, as y grows downwards.
			const float up = std::atan2(-1.0f, 0.0f);
			const float cone = death.penaltyCone;
			const std::size_t k = names.size();
			std::vector<float> angles(k);
			if (death.resourceRandomDirection)
				for (float& angle : angles)
					angle = up + PickupTools::NextUnitOpen() * cone - cone / 2.0f;
			else if (k == 1)
				angles[0] = up - (PickupTools::NextUnitOpen() * cone - cone / 2.0f);
			else
			{
				// Mixes the names so that units of one stack do not leave side by side. The fan
				// then runs from edge to edge: 3 projectiles in a cone of 1 fly at up - 0.5, up
				// and up + 0.5. A single one is handled above, since k - 1 would divide by zero.
				ShuffleLaunchList(names);
				for (std::size_t i = 0; i < k; ++i)
					angles[i] = up - cone / 2.0f + float(i) * cone / float(k - 1);
			}
			ProjectileSimulator& projectiles = collection.GetProjectileSimulator();
			for (std::size_t i = 0; i < k; ++i)
				projectiles.Fire(names[i], player->owner->id, mapped_const_string_ref(), origin,
					{std::cos(angles[i]), std::sin(angles[i])});
		}
		// Reached only when at least one stack was emptied, launched or not.
		GameEvents::InventoryChangedEvent.Fire();

		const int32_t left = countFilled();
		return left == s ? 0 : (left == 0 ? 2 : 1);
	}

	void PlayerSimulator::ShuffleLaunchList(std::vector<mapped_const_string_ref>& names) const
	{
		const std::size_t k = names.size();
		for (std::size_t i = 0; i < k; ++i)
		{
			// Swaps each place with a random one from itself to the end: with 4 names, i = 1 and a
			// draw of 0.5, j is 1 + 1 = 2. The minimum keeps j inside the list should the float
			// product round up to k - i.
			const std::size_t j = i + std::min(std::size_t(PickupTools::NextUnitOpen() * float(k - i)), k - i - 1);
			std::swap(names[i], names[j]);
		}
	}
}
