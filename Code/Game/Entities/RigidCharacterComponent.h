#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/RigidCharacterComponentDefinition.h"

#include <memory>

namespace vek
{
	// The rigid character component of an entity, with its definition record.
	// So far it carries its character, its render colour and offset; the rest
	// of its state comes with its own code.
	class RigidCharacterComponent : public EntityComponent<RigidCharacterComponent, RigidCharacterComponentDefinition>
	{
	public:
		// The tint and the shift of the picture, written by the graphics
		// simulation's SetRenderColor and SetRenderOffset.
		Color4 renderColor = Color4::White();
		fpVector2 renderOffset{};
		// Null until the presentation makes it.
		std::shared_ptr<RigidCharacter> character;
		// Tells the presentation to refresh the character.
		bool needsUpdate = false;
		// Where the character is drawn among the layers; a patch layer of
		// another depth places its characters at its own.
		float depth = 0.0f;
		// Not drawn: the player update hides the player this way.
		bool hidden = false;
	};
}
