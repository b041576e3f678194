/*
 * Starts a text from its definition, answers where it is and saves the string with its remaining
 * time. Both rectangle queries follow one path: a layout's box goes through Placed, and EntityRect
 * stands in while there is no layout.
 */
#include "Game/Entities/TextComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void TextComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		if (definition)
		{
			timeLeft = definition->lifeTime;
			currentColor = definition->color.ToPremultipliedColor32();
		}
	}

	fpRect TextComponent::GetRect() const
	{
		return textLayout ? Placed(textLayout->rect) : EntityRect();
	}

	fpRect TextComponent::GetGlyphBounds() const
	{
		return textLayout ? Placed(textLayout->bounds) : EntityRect();
	}

	fpRect TextComponent::Placed(const fpRect& rect) const
	{
		// The transform is the identity with a translation, held in the last
		// row: elements 12 and 13.
		return {rect.x + transform.m[3][0], rect.y + transform.m[3][1], rect.width, rect.height};
	}

	fpRect TextComponent::EntityRect() const
	{
		if (!owner)
			return {};
		// The bounds are relative to the entity's position: position.x 100 with bounds.x -8 gives
		// a left edge of 92.
		return {owner->position.x + owner->bounds.x, owner->position.y + owner->bounds.y, owner->bounds.width,
			owner->bounds.height};
	}

	void TextComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WritePooledString(text);
		out.WriteRaw4(timeLeft);
	}

	void TextComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadPooledString(text);
		in.ReadRaw4(timeLeft);
	}
}
