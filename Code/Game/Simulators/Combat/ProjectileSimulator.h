#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	class GameWorld;
	class ProjectileComponent;
	class SimulatorCollection;
	struct UpdateContext;

	// Moves projectiles and resolves their hits. Built with the collection and the
	// world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class ProjectileSimulator
	{
	public:
		ProjectileSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~ProjectileSimulator() = default;
		ProjectileSimulator(const ProjectileSimulator&) = delete;
		ProjectileSimulator& operator=(const ProjectileSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// Once per projectile: it is done (returning) and its body stops.
		virtual void ReturnHook(ProjectileComponent& projectile);
		// Spawns the projectile entity of the type for the owner, heading
		// along the direction; the weapon name may be empty. Null when nothing
		// was spawned (so far nothing is: the firing comes with its own code).
		virtual ProjectileComponent* Fire(mapped_const_string_ref /*type*/, EntityId /*owner*/,
			mapped_const_string_ref /*weapon*/, const fpVector2& /*position*/, const fpVector2& /*direction*/)
		{
			return nullptr;
		}

		// A weapon sends the projectile back along the direction from the
		// position, marked as sent by the player when byPlayer. Nothing until
		// the projectiles fly.
		virtual void Deflect(ProjectileComponent& /*projectile*/, const fpVector2& /*direction*/,
			const fpVector2& /*position*/, bool /*byPlayer*/)
		{}

		// The projectile ends at the position, against the target (0 for none).
		// Nothing until the projectiles fly.
		virtual void Impact(ProjectileComponent& /*projectile*/, const fpVector2& /*position*/, EntityId /*target*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
