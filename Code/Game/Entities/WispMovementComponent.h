#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/WispMovementComponentDefinition.h"

#include <cstdint>

namespace vek
{
	class LightComponent;
	class PhysicsComponent;

	// Where a wisp is in its life. Stored as a 32-bit integer; the values are
	// fixed.
	enum class WispState : int32_t
	{
		// Coming into view; idle once the target is first reached.
		Appearing = 0,
		// Hovering at or around the target.
		Idle = 1,
		// Flying off to its target before vanishing.
		Disappearing = 2,
		// Vanished; its light is off.
		Gone = 3,
	};

	// The state of a wisp, a floating light that comes into view, hovers or
	// drifts around a target, heads for a point and vanishes. The movement
	// simulator runs it; scripts and the player code make it appear, follow
	// and disappear. A new wisp is gone until one of them makes it appear.
	//
	// Snapshot data: state and approach mode as signed varints, the state
	// time, the target entity, the target point, the look-at entity and the
	// error integral; the seek time is not stored. A state outside 0 to 3 or
	// an approach mode outside 0 to 1 throws InputArchive::CorruptData
	// "Invalid enum value.", as do short data and over-long varints.
	class WispMovementComponent : public EntityComponent<WispMovementComponent, WispMovementComponentDefinition>
	{
	public:
		// The same entity's physics and light components, which the type
		// depends on; the simulator switches the light on in every state but
		// gone.
		PhysicsComponent* physics = nullptr;
		LightComponent* light = nullptr;

		WispState state = WispState::Gone;
		// 0: drift around the target at the definition's circling distance;
		// 1: head for the target itself.
		int32_t approachMode = 0;
		// Time in the disappearing state; the speed towards the target grows
		// with it.
		float stateTime = 0.0f;
		// The entity followed (the centre of its bounds); 0 for the point.
		EntityId targetEntity = 0;
		fpVector2 targetPoint;
		// The entity faced; 0 faces the target point.
		EntityId lookAtEntity = 0;
		// Time spent heading for the target in approach mode 1.
		float seekTime = 0.0f;
		// Integral term of the position controller.
		fpVector2 errorIntegral;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
