#include "Common/Graphics/Frame.h"

#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Desktop/Graphics/PhysicalTexture.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace vek
{
	namespace
	{
		// How a piece's texture follows the length it covers.
		enum class Stretch
		{
			None,        // corners: the whole region, always
			Both,        // centre: may repeat in either direction
			Horizontal,  // top and bottom edges
			Vertical,    // left and right edges
		};

		struct PieceLayout
		{
			std::int32_t piece;
			Stretch stretch;
		};

		// The centre first, then the edges, then the corners: each ring of
		// pieces is drawn over the one inside it, so the overlap of opaque
		// frames lies under the border.
		constexpr PieceLayout NineOrder[] = {
			{Frame::Centre, Stretch::Both},
			{Frame::Top, Stretch::Horizontal},
			{Frame::Left, Stretch::Vertical},
			{Frame::Right, Stretch::Vertical},
			{Frame::Bottom, Stretch::Horizontal},
			{Frame::TopLeft, Stretch::None},
			{Frame::TopRight, Stretch::None},
			{Frame::BottomLeft, Stretch::None},
			{Frame::BottomRight, Stretch::None},
		};

		constexpr PieceLayout StripOrder[] = {
			{Frame::Centre, Stretch::Both},
			{Frame::Left, Stretch::Vertical},
			{Frame::Right, Stretch::Vertical},
		};

		constexpr std::int32_t CustomCornerPieces[4] = {Frame::TopLeft, Frame::TopRight, Frame::BottomLeft,
			Frame::BottomRight};
		constexpr const char* CustomCornerNames[4] = {"1c", "3c", "7c", "9c"};

		// The sampling repeats for any value but 0; the coordinates follow it.
		bool Repeats(std::int32_t repeat) { return repeat != 0; }

		// The far texture coordinate of a region start..start + size along a
		// destination of the length. A repeating texture shows a whole number of
		// copies, each squeezed equally to fit; a clamped one longer than the
		// length is cut at the length rather than squeezed (only edges cut: the
		// centre and corners always show their whole region). A region of no
		// size has nothing to repeat or cut.
		float FarCoordinate(float start, float size, float texel, float length, bool repeats, bool cuts)
		{
			if (size > 0.0f)
			{
				if (repeats)
					return std::ceil(length / size) * (start + size) * texel;
				if (cuts && size > length)
					return (length + start) * texel;
			}
			return (start + size) * texel;
		}
	}

	Frame::Frame(TextureHandler& handler, Color32 color, const char* baseName, const fpRect& rect, std::int32_t mode)
		: Frame([&handler](const std::string& name) { return handler.LoadTexture(const_string_range(name)); }, color,
			  baseName, rect, mode)
	{
	}

	Frame::Frame(const FrameTextureLoader& load, Color32 color, const char* baseName, const fpRect& rect,
		std::int32_t mode)
		: color(color), rect(rect), mode(mode)
	{
		const std::string base = baseName ? baseName : "";
		if (base.empty())
			return;
		for (std::int32_t i = 0; i < PieceCount; ++i)
		{
			if (mode == StripMode && i != Left && i != Centre && i != Right)
				continue;
			pieces[i] = load(base + static_cast<char>('1' + i));
		}
	}

	void Frame::SetCustomCorners(bool, bool, bool, bool)
	{
	}

	void Frame::Draw(GenericBatch& batch) const
	{
		const bool strip = mode == StripMode;
		if (pieces[Centre].IsEmpty() || (strip && pieces[Left].IsEmpty()))
			return;

		float x = rect.x;
		float y = rect.y;
		float w = rect.width;
		float h = rect.height;
		if (strip)
		{
			// The strip keeps the height of its ends, centred in the rectangle.
			const float stripHeight = pieces[Left].region.height;
			y += (h - stripHeight) * 0.5f;
			h = stripHeight;
		}
		const float o = overlapSeams && color.a == 255 ? 3.0f : 0.0f;
		const float X = x;
		const float Y = y;
		const float R = x + w;
		const float B = y + h;

		const PieceLayout* first = strip ? std::begin(StripOrder) : std::begin(NineOrder);
		const PieceLayout* last = strip ? std::end(StripOrder) : std::end(NineOrder);
		for (const PieceLayout* layout = first; layout != last; ++layout)
		{
			const Texture& texture = pieces[layout->piece];
			// A missing border piece has no size and nothing to sample: it is left
			// out rather than drawn as an empty quad.
			if (!texture.physical)
				continue;
			const fpRect& region = texture.region;
			const float pw = region.width;
			const float ph = region.height;

			float left = 0.0f;
			float top = 0.0f;
			float right = 0.0f;
			float bottom = 0.0f;
			switch (layout->piece)
			{
			case Centre: left = X - o; top = Y - o; right = R + o; bottom = B + o; break;
			case Top: left = X - o; top = Y - ph; right = R + o; bottom = Y; break;
			case Left: left = X - pw; top = Y - o; right = X; bottom = B + o; break;
			case Right: left = R; top = Y - o; right = R + pw; bottom = B + o; break;
			case Bottom: left = X - o; top = B; right = R + o; bottom = B + ph; break;
			case TopLeft: left = X - pw; top = Y - ph; right = X; bottom = Y; break;
			case TopRight: left = R; top = Y - ph; right = R + pw; bottom = Y; break;
			case BottomLeft: left = X - pw; top = B; right = X; bottom = B + ph; break;
			default: left = R; top = B; right = R + pw; bottom = B + ph; break;
			}

			const PhysicalTexture& physical = *texture.physical;
			const fpVector2 texel = physical.texelScale;
			const bool repeatU = Repeats(physical.sampling.repeatU);
			const bool repeatV = Repeats(physical.sampling.repeatV);
			const float u0 = region.x * texel.x;
			float v0 = region.y * texel.y;
			float u1 = (region.x + region.width) * texel.x;
			float v1 = (region.y + region.height) * texel.y;
			switch (layout->stretch)
			{
			case Stretch::Both:
				u1 = FarCoordinate(region.x, region.width, texel.x, right - left, repeatU, false);
				v1 = FarCoordinate(region.y, region.height, texel.y, bottom - top, repeatV, false);
				break;
			case Stretch::Horizontal:
				u1 = FarCoordinate(region.x, region.width, texel.x, right - left, repeatU, true);
				break;
			case Stretch::Vertical:
				v1 = FarCoordinate(region.y, region.height, texel.y, bottom - top, repeatV, true);
				break;
			case Stretch::None:
				break;
			}
			if (flipVertical)
				std::swap(v0, v1);

			// As the batch adds a quad: a full batch swallows it without a run.
			if (batch.GetRoom() == 0)
				return;
			batch.SetTexture(texture);
			CommonBatchQuad& quad = *batch.NextQuad();
			quad.vertices[0] = {left, top, 0.0f, color, u0, v0};
			quad.vertices[1] = {left, bottom, 0.0f, color, u0, v1};
			quad.vertices[2] = {right, top, 0.0f, color, u1, v0};
			quad.vertices[3] = {right, bottom, 0.0f, color, u1, v1};
		}
	}

	FrameCustomCorners::FrameCustomCorners(TextureHandler& handler, Color32 color, const char* baseName,
		const fpRect& rect)
		: FrameCustomCorners(
			  [&handler](const std::string& name) { return handler.LoadTexture(const_string_range(name)); }, color,
			  baseName, rect)
	{
	}

	FrameCustomCorners::FrameCustomCorners(const FrameTextureLoader& load, Color32 color, const char* baseName,
		const fpRect& rect)
		: Frame(load, color, baseName, rect, 0)
	{
		const std::string base = baseName ? baseName : "";
		if (base.empty())
			return;
		for (int corner = 0; corner < 4; ++corner)
			customCorners[corner] = load(base + CustomCornerNames[corner]);
	}

	void FrameCustomCorners::SetCustomCorners(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
	{
		const bool wanted[4] = {topLeft, topRight, bottomLeft, bottomRight};
		for (int corner = 0; corner < 4; ++corner)
		{
			if (wanted[corner] == cornerSwapped[corner])
				continue;
			std::swap(pieces[CustomCornerPieces[corner]], customCorners[corner]);
			cornerSwapped[corner] = wanted[corner];
		}
	}
}
