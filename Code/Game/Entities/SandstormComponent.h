#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/SandstormComponentDefinition.h"

namespace vek
{
	class ForceGeneratorComponent;
	class ScreenParticleEffectComponent;
	class TextureOverlayComponent;

	// A storm over a rectangular area centred on the entity's bounds. The
	// sandstorm simulator samples the definition's timelines while the player
	// is inside and drives the three sibling components from it: the force
	// that pushes bodies, the screen particle effect and the overlay drawn
	// over the view. The entity's direction is the overlay's scroll direction.
	//
	// No snapshot data at any save kind, so the type leaves no section: a
	// load keeps stormTime and the smoothed values as they were, and the storm
	// settles again within a few updates.
	class SandstormComponent : public EntityComponent<SandstormComponent, SandstormComponentDefinition>
	{
	public:
		// The same entity's components, which the type depends on; never null,
		// since a definition without them is given them when it is read.
		ForceGeneratorComponent* forceGenerator = nullptr;
		ScreenParticleEffectComponent* screenParticleEffect = nullptr;
		TextureOverlayComponent* textureOverlay = nullptr;

		// Seconds since the component was added, advanced every update inside
		// the area or not; the timelines are sampled at it. Double, since a
		// level may run for hours and the timelines loop over short lengths.
		double stormTime = 0.0;
		// The overlay strength and the "Mid" and "High" sound volumes, each
		// smoothed from one update to the next.
		float overlayAmount = 0.0f;
		float midVolume = 0.0f;
		float highVolume = 0.0f;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);
	};
}
