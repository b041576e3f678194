#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/EffectComponentDefinition.h"

#include <memory>
#include <vector>

namespace vek
{
	class InterpolatedEntityComponent;
	class ParticleEffect;
	class ParticleEffectDefinition;

	// One running effect of an entity: the particle definition whose flags
	// ("IgnoreRotation", "DontMirror", "HideInFoW") the effect simulator reads,
	// and the effect itself, kept alive by the entry.
	struct EffectEntry
	{
		const ParticleEffectDefinition* effectDefinition = nullptr;
		std::shared_ptr<ParticleEffect> effect;
		// How much of the effect shows, 0 to 1: fades with hidden areas, the
		// fog of war and the player's lamp.
		float intensity = 1.0f;
	};

	// The world particle effects of an entity, which follow it, turn with it
	// and may end it when they have burnt out. The effect simulator makes and
	// moves them. No snapshot data: after a load the simulator makes the
	// effects again from the definition when the component is added.
	class EffectComponent : public EntityComponent<EffectComponent, EffectComponentDefinition>
	{
	public:
		// The same entity's interpolated position, where the effects are drawn.
		InterpolatedEntityComponent* interpolatedEntity = nullptr;
		// In the order of the definition's list; empty for stand-alone effects,
		// which the particle handler keeps alone. Pooled: effect entities come
		// and go all through a fight.
		PooledVector<EffectEntry> effects;
		// The effects play mirrored left to right when the entity faces left,
		// instead of turning with it: set when the entity replaces a flipping
		// one.
		bool flip = false;
		// The entity the effects follow instead of the owner (0: none), and
		// the locator on its rigid character; an empty locator follows the
		// centre of its bounds.
		EntityId attachedEntity = 0;
		mapped_const_string_ref attachLocator;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);
	};
}
