#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Physics/MotionState.h"

#include <cstdint>
#include <memory>

namespace vek
{
	class PhysicalObject;

	// Ties an entity to the physics world: it holds the entity's motion
	// record, the shared handle of its physical object and the contact and
	// state flags that the physics, movement, collision and animation code
	// share. The physical object points into this component, which the
	// node-based table keeps at one address for its whole life.
	//
	// Snapshot data: for snapshots (saveKind 1 and 2) the body position, the
	// motion chunk and the gravity multiplier first; then, always, the
	// attached cell, the ignored entity, solid, can be hooked and the liquid.
	// Bad data throws InputArchive::CorruptData.
	class PhysicsComponent : public EntityComponent<PhysicsComponent, PhysicsComponentDefinition>
	{
	public:
		// Counted as down for this body; recomputed every update.
		fpVector2 downDirection;
		// Made by the physics simulator when the component is added and
		// dropped before it is removed; empty until then.
		std::shared_ptr<PhysicalObject> physicalObject;
		// Velocity, acceleration, gravity, pending and transient velocity;
		// saved in snapshots.
		MotionState motion;
		// The motion was read back from a snapshot. A level's stored entities
		// keep none, so a body rebuilt from them starts from its definition.
		bool motionRestored = false;
		// The entity's position at the start of the last physics update, from
		// which the update's displacement is measured. Saved in snapshots.
		fpVector2 bodyPosition;
		// The tile cell (column, row) the body is attached to; (-1, -1) for
		// none. Saved.
		iVector2 attachedCell{-1, -1};
		// The definition's on creation; behaviour nodes change it. Saved in
		// snapshots.
		float gravityMultiplier = 1.0f;
		// Distance fallen along the down direction.
		float fallDistance = 0.0f;
		// Random share of the definition's declump interval on creation.
		float declumpTimer = 0.0f;
		// Counted down by the physics simulator.
		float timerB = 0.0f;
		// The last crusher push; while its timer runs the horizontal speed is
		// not capped.
		float crusherPushTimer = 0.0f;
		fpVector2 crusherPushDirection;
		float crusherPushValue = 0.0f;
		int32_t crusherPushKind = 0;
		bool crusherPushFlag = false;
		// True after creation; the collision code and movement set it.
		bool resting = false;
		// Tile damage released the body from its cell, and came from the
		// player.
		bool fellByPlayer = false;
		// Saved.
		bool solid = true;
		// A force generator pushes the body this update.
		bool inForceField = false;
		// Saved.
		bool canBeHooked = true;
		// The one entity whose body this body does not collide with. Saved.
		EntityId ignoredEntity = 0;
		// The liquid the body is in; 0 for none. Saved.
		EntityId liquid = 0;
		// Spawned from the liquid's inside effect while the body is in it.
		EntityId liquidEffectEntity = 0;
		// Time inside the current liquid, or minus the time since leaving one.
		float liquidTime = 0.0f;
		// What force generators applied in the last update.
		fpVector2 force;
		fpVector2 forceImpulse;
		// While above 0 force generators leave the body alone.
		float forceGeneratorCountdown = 0.0f;
		// While above 0 the body does not bounce again.
		float bounceCooldown = 0.0f;
		// The velocity a throwing conveyor last gave; added once the body has
		// left the conveyor.
		fpVector2 conveyorVelocity;
		// The body crushes what it overlaps (switched on by crushers).
		bool crushing = false;

		// The tiles a bounced body may crush on its way, set by a bounce and
		// acted on by the collision simulation; not saved.
		float bounceCrushTime = 0.0f;
		fpVector2 bounceCrushDirection;
		int32_t bounceCrushHardness = 0;
		int32_t bounceCrushHits = 0;
		bool bounceCrushActive = false;
		// While not 0, contacts do not count as landings; not saved.
		int32_t landingSuppression = 0;

		// The pointers, then the creation step: resting, the definition's
		// gravity multiplier, and the declump timer, drawn from the program's
		// generator only when the definition has a declump interval.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		// A force field pushes the body or a transient velocity carries it.
		// The carrier test joins this when the physical objects exist.
		bool IsMovedExternally() const;
		// A velocity waits for the next step to be added: the body is about to
		// move, however still it stands now.
		bool IsMoving() const;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		// A saveKind-0 load leaves the motion record, the body position and
		// the gravity multiplier as they are.
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
