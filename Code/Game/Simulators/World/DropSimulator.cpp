/*
 * Turns a killed creature into its rewards: another entity, experience, money, a bloodstone and
 * orbs. The removal of a DropComponent starts Drop, which reads the kill details that RecordKill
 * left on the component, so RecordKill has to run before the creature is removed. Upgrades in the
 * persistent state change amounts and chances. Orbs from creatures and from direct requests all
 * end in ScatterOrbs, which picks their directions and spawns them.
 */
#include "Game/Simulators/World/DropSimulator.h"

#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/World/Level/EntityPlacement.h"
#include "Game/World/LevelWorldNames.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace vek
{
	namespace
	{
		// Entity::removalCause of an entity that died rather than left.
		constexpr int32_t Killed = 2;
		// The actor category, which a thrown bloodstone may overlap.
		constexpr uint32_t ActorCategory = 0x1;
		constexpr float Pi = std::numbers::pi_v<float>;

		// The program's generator; a fixed one of our own where there is none
		// (tools and tests that never started the system).
		Random& Draws()
		{
			static Random own;
			Random* global = GetGlobalRandom();
			return global ? *global : own;
		}

		const PlayerUpgrades* UpgradesOf(const GameWorld& world)
		{
			return world.persistent ? &world.persistent->upgrades : nullptr;
		}

		// Gives 0 without a persistent state; the callers treat 0 as no effect.
		float EffectValue(const GameWorld& world, const mapped_const_string_ref& upgrade)
		{
			const PlayerUpgrades* upgrades = UpgradesOf(world);
			return upgrades ? upgrades->FindEffect(upgrade).value : 0.0f;
		}

		bool Owns(const GameWorld& world, const mapped_const_string_ref& upgrade)
		{
			const PlayerUpgrades* upgrades = UpgradesOf(world);
			return upgrades && upgrades->HasUpgrade(upgrade);
		}

		// A count of zero or less adds nothing, so callers pass definition values unchecked.
		void Repeat(std::vector<mapped_const_string_ref>& names, const mapped_const_string_ref& name, int32_t count)
		{
			for (int32_t i = 0; i < count; ++i)
				names.push_back(name);
		}
	}

	DropSimulator::DropSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(world.levelState.entitySystem.GetSlot<DropComponent>().removed.Connect(
			CastedEntityEvent<DropComponent>::Call(*this, &DropSimulator::OnDropComponentRemoved)));
	}

	void DropSimulator::OnDropComponentRemoved(DropComponent& component)
	{
		// Entities that leave for another reason, such as the level being cleared, drop nothing.
		if (component.owner && component.owner->removalCause == Killed)
			Drop(component);
	}

	Entity* DropSimulator::FindPlayer() const
	{
		const EntityId id = world.levelState.playerId;
		return id ? world.levelState.entitySystem.GetComponent<Entity>(id) : nullptr;
	}

	// Stores what Drop needs later, as the request is not at hand when the component is removed.
	// Without a player, or without an actor definition for it, the attacker's faction is compared
	// with a default name.
	void DropSimulator::RecordKill(const DamageRequest& request, DropComponent& component)
	{
		component.killDamageType = request.damage.damageType;
		mapped_const_string_ref playerFaction;
		if (const Entity* player = FindPlayer())
			if (const ActorComponent* actor = player->GetComponentIfPresent<ActorComponent>();
				actor && actor->definition)
				playerFaction = actor->definition->faction;
		// Set when the attacker is not of the player's faction. DropOrbs then gives only orbs of
		// the "all" kind and no upgrade extras.
		component.creative = request.attackerFaction != playerFaction;
	}

	// Either sign is enough: the material of the last hit, or the weapon the player holds at the
	// time of the drop.
	bool DropSimulator::IsPickaxeKill(const Entity& creature) const
	{
		const mapped_const_string_ref pickaxe = LevelWorldNames::Get().pickaxe;
		if (const HealthComponent* health = creature.GetComponentIfPresent<HealthComponent>();
			health && health->lastHitMaterialType == pickaxe)
			return true;
		return collection.GetAttackSimulator().GetCurrentPlayerWeapon() == pickaxe;
	}

	void DropSimulator::Drop(DropComponent& component)
	{
		const Entity* creature = component.owner;
		if (!creature || !component.definition)
			return;
		const DropComponentDefinition& definition = *component.definition;
		const LevelWorldNames& names = LevelWorldNames::Get();
		const fpVector2 centre = BoundsCentreOf(*creature);
		const fpVector2 dropPosition{centre.x + definition.dropOffset.x, centre.y + definition.dropOffset.y};
		const Entity* player = FindPlayer();

		// Comes before the distance check, so the entity drop or the explosion happens however far
		// away the player is.
		DropEntity(component, dropPosition, centre, player);

		// Without a player there is no distance to check.
		if (!definition.outsideScreen && player)
		{
			const fpVector2 playerCentre = BoundsCentreOf(*player);
			const double dx = double(dropPosition.x) - playerCentre.x;
			const double dy = double(dropPosition.y) - playerCentre.y;
			// Compares squares, which saves the root. Without constants the reach is 0, so any
			// drop not exactly at the player's centre ends here unless the definition has
			// outsideScreen set.
			const double reach = Constants::Current ? Constants::Current->dropMaxDistance : 0.0;
			if (dx * dx + dy * dy > reach * reach)
				return;
		}

		const bool pickaxeKill = IsPickaxeKill(*creature);
		PlayerSimulator& playerSimulator = collection.GetPlayerSimulator();
		const int32_t experience = definition.experience;
		if (!component.disableXpDrop && experience > 0)
		{
			const float bonus = pickaxeKill ? EffectValue(world, names.pickaxeBonusXp) : 0.0f;
			const float doubling = EffectValue(world, names.fateXpx2);
			// Values of 1 or less, including the 0 of a missing upgrade, leave the experience as
			// it is.
			const float multiplier = doubling > 1.0f ? doubling : 1.0f;
			float extra = MathTools::Round((multiplier - 1.0f) * static_cast<float>(experience));
			// Written as a negated test so that a NaN becomes 0 too.
			if (!(extra > 0.0f))
				extra = 0.0f;
			// The pickaxe bonus is added after the multiplication: experience 5, multiplier 2 and
			// bonus 3 give 3 + 5 + 5 = 13.
			playerSimulator.AddExperience(MathTools::TruncateToInt(bonus + static_cast<float>(experience) + extra), !definition.showMeter);
		}

		if (pickaxeKill && definition.bountyEnabled && !component.disableResourceDrop)
		{
			// The fraction is cut off, so a bounty below 1 pays nothing.
			const int32_t money = MathTools::TruncateToInt(EffectValue(world, names.pickaxeBounty));
			if (money > 0)
				playerSimulator.AddMoney(money, 5);
		}

		if (!component.disableResourceDrop)
			DropBloodstone(component, *creature, dropPosition);

		// Not bound to disableResourceDrop; DropOrbs checks its own switch.
		DropOrbs(component, pickaxeKill, dropPosition);
	}

	// Spawns either the creature's own drop entity or the explosion, never both. The explosion
	// needs the upgrade and a creature that is worth experience.
	void DropSimulator::DropEntity(const DropComponent& component, const fpVector2& dropPosition,
		const fpVector2& centre, const Entity* player)
	{
		const DropComponentDefinition& definition = *component.definition;
		BirthSimulator& birth = collection.GetBirthSimulator();
		if (!component.disableEntityDrop && !definition.dropEntity.empty())
		{
			fpVector2 direction{1.0f, 0.0f};
			// The direction is to the right unless the player is to the left of the drop. It also
			// gives the sign of the speed: 300 becomes -300 towards a player on the left.
			if (definition.dropEntityFacingPlayer && player && BoundsCentreOf(*player).x < dropPosition.x)
				direction = {-1.0f, 0.0f};
			Entity* dropped = birth.SpawnEntity(definition.dropEntity, dropPosition, direction);
			if (dropped && definition.dropEntitySetSpeed != 0.0f)
				if (PhysicsComponent* physics = dropped->GetComponentIfPresent<PhysicsComponent>())
					collection.GetPhysicsSimulator().SetVelocity(
						{definition.dropEntitySetSpeed * direction.x, 0.0f}, *physics);
			// Returns even when the spawn gave nothing, so a failed drop is not replaced by an
			// explosion.
			return;
		}
		if (definition.experience > 0 && Owns(world, LevelWorldNames::Get().fateExplosions))
			birth.SpawnEntity(LevelWorldNames::Get().deathplosionFuse, centre, {1.0f, 0.0f});
	}

	void DropSimulator::DropBloodstone(const DropComponent& component, const Entity& creature,
		const fpVector2& dropPosition)
	{
		const DropComponentDefinition& definition = *component.definition;
		const float quest = EffectValue(world, LevelWorldNames::Get().fateBloodquest);
		// The upgrade multiplies the rate, and a missing one counts as 1. A rate of 0.1 with an
		// upgrade value of 2 gives 0.2, which a draw of 0.15 passes and one of 0.3 does not.
		const float rate = definition.bloodstoneDropRate * (quest == 0.0f ? 1.0f : quest);
		// No number is drawn for a rate of zero or less, so such creatures do not advance the
		// generator.
		if (!(rate > 0.0f) || !(rate > Draws().NextUnit()))
			return;
		// Logs the table's error for an unknown name.
		const EntityDefinition* stone =
			DefinitionTable<EntityDefinition>::Instance().Find(definition.bloodstoneResource);
		if (!stone)
			return;
		const PhysicsComponentDefinition* body = FirstComponentRecord<PhysicsComponent>(*stone);
		// Actors are taken out of the mask so that the player or another creature standing there
		// does not block the stone.
		const uint32_t mask = body ? body->collideWith & ~ActorCategory : 0;
		const fpRect bounds = body ? body->bounds : fpRect{};
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		// The first try is the drop position itself; the others lie 10, 20, 30 and 40 away, each
		// in a new random direction. If all five are blocked, no stone appears.
		for (int32_t i = 0; i < 5; ++i)
		{
			const fpVector2 d = Draws().NextDirection();
			const float reach = 10.0f * static_cast<float>(i);
			const fpVector2 candidate{dropPosition.x + d.x * reach, dropPosition.y + d.y * reach};
			// A stone whose body collides with nothing fits anywhere.
			if (mask != 0 &&
				physics.TestArea(mask, {candidate.x + bounds.x, candidate.y + bounds.y, bounds.width, bounds.height}))
				continue;
			Entity* thrown =
				collection.GetBirthSimulator().SpawnEntity(definition.bloodstoneResource, candidate, {1.0f, 0.0f});
			// A failed spawn ends the search, as another place is only tried when the area is
			// blocked.
			if (!thrown)
				return;
			if (PhysicsComponent* thrownBody = thrown->GetComponentIfPresent<PhysicsComponent>())
			{
				const HealthComponent* health = creature.GetComponentIfPresent<HealthComponent>();
				const fpVector2 hit = health ? health->lastHitDirection : fpVector2{0.0f, 0.0f};
				const float upwards =
					Draws().NextRange(definition.bloodstoneThrowUpwardsMin, definition.bloodstoneThrowUpwardsMax);
				// Y grows downwards, so subtracting lifts the throw. A hit of (1, 0) with an
				// upward part of 1 becomes about (0.71, -0.71), and a strength of 400 makes that a
				// velocity of about (283, -283).
				const fpVector2 throwDirection = fpVector2{hit.x, hit.y - upwards}.Normalized();
				const float strength = definition.bloodstoneThrowStrength;
				physics.SetVelocity({throwDirection.x * strength, throwDirection.y * strength}, *thrownBody);
			}
			return;
		}
	}

	// Collects the names of the orbs first and hands them over in one list, so that ScatterOrbs
	// can spread them as one group.
	void DropSimulator::DropOrbs(const DropComponent& component, bool pickaxeKill, const fpVector2& dropPosition)
	{
		if (component.disableOrbDrop)
			return;
		const DropComponentDefinition& definition = *component.definition;
		const LevelWorldNames& names = LevelWorldNames::Get();
		// The doubled experience of "fate.xpx2" is paid for with the orbs.
		if (definition.experience > 0 && !component.creative && Owns(world, names.fateXpx2))
			return;
		const bool easy = world.persistent && world.persistent->header.easyMode;
		// Easy mode only adds to creatures that already have random orbs: 2 with an easy part of 1
		// gives 3, while 0 stays 0.
		const int32_t random = definition.random + (easy && definition.random > 0 ? definition.randomEasy : 0);
		const int32_t health = definition.health;
		const int32_t light = definition.light;
		const int32_t water = definition.water;
		const int32_t all = definition.all;
		// Creatures without any orb count leave here, so the upgrade extras below do not apply to
		// them.
		if (random == 0 && health == 0 && light == 0 && water == 0 && all == 0)
			return;

		std::vector<mapped_const_string_ref> orbs;
		if (component.creative)
		{
			// The total stays the same and only the kind changes; lamp and water tools are not
			// asked about.
			Repeat(orbs, names.orbAllDrop, random + health + light + water + all);
		}
		else
		{
			const bool upgradedLamp = collection.GetPlayerSimulator().HasUpgradedLamp();
			// One of the two tools is enough for water orbs.
			const bool waterTool = Owns(world, names.pressureBombUpgrade) || Owns(world, names.jackhammerUpgrade);
			if (random > 0)
			{
				// Health is in the list from the start, so the draw below has at least one kind to
				// choose from.
				std::vector<mapped_const_string_ref> kinds{names.orbHealthDrop};
				if (upgradedLamp && !definition.disableLightOrbs)
					kinds.push_back(names.orbLightDrop);
				if (waterTool && !definition.disableWaterOrbs)
					kinds.push_back(names.orbWaterDrop);
				// One draw decides for the whole group: three random orbs are three of the same
				// kind.
				const int32_t pick = Draws().NextInt(static_cast<int32_t>(kinds.size()));
				Repeat(orbs, kinds[static_cast<std::size_t>(pick)], random);
			}
			Repeat(orbs, names.orbHealthDrop, health);
			// Fixed light and water counts need the lamp or a tool, and are left out, not
			// replaced, when it is missing. The disable switches of the definition apply only to
			// the random pick above.
			if (upgradedLamp)
				Repeat(orbs, names.orbLightDrop, light);
			if (waterTool)
				Repeat(orbs, names.orbWaterDrop, water);
			Repeat(orbs, names.orbAllDrop, all);

			if (definition.allowExtraOrbs)
			{
				// Each chance draws only when the upgrade gives one.
				const auto chance = [&](const mapped_const_string_ref& upgrade) {
					const float value = EffectValue(world, upgrade);
					return value != 0.0f && value > Draws().NextUnit();
				};
				if (chance(names.lampLightPickup))
					orbs.push_back(names.orbLightDrop);
				// The kill is tested first, so without a pickaxe kill no number is drawn here.
				if (pickaxeKill && chance(names.pickaxeHealthPickup))
					orbs.push_back(names.orbHealthDrop);
				if (chance(names.watertankWaterPickup))
					orbs.push_back(names.orbWaterDrop);
				if (chance(names.armorRainbowOrbs))
				{
					const PlayerUpgrades* upgrades = UpgradesOf(world);
					// For this upgrade value is the chance and value2 the number of orbs.
					const float count = upgrades ? upgrades->FindEffect(names.armorRainbowOrbs).value2 : 0.0f;
					Repeat(orbs, names.orbAllDrop, MathTools::TruncateToInt(count));
					if (Constants::Current && !Constants::Current->rainbowOrbUpgradeEffect.empty())
						collection.GetBirthSimulator().SpawnEntity(
							Constants::Current->rainbowOrbUpgradeEffect, dropPosition, {1.0f, 0.0f});
				}
			}
		}
		ScatterOrbs(std::move(orbs), dropPosition);
	}

	// Gives exactly the counts asked for, without looking at easy mode or at the tools the player
	// owns.
	void DropSimulator::SpawnOrbs(int32_t health, int32_t water, int32_t diesel, const fpVector2& position)
	{
		const LevelWorldNames& names = LevelWorldNames::Get();
		std::vector<mapped_const_string_ref> orbs;
		Repeat(orbs, names.orbHealthDrop, health);
		Repeat(orbs, names.orbWaterDrop, water);
		Repeat(orbs, names.orbDieselDrop, diesel);
		ScatterOrbs(std::move(orbs), position);
	}

	void DropSimulator::SpawnDropsAt(int32_t kind, const fpVector2& position)
	{
		const LevelWorldNames& names = LevelWorldNames::Get();
		// The kind indexes this array directly, so its order must match the values from HealthOrb
		// to AllOrb.
		const mapped_const_string_ref kinds[] = {
			names.orbHealthDrop, names.orbLightDrop, names.orbWaterDrop, names.orbDieselDrop, names.orbAllDrop};
		// Has to come before the lookup, as a kind outside the range would read past the array.
		if (kind < HealthOrb || kind > AllOrb)
		{
			VEK_LOG_WARNING("Unknown drop kind " << kind);
			return;
		}
		ScatterOrbs({kinds[kind]}, position);
	}

	// Spawns the orbs in a fan that points away from the player. It takes the list by value
	// because it shuffles and renames the entries.
	void DropSimulator::ScatterOrbs(std::vector<mapped_const_string_ref> names, const fpVector2& position)
	{
		const std::size_t n = names.size();
		if (n == 0)
			return;
		Random& draws = Draws();
		// Shuffles in place: each position swaps with a random one from itself to the end. Without
		// this, orbs of one kind would lie side by side in the fan.
		for (std::size_t i = 0; i < n; ++i)
		{
			const std::size_t j = i + static_cast<std::size_t>(draws.NextInt(static_cast<int32_t>(n - i)));
			std::swap(names[i], names[j]);
		}

		// Straight up is used when there is no player or the player's centre is exactly the drop
		// position, which has no direction.
		fpVector2 away{0.0f, -1.0f};
		if (const Entity* player = FindPlayer())
		{
			const fpVector2 playerCentre = BoundsCentreOf(*player);
			if (position.x != playerCentre.x || position.y != playerCentre.y)
				away = {position.x - playerCentre.x, position.y - playerCentre.y};
		}
		// The arc tangent gives angles from -Pi to Pi; negative ones are moved up by a full turn.
		float base = std::atan2(away.y, away.x);
		if (base < 0.0f)
			base += 2.0f * Pi;
		const float c = static_cast<float>(n - 1);
		// A single orb is handled apart because c is 0 then and would be a divisor.
		const float step = n == 1 ? Pi / 2.0f : std::min(Pi / c, Pi / 2.0f);
		// Half the width of the fan, so it is centred on base. Two orbs go to -45 and 45 degrees,
		// three to -90, 0 and 90, and five to -90 up to 90 in steps of 45.
		const float spread = std::min(c * Pi / 4.0f, Pi / 2.0f);
		// The largest random turn either way: 15 degrees for three orbs, 9 for five. It stays
		// below half a step, so neighbours do not change places.
		const float jitter = (Pi / 4.0f) / static_cast<float>(n);
		std::vector<fpVector2> directions;
		directions.reserve(n);
		for (std::size_t i = 0; i < n; ++i)
		{
			const float angle = base - spread + static_cast<float>(i) * step +
				(draws.NextUnit() * 2.0f * jitter - jitter);
			directions.push_back({std::cos(angle), std::sin(angle)});
		}

		// Done here so that it covers every caller. Only the names change, so the number of orbs
		// and their directions stay as they are.
		if (Owns(world, LevelWorldNames::Get().lightOrbsToWater))
			for (mapped_const_string_ref& name : names)
				if (name == LevelWorldNames::Get().orbLightDrop)
					name = LevelWorldNames::Get().orbWaterDrop;

		BirthSimulator& birth = collection.GetBirthSimulator();
		for (std::size_t i = 0; i < n; ++i)
			birth.SpawnPickup(names[i], position, directions[i]);
	}
}
