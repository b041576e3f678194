#pragma once

#include "Common/Graphics/GenericBatch.h"
#include "Desktop/Graphics/Texture.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace vek::test
{
	// A physical texture that never reached OpenGL, with the GL name and
	// logical size given (texel scale 1 / size): enough for batches that only
	// compare names and compute texture coordinates. The name is cleared
	// before it is deleted, so no GL call is made; tests without a context may
	// give any name.
	inline std::shared_ptr<PhysicalTexture> MakeTestPhysicalTexture(std::uint32_t glName, fpVector2 size)
	{
		std::shared_ptr<PhysicalTexture> texture(new PhysicalTexture, [](PhysicalTexture* p) {
			p->glName = 0;
			delete p;
		});
		texture->name = "test";
		texture->size = size;
		texture->pixelSize = {static_cast<std::int32_t>(size.x), static_cast<std::int32_t>(size.y)};
		texture->texelScale = {1.0f / size.x, 1.0f / size.y};
		texture->glName = glName;
		return texture;
	}

	// A texture batch that keeps what it is given and draws nothing, so that
	// sprite, frame, fade, widget and text tests run without OpenGL. Every
	// drawing operation and every record reaches DrawRecord, which keeps the
	// record with a copy of its texture and adds its quad as a quad batch
	// would; quads written directly (AddQuad, NextQuad, SetTexture) land in the
	// batch's quads and runs as in a quad batch. Each Begin and End is kept as
	// a pass. Unlike a quad batch, End keeps the records, quads and runs, so a
	// test reads what a drawer drew after it closed the batch; Reset empties
	// it again.
	class RecordingTextureBatch : public GenericBatch
	{
	public:
		struct Draw
		{
			// As given; its texture pointer points at `texture` below.
			QuadDrawRecord record;
			Texture texture;
			// The quad the record produced, the batch transform applied.
			CommonBatchQuad quad;
		};

		// One Begin with what it was given, and its End.
		struct Pass
		{
			fpMatrix4 transform;
			std::int32_t blendMode = 1;
			ITextureEffect* effect = nullptr;
			bool ended = false;
			// The index of the pass's first record, and how many it drew (known
			// at its End).
			std::size_t firstDraw = 0;
			std::size_t draws = 0;
		};

		explicit RecordingTextureBatch(std::uint32_t capacity = 4096, float depth = 0.0f);

		// Begins a batch with this transform, as QuadBatch::Begin does, keeping
		// what was recorded, and starts a pass.
		void Begin(const fpMatrix4& transform = fpMatrix4::Identity(), std::int32_t blendMode = 1,
			ITextureEffect* effect = nullptr) override;
		// Closes the batch and its pass. Ending a batch that is not open is a
		// fault of the drawer under test, reported as a test failure.
		void End() override;
		// Forgets the records, quads, runs and passes.
		void Reset();

		// The drawing operations all end in DrawRegion or DrawRecord; the quad
		// batch builds DrawRegion's quad without a record, the recorder makes
		// the record first, so that every drawing operation reaches DrawRecord.
		void DrawRegion(const Texture& texture, fpVector2 position, const fpRect& region, Color32 colour,
			Color32 secondColour, float angle, fpVector2 origin, fpVector2 scale, std::uint32_t flags,
			float depth) override;
		void DrawRecord(const QuadDrawRecord& record) override;

		// A deque, so that each record's texture pointer stays on its own copy.
		const std::deque<Draw>& Draws() const { return draws_; }
		std::size_t DrawCount() const { return draws_.size(); }
		const Draw& GetDraw(std::size_t index) const { return draws_.at(index); }
		// The quads in the batch, in order (not the dropped ones).
		std::vector<CommonBatchQuad> Quads() const;
		const std::vector<Pass>& Passes() const { return passes_; }

	private:
		std::deque<Draw> draws_;
		std::vector<Pass> passes_;
	};
}
