/*
 * Drives each active turret through two states, tracking a target or scanning for one. The state
 * lives in the TurretComponent: the target's id, 0 for none, and the aim angle, measured from the
 * middle of the turret's arc. A turret that keeps its target turns, poses its bone and fires, then
 * skips the scan; one that loses it scans again in the same update. A newly found target is first
 * aimed at in the following update.
 */
#include "Game/Simulators/Combat/TurretSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/Factions.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/TurretComponent.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	namespace
	{
		constexpr float Pi = std::numbers::pi_v<float>;

		// Shared by every turret for the whole run; cleared before each scan.
		std::vector<PhysicsComponent*>& ScanResults()
		{
			// Keeps its capacity between scans. The pointers are meant for the scan that filled
			// them, as the next one overwrites the list.
			static std::vector<PhysicsComponent*> results;
			return results;
		}

		float Radians(float degrees) { return degrees * 2.0f * Pi / 360.0f; }
		float AngleOf(const fpVector2& v) { return std::atan2(v.y, v.x); }
		// Into [-pi, pi).
		float Wrap(float angle)
		{
			// fmod keeps the sign of its input, hence the added turn for negative rests. In
			// degrees, 190 becomes 370, then 10, then -170; -190 becomes -10, then 350, then 170.
			angle = std::fmod(angle + Pi, 2.0f * Pi);
			if (angle < 0.0f)
				angle += 2.0f * Pi;
			return angle - Pi;
		}

		// Measures to the closest point of the target's bounds, not to its position, so a large
		// target is in range as soon as its edge is. An eye inside the bounds gives (0, 0).
		fpVector2 NearestOffset(const Entity& target, const fpVector2& eye)
		{
			const float left = target.position.x + target.bounds.x;
			const float top = target.position.y + target.bounds.y;
			const fpVector2 p{std::clamp(eye.x, left, left + target.bounds.width),
				std::clamp(eye.y, top, top + target.bounds.height)};
			return {p.x - eye.x, p.y - eye.y};
		}
	}

	TurretSimulator::TurretSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		connections_.push_back(world.levelState.entitySystem.GetSlot<TurretComponent>().added.Connect(
			[this](IEntityComponent& component) { OnAdded(component); }));
		(void)DebugSwitchKey(DebugSwitchKey::Toggle, "showTurretDebug", "game debug");
	}

	void TurretSimulator::OnAdded(IEntityComponent& added)
	{
		// The cast holds because the handler is connected to the slot of TurretComponent alone.
		auto& turret = static_cast<TurretComponent&>(added);
		if (turret.definition == nullptr)
			return;
		const float limit = Radians(turret.definition->maximumAimAngle);
		turret.aimAngle = std::clamp(turret.aimAngle, -limit, limit);
	}

	void TurretSimulator::Update(const UpdateContext& time)
	{
		const ComponentListHandle turrets = ComponentList::Filter<TurretComponent>(world.levelState.updateList);
		for (const auto& entry : *turrets)
		{
			TurretComponent& turret = entry.Get<TurretComponent>();
			// UpdateTurret uses the owner and the definition without testing them, so this check
			// must come first.
			if (turret.active && turret.owner && turret.definition)
				UpdateTurret(turret, time.timeStep);
		}
	}

	void TurretSimulator::UpdateTurret(TurretComponent& turret, float dt)
	{
		const TurretComponentDefinition& definition = *turret.definition;
		const Entity& entity = *turret.owner;
		EntitySystem& entities = world.levelState.entitySystem;
		const fpVector2 eye = collection.GetRigidCharacterSimulator().GetBonePosition(entity.id, definition.aimBone);
		// The middle of the arc in world terms. It follows the entity's direction, so turning the
		// entity carries the whole arc with it.
		const float base = AngleOf(entity.direction) + Radians(definition.baseAngle);
		const float maximum = Radians(definition.maximumAimAngle);

		if (turret.target != 0)
		{
			// The target is kept by id and looked up anew in each update, so one that is gone is
			// found as null and dropped.
			const Entity* target = entities.GetComponent<Entity>(turret.target);
			// Values of 0 or less fall back to the scan range and the aim limit. A larger drop
			// range keeps a target at the edge from flickering: found at 500, it may be held up to
			// 700.
			const float dropRange = definition.dropRange > 0.0f ? definition.dropRange : definition.scanRange;
			const float dropAngle = definition.dropTargetAngle > 0.0f ? Radians(definition.dropTargetAngle) : maximum;
			fpVector2 v{};
			float t = 0.0f;
			if (target == nullptr)
				turret.target = 0;
			else
			{
				v = NearestOffset(*target, eye);
				// Wrapped, so that the seam at half a turn does not matter: base 170 and target
				// -170 degrees differ by 20, not -340.
				t = Wrap(AngleOf(v) - base);
				if (v.x * v.x + v.y * v.y > dropRange * dropRange || std::fabs(t) >= dropAngle)
					turret.target = 0;
			}
			if (turret.target != 0)
			{
				// The drop angle may be wider than the arc. With a limit of 60 and a target at 70
				// degrees the aim waits at 60.
				const float goal = std::clamp(t, -maximum, maximum);
				const float step = Radians(definition.aimSpeed) * dt;
				// At 90 degrees per second and a step of 1/60 s the aim moves at most 1.5 degrees
				// and never past the goal. The difference is not wrapped: both angles lie within
				// the limits, so the turn stays inside the arc.
				turret.aimAngle += std::clamp(goal - turret.aimAngle, -step, step);
				if (turret.rigidCharacter)
				{
					const float c = std::cos(-turret.aimAngle);
					const float s = std::sin(-turret.aimAngle);
					const float rotation[12] = {c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
					collection.GetRigidCharacterSimulator().SetBoneOverride(
						*turret.rigidCharacter, definition.aimBone, rotation);
				}
				// Compared with the target's true direction, not the clamped goal, so an aim held
				// at the edge of the arc fires only if the target is within tolerance there.
				const bool ready =
					std::fabs(Wrap(AngleOf(v) - (turret.aimAngle + base))) <= Radians(definition.fireAngularTolerance);
				AttackComponent* attack = turret.attack;
				AttackSimulator& attacks = collection.GetAttackSimulator();
				if (attack && ready && attack->CanStartWeapon(definition.attackName))
					attacks.StartAttack(*attack, definition.attackName, turret.target);
				// Also covers an attack begun just above. A running attack keeps following the aim
				// even while the turret is not ready to start another.
				if (attack && attack->IsAttacking())
					if (AttackComponent::WeaponInfo* info = attack->FindWeaponInfo(definition.attackName))
					{
						const float angle = turret.aimAngle + base;
						attacks.SetAimDirection(*attack, *info, {std::cos(angle), std::sin(angle)});
					}
				return;
			}
		}

		const mapped_const_string_ref faction =
			turret.actor && turret.actor->definition ? turret.actor->definition->faction : mapped_const_string_ref();
		// Without a faction there are no opponents to look for; a target already set is still
		// tracked above.
		if (faction.empty())
			return;
		const float range = definition.scanRange;
		const float scanAngle =
			definition.useDropTargetAngleForScan ? Radians(definition.dropTargetAngle) : maximum;
		std::vector<PhysicsComponent*>& found = ScanResults();
		found.clear();
		// A unit wider than the range: a body that only touches the square
		// lies exactly at the range, which the distance test below accepts.
		const float reach = range + 1.0f;
		collection.GetPhysicsSimulator().QueryArea(
			CollisionType::Actor, {eye.x - reach, eye.y - reach, 2.0f * reach, 2.0f * reach}, found);
		for (const PhysicsComponent* physics : found)
		{
			const Entity* other = physics ? physics->owner : nullptr;
			if (other == nullptr || other == &entity || !IsOpposingFaction(entities, other->id, faction))
				continue;
			const fpVector2 v = NearestOffset(*other, eye);
			// The query covers a square whose corners lie beyond the range, hence the distance
			// test. The first body that passes is taken, in the query's order, not the nearest.
			if (std::fabs(Wrap(AngleOf(v) - base)) <= scanAngle && range * range >= v.x * v.x + v.y * v.y)
			{
				turret.target = other->id;
				break;
			}
		}
	}
}
