#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class EffectComponent;
	class Entity;
	class GameWorld;
	class ParticleEffect;
	class ParticleEffectDefinition;
	class ParticleManager;
	class SimulatorCollection;
	struct DamageParameters;
	struct DamageRequest;
	struct InterpolatedEntityFrame;
	struct TileDamageRequest;

	// Gives entities their particle effects and plays the material effects of
	// the world. A new effect component gets one world particle effect per
	// entry of its definition; every drawn frame they are placed at the
	// entity's interpolated position (or a followed entity's locator),
	// turned or mirrored, and faded by hidden areas, the fog of war and the
	// player's lamp; a component whose effects have all burnt out may let its
	// entity go. Movement, physics, combat and tile damage ask it to spawn the
	// effect entities a material names, with their cues and rumble. The calls
	// the game makes are virtual so that tests can record them. Main thread.
	class EffectSimulator
	{
	public:
		// Hears every new effect component.
		EffectSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~EffectSimulator();
		EffectSimulator(const EffectSimulator&) = delete;
		EffectSimulator& operator=(const EffectSimulator&) = delete;

		// The fixed update: components following an entity without a locator
		// move to the centre of its bounds.
		virtual void Update();
		// The per-frame pass: places and fades every effect of the step's
		// entities at the interpolation fraction.
		virtual void UpdateFrame(float frameTime, float interpolation);
		void OnEffectComponentAdded(EffectComponent& component);

		// Emitters stopped (not active) or running for every effect of the
		// entity's component; the number of effects, 0 without the component.
		virtual int32_t SetEffectsActive(Entity& entity, bool active);
		int32_t SetEffectsActive(EntityId entity, bool active);
		// Every effect of the component takes the colour; the number of effects.
		int32_t SetEffectsColor(EffectComponent& component, const Color32& color);
		// Every effect of the component takes the level in all four channels.
		virtual void SetEffectsColorLevel(EffectComponent& component, uint8_t level);
		// The component's effects follow the entity's locator (the centre of
		// its bounds for an empty name).
		virtual void FollowLocator(EffectComponent& component, EntityId entity, mapped_const_string_ref locator);

		// Footsteps: the walk effect the material names for the other material.
		virtual void PlayContactEffect(mapped_const_string_ref theme, mapped_const_string_ref material,
			mapped_const_string_ref otherMaterial, const fpVector2& position);
		// The slide effect that the material names for the theme and the
		// other material, spawned at the point; nothing when it names none.
		virtual void PlaySlideEffect(mapped_const_string_ref theme, mapped_const_string_ref material,
			mapped_const_string_ref otherMaterial, const fpVector2& point);
		virtual void PlayLandEffect(mapped_const_string_ref theme, mapped_const_string_ref material,
			mapped_const_string_ref otherMaterial, bool hard, const fpVector2& position);
		// The hit of the request on the material, at the request's point, with
		// the material's cue for the damage type; weak when the hit did no
		// damage.
		virtual void PlayHitEffect(mapped_const_string_ref theme, mapped_const_string_ref material, bool weak,
			const DamageRequest& request);
		// A tile's hit: the material's hit effect and the cue given.
		virtual void PlayTileHitEffect(mapped_const_string_ref theme, mapped_const_string_ref material, bool weak,
			mapped_const_string_ref cue, float pitch, const TileDamageRequest& request);
		// The material's destroy effect, and its rumble when asked for.
		virtual void PlayMaterialEffect(mapped_const_string_ref theme, mapped_const_string_ref material,
			const fpVector2& position, bool withRumble);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void CreateComponentEffect(EffectComponent& component, const ParticleEffectDefinition& particle, float depth);
		void ReleaseComponent(EffectComponent& component);
		void PlaceEffect(ParticleEffect& effect, const ParticleEffectDefinition& particle,
			const EffectComponent& component, const InterpolatedEntityFrame& frame) const;
		void UpdateComponent(EffectComponent& component, float dt, float alpha);
		float LampRadius() const;
		void Spawn(mapped_const_string_ref type, const fpVector2& position, const fpVector2& facing);
		void SpawnHitEffect(bool weak, mapped_const_string_ref theme, mapped_const_string_ref material,
			const DamageParameters& damage, const fpVector2& position, const fpVector2& direction);

		std::vector<EventConnection> connections_;
		// Keeps the particle set loaded for the effects' lifetime; effects are
		// made by the world's particle handler.
		std::shared_ptr<ParticleManager> particles_;
	};
}
