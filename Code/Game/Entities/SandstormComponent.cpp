/*
 * Ties a storm to the force, particle and overlay components of its own entity, so that its
 * simulator can reach them through stored pointers instead of repeated lookups.
 */
#include "Game/Entities/SandstormComponent.h"

#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Entities/TextureOverlayComponent.h"

namespace vek
{
	void SandstormComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		forceGenerator = system.GetComponent<ForceGeneratorComponent>(id);
		screenParticleEffect = system.GetComponent<ScreenParticleEffectComponent>(id);
		textureOverlay = system.GetComponent<TextureOverlayComponent>(id);
	}
}
