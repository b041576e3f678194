#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/FlyMovementComponentDefinition.h"

namespace vek
{
	class PhysicsComponent;

	// The state of a free-flying creature: the flight input, an optional fixed
	// speed, knockback and a bounce boost. The movement simulator runs it;
	// behaviour nodes set the input and the fixed speed. All zero when made.
	//
	// Snapshot data: 28 bytes of every field but the pointers. Data ending
	// early throws InputArchive::CorruptData.
	class FlyMovementComponent : public EntityComponent<FlyMovementComponent, FlyMovementComponentDefinition>
	{
	public:
		// The same entity's physics component, which the type depends on.
		PhysicsComponent* physics = nullptr;

		// Direction requested this update; cleared after every update.
		fpVector2 flyInput;
		// Above 0 the velocity is the fly input times this speed.
		float fixedSpeed = 0.0f;
		// Imposed while the knockback time runs.
		fpVector2 knockbackVelocity;
		float knockbackTime = 0.0f;
		// The definition's bounce time when a bounce starts; counts down.
		float bounceTime = 0.0f;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
