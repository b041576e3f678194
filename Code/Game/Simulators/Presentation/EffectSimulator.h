#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	class EffectComponent;
	class Entity;
	class GameWorld;
	class SimulatorCollection;
	struct DamageRequest;
	struct TileDamageRequest;

	// Plays the entities' particle effects and hit feedback. Built with the collection
	// and the world, which it keeps; the calls that the collection and the game make
	// are virtual and change nothing until the simulation itself is written, so that
	// tests can put recording stand-ins in its place.
	class EffectSimulator
	{
	public:
		EffectSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~EffectSimulator() = default;
		EffectSimulator(const EffectSimulator&) = delete;
		EffectSimulator& operator=(const EffectSimulator&) = delete;

		virtual void Update() {}
		virtual void UpdateFrame(float /*frameTime*/, float /*interpolation*/) {}
		virtual void PlayHitFeedback(mapped_const_string_ref /*theme*/, mapped_const_string_ref /*material*/,
			bool /*weak*/, mapped_const_string_ref /*cue*/, float /*pitch*/, const TileDamageRequest& /*request*/)
		{}
		virtual void PlayMaterialEffect(mapped_const_string_ref /*theme*/, mapped_const_string_ref /*material*/,
			const fpVector2& /*position*/, bool /*player*/)
		{}
		// The slide effect that the material names for the theme and the
		// other material, spawned at the point; nothing when it names none.
		virtual void PlaySlideEffect(mapped_const_string_ref /*theme*/, mapped_const_string_ref /*material*/,
			mapped_const_string_ref /*otherMaterial*/, const fpVector2& /*point*/)
		{}
		// The hit of the request on the material, at the request's point, with
		// its sound; blocked when the hit did no damage.
		virtual void PlayHitEffect(mapped_const_string_ref /*theme*/, mapped_const_string_ref /*material*/,
			bool /*blocked*/, const DamageRequest& /*request*/)
		{}
		virtual void SetEffectsActive(Entity& /*entity*/, bool /*active*/) {}
		// Every effect of the component gets the level in all four colour
		// channels (the boss shield's fade). Nothing until the effects are written.
		virtual void SetEffectsColorLevel(EffectComponent& /*component*/, uint8_t /*level*/) {}
		// Pickups: the component's effects follow the entity's locator (the
		// entity itself for an empty name). Nothing until the effects are written.
		virtual void FollowLocator(EffectComponent& /*component*/, EntityId /*entity*/, mapped_const_string_ref /*locator*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
