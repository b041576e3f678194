#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	class Texture;

	// Bits of QuadDrawRecord::flags and of the flags argument of the drawing
	// operations.
	inline constexpr std::uint32_t QuadFlagMirrorX = 0x1;  // swap u0 and u1
	inline constexpr std::uint32_t QuadFlagMirrorY = 0x2;  // swap v0 and v1
	// Rounds x and y of the four corners to whole units, halves away from zero,
	// after the transform (crisp pixel art; z is left alone).
	inline constexpr std::uint32_t QuadFlagSnap = 0x4;

	// One sprite-like quad, prepared: what the drawing operations below build
	// and what sprites and the world's drawing hand to GenericBatch::DrawRecord.
	struct QuadDrawRecord
	{
		// Local to batch, column-major (MatrixTools::At numbering): x' = m0·x +
		// m4·y + m12, y' = m1·x + m5·y + m13, z' = m2·x + m6·y + m14; local z is 0.
		fpMatrix4 transform = fpMatrix4::Identity();
		// Source rectangle in the physical texture's logical units; its width
		// and height are also the quad's local size.
		fpRect region;
		// Pivot: the local rectangle spans (−origin) to (width, height) − origin.
		fpVector2 origin;
		// Not owned; must hold a physical texture and stay alive until the
		// batch that receives the record has ended.
		const Texture* texture = nullptr;
		Color32 colour;  // premultiplied by the caller; on all four vertices
		std::uint32_t flags = 0;  // QuadFlag bits
	};

	// What everything that submits textured quads draws into, without knowing
	// the batch behind it: the quad batches, the batch that draws nothing, and
	// the recording batch of the tests.
	//
	// Colours are premultiplied by the caller. The "second colour" of the
	// first three operations is never read; callers pass black there. Angles
	// are radians; an angle of exactly 0 evaluates no sine or cosine.
	class ITextureBatch
	{
	public:
		virtual ~ITextureBatch() = default;

		// The region of the texture through a whole matrix.
		virtual void DrawTransformed(const Texture& texture, const fpMatrix4& matrix, const fpRect& region,
			Color32 colour, Color32 secondColour, fpVector2 origin, std::uint32_t flags) = 0;
		// The region rotated by angle about origin, scaled, then moved to
		// (position, depth).
		virtual void DrawRegion(const Texture& texture, fpVector2 position, const fpRect& region, Color32 colour,
			Color32 secondColour, float angle, fpVector2 origin, fpVector2 scale, std::uint32_t flags, float depth) = 0;
		// DrawRegion with the texture's own region.
		virtual void DrawTexture(const Texture& texture, fpVector2 position, Color32 colour, Color32 secondColour,
			float angle, fpVector2 origin, fpVector2 scale, std::uint32_t flags, float depth) = 0;
		// The texture's region with its top-left corner at position, at the
		// batch's depth.
		virtual void DrawAt(const Texture& texture, fpVector2 position, Color32 colour) = 0;
		// The same rotated about its top-left corner, in opaque white.
		virtual void DrawRotated(const Texture& texture, fpVector2 position, float angle) = 0;
		// DrawAt in opaque white.
		virtual void DrawAtWhite(const Texture& texture, fpVector2 position) = 0;
	};

	// Draws nothing: for code that runs a drawing routine only for what it
	// computes on the way (bounds, emitters).
	class NullTextureBatch : public ITextureBatch
	{
	public:
		void DrawTransformed(const Texture&, const fpMatrix4&, const fpRect&, Color32, Color32, fpVector2,
			std::uint32_t) override
		{
		}
		void DrawRegion(const Texture&, fpVector2, const fpRect&, Color32, Color32, float, fpVector2, fpVector2,
			std::uint32_t, float) override
		{
		}
		void DrawTexture(const Texture&, fpVector2, Color32, Color32, float, fpVector2, fpVector2, std::uint32_t,
			float) override
		{
		}
		void DrawAt(const Texture&, fpVector2, Color32) override {}
		void DrawRotated(const Texture&, fpVector2, float) override {}
		void DrawAtWhite(const Texture&, fpVector2) override {}
	};
}
