#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Definitions/DropShadowComponentDefinition.h"

namespace vek
{
	// A shadow on the ground under the entity. The drop-shadow simulator
	// probes the ground every update and writes where, how large and how
	// opaque the shadow is, and whether the ground falls away just ahead of
	// the entity or just behind it; the visualizer draws it and the movement
	// animation reads the edges.
	//
	// No snapshot data at any save kind, so the type leaves no section: every
	// field but enabled is worked out again on the next update, and a
	// reloaded shadow starts enabled.
	class DropShadowComponent : public EntityComponent<DropShadowComponent, DropShadowComponentDefinition>
	{
	public:
		// A shadow is drawn this frame.
		bool visible = false;
		// The shadow may be shown at all; the interactables switch it.
		bool enabled = true;
		// The ground falls away behind the entity, or in front of it, relative
		// to the way it faces.
		bool edgeBehind = false;
		bool edgeAhead = false;
		// World units: the top-left corner of the drawn shadow.
		fpVector2 position{0.0f, 0.0f};
		// Drawing scale of texture; x is negative when the shadow is mirrored.
		fpVector2 scale{0.0f, 0.0f};
		// Opacity, 0 to 1.
		float alpha = 0.0f;
		// The shadow picture, looked up when the component is added.
		Texture texture;
	};
}
