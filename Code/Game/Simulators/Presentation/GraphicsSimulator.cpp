/*
 * Writes a colour or a draw offset straight into the render fields of an entity's components; an
 * entity with neither component is silently left alone.
 */
#include "Game/Simulators/Presentation/GraphicsSimulator.h"

#include "Game/Core/GameWorld.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/TextureComponent.h"

namespace vek
{
	void GraphicsSimulator::SetRenderColor(EntityId entity, const Color4& color)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		// Two separate tests, not an else: an entity with both components takes the colour in
		// both, whereas SetRenderOffset stops at the character.
		if (auto* character = entities.GetComponent<RigidCharacterComponent>(entity))
			character->renderColor = color;
		if (auto* texture = entities.GetComponent<TextureComponent>(entity))
			texture->renderColor = color;
	}

	void GraphicsSimulator::SetRenderOffset(EntityId entity, const fpVector2& offset)
	{
		// A character draws the entity when it has one; the texture otherwise.
		EntitySystem& entities = world.levelState.entitySystem;
		if (auto* character = entities.GetComponent<RigidCharacterComponent>(entity))
			character->renderOffset = offset;
		else if (auto* texture = entities.GetComponent<TextureComponent>(entity))
			texture->renderOffset = offset;
	}
}
