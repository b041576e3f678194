/*
 * Draws a rectangle in the item's colour after the item itself, switching from the quad batch to
 * the primitive batch and back.
 */
#include "Common/UserInterface/Primitive.h"

#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"

namespace vek
{
	Primitive::Primitive(MenuComponents& menuComponents, MenuItem* newParent, const MenuProperties& properties,
		const SpriteRef& spriteRef)
		: MenuItem(menuComponents, newParent, properties, spriteRef, NeverSelectable)
	{
		// Exactly "outline": "fill", any other text and other letter cases fill.
		outline = properties.GetString("mode") == "outline";
	}

	Primitive::~Primitive() = default;

	void Primitive::Draw(DrawContext& context)
	{
		MenuItem::Draw(context);
		// The base draw returns nothing to tell whether it drew, so hidden is tested again here.
		if (hidden)
			return;

		// The open state is remembered so that a quad batch which was closed on entry is also
		// closed on return.
		const bool quadsOpen = context.quadBatch != nullptr && context.quadBatch->IsOpen();
		if (quadsOpen)
			context.quadBatch->End();
		if (CommonPrimitiveBatch* primitives = context.primitiveBatch)
		{
			primitives->Begin(1, fpMatrix4::Identity());
			if (outline)
				primitives->AddRectOutline(screenRect, color.ToRGBA8());
			else
				primitives->AddRect(screenRect, color.ToRGBA8());
			primitives->End();
		}
		// The batch reopens with the identity matrix, not with the settings it had before, so
		// callers cannot rely on a transform of their own surviving this call.
		if (quadsOpen)
			context.quadBatch->Begin(fpMatrix4::Identity(), 1, nullptr);
	}
}
