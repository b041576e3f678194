/*
 * Fills whole views with a colour and brackets the shared quad batch for menu drawing. FillView
 * closes that batch before it uses the primitive batch, so a caller with more quads to draw
 * afterwards calls BeginQuads again. Both quad helpers check whether the batch is open, so a
 * repeated call does nothing.
 */
#include "Menus/ViewFill.h"

#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/Viewport.h"

#include <algorithm>

namespace vek
{
	void FillView(DrawContext& context, Color32 colour)
	{
		EndQuads(context);
		if (context.primitiveBatch == nullptr)
			return;
		const Viewport view = context.GetViewport();
		// The fill layout reaches the letterbox bars as well.
		fpRect rect = view.fillRect;
		// A fill rectangle without area falls back to the margin rectangle.
		if (rect.width <= 0.0f || rect.height <= 0.0f)
			rect = view.marginRect;
		context.primitiveBatch->Begin(1, fpMatrix4::Identity());
		context.primitiveBatch->AddRect(rect, colour);
		context.primitiveBatch->End();
	}

	void BeginQuads(DrawContext& context)
	{
		if (context.quadBatch != nullptr && !context.quadBatch->IsOpen())
			context.quadBatch->Begin(fpMatrix4::Identity(), 1, nullptr);
	}

	void EndQuads(DrawContext& context)
	{
		if (context.quadBatch != nullptr && context.quadBatch->IsOpen())
			context.quadBatch->End();
	}

	Color32 BlackAt(float opacity)
	{
		return Color4{0.0f, 0.0f, 0.0f, std::clamp(opacity, 0.0f, 1.0f)}.ToPremultipliedColor32();
	}

	iRect FirstViewRect()
	{
		const std::vector<Viewport>& views = GetViewports();
		if (views.empty())
			return iRect();
		return iRect{0, 0, views[0].pixelWidth, views[0].pixelHeight};
	}
}
