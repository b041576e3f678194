/*
 * Builds the physical body that belongs to a physics component, takes it out again on removal, and
 * creates the level's static solids. An arriving component gets a body that shares its motion and
 * its entity's position, then settings and a shape from the definition, and only then joins the
 * physics system. On removal the neighbours are woken and the body is detached; if the entity was
 * destroyed, a death entity or a material effect may follow. Static solids take the same route of
 * shape, attachment and position, but belong to no component.
 */
#include "Game/Simulators/Physics/PhysicsSimulator.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Polygon.h"
#include "Common/Shared/PooledObject.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/DamageTypeDefinition.h"
#include "Game/Definitions/DirectionMode.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Physics/MotionState.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/Physics/Shapes.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <algorithm>
#include <limits>

namespace vek
{
	namespace
	{
		// The shape of a liquid's body: the region's outline with its top edge
		// lowered to the liquid's surface, or the entity's bounds so lowered.
		ShapeRef LiquidShape(const Entity& entity, const LiquidComponent& liquid, bool sweepTest)
		{
			const mapped_const_string_ref type = liquid.definition ? liquid.definition->type : mapped_const_string_ref();
			const float surface = DefinitionTable<LiquidDefinition>::Instance().Get(type).surfaceOffset;
			CombineComponent* combine = entity.GetComponentIfPresent<CombineComponent>();
			Polygon polygon;
			if (combine && !combine->boundsShape)
			{
				TileRegion::GetWorldOutline(combine->region, polygon.points);
				// The outline closes on its first point; the polygon closes itself.
				if (polygon.points.size() > 1 && polygon.points.back() == polygon.points.front())
					polygon.points.pop_back();
			}
			// Also reached with no points at all, when the entity has no combined region or uses
			// its bounds as shape. Fewer than three points enclose no area.
			if (polygon.points.size() < 3)
			{
				const fpRect& b = entity.bounds;
				return ShapeRef(new RectShape(fpRect{b.x, b.y + surface, b.width, b.height}, sweepTest));
			}
			float top = std::numeric_limits<float>::max();
			for (const fpVector2& point : polygon.points)
				top = std::min(top, point.y);
			// Only the points at the very top are lowered; steps further down in the outline stay.
			// With heights 0, 0, 120, 120 and a surface offset of 20 the result is 20, 20, 120,
			// 120.
			for (fpVector2& point : polygon.points)
				if (point.y < top + 0.00001f)
					point.y += surface;
			polygon.Refresh();
			return ShapeRef(new PolyShape(polygon));
		}
	}

	void PhysicsSimulator::OnPhysicsComponentAdded(PhysicsComponent& component)
	{
		Entity* entity = component.owner;
		if (!entity || !component.definition)
			return;
		const PhysicsComponentDefinition& definition = *component.definition;

		component.bodyPosition = entity->position;
		// The body works on the component's motion and the entity's position through these
		// pointers, so both must stay at their address for as long as the body lives.
		component.physicalObject = MakePooledShared<PhysicalObject>(
			&component.motion, &entity->position, static_cast<int32_t>(entity->id));
		PhysicalObject& object = *component.physicalObject;
		// A body rebuilt from a snapshot keeps the gravity it was saved with,
		// which a ladder, a hook or a script may have changed. One rebuilt
		// from a level's stored entities has no saved motion and would float
		// without its definition's gravity.
		constexpr int32_t Restored = 2;
		if (entity->spawnState != Restored || !component.motionRestored)
			component.motion.gravity = Gravity(definition.gravityMultiplier);

		object.groundFriction = definition.groundFriction;
		object.wallFriction = definition.wallFriction;
		object.bounce = definition.bounce;
		object.airResistance = definition.airResistanceLinear;
		object.highQualityIntegration = definition.highQualityIntegration;
		object.carryMask = definition.transport;
		// The way back from a body to its component: QueryArea and QueryCells pass over bodies
		// where this is null.
		object.ownerComponent = &component;
		// Zero stands for no ignored entity. The id is converted just as the body's own id was, so
		// that the two can be compared.
		if (component.ignoredEntity != 0)
			object.ignoredId = static_cast<int32_t>(component.ignoredEntity);

		ShapeRef shape;
		if (const LiquidComponent* liquid = entity->GetComponentIfPresent<LiquidComponent>())
			shape = LiquidShape(*entity, *liquid, definition.sweepTest);
		else
			shape = ShapeRef(new RectShape(entity->bounds, definition.sweepTest));
		object.AddBody(shape, definition.collisionType, definition.collideWith, definition.sensor);

		object.canSleep = definition.canSleep;
		object.wakeMask = definition.wakeOnMoveFilter;
		// The shape has to be in place before the body is attached, and the position is set once
		// the physics system knows the body.
		level_.physicsSystem->AttachObject(object);
		object.SetPosition(entity->position);
		if (definition.startSleeping)
		{
			object.awake = false;
			object.restTimer = 0.0f;
		}
		// Comes last because Settle sweeps the finished body through the physics system. It may
		// also remove the entity again.
		if (definition.settleOnCreate)
			Settle(component);
	}

	void PhysicsSimulator::OnPhysicsComponentRemoved(PhysicsComponent& component)
	{
		PhysicalObject* object = component.physicalObject.get();
		Entity* entity = component.owner;
		if (!object || !entity || !component.definition)
			return;
		const PhysicsComponentDefinition& definition = *component.definition;
		PhysicsSystem& physics = *level_.physicsSystem;

		if (object->wakeMask != 0)
		{
			// Grown by one unit on each side to reach bodies that only touch this one, such as
			// those resting on it. A box of 40 by 40 at (100, 100) wakes the area of 42 by 42 at
			// (99, 99).
			const fpRect b = object->GetBounds();
			physics.WakeArea({b.x - 1.0f, b.y - 1.0f, b.width + 2.0f, b.height + 2.0f}, object->wakeMask);
		}
		if (object->cellSystem)
			physics.RemoveObject(*object);
		StopInsideEffect(component);

		// Only cause 2 counts as destruction. Other removals, such as those by Settle with cause
		// 1, end here without a death entity or effect.
		if (entity->removalCause != 2)
			return;

		// "auto" plays the material's effect only where no death entity
		// stands for the destruction.
		int32_t materialEffect = definition.materialDestroyEffect == TriBoolFalse ? 0
			: definition.materialDestroyEffect == TriBoolTrue					  ? 1
																				  : 2;
		// With a death entity the value stays 2, and the test for 1 further down then treats it
		// like 0. This holds even if the damage type suppresses the death entity.
		if (materialEffect == 2)
			materialEffect = definition.deathEntity.empty() ? 1 : 2;

		if (!definition.deathEntity.empty())
		{
			bool spawn = true;
			// The last damage type can veto the death entity, unless the definition ignores it.
			// Without a health component or a recorded damage type it is spawned.
			if (!definition.deathEntityIgnoreDamageType)
				if (const HealthComponent* health = entity->GetComponentIfPresent<HealthComponent>();
					health && !health->lastDamageType.empty())
					spawn = !DefinitionTable<DamageTypeDefinition>::Instance().Get(health->lastDamageType).skipDeathAnimation;
			if (spawn)
			{
				fpVector2 origin = entity->position;
				if (definition.deathEntityCenterOrigin)
					origin = {entity->position.x + entity->bounds.x + entity->bounds.width * 0.5f,
						entity->position.y + entity->bounds.y + entity->bounds.height * 0.5f};
				fpVector2 offset = definition.deathEntityOffset;
				// The offset is written for an entity facing right. For one that flips, a
				// direction of -1 turns an offset of 15 into -15.
				if (entity->directionMode == static_cast<int32_t>(DirectionMode::Flip))
					offset.x *= entity->direction.x;
				collection.GetBirthSimulator().SpawnReplacement(
					definition.deathEntity, *entity, origin + offset, definition.deathEntityCopyRigidCharacter);
			}
		}

		if (materialEffect == 1)
		{
			const LevelDefinition* current = level_.currentLevel;
			const mapped_const_string_ref theme = current ? current->theme : mapped_const_string_ref();
			const fpVector2 centre{entity->position.x + entity->bounds.x + entity->bounds.width * 0.5f,
				entity->position.y + entity->bounds.y + entity->bounds.height * 0.5f};
			collection.GetEffectSimulator().PlayMaterialEffect(theme, definition.material, centre, false);
		}
	}

	// The rectangles are in world coordinates: each becomes the shape of a body that stands at the
	// origin, and all bodies share one still motion and one still position.
	void PhysicsSimulator::CreateStaticSolids(const std::vector<fpRect>& rectangles)
	{
		for (const fpRect& rectangle : rectangles)
		{
			auto solid = MakePooledShared<PhysicalObject>(&StillMotion(), &StillPosition(), -3);
			// The collide mask is 0, so a solid looks for no contacts itself; moving bodies meet
			// it through their own masks.
			solid->AddBody(ShapeRef(new RectShape(rectangle, false)), CollisionType::StaticSolid, 0);
			level_.physicsSystem->AttachObject(*solid);
			solid->SetPosition(fpVector2{0.0f, 0.0f});
			// The level's list holds the shared pointer that keeps the solid alive after this
			// loop. The rectangle goes into its own list in the same order.
			level_.staticSolids.push_back(std::move(solid));
			level_.staticBlockRects.push_back(rectangle);
		}
	}
}
