#pragma once

#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TileTools.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"

namespace vek
{
	// One quad of the texture's own region, scaled, then moved to (position,
	// the batch's depth), pivoting on origin; no rotation, no flags. Only
	// submits the record: the batch draws it at its end. Any batch with the
	// record operation takes it, the quad batches and the recording one.
	inline void DrawSpriteQuad(const Texture& texture, fpVector2 scale, GenericBatch& batch, fpVector2 position,
		Color32 colour, fpVector2 origin)
	{
		QuadDrawRecord record;
		record.transform = GenericBatch::RotationScaleTranslation(0.0f, scale, position, batch.GetDepth());
		record.region = texture.region;
		record.origin = origin;
		record.texture = &texture;
		record.colour = colour;
		record.flags = 0;
		batch.DrawRecord(record);
	}

	// The same for a region of a texture: its texture carries the region.
	inline void DrawSpriteQuad(const TileCoords& region, fpVector2 scale, GenericBatch& batch, fpVector2 position,
		Color32 colour, fpVector2 origin)
	{
		DrawSpriteQuad(region.texture, scale, batch, position, colour, origin);
	}
}
