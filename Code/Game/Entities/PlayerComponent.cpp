/*
 * Looks up the player's other components once, so that later code can reach them through plain
 * pointers, and stores the aim and carry state. The pointers are not saved: they come from Bind,
 * and LoadData fills in only values.
 */
#include "Game/Entities/PlayerComponent.h"

#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"

namespace vek
{
	namespace
	{
		// The player data's version follows the aim direction, not the start
		// of the data: stored snapshots have it so.
		constexpr uint32_t PlayerDataVersion = 0;
	}

	void PlayerComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		// A component added to the entity after this point stays unseen here until Bind runs
		// again.
		movement = system.GetComponent<MovementComponent>(id);
		playerMovement = system.GetComponent<PlayerMovementComponent>(id);
		attack = system.GetComponent<AttackComponent>(id);
		health = system.GetComponent<HealthComponent>(id);
		light = system.GetComponent<LightComponent>(id);
		physics = system.GetComponent<PhysicsComponent>(id);
		rigidCharacter = system.GetComponent<RigidCharacterComponent>(id);
		// Only a starting value, since a load replaces it with the stored aim.
		if (owner != nullptr)
			aimDirection = owner->direction;
	}

	void PlayerComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		// For a new component the bytes add up as 8 for the aim, 1 for the version, 2 for the
		// bools, 1 for the empty string and 8 for the multipliers, 20 in all.
		out.WriteRaw8(aimDirection);
		out.WriteVarint(PlayerDataVersion);
		out.WriteBool(carrying);
		out.WriteBool(carryWalking);
		out.WritePooledString(carryAnimationInput);
		out.WriteRaw4(walkSpeedMultiplier);
		out.WriteRaw4(maxSpeedMultiplier);
	}

	void PlayerComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw8(aimDirection);
		in.ReadVersion(PlayerDataVersion);
		carrying = in.ReadBool();
		carryWalking = in.ReadBool();
		in.ReadPooledString(carryAnimationInput);
		in.ReadRaw4(walkSpeedMultiplier);
		in.ReadRaw4(maxSpeedMultiplier);
	}
}
