#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	class AttackComponent;
	class HealthComponent;
	class LightComponent;
	class MovementComponent;
	class PhysicsComponent;
	class PlayerMovementComponent;
	class RigidCharacterComponent;

	// Marks the player entity and gathers what the player code needs every
	// frame: the player's other components, the aim of its lamp, the carry
	// state and the item it holds. One exists in a running level. It is
	// made after the components it depends on, so every pointer refers to a
	// live component of the same entity, or is null when the entity type
	// lacks one.
	//
	// The carry state is also the player's scripted freeze: a scripted scene
	// freezes the player by having it carry (the freeze and start-carry
	// operations of the player simulator are one), and the simulators count
	// the player as frozen while carrying is set.
	//
	// Snapshot data: the aim direction (8 raw bytes), a version varint (0),
	// carrying and carry walking (bool bytes), the carry animation input
	// (pooled string) and the two multipliers (4 raw bytes each); 20 bytes
	// for a new component. Another version, a bool byte above 1, a bad
	// string or data ending early throws InputArchive::CorruptData.
	class PlayerComponent : public EntityComponent<PlayerComponent>
	{
	public:
		MovementComponent* movement = nullptr;
		PlayerMovementComponent* playerMovement = nullptr;
		AttackComponent* attack = nullptr;
		HealthComponent* health = nullptr;
		// The player's lamp.
		LightComponent* light = nullptr;
		PhysicsComponent* physics = nullptr;
		RigidCharacterComponent* rigidCharacter = nullptr;

		// Where the lamp points; the entity's facing when made. Saved.
		fpVector2 aimDirection;
		// The player carries something, or is frozen by a scripted scene.
		// Saved.
		bool carrying = false;
		// The carry (frozen) walk animation plays: the body moves at 4 units
		// a second or faster. Saved.
		bool carryWalking = false;
		// The animation input held at 1 while carrying; empty otherwise.
		// Saved.
		mapped_const_string_ref carryAnimationInput;
		// Factors on the walking acceleration and on the speed limit while
		// carrying, from the game constants; 1 otherwise. Saved.
		float walkSpeedMultiplier = 1.0f;
		float maxSpeedMultiplier = 1.0f;
		// The lava exposure and recovery times of the player update.
		float lavaExposureTime = 0.0f;
		float lavaRecoveryTime = 0.0f;
		// While above 0 the town portal cannot be used (after damage).
		float portalBlockTimer = 0.0f;
		// While above 0 the town portal can be used only when forced.
		float portalWaitTimer = 0.0f;
		// The water refill of the current stay in water is done.
		bool waterRefillDone = false;
		// The item the player holds; its "holding_" animation input is 1.
		mapped_const_string_ref holding;
		// The movement input direction (x and y each -1, 0 or +1); the walk
		// into a door sets it.
		iVector2 movementInput;

		// The pointers in dependency order, then the aim from the facing.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
