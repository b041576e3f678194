#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Rect.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vek
{
	class GenericBatch;
	class TextureHandler;

	// How a frame gets the texture of one piece name; the texture handler's
	// LoadTexture in the program, anything that hands out textures in tests.
	using FrameTextureLoader = std::function<Texture(const std::string& name)>;

	// A resizable box from nine textures: the centre fills the inner rectangle
	// and the corners and edges sit outside it at their natural thickness, so
	// the owner places the frame by what it frames. Mode 1 is a horizontal
	// strip of three (left end, middle, right end: pieces 3, 4 and 5).
	//
	// The owner sets color, rect and the two flags directly between draws.
	// Main thread only, like the batches it draws into.
	class Frame
	{
	public:
		// Piece indices in reading order.
		enum Piece : std::int32_t
		{
			TopLeft = 0,
			Top = 1,
			TopRight = 2,
			Left = 3,
			Centre = 4,
			Right = 5,
			BottomLeft = 6,
			Bottom = 7,
			BottomRight = 8,
			PieceCount = 9,
		};

		// The three-piece horizontal strip; every other mode has nine pieces.
		static constexpr std::int32_t StripMode = 1;

		// Loads piece i as baseName + the digit i + 1 ("1" to "9"), in mode 1
		// only the pieces 3, 4 and 5 ("4", "5" and "6"). An empty base name
		// loads nothing, and the owner may fill the pieces itself.
		Frame(TextureHandler& handler, Color32 color, const char* baseName, const fpRect& rect, std::int32_t mode);
		Frame(const FrameTextureLoader& load, Color32 color, const char* baseName, const fpRect& rect,
			std::int32_t mode);
		virtual ~Frame() = default;

		// Swaps custom corner textures in and out; a plain frame has none.
		virtual void SetCustomCorners(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);

		// Appends the pieces as quads in the order centre, top, left, right,
		// bottom, then the corners (strip: centre, left, right), each after
		// setting its texture as the batch's current one. The quads are in batch
		// coordinates at depth 0: the batch transform is not applied to them.
		// Without a centre (or, as a strip, without a left end) nothing is drawn;
		// any other missing piece is left out. Quads that find the batch full
		// are dropped.
		void Draw(GenericBatch& batch) const;

		// On every vertex; an alpha of 255 allows overlapSeams.
		Color32 color;
		// The inner rectangle, covered by the centre.
		fpRect rect;
		Texture pieces[PieceCount];
		std::int32_t mode = 0;
		// An opaque frame may let the centre and edges reach 3 units under
		// their neighbours, hiding the seams that filtering leaves between
		// pieces; a translucent one would show the overlap as darker bands.
		bool overlapSeams = false;
		// Each piece upside down in its own place.
		bool flipVertical = false;
	};

	// A nine-piece frame with a second texture for each corner, swapped in per
	// corner (a frame whose corners change with what sits next to it).
	class FrameCustomCorners : public Frame
	{
	public:
		// A frame in mode 0, and the custom corners baseName + "1c", "3c", "7c"
		// and "9c". An empty base name loads nothing.
		FrameCustomCorners(TextureHandler& handler, Color32 color, const char* baseName, const fpRect& rect);
		FrameCustomCorners(const FrameTextureLoader& load, Color32 color, const char* baseName, const fpRect& rect);

		// Each corner whose flag differs from its current state exchanges its
		// texture in pieces with its custom one; the same flags again change
		// nothing, and false brings the original corner back.
		void SetCustomCorners(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight) override;

		// For the corners 0, 2, 6 and 8, in that order: the texture that is not
		// in pieces at the moment (the custom one while not swapped).
		Texture customCorners[4];
		// True while the custom texture of that corner is the one in pieces.
		bool cornerSwapped[4] = {false, false, false, false};
	};
}
