/*
 * Records each draw with a copy of its texture and the quad it makes, then passes it on to the
 * base batch. Begin opens a pass, DrawRegion and DrawRecord fill it, and End closes it and counts
 * its draws. Records from all passes share one list, which End leaves in place and Reset empties.
 */
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

namespace vek::test
{
	RecordingTextureBatch::RecordingTextureBatch(std::uint32_t capacity, float depth) : GenericBatch(capacity, depth)
	{
	}

	void RecordingTextureBatch::Begin(const fpMatrix4& transform, std::int32_t blendMode, ITextureEffect* effect)
	{
		GenericBatch::Begin(transform, blendMode, effect);
		Pass pass;
		pass.transform = transform;
		pass.blendMode = blendMode;
		pass.effect = effect;
		// With 3 records kept so far, firstDraw is 3; after two more, End computes 5 - 3 = 2
		// draws.
		pass.firstDraw = draws_.size();
		passes_.push_back(pass);
	}

	void RecordingTextureBatch::End()
	{
		if (!IsOpen() || passes_.empty())
		{
			ADD_FAILURE() << "End of a texture batch that is not open";
			return;
		}
		Pass& pass = passes_.back();
		pass.ended = true;
		pass.draws = draws_.size() - pass.firstDraw;
		CloseBatch();
	}

	void RecordingTextureBatch::Reset()
	{
		draws_.clear();
		passes_.clear();
		ClearBatch();
		CloseBatch();
	}

	void RecordingTextureBatch::DrawRegion(const Texture& texture, fpVector2 position, const fpRect& region,
		Color32 colour, Color32 /*secondColour*/, float angle, fpVector2 origin, fpVector2 scale, std::uint32_t flags,
		float depth)
	{
		DrawRecord(RegionRecord(texture, position, region, colour, angle, origin, scale, flags, depth));
	}

	void RecordingTextureBatch::DrawRecord(const QuadDrawRecord& record)
	{
		Draw draw;
		draw.record = record;
		if (record.texture)
			draw.texture = *record.texture;
		// Without a physical texture there is no size to map the region with, so the quad stays at
		// its default while the record is still kept.
		if (draw.texture.physical)
		{
			const fpMatrix4 matrix = IsTransformIdentity() ? record.transform
														   : MatrixTools::Multiply(GetTransform(), record.transform);
			draw.quad = MakeQuad(record, *draw.texture.physical, matrix);
		}
		draws_.push_back(draw);
		// The stored record points at the stored copy, which outlives the
		// caller's texture.
		draws_.back().record.texture = &draws_.back().texture;
		// The base gets the caller's record, not the stored copy.
		GenericBatch::DrawRecord(record);
	}

	std::vector<CommonBatchQuad> RecordingTextureBatch::Quads() const
	{
		return std::vector<CommonBatchQuad>(GetQuads(), GetQuads() + GetCount());
	}
}
