#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	class AttackComponent;
	class GameWorld;
	class SimulatorCollection;
	struct DamageRequest;
	struct UpdateContext;

	// Resolves attacks and weapons. Built with the collection and the world, which it
	// keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class AttackSimulator
	{
	public:
		AttackSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~AttackSimulator() = default;
		AttackSimulator(const AttackSimulator&) = delete;
		AttackSimulator& operator=(const AttackSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// Starts the component's weapon of that name at the target; false when
		// the component has no such weapon.
		virtual bool StartAttack(AttackComponent& /*component*/, mapped_const_string_ref /*weapon*/,
			EntityId /*target*/)
		{
			return false;
		}
		// The killing hit credits its attacker with the kill. Nothing until the
		// weapons are written.
		virtual void CountKill(const DamageRequest& /*request*/, EntityId /*killed*/) {}
		// The weapon the player swings at the moment; empty when none.
		virtual mapped_const_string_ref GetCurrentPlayerWeapon() const { return {}; }

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
