#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Rect.h"
#include "Game/Definitions/TextComponentDefinition.h"

#include <string>

namespace vek
{
	// The text component of an entity, with its definition record. So far it
	// carries the text a spawn gives it; the rest of its state and its
	// snapshot data come with its own code.
	class TextComponent : public EntityComponent<TextComponent, TextComponentDefinition>
	{
	public:
		std::string text;
		// Where the text shows, in world units; the presentation measures it,
		// all zero until then. Pickups place a second text under it.
		fpRect rectangle{};
	};
}
