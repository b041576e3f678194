#pragma once

#include "Common/EntitySystem/EntityComponent.h"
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
	};
}
