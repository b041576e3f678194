#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/TextureOverlayComponentDefinition.h"

namespace vek
{
	// The texture overlay component of an entity, with its definition record. So far
	// it carries only the pointers every component has; its state and snapshot data
	// come with its own code.
	class TextureOverlayComponent : public EntityComponent<TextureOverlayComponent, TextureOverlayComponentDefinition>
	{
	};
}
