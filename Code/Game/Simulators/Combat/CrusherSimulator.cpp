/*
 * Runs crushers, pistons that wait, shoot out along one axis, hold and draw back. No stage is
 * stored: each update StageOf derives it from the cycle clock, the extension, the stomped flag and
 * the hold start, then Act applies it through the physics and entity simulators, and Advance moves
 * the clock and starts new cycles. OnCrusherAdded must have set the base position and face offset
 * first, since travel, barrier and proximity box are all measured from them. OnStomp is the
 * outside signal that ends a stroke early. UpdateFrame is separate from the cycle and only
 * stretches the bones to match the piston's reach.
 */
#include "Game/Simulators/Combat/CrusherSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/CrusherComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// Below this the piston counts as home.
		constexpr float AtRest = 0.00001f;
		// "extended" shows this much before the stroke's end, so that the
		// animation does not wait for the last frame of travel.
		constexpr float ExtendedSlack = 5.0f;
		// The margin around the view when no Constants are loaded.
		constexpr float DefaultUpdateExtent = 540.0f;
		// actor, block and pickup.
		constexpr uint32_t TriggerMask = 7;

		// The comparisons are strict, so boxes that only share an edge do not overlap: one ending
		// at x = 10 misses one starting at x = 10.
		bool Overlaps(const fpRect& a, const fpRect& b)
		{
			return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
		}

		// An entity's bounds are stored relative to its position; this gives them in world space.
		fpRect BoundsOf(const Entity& e)
		{
			return {e.position.x + e.bounds.x, e.position.y + e.bounds.y, e.bounds.width, e.bounds.height};
		}

		bool IsZero(const fpVector2& v) { return v.x == 0.0f && v.y == 0.0f; }
	}

	CrusherSimulator::CrusherSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(world.levelState.entitySystem.GetSlot<CrusherComponent>().added.Connect(
			CastedEntityEvent<CrusherComponent>::Call(*this, &CrusherSimulator::OnCrusherAdded)));
	}

	// Projects the offset onto the stomp direction, so sideways displacement adds nothing. A
	// crusher without an owner counts as 0.
	float CrusherSimulator::Extension(const CrusherComponent& c)
	{
		if (c.owner == nullptr)
			return 0.0f;
		const fpVector2 d{c.owner->position.x - c.basePosition.x - c.faceOffset.x,
			c.owner->position.y - c.basePosition.y - c.faceOffset.y};
		return Dot(d, c.GetStompDirection());
	}

	// The order of the tests matters. Anticipation goes by the clock alone, so a restarted cycle
	// begins there whatever the extension. A holdStartTime of 0 means the hold has not begun; the
	// stroke ends on full extension or on stomped. With anticipationTime 1, holdTime 0.5 and a
	// hold begun at 1.3, the crusher holds up to and including 1.8, then retracts until its
	// extension is down to AtRest.
	CrusherSimulator::Stage CrusherSimulator::StageOf(const CrusherComponent& c, float e)
	{
		const CrusherComponentDefinition& d = *c.definition;
		const float t = c.cycleTime;
		if (t <= d.anticipationTime)
			return Stage::Anticipating;
		const bool extended = e >= c.strokeLength;
		if (!extended && !c.stomped && c.holdStartTime == 0.0f)
			return Stage::Stomping;
		if (c.holdStartTime == 0.0f || t <= c.holdStartTime + d.holdTime)
			return Stage::Holding;
		return e > AtRest ? Stage::Retracting : Stage::Retracted;
	}

	void CrusherSimulator::OnCrusherAdded(CrusherComponent& c)
	{
		Entity* e = c.owner;
		if (e == nullptr)
			return;
		const fpVector2 axis = c.GetStompDirection();
		// A base position of zero means none was set; one that is already there is kept together
		// with its face offset.
		if (IsZero(c.basePosition))
		{
			c.basePosition = e->position;
			const fpRect b = BoundsOf(*e);
			// The middle of the leading face, relative to the entity's position: the centre of the
			// bounds plus half their size along the axis. With bounds 0, 0, 32, 48 and axis (0, 1)
			// it is (16, 48).
			c.faceOffset = {b.x + b.width * 0.5f + b.width * 0.5f * axis.x - e->position.x,
				b.y + b.height * 0.5f + b.height * 0.5f * axis.y - e->position.y};
		}
		if (c.forceUpdate)
		{
			std::vector<EntityId>& always = world.levelState.alwaysUpdateIds;
			// Looked up first so that an id is not listed twice.
			if (std::find(always.begin(), always.end(), e->id) == always.end())
				always.push_back(e->id);
		}
		if (CellComponent* cell = e->GetComponentIfPresent<CellComponent>())
		{
			// The union of the bounds at rest and at full extension.
			const fpRect rest{c.basePosition.x + e->bounds.x, c.basePosition.y + e->bounds.y, e->bounds.width,
				e->bounds.height};
			const fpRect out{rest.x + axis.x * c.strokeLength, rest.y + axis.y * c.strokeLength, rest.width,
				rest.height};
			const float x0 = std::min(rest.x, out.x);
			const float y0 = std::min(rest.y, out.y);
			// Taking the smaller and larger edges makes this work for strokes in negative
			// directions too. A box at y 100, 32 high, with a stroke of 64 covers y 100 to 196
			// going down and 36 to 132 going up.
			cell->boundsOverride = {x0, y0, std::max(rest.Right(), out.Right()) - x0,
				std::max(rest.Bottom(), out.Bottom()) - y0};
			// Must follow the override, so that the entity is filed under its whole sweep and not
			// just its resting box.
			collection.GetCellSimulator().RefileEntity(*e);
		}
	}

	void CrusherSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		const bool inCutscene = collection.IsInCutscene();
		const float m = Constants::Current ? Constants::Current->updateExtentOutsideScreen : DefaultUpdateExtent;
		const fpRect& view = world.levelState.camera.visibleWorldRect;
		// The view grown by m on each side, hence twice m in width and height.
		const fpRect active{view.x - m, view.y - m, view.width + 2.0f * m, view.height + 2.0f * m};
		EntitySystem& entities = world.levelState.entitySystem;
		const HealthComponent* playerHealth = entities.GetComponent<HealthComponent>(world.levelState.playerId);
		const bool playerDead = playerHealth && playerHealth->health <= 0.0f;

		const ComponentListHandle crushers = ComponentList::Filter<CrusherComponent>(world.levelState.updateList);
		for (const auto& entry : *crushers)
		{
			CrusherComponent& c = entry.Get<CrusherComponent>();
			Entity* e = c.owner;
			if (e == nullptr || c.definition == nullptr || c.physics == nullptr)
				continue;
			if (inCutscene && e->scriptFlag)
				continue;
			float extension = Extension(c);
			// Taken once, so that Act and Advance work on the same stage even though Act may stamp
			// the hold start. Act has to run first: it records times from the clock before this
			// step is added, and Advance relies on retractEndTime being set.
			const Stage stage = StageOf(c, extension);
			Act(c, stage, extension, dt);
			Advance(c, stage, dt);

			// A crusher in the middle of its stroke asks to go on being updated, so that it is not
			// left extended. Those with forceUpdate are already in alwaysUpdateIds.
			if (!c.forceUpdate &&
				(stage == Stage::Stomping || stage == Stage::Holding || stage == Stage::Retracting))
				collection.GetEntitySimulator().ForceUpdate(*e);

			if (Overlaps(BoundsOf(*e), active))
			{
				if (c.animation)
				{
					AnimationSimulator& animation = collection.GetAnimationSimulator();
					static const mapped_const_string_ref Anticipating = InternString("anticipating");
					static const mapped_const_string_ref Extended = InternString("extended");
					// A proximity crusher sits in the anticipating stage while idle, so the
					// animation input waits until it is triggered.
					animation.SetInput(Anticipating,
						stage == Stage::Anticipating && (!c.definition->proximity || c.triggered), *c.animation);
					animation.SetInput(Extended, extension >= c.strokeLength - ExtendedSlack, *c.animation);
				}
				if (playerDead)
					collection.GetPhysicsSimulator().SetIgnoredObject(*c.physics, world.levelState.playerId);
			}
		}
	}

	// Applies one stage to the physics body. The extension is passed by reference because holding
	// clamps it to the stroke length, and the caller reads it afterwards.
	void CrusherSimulator::Act(CrusherComponent& c, Stage stage, float& extension, float dt)
	{
		const CrusherComponentDefinition& d = *c.definition;
		Entity& e = *c.owner;
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		const fpVector2 axis = c.GetStompDirection();
		switch (stage)
		{
		case Stage::Anticipating:
			// Two-step check: the wide anticipationDistance is tested only once per frequency, and
			// while something is near, the stompDistance is tested every update until it triggers.
			// Until then Advance leaves the clock standing, which keeps the crusher in this stage.
			if (d.proximity && !c.triggered)
			{
				c.proximityTimer += dt;
				if (c.proximityTimer >= d.frequency)
				{
					// Subtracting keeps the remainder: with a frequency of 0.5, a timer at 0.52
					// goes on from 0.02.
					c.proximityTimer -= d.frequency;
					c.targetNear = ProximityTriggered(c, d.anticipationDistance);
				}
				if (c.targetNear)
					c.triggered = ProximityTriggered(c, d.stompDistance);
			}
			Rest(c, stage);
			break;
		case Stage::Stomping:
		{
			// Holds only before the piston has started to move, so the cue is queued at the start
			// of the stroke. The test must stay ahead of SetVelocity, which ends the standstill.
			if (!d.activateSoundCue.empty() && extension <= AtRest && IsZero(c.physics->motion.velocity))
			{
				const float m = Constants::Current ? Constants::Current->updateExtentOutsideScreen : DefaultUpdateExtent;
				const fpRect& view = world.levelState.camera.visibleWorldRect;
				if (Overlaps(BoundsOf(e), {view.x - m, view.y - m, view.width + 2.0f * m, view.height + 2.0f * m}))
				{
					LevelState::AudioRequest sound;
					sound.cue = d.activateSoundCue;
					sound.position = BoundsOf(e).Center();
					world.levelState.QueueAudioRequest(sound);
				}
			}
			physics.SetVelocity({axis.x * c.stompSpeed, axis.y * c.stompSpeed}, *c.physics);
			const fpVector2 head{c.basePosition.x + c.faceOffset.x, c.basePosition.y + c.faceOffset.y};
			// The barrier is a coordinate along the axis, not a distance. With axis (0, -1), a
			// head at y 300 and a stroke of 64 it is -300 + 64 = -236, which is y 236.
			physics.SetMoveBarrier(*c.physics, Dot(head, axis) + c.strokeLength, axis);
			break;
		}
		case Stage::Holding:
			// Done once, on entering the hold. Shove reads touchedEntities, so the list may be
			// cleared only after it.
			if (c.holdStartTime == 0.0f)
			{
				c.holdStartTime = c.cycleTime;
				Shove(c, dt);
				c.touchedEntities.clear();
				physics.SetVelocity({0.0f, 0.0f}, *c.physics);
				ResetAttack(c);
			}
			// Removes any overshoot by placing the piston exactly at the end of its stroke. One
			// that was stopped short stays where it is.
			if (extension >= c.strokeLength)
			{
				collection.GetEntitySimulator().SetPosition(e, {c.basePosition.x + axis.x * c.strokeLength,
															 c.basePosition.y + axis.y * c.strokeLength});
				extension = c.strokeLength;
			}
			break;
		case Stage::Retracting:
			physics.SetVelocity({-axis.x * c.retractSpeed, -axis.y * c.retractSpeed}, *c.physics);
			break;
		case Stage::Retracted:
			Rest(c, stage);
			break;
		}
	}

	// Shared by anticipation and the retracted stage. Setting the position outright also absorbs
	// overshoot from retracting. Only the retracted stage stamps retractEndTime, once per cycle,
	// and the cooldown counts from there.
	void CrusherSimulator::Rest(CrusherComponent& c, Stage stage)
	{
		collection.GetEntitySimulator().SetPosition(*c.owner, c.basePosition);
		collection.GetPhysicsSimulator().SetVelocity({0.0f, 0.0f}, *c.physics);
		if (stage == Stage::Retracted && c.retractEndTime == 0.0f)
		{
			c.retractEndTime = c.cycleTime;
			ResetAttack(c);
		}
	}

	// Pushes the bodies touched during the stroke that still overlap the head's box, shifted along
	// the axis by knockbackBoundsOffset. Ids whose body is gone, or which have moved clear, are
	// skipped.
	void CrusherSimulator::Shove(CrusherComponent& c, float dt)
	{
		const CrusherComponentDefinition& d = *c.definition;
		const fpVector2 axis = c.GetStompDirection();
		fpRect box = BoundsOf(*c.owner);
		box.x += axis.x * d.knockbackBoundsOffset;
		box.y += axis.y * d.knockbackBoundsOffset;
		// The factor dt * 60 is 1 at a step of 1/60: speed 10 and multiplier 2 then give 20, and
		// 40 at a step of 1/30.
		const float push = c.stompSpeed * d.knockbackForceMultiplier * dt * 60.0f;
		EntitySystem& entities = world.levelState.entitySystem;
		for (const EntityId id : c.touchedEntities)
		{
			PhysicsComponent* body = entities.GetComponent<PhysicsComponent>(id);
			const Entity* other = body ? body->owner : nullptr;
			if (other == nullptr || !Overlaps(BoundsOf(*other), box))
				continue;
			collection.GetPhysicsSimulator().AddImpulse({axis.x * push, axis.y * push}, *body);
			body->crusherPushDirection = axis;
			body->crusherPushTimer = d.knockbackTime;
			body->crusherPushValue = static_cast<float>(d.tileCrushHardness);
			body->crusherPushKind = 1;
			body->crusherPushFlag = false;
			if (!d.flyoffEffect.empty())
				collection.GetBirthSimulator().SpawnEntity(d.flyoffEffect,
					{c.owner->position.x + c.faceOffset.x, c.owner->position.y + c.faceOffset.y}, axis);
		}
	}

	// Timed crushers wrap at totalTime whatever their stage; proximity crushers ignore totalTime
	// and end their cycle by cooldown.
	void CrusherSimulator::Advance(CrusherComponent& c, Stage stage, float dt)
	{
		const CrusherComponentDefinition& d = *c.definition;
		if (d.proximity)
		{
			if (!c.triggered)
				return;
			c.cycleTime += dt;
			// With a retractEndTime of 2.4 and a cooldown of 1, the cycle ends on the first update
			// at 3.4 or later.
			if (stage == Stage::Retracted && c.cycleTime >= c.retractEndTime + d.cooldown)
			{
				c.cycleTime = 0.0f;
				NewCycle(c);
			}
			return;
		}
		c.cycleTime += dt;
		const float period = c.totalTime;
		if (period <= 0.0f)
		{
			// A cycle of no length cannot wrap; the piston stays where its
			// clock has taken it, and the level is told once.
			if (warnedPeriods_.insert(c.owner->id).second)
				VEK_LOG_WARNING("Crusher '" << (c.owner->definition ? c.owner->definition->name.c_str() : "")
											<< "' (entity " << c.owner->id << ") has a cycle period of " << period
											<< " and never cycles.");
			return;
		}
		if (c.cycleTime >= period)
		{
			// Keeps the time past the period, so that the rhythm does not drift: with a period of
			// 3, a clock at 3.02 restarts at 0.02.
			c.cycleTime = std::fmod(c.cycleTime, period);
			NewCycle(c);
		}
	}

	// Clears what one cycle has gathered; the caller sets the clock. Without this, stomped or an
	// old hold start would make StageOf skip the next stroke.
	void CrusherSimulator::NewCycle(CrusherComponent& c)
	{
		c.stomped = false;
		c.holdStartTime = 0.0f;
		c.retractEndTime = 0.0f;
		c.touchedEntities.clear();
		if (c.definition->proximity && c.triggered)
		{
			c.triggered = false;
			c.targetNear = false;
			// The next check runs at once.
			c.proximityTimer = c.definition->frequency;
		}
	}

	// The box hangs on the base position, so it stays put while the piston moves.
	bool CrusherSimulator::ProximityTriggered(CrusherComponent& c, float reach)
	{
		const fpVector2 axis = c.GetStompDirection();
		const fpVector2 h{c.basePosition.x + c.faceOffset.x, c.basePosition.y + c.faceOffset.y};
		const float depth = std::fabs(axis.x) * c.owner->bounds.width + std::fabs(axis.y) * c.owner->bounds.height;
		// Along the axis from behind the head to past the stroke; across it
		// the reach on either side.
		const fpVector2 a{h.x - axis.x * depth, h.y - axis.y * depth};
		const fpVector2 b{h.x + axis.x * (c.strokeLength + reach), h.y + axis.y * (c.strokeLength + reach)};
		const fpVector2 across{std::fabs(axis.y) * reach, std::fabs(axis.x) * reach};
		const float x0 = std::min(a.x, b.x) - across.x;
		const float y0 = std::min(a.y, b.y) - across.y;
		// With the head at (100, 200), axis (0, 1), bounds 32 by 48, a stroke of 64 and a reach of
		// 40, the box runs from x 60 to 140 and from y 152 to 304.
		const fpRect box{x0, y0, std::max(a.x, b.x) + across.x - x0, std::max(a.y, b.y) + across.y - y0};
		scratch_.clear();
		collection.GetPhysicsSimulator().QueryArea(TriggerMask, box, scratch_);
		for (const PhysicsComponent* found : scratch_)
			if (found && found->definition && found->definition->triggerCrushers)
				return true;
		return false;
	}

	// Acts once per cycle, until NewCycle clears stomped. Setting the flag moves StageOf from
	// stomping to holding, so a call during anticipation would cancel the stroke. Effect and quake
	// start at the head's present place, not at its base.
	void CrusherSimulator::OnStomp(CrusherComponent& c)
	{
		if (c.stomped || c.owner == nullptr || c.definition == nullptr)
			return;
		c.stomped = true;
		const fpVector2 axis = c.GetStompDirection();
		const fpVector2 head{c.owner->position.x + c.faceOffset.x, c.owner->position.y + c.faceOffset.y};
		if (!c.definition->stompEffect.empty())
			collection.GetBirthSimulator().SpawnEntity(c.definition->stompEffect, head, axis);
		if (!c.definition->stompQuake.empty())
			collection.GetEarthquakeSimulator().TriggerEarthquake(c.definition->stompQuake, 1.0f, head);
	}

	// Called when the hold begins and again when the piston is home, so kills on the way out and
	// on the way back are counted apart.
	void CrusherSimulator::ResetAttack(CrusherComponent& c)
	{
		if (AttackComponent* attack = c.owner->GetComponentIfPresent<AttackComponent>())
			attack->killCount = 0;
	}

	// Covers all crushers in the level, not just those in the update list.
	void CrusherSimulator::UpdateFrame()
	{
		RigidCharacterSimulator& bones = collection.GetRigidCharacterSimulator();
		static const mapped_const_string_ref Base = InternString("base");
		static const mapped_const_string_ref Piston = InternString("piston");
		const ComponentListHandle crushers = world.levelState.entitySystem.GetAll<CrusherComponent>();
		for (const auto& entry : *crushers)
		{
			CrusherComponent& c = entry.Get<CrusherComponent>();
			if (c.rigidCharacter == nullptr || c.owner == nullptr)
				continue;
			RigidCharacterComponent& rc = *c.rigidCharacter;
			// A missing definition or a scale of 0 counts as 1, which keeps the division below
			// valid.
			const float scale = rc.definition && rc.definition->scale != 0.0f ? rc.definition->scale : 1.0f;
			// Prefers the drawn character's own position, so that the bones fit what is on screen
			// rather than the entity's position.
			const fpVector2 at = rc.character ? fpVector2{rc.character->position.x, rc.character->position.y}
											  : c.owner->position;
			const fpVector2 d{at.x - c.basePosition.x - c.faceOffset.x, at.y - c.basePosition.y - c.faceOffset.y};
			const float reach = Dot(d, c.GetStompDirection()) / scale;
			// The head moves along the bone's y axis; the shaft stretches along it.
			const float head[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, reach, 0};
			const float shaft[12] = {1, 0, 0, 0, reach, 0, 0, 0, 1, 0, 0, 0};
			bones.SetBoneOverride(rc, Base, head);
			bones.SetBoneOverride(rc, Piston, shaft);
			// Comes after both overrides so that the pose takes them in; the zero step adds no
			// animation time.
			if (rc.character)
				rc.character->Update(0.0f);
		}
	}
}
