/*
 * Creates ghosts for possessable objects, moves them each update and carries a possession from
 * start to reset. An object and its ghost refer to each other by id, set when the object's
 * component is added and cut when it is removed, and the ids are looked up again on use. A
 * possession goes from Inactive to InProgress in SetPossessing, to Active in UpdatePossession once
 * the ghost is in reach, and back through ResetGhost when its timer ends. In an update the roam
 * centre, heading and speed factor are settled first, since the possession and movement steps read
 * them.
 */
#include "Game/Simulators/Actors/GhostSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/StringPool.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/DirectionMode.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/CameraSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// Each value is a single bit because RaiseEvents ORs it into a pending mask; a value with
		// two bits set would raise two events at once.
		constexpr uint32_t OutOfBoundsEvent = 256;
		constexpr uint32_t PossessChangedEvent = 1024;

		// Interned at the first call, not at program start, so it doesn't depend on the order in
		// which static objects are constructed.
		const mapped_const_string_ref& PossessingInput()
		{
			static const mapped_const_string_ref name = InternString("possessing");
			return name;
		}
		const mapped_const_string_ref& IdleInput()
		{
			static const mapped_const_string_ref name = InternString("idle");
			return name;
		}

		// The bounds are relative to the position: position (100, 50) with bounds x -20, y -40,
		// width 40 and height 80 gives the centre (100, 50).
		fpVector2 Centre(const Entity& entity)
		{
			return {entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
				entity.position.y + entity.bounds.y + entity.bounds.height * 0.5f};
		}

		float Length(const fpVector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

		float DistanceSquared(const fpVector2& a, const fpVector2& b)
		{
			const float dx = a.x - b.x;
			const float dy = a.y - b.y;
			return dx * dx + dy * dy;
		}

		// Zero for a zero vector, so that no NaN reaches a velocity.
		fpVector2 Direction(const fpVector2& v)
		{
			const float length = Length(v);
			// Written as a negated test so that a NaN length also ends in the zero vector.
			if (!(length > 0.0f))
				return {0.0f, 0.0f};
			return {v.x / length, v.y / length};
		}

		// Into [0, 2π); a sum that lands on 2π after rounding is 0.
		float WrapAngle(float angle)
		{
			// fmod keeps the sign of its input, so a negative angle needs a full turn added: -π/2
			// becomes 3π/2.
			float wrapped = std::fmod(angle, TwoPi);
			if (wrapped < 0.0f)
				wrapped += TwoPi;
			return wrapped >= TwoPi ? 0.0f : wrapped;
		}

		float AngleOf(const fpVector2& v) { return WrapAngle(std::atan2(v.y, v.x)); }

		float Sign(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

		// An infinite coordinate marks a point that has not been set.
		bool IsSet(const fpVector2& point) { return !std::isinf(point.x) && !std::isinf(point.y); }
	}

	Random& GhostRandom()
	{
		// Asked on each call, so the draws move to the program-wide generator as soon as there is
		// one; the local one is built only if it is needed before that.
		if (Random* global = GetGlobalRandom())
			return *global;
		static Random own;
		return own;
	}

	const mapped_const_string_ref& GhostSimulator::GhostType()
	{
		static const mapped_const_string_ref name = InternString("ghost");
		return name;
	}

	GhostSimulator::GhostSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// The handlers capture this, and their connections are kept in connections_, so clearing
		// that vector is enough to stop hearing the components.
		EntitySystem& system = world.levelState.entitySystem;
		connections_.push_back(system.GetSlot<GhostComponent>().added.Connect(
			[this](IEntityComponent& component) { OnGhostAdded(static_cast<GhostComponent&>(component)); }));
		connections_.push_back(system.GetSlot<PossessComponent>().added.Connect(
			[this](IEntityComponent& component) { OnPossessAdded(static_cast<PossessComponent&>(component)); }));
		connections_.push_back(system.GetSlot<PossessComponent>().removed.Connect(
			[this](IEntityComponent& component) { OnPossessRemoved(static_cast<PossessComponent&>(component)); }));
	}

	Entity* GhostSimulator::FindEntity(EntityId id)
	{
		// Id 0 means "no entity" and is answered without a lookup.
		return id == 0 ? nullptr : world.levelState.entitySystem.GetComponent<Entity>(id);
	}

	Entity* GhostSimulator::FindTarget(const GhostComponent& ghost)
	{
		// A ghost without a behaviour, without slot 0 or with an id that finds no entity has no
		// target; callers must expect null.
		const BehaviorComponent* behavior = ghost.GetSiblingComponent<BehaviorComponent>();
		if (behavior == nullptr)
			return nullptr;
		const auto slot = behavior->registers.find(0);
		return slot == behavior->registers.end() ? nullptr : FindEntity(slot->second);
	}

	void GhostSimulator::RaiseEvents(EntityId entity, uint32_t events)
	{
		collection.GetBehaviorSimulator().RaiseEvents(entity, events);
	}

	void GhostSimulator::OnGhostAdded(GhostComponent& ghost)
	{
		// Only fills in a centre that is still unset, so one the component already carries is
		// kept. UpdateRoamCentre replaces it once the ghost has an object.
		if (std::isinf(ghost.roamCenter.x) && ghost.owner != nullptr)
			ghost.roamCenter = Centre(*ghost.owner);
	}

	void GhostSimulator::OnPossessAdded(PossessComponent& possess)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		// A released object gets no new ghost, and one whose ghost still exists keeps it. An id
		// that no longer finds a ghost falls through, and a new ghost is spawned and linked.
		if (possess.ghostReleased || possess.owner == nullptr
			|| (possess.ghost != 0 && entities.GetComponent<GhostComponent>(possess.ghost) != nullptr))
			return;
		const fpVector2 centre = Centre(*possess.owner);
		const fpVector2 at{centre.x + possess.roamAreaOffset.x, centre.y + possess.roamAreaOffset.y};
		BirthSimulator& birth = collection.GetBirthSimulator();
		Entity* spawned = birth.CreateEntity(GhostType(), at, {1.0f, 0.0f});
		if (spawned != nullptr)
			birth.FinishSpawn(*spawned);
		GhostComponent* ghost = spawned ? spawned->GetComponentIfPresent<GhostComponent>() : nullptr;
		if (ghost == nullptr)
		{
			VEK_LOG_WARNING("Could not find/spawn ghost for possessed object.");
			return;
		}
		// Both directions of the link are set together: the ghost finds its object through
		// possessTarget, the object its ghost through this id.
		ghost->possessTarget = possess.owner->id;
		possess.ghost = spawned->id;
	}

	void GhostSimulator::OnPossessRemoved(PossessComponent& possess)
	{
		if (GhostComponent* ghost = world.levelState.entitySystem.GetComponent<GhostComponent>(possess.ghost))
		{
			// The reset has to come before possessTarget is cleared, because it looks up the
			// object through that id to end the possession and to work out the roam centre.
			if (ghost->possessTimer > 0.0f)
				ResetGhost(*ghost);
			ghost->possessTarget = 0;
		}
		// The ghost isn't killed here. It roams on around its last centre, while the flag keeps
		// OnPossessAdded from spawning another for this component.
		possess.ghostReleased = true;
		possess.ghost = 0;
	}

	void GhostSimulator::UpdateRoamCentre(GhostComponent& ghost)
	{
		const Entity* object = FindEntity(ghost.possessTarget);
		// Once the object is gone, the last centre and scale stay in force.
		if (object == nullptr)
			return;
		const PossessComponent* possess = object->GetComponentIfPresent<PossessComponent>();
		const fpVector2 offset = possess ? possess->roamAreaOffset : fpVector2{0.0f, 0.0f};
		const fpVector2 centre = Centre(*object);
		ghost.roamCenter = {centre.x + offset.x, centre.y + offset.y};
		ghost.roamScale = possess ? possess->roamAreaScale : 1.0f;
	}

	void GhostSimulator::SetDirectionBias(const fpVector2& point, GhostComponent& ghost, float time)
	{
		if (ghost.owner != nullptr)
		{
			const fpVector2 centre = Centre(*ghost.owner);
			// The angle is worked out once from where the ghost is now and isn't corrected as it
			// moves. UpdateTurn uses it only when it next picks a turn while steerTimer is above
			// 0.
			ghost.steerAngle = AngleOf({point.x - centre.x, point.y - centre.y});
		}
		ghost.steerTimer = time;
	}

	void GhostSimulator::ClearMoveTarget(GhostComponent& ghost)
	{
		if (AnimationComponent* animation = ghost.GetSiblingComponent<AnimationComponent>())
			collection.GetAnimationSimulator().TriggerInput(*animation, IdleInput());
		ghost.moveTarget = {GhostComponent::Unset, GhostComponent::Unset};
	}

	bool GhostSimulator::SetPossessing(GhostComponent& ghost, bool start, bool quick)
	{
		Entity* object = FindEntity(ghost.possessTarget);
		if (object == nullptr || ghost.owner == nullptr)
			return false;
		const LevelState::AlarmState& alarm = world.levelState.alarmState;
		EntitySimulator& entities = collection.GetEntitySimulator();
		if (start)
		{
			// All refusals come before the first change, so a failed start leaves the ghost as it
			// was.
			if (alarm.remaining > 0.0f || ghost.possessCooldown > 0.0f || ghost.possessState != Inactive)
				return false;
			ghost.possessState = InProgress;
			// The wait holds the ghost back before it is drawn to the object; at 0,
			// UpdatePossession starts the pull in its next call.
			ghost.possessWaitTimer = quick || ghost.definition == nullptr ? 0.0f : ghost.definition->possessWaitTime;
			ghost.possessMoveTime = 0.0f;
			// Only the ghost is kept updating during the approach; the object follows when the
			// possession becomes active. A stop switches both off again.
			entities.SetAlwaysUpdate(*ghost.owner, true);
			const PossessComponent* possess = object->GetComponentIfPresent<PossessComponent>();
			if (possess && possess->definition && possess->definition->cameraFocus && !alarm.on)
				collection.GetCameraSimulator().SetFocus(-1.0f, object->id, -1.0f, -1.0f, -1.0f);
			if (ghost.definition && !ghost.definition->possessSound.empty())
			{
				LevelState::AudioRequest request;
				request.cue = ghost.definition->possessSound;
				request.position = Centre(*ghost.owner);
				world.levelState.QueueAudioRequest(request);
			}
			return true;
		}
		if (ghost.possessState == Inactive)
			return false;
		// Stopping works from InProgress as well as Active, so both entities can hear the change
		// event even if the object was never reached.
		ghost.possessState = Inactive;
		RaiseEvents(object->id, PossessChangedEvent);
		RaiseEvents(ghost.owner->id, PossessChangedEvent);
		entities.SetAlwaysUpdate(*object, false);
		entities.SetAlwaysUpdate(*ghost.owner, false);
		entities.ForceUpdate(*object);
		entities.ForceUpdate(*ghost.owner);
		return true;
	}

	void GhostSimulator::ResetGhost(GhostComponent& ghost)
	{
		// Does nothing for an inactive ghost. The cooldown is deliberately absent from the values
		// reset below: it goes on blocking a new start.
		SetPossessing(ghost, false, false);
		ghost.moveTarget = {GhostComponent::Unset, GhostComponent::Unset};
		ghost.heading = WrapAngle(TwoPi * GhostRandom().NextUnit());
		ghost.turnRate = 0.0f;
		// At 0 the timer runs out in the next UpdateTurn with a positive time step, so a new turn
		// is picked there at once.
		ghost.turnTimer = 0.0f;
		ghost.steerAngle = 0.0f;
		ghost.steerTimer = 0.0f;
		ghost.speedFactorRate = 0.0f;
		ghost.speedFactor = 1.0f;
		ghost.targetSpeedFactor = 1.0f;
		ghost.roamScale = 1.0f;
		ghost.possessTimer = 0.0f;
		// Comes after roamScale is set to 1, so that an object that still exists can put its own
		// scale back.
		UpdateRoamCentre(ghost);
		if (ghost.owner == nullptr)
			return;
		EntitySimulator& entities = collection.GetEntitySimulator();
		// A ghost that never had a centre stays where it is rather than
		// going to infinity.
		if (IsSet(ghost.roamCenter))
			entities.SetPosition(*ghost.owner, ghost.roamCenter);
		entities.ForceUpdate(*ghost.owner);
	}

	void GhostSimulator::KillGhost(PossessComponent& possess)
	{
		// The id may be 0 or belong to a ghost that is already gone, so the kill depends on
		// finding the component. The object is marked as released either way.
		if (world.levelState.entitySystem.GetComponent<GhostComponent>(possess.ghost) != nullptr)
			collection.GetBirthSimulator().KillEntity(possess.ghost);
		possess.ghostReleased = true;
		possess.ghost = 0;
	}

	void GhostSimulator::TeleportGhost(GhostComponent& ghost)
	{
		if (ghost.owner == nullptr)
			return;
		const fpVector2 to = PredictTeleportPosition(ghost);
		const fpVector2 from = ghost.owner->position;
		// The displacement points from the new place back to the old one: a jump from x 100 to x
		// 400 gives -300.
		if (VisualEffectComponent* effect = ghost.GetSiblingComponent<VisualEffectComponent>())
			effect->displacement = {from.x - to.x, from.y - to.y};
		collection.GetEntitySimulator().SetPosition(*ghost.owner, to);
	}

	fpVector2 GhostSimulator::PredictTeleportPosition(GhostComponent& ghost)
	{
		if (ghost.owner == nullptr)
			return {0.0f, 0.0f};
		const Entity* target = FindTarget(ghost);
		if (target == nullptr || ghost.definition == nullptr)
			return ghost.owner->position;
		const GhostComponentDefinition& definition = *ghost.definition;

		fpVector2 sum{0.0f, 0.0f};
		for (fpVector2 sample : ghost.velocitySamples)
		{
			const float length = Length(sample);
			// Each sample is cut to the maximum speed before averaging, keeping its direction, so
			// that one very fast moment can't dominate the mean.
			if (length > definition.teleportPredictMaxSpeedSample)
			{
				const float scale = definition.teleportPredictMaxSpeedSample / length;
				sample = {sample.x * scale, sample.y * scale};
			}
			if (sample.y > 0.0f)
				sample.y *= definition.teleportPredictDownwardBias;
			sum = {sum.x + sample.x, sum.y + sample.y};
		}
		// Divides by the full size of the ring, not by the number of samples taken so far.
		const float count = static_cast<float>(GhostComponent::VelocitySampleCount);
		const fpVector2 average{sum.x / count, sum.y / count};
		const fpVector2 d = Direction(average);
		const float reach = Length(average) * definition.teleportPredictTime;

		Random& random = GhostRandom();
		const fpVector2 scatter = random.NextDirection();
		// Three parts recent movement to one part random direction. A target that stood still has
		// no movement direction, so only the scatter counts, but its reach is 0 too.
		const fpVector2 d2 = Direction({0.75f * d.x + 0.25f * scatter.x, 0.75f * d.y + 0.25f * scatter.y});
		// Adds up to a fifth of the reach: an average speed of 400 and a predict time of 0.5 give
		// a reach of 200 and a distance from 200 to 240.
		const float distance = reach + 0.2f * reach * random.NextUnit();

		const fpVector2 from = Centre(*target);
		fpVector2 to{from.x + d2.x * distance, from.y + d2.y * distance};
		iVector2 tile;
		// On a hit the point is the tile's centre moved back 150 along the ray. Tile (10, 3) hit
		// with direction (1, 0) has its centre at (1260, 420), which gives (1110, 420), 90 short
		// of the tile's near edge.
		if (collection.GetLevelSimulator().RaycastTile(from, d2, distance, tile))
			to = {static_cast<float>(tile.x) * 120.0f + 60.0f - d2.x * 150.0f,
				static_cast<float>(tile.y) * 120.0f + 60.0f - d2.y * 150.0f};
		return to;
	}

	fpVector2 GhostSimulator::GetPossessPoint(const PossessComponent& possess) const
	{
		if (possess.owner == nullptr)
			return {0.0f, 0.0f};
		const Entity& object = *possess.owner;
		fpVector2 offset = possess.definition ? possess.definition->offset : fpVector2{0.0f, 0.0f};
		// A flipped object mirrors only x: offset (30, -10) with direction x -1 becomes (-30,
		// -10). A rotating one turns the whole offset: (10, 0) with direction (0, 1) becomes (0,
		// 10). In other modes the offset is used as it is.
		if (object.directionMode == static_cast<int32_t>(DirectionMode::Flip))
			offset.x *= object.direction.x;
		else if (object.directionMode == static_cast<int32_t>(DirectionMode::Rotate))
		{
			const float angle = std::atan2(object.direction.y, object.direction.x);
			const float c = std::cos(angle);
			const float s = std::sin(angle);
			offset = {offset.x * c - offset.y * s, offset.x * s + offset.y * c};
		}
		const fpVector2 centre = Centre(object);
		return {centre.x + offset.x, centre.y + offset.y};
	}

	void GhostSimulator::Update(const UpdateContext& time)
	{
		ComponentListHandle ghosts = world.levelState.entitySystem.GetAll<GhostComponent>();
		for (const ComponentList::Entry& entry : *ghosts)
			UpdateGhost(entry.Get<GhostComponent>(), time.timeStep);
		// The handle is given back after the loop, so an early return added above would have to
		// release it too.
		ComponentList::Release(ghosts);
	}

	void GhostSimulator::UpdateGhost(GhostComponent& ghost, float dt)
	{
		// UpdateTurn, UpdatePossession and Move use the definition and owner without testing them
		// and rely on this check.
		if (ghost.owner == nullptr || ghost.definition == nullptr)
			return;
		const GhostComponentDefinition& definition = *ghost.definition;
		Entity& entity = *ghost.owner;
		// Taken once, before anything moves the ghost, so the distance tests and the steering in
		// this update share the same position.
		const fpVector2 centre = Centre(entity);
		Entity* object = FindEntity(ghost.possessTarget);
		PossessComponent* possess = object ? object->GetComponentIfPresent<PossessComponent>() : nullptr;
		const Entity* target = FindTarget(ghost);

		if (const PhysicsComponent* physics = target ? target->GetComponentIfPresent<PhysicsComponent>() : nullptr)
		{
			// The index is not saved; one out of the ring starts it again.
			if (ghost.sampleIndex < 0 || ghost.sampleIndex >= GhostComponent::VelocitySampleCount)
				ghost.sampleIndex = 0;
			ghost.velocitySamples[static_cast<std::size_t>(ghost.sampleIndex)] = physics->motion.velocity;
			ghost.sampleIndex = (ghost.sampleIndex + 1) % GhostComponent::VelocitySampleCount;
		}

		UpdateRoamCentre(ghost);
		const float radius = definition.roamRadius * ghost.roamScale;
		// Raised again in each update spent outside the radius; as the bits are ORed, repeats
		// before the behaviour reads them collapse into one.
		if (DistanceSquared(centre, ghost.roamCenter) > radius * radius)
			RaiseEvents(entity.id, OutOfBoundsEvent);

		if (AnimationComponent* animation = ghost.GetSiblingComponent<AnimationComponent>())
			collection.GetAnimationSimulator().SetInput(
				PossessingInput(), possess != nullptr && ghost.possessState == InProgress, *animation);

		if (ghost.moveTargetTimer > 0.0f)
			ghost.moveTargetTimer -= dt;
		// A ghost whose behaviour has a target keeps its move target even after arriving there.
		if (target == nullptr && IsSet(ghost.moveTarget)
			&& DistanceSquared(ghost.moveTarget, centre)
				< definition.clearMoveTargetDistance * definition.clearMoveTargetDistance)
			ClearMoveTarget(ghost);

		UpdateTurn(ghost, dt);
		ghost.heading = WrapAngle(ghost.heading + ghost.turnRate * dt);

		// The factor moves evenly towards its target and lands on it exactly instead of
		// overshooting. From 1 to 2 at rate 0.5 with a step of 0.1 s, it goes to 1.05. A rate of 0
		// means a jump straight to the target.
		const float step = std::fabs(ghost.speedFactorRate) * dt;
		const float gap = ghost.targetSpeedFactor - ghost.speedFactor;
		if (ghost.speedFactorRate == 0.0f || std::fabs(gap) <= step)
			ghost.speedFactor = ghost.targetSpeedFactor;
		else
			ghost.speedFactor += Sign(gap) * step;

		Pull pull;
		const bool hold = UpdatePossession(ghost, possess, centre, dt, pull);
		if (hold)
		{
			// The roam centre was refreshed from the object above, so a held ghost follows an
			// object that moves.
			if (ghost.physics != nullptr && IsSet(ghost.roamCenter))
				collection.GetPhysicsSimulator().SetPosition(*ghost.physics, ghost.roamCenter);
		}
		else
			Move(ghost, centre, pull);

		// During an alarm the possession time stands still unless the object's definition lets it
		// run. A possession that became active earlier in this update already loses one time step
		// here.
		const bool alarmOn = world.levelState.alarmState.on;
		if (ghost.possessTimer > 0.0f
			&& (!alarmOn || (possess != nullptr && possess->definition && possess->definition->duringAlarm)))
		{
			ghost.possessTimer -= dt;
			if (ghost.possessTimer <= 0.0f || possess == nullptr)
				ResetGhost(ghost);
		}
	}

	void GhostSimulator::UpdateTurn(GhostComponent& ghost, float dt)
	{
		const GhostComponentDefinition& definition = *ghost.definition;
		ghost.steerTimer -= dt;
		ghost.turnTimer -= dt;
		if (ghost.turnTimer > 0.0f)
			return;
		// Adding instead of assigning carries the overrun into the next interval, so the turns
		// keep their average spacing: -0.01 plus 0.5 leaves 0.49.
		ghost.turnTimer += definition.turnTimer;
		Random& random = GhostRandom();
		const float rate = definition.turnRadiusMin + (definition.turnRadiusMax - definition.turnRadiusMin) * random.NextUnit();
		ghost.turnRate = random.NextBool() ? rate : -rate;
		// The random turn above is drawn even when the bias replaces it, so steering doesn't
		// change how many numbers are taken from the generator.
		if (ghost.steerTimer > 0.0f)
		{
			// The shortest way round to the bias angle.
			float towards = std::fmod(ghost.steerAngle - ghost.heading, TwoPi);
			// With heading 6.0 and bias 0.2 the difference is -5.8; adding 2π gives about 0.48, so
			// the ghost turns the short way, in the positive direction. A difference of 0 gives no
			// turn at all.
			if (towards > Pi)
				towards -= TwoPi;
			else if (towards < -Pi)
				towards += TwoPi;
			ghost.turnRate = definition.turnRadiusMax * Sign(towards);
		}
	}

	bool GhostSimulator::UpdatePossession(GhostComponent& ghost, PossessComponent* possess, const fpVector2& centre,
		float dt, Pull& pull)
	{
		const GhostComponentDefinition& definition = *ghost.definition;
		if (ghost.possessState == InProgress && possess != nullptr)
		{
			const fpVector2 point = GetPossessPoint(*possess);
			const float distance = Length({point.x - centre.x, point.y - centre.y});
			// While the wait runs, pull keeps its zero weight and the ghost wanders on. The range
			// test below still applies, so a ghost already close enough takes the object without
			// waiting.
			if (ghost.possessWaitTimer > 0.0f)
				ghost.possessWaitTimer -= dt;
			else
			{
				ghost.possessMoveTime += dt;
				pull.direction = Direction({point.x - centre.x, point.y - centre.y});
				pull.weight = 1.0f;
				// Without a build-up time the pull is at full speed at once.
				const float share = definition.possessMoveTimeMax > 0.0f
					? std::clamp(ghost.possessMoveTime / definition.possessMoveTimeMax, 0.0f, 1.0f)
					: 1.0f;
				pull.speed = definition.possessMoveSpeedMax * share;
			}
			if (distance < definition.possessRange && ghost.possessTimer <= 0.0f)
			{
				Entity& object = *possess->owner;
				ghost.possessState = Active;
				ghost.possessTimer = possess->definition ? possess->definition->possessTime : 0.0f;
				// Set now but counted down only while Inactive, so the full cooldown is still
				// ahead when the possession ends.
				ghost.possessCooldown = definition.possessCooldown;
				RaiseEvents(object.id, PossessChangedEvent);
				RaiseEvents(ghost.owner->id, PossessChangedEvent);
				collection.GetEntitySimulator().SetAlwaysUpdate(object, true);
				CameraSimulator& camera = collection.GetCameraSimulator();
				// The focus is dropped only if it is still on this object; one that has since gone
				// to another entity is left alone.
				if (possess->definition && possess->definition->cameraFocus && camera.focusEntity == object.id)
					camera.focusEntity = 0;
			}
			return false;
		}
		if (ghost.possessState == Active && possess != nullptr)
		{
			const VisualEffectComponent* effect = ghost.GetSiblingComponent<VisualEffectComponent>();
			// Until the ghost has faded out completely it isn't held and still moves; without a
			// visual effect it is held at once.
			return effect == nullptr || effect->invisibility >= 1.0f;
		}
		if (ghost.possessState == Inactive && ghost.possessCooldown > 0.0f)
			ghost.possessCooldown -= dt;
		return false;
	}

	void GhostSimulator::Move(GhostComponent& ghost, const fpVector2& centre, const Pull& pull)
	{
		const GhostComponentDefinition& definition = *ghost.definition;
		const float w = pull.weight;
		// The pull speed comes on top of the ghost's own: 200 at factor 1 plus a pull of 300 gives
		// 500. Weight 1 leaves only the pull direction and weight 0 only the wander, so a ghost
		// exactly on the possess point gets zero velocity.
		const float speed = definition.speed * ghost.speedFactor + pull.speed;
		const fpVector2 wander{std::cos(ghost.heading), std::sin(ghost.heading)};
		const fpVector2 velocity{speed * (pull.direction.x * w + wander.x * (1.0f - w)),
			speed * (pull.direction.y * w + wander.y * (1.0f - w))};
		if (ghost.physics != nullptr)
			collection.GetPhysicsSimulator().SetVelocity(velocity, *ghost.physics);

		Entity& entity = *ghost.owner;
		// A pull decides the facing first, then the player's position. A ghost in an active
		// possession, or in a level without a player entity, keeps its present direction.
		fpVector2 facing = entity.direction;
		if (pull.direction.x != 0.0f || pull.direction.y != 0.0f)
			facing = pull.direction;
		else if (ghost.possessState != Active)
			if (const Entity* player = FindEntity(world.levelState.playerId))
			{
				const fpVector2 at = Centre(*player);
				facing = {at.x - centre.x, at.y - centre.y};
			}
		// Only the sign of x is used, so the ghost faces straight left or right; an x of 0 counts
		// as right.
		collection.GetEntitySimulator().SetDirection(entity, {facing.x < 0.0f ? -1.0f : 1.0f, 0.0f});
	}
}
