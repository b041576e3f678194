#pragma once

#include "Common/Graphics/ITextureBatch.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/MatrixTools.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Desktop/Graphics/Texture.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vek
{
	// The vertex of every quad batch, 24 bytes in the layout OpenGL reads.
	struct CommonBatchVertexFormat
	{
		float x = 0.0f;
		float y = 0.0f;
		float z = 0.0f;  // depth
		Color32 colour;  // premultiplied by the callers
		float u = 0.0f;
		float v = 0.0f;
	};

	static_assert(sizeof(CommonBatchVertexFormat) == 24, "the vertex is uploaded as 24 bytes");

	// Four vertices: 0 (left, top), 1 (left, bottom), 2 (right, top), 3 (right,
	// bottom), left and top being the smaller x and y of the local rectangle.
	// The triangles are (0, 1, 2) and (3, 2, 1).
	template <class Vertex>
	struct Quad
	{
		Vertex vertices[4];

		// The axis-aligned quad from corner a to corner b, texture corner
		// (u0, v0) on a and (u1, v1) on b, at the depth, in white.
		static void Set(float u0, float v0, float u1, float v1, fpVector2 a, fpVector2 b, float depth, Quad& quad)
		{
			const Color32 white{255, 255, 255, 255};
			quad.vertices[0] = {a.x, a.y, depth, white, u0, v0};
			quad.vertices[1] = {a.x, b.y, depth, white, u0, v1};
			quad.vertices[2] = {b.x, a.y, depth, white, u1, v0};
			quad.vertices[3] = {b.x, b.y, depth, white, u1, v1};
		}
	};

	using CommonBatchQuad = Quad<CommonBatchVertexFormat>;

	static_assert(sizeof(CommonBatchQuad) == 96, "a quad is uploaded as 96 bytes");

	// Where the bound texture changes: from quad `first` on, `texture` is drawn.
	// The texture is not owned; the closing run of a batch has none.
	struct TextureRun
	{
		std::uint32_t first = 0;
		PhysicalTexture* texture = nullptr;
	};

	class ITextureEffect;

	// The part of a quad batch that needs no OpenGL: the quads of one batch,
	// their texture runs, the batch transform and the drawing operations, and
	// Begin and End, so that drawing code of this layer can open and close the
	// batch it is handed. The quad batch adds the buffers, the render state
	// and the draw; the recording batch of the tests keeps what it is given.
	//
	// Holds `capacity` quads and one spare: quads beyond the capacity are
	// written into the spare slot and never drawn, silently.
	class GenericBatch : public ITextureBatch
	{
	public:
		explicit GenericBatch(std::uint32_t capacity, float depth = 0.0f)
			: quads_(new CommonBatchQuad[std::size_t{capacity} + 1]), arrayLength_(capacity + 1), capacity_(capacity),
			  depth_(depth)
		{
		}
		GenericBatch(const GenericBatch&) = delete;
		GenericBatch& operator=(const GenericBatch&) = delete;

		// Starts a batch with the transform (applied after each quad's own),
		// the blend mode and the effect (the batch's default effect when none;
		// not owned). Here only the transform is kept (compared with the
		// identity once, so identity batches skip the product per quad), the
		// batch opened and the current texture forgotten; the blend mode and
		// the effect are the drawing batch's. Quads and runs are left as the
		// last End left them: empty. Pair every Begin with an End. Overrides
		// call this first and keep these defaults, as default arguments follow
		// the static type.
		virtual void Begin(const fpMatrix4& transform = fpMatrix4::Identity(), std::int32_t /*blendMode*/ = 1,
			ITextureEffect* /*effect*/ = nullptr)
		{
			transform_ = transform;
			transformIsIdentity_ = transform == fpMatrix4::Identity();
			open_ = true;
			currentGlName_ = 0;
		}
		// Draws the quads and empties the batch.
		virtual void End() = 0;

		void DrawTransformed(const Texture& texture, const fpMatrix4& matrix, const fpRect& region, Color32 colour,
			Color32 /*secondColour*/, fpVector2 origin, std::uint32_t flags) override
		{
			QuadDrawRecord record;
			record.transform = matrix;
			record.region = region;
			record.origin = origin;
			record.texture = &texture;
			record.colour = colour;
			record.flags = flags;
			DrawRecord(record);
		}

		// With no batch transform the quad is built from the angle's sine and
		// cosine and the scale in the plane, straight into its slot: no 4x4
		// matrix is made, and the floats are those of the matrix path, whose
		// elements are the same products. Under a batch transform the quad goes
		// through DrawRecord.
		void DrawRegion(const Texture& texture, fpVector2 position, const fpRect& region, Color32 colour,
			Color32 /*secondColour*/, float angle, fpVector2 origin, fpVector2 scale, std::uint32_t flags,
			float depth) override
		{
			if (!transformIsIdentity_)
			{
				DrawRecord(RegionRecord(texture, position, region, colour, angle, origin, scale, flags, depth));
				return;
			}
			if (!texture.physical)
				return;
			const SineCosine turn = TurnOf(angle);
			const PlaneTransform plane{turn.cosine * scale.x, turn.sine * scale.x, -turn.sine * scale.y,
				turn.cosine * scale.y, position.x, position.y, depth};
			WritePlaneQuad(plane, region, origin, colour, flags, *texture.physical);
		}

		// The record DrawRegion stands for: what the batch transform path and
		// recorders of the drawing operations take.
		static QuadDrawRecord RegionRecord(const Texture& texture, fpVector2 position, const fpRect& region,
			Color32 colour, float angle, fpVector2 origin, fpVector2 scale, std::uint32_t flags, float depth)
		{
			QuadDrawRecord record;
			record.transform = RotationScaleTranslation(angle, scale, position, depth);
			record.region = region;
			record.origin = origin;
			record.texture = &texture;
			record.colour = colour;
			record.flags = flags;
			return record;
		}

		void DrawTexture(const Texture& texture, fpVector2 position, Color32 colour, Color32 secondColour,
			float angle, fpVector2 origin, fpVector2 scale, std::uint32_t flags, float depth) override
		{
			DrawRegion(texture, position, texture.region, colour, secondColour, angle, origin, scale, flags, depth);
		}

		// The texture's region at the batch's depth, with no origin, scale,
		// angle or flags: a DrawRegion.
		void DrawAt(const Texture& texture, fpVector2 position, Color32 colour) override
		{
			DrawRegion(texture, position, texture.region, colour, colour, 0.0f, {}, {1.0f, 1.0f}, 0, depth_);
		}

		void DrawRotated(const Texture& texture, fpVector2 position, float angle) override
		{
			DrawRegion(texture, position, texture.region, Color32::White(), Color32::White(), angle, {}, {1.0f, 1.0f},
				0, depth_);
		}

		void DrawAtWhite(const Texture& texture, fpVector2 position) override
		{
			DrawAt(texture, position, Color32::White());
		}

		// Every drawing operation ends here. The four corners of the record's
		// local rectangle go through its transform, and through the batch
		// transform after it unless that is the identity. A record without a
		// physical texture adds nothing.
		virtual void DrawRecord(const QuadDrawRecord& record)
		{
			if (!record.texture || !record.texture->physical)
				return;
			if (transformIsIdentity_ && IsPlaneTransform(record.transform))
			{
				BuildPlaneQuad(record, *record.texture->physical);
				return;
			}
			const fpMatrix4 matrix =
				transformIsIdentity_ ? record.transform : MatrixTools::Multiply(transform_, record.transform);
			WriteQuad(*record.texture->physical, MakeQuad(record, *record.texture->physical, matrix));
		}

		// One axis-aligned quad over the destination (batch coordinates: the
		// batch transform is not applied) showing the source rectangle (logical
		// units of the physical texture). A texture without a physical texture
		// adds nothing.
		void AddQuad(const fpRect& destination, const Texture& texture, const fpRect& source, Color32 colour,
			float depth)
		{
			if (!texture.physical)
				return;
			const fpVector2 scale = texture.physical->texelScale;
			const float left = destination.x;
			const float top = destination.y;
			const float right = destination.x + destination.width;
			const float bottom = destination.y + destination.height;
			const float u0 = source.x * scale.x;
			const float v0 = source.y * scale.y;
			const float u1 = (source.x + source.width) * scale.x;
			const float v1 = (source.y + source.height) * scale.y;
			CommonBatchQuad quad;
			quad.vertices[0] = {left, top, depth, colour, u0, v0};
			quad.vertices[1] = {left, bottom, depth, colour, u0, v1};
			quad.vertices[2] = {right, top, depth, colour, u1, v0};
			quad.vertices[3] = {right, bottom, depth, colour, u1, v1};
			WriteQuad(*texture.physical, quad);
		}

		// Starts a texture run at the current quad unless the texture's GL name
		// is the current one. Textures are compared by GL name, so regions of
		// one atlas page share a run; a texture still waiting for its upload
		// (name 0) right after Begin starts none, and its quads are not drawn.
		void SetTexture(const Texture& texture)
		{
			if (texture.physical)
				SetTexture(*texture.physical);
		}
		void SetTexture(PhysicalTexture& texture)
		{
			if (texture.glName == currentGlName_)
				return;
			currentGlName_ = texture.glName;
			runs_.push_back({count_, &texture});
		}

		// For callers that write quads themselves: after SetTexture, the next
		// quad to fill, counted at once; the spare slot when the batch is full.
		CommonBatchQuad* NextQuad()
		{
			if (count_ < capacity_)
				return &quads_[count_++];
			return &quads_[capacity_];
		}
		// Or: SetTexture, write at most GetRoom() quads from GetQuads() +
		// GetCount(), then AdvanceCount by their number (clamped to the room).
		CommonBatchQuad* GetQuads() { return quads_.get(); }
		const CommonBatchQuad* GetQuads() const { return quads_.get(); }
		std::uint32_t GetRoom() const { return capacity_ - count_; }
		void AdvanceCount(std::uint32_t quads) { count_ += quads < GetRoom() ? quads : GetRoom(); }

		std::uint32_t GetCount() const { return count_; }
		std::uint32_t GetCapacity() const { return capacity_; }
		std::uint32_t GetArrayLength() const { return arrayLength_; }
		const std::vector<TextureRun>& GetRuns() const { return runs_; }
		std::uint32_t GetCurrentGlName() const { return currentGlName_; }
		bool IsOpen() const { return open_; }

		const fpMatrix4& GetTransform() const { return transform_; }
		bool IsTransformIdentity() const { return transformIsIdentity_; }
		// The depth of DrawAt, DrawRotated and the sprite quads.
		float GetDepth() const { return depth_; }
		void SetDepth(float depth) { depth_ = depth; }

		// [cos a·sx, sin a·sx, 0, 0, −sin a·sy, cos a·sy, 0, 0, 0, 0, 1, 0, x, y,
		// depth, 1]; an angle of exactly 0 takes no sine or cosine.
		static fpMatrix4 RotationScaleTranslation(float angle, fpVector2 scale, fpVector2 position, float depth)
		{
			const float sine = angle == 0.0f ? 0.0f : std::sin(angle);
			const float cosine = angle == 0.0f ? 1.0f : std::cos(angle);
			// Built whole, a row at a time, not as the identity with seven floats
			// patched in: DrawRecord reads it back at once, and a read spanning
			// several small writes waits for them to reach the cache.
			return fpMatrix4{{{cosine * scale.x, sine * scale.x, 0.0f, 0.0f}, {-sine * scale.y, cosine * scale.y, 0.0f, 0.0f},
				{0.0f, 0.0f, 1.0f, 0.0f}, {position.x, position.y, depth, 1.0f}}};
		}

		// The quad of a record through the matrix, with the record's flags
		// applied: what DrawRecord adds.
		static CommonBatchQuad MakeQuad(const QuadDrawRecord& record, const PhysicalTexture& texture,
			const fpMatrix4& matrix)
		{
			CommonBatchQuad quad;
			BuildQuad(
				record, texture,
				[&matrix](fpVector2 corner) { return MatrixTools::TransformPoint(matrix, {corner.x, corner.y, 0.0f}); },
				quad);
			return quad;
		}

		// Whether the matrix only turns, scales and moves in the plane and sets a
		// depth: [a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, x, y, z, 1], the form of
		// RotationScaleTranslation.
		static bool IsPlaneTransform(const fpMatrix4& matrix)
		{
			const float* e = matrix.Data();
			return e[2] == 0.0f && e[3] == 0.0f && e[6] == 0.0f && e[7] == 0.0f && e[8] == 0.0f && e[9] == 0.0f &&
				   e[10] == 1.0f && e[11] == 0.0f && e[15] == 1.0f;
		}

		// The quad of a record whose corners (local, z 0) go through transform,
		// with the record's flags applied.
		template<class Transform>
		static void BuildQuad(const QuadDrawRecord& record, const PhysicalTexture& texture, Transform&& transform,
			CommonBatchQuad& quad)
		{
			const float left = -record.origin.x;
			const float right = record.region.width - record.origin.x;
			const float top = -record.origin.y;
			const float bottom = record.region.height - record.origin.y;
			const fpVector2 corners[4] = {{left, top}, {left, bottom}, {right, top}, {right, bottom}};

			float u0 = record.region.x * texture.texelScale.x;
			float u1 = (record.region.x + record.region.width) * texture.texelScale.x;
			float v0 = record.region.y * texture.texelScale.y;
			float v1 = (record.region.y + record.region.height) * texture.texelScale.y;
			if (record.flags & QuadFlagMirrorX)
				std::swap(u0, u1);
			if (record.flags & QuadFlagMirrorY)
				std::swap(v0, v1);
			const float us[4] = {u0, u0, u1, u1};
			const float vs[4] = {v0, v1, v0, v1};

			for (int i = 0; i < 4; ++i)
			{
				const fpVector3 p = transform(corners[i]);
				CommonBatchVertexFormat& vertex = quad.vertices[i];
				vertex.x = p.x;
				vertex.y = p.y;
				vertex.z = p.z;
				if (record.flags & QuadFlagSnap)
				{
					vertex.x = SnapToUnit(vertex.x);
					vertex.y = SnapToUnit(vertex.y);
				}
				vertex.colour = record.colour;
				vertex.u = us[i];
				vertex.v = vs[i];
			}
		}

		// A transform that turns, scales and moves in the plane and sets a
		// depth: x' = a·x + c·y + x, y' = b·x + d·y + y, z' = z.
		struct PlaneTransform
		{
			float a, b, c, d, x, y, z;
		};

		// DrawRecord for a plane transform ([a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0,
		// x, y, z, 1]) with no batch transform.
		void BuildPlaneQuad(const QuadDrawRecord& record, PhysicalTexture& texture)
		{
			const float* e = record.transform.Data();
			WritePlaneQuad({e[0], e[1], e[4], e[5], e[12], e[13], e[14]}, record.region, record.origin, record.colour,
				record.flags, texture);
		}

		// The quad of a local rectangle through a plane transform, built
		// straight into its slot: two products and two sums a coordinate
		// instead of a 4x4 transform, the same sums in the same order as
		// MakeQuad, so the same floats. The products are shared by the corners
		// that have the same x or y.
		void WritePlaneQuad(const PlaneTransform& t, const fpRect& region, fpVector2 origin, Color32 colour,
			std::uint32_t flags, PhysicalTexture& texture)
		{
			// The slot first: starting a texture run may call out, and nothing
			// computed below then has to be kept across that call.
			CommonBatchQuad& quad = SlotFor(texture);
			const float left = -origin.x;
			const float right = region.width - origin.x;
			const float top = -origin.y;
			const float bottom = region.height - origin.y;
			// The corners' x and y four at a time: lane i is corner i, each lane
			// the same products and sums, in the same order, as one corner alone.
			using Lanes = float __attribute__((vector_size(16)));
			const Lanes across{left, left, right, right};
			const Lanes down{top, bottom, top, bottom};
			Lanes xs = across * t.a + down * t.c + t.x;
			Lanes ys = across * t.b + down * t.d + t.y;
			if (flags & QuadFlagSnap)
				for (int i = 0; i < 4; ++i)
				{
					xs[i] = SnapToUnit(xs[i]);
					ys[i] = SnapToUnit(ys[i]);
				}

			float u0 = region.x * texture.texelScale.x;
			float u1 = (region.x + region.width) * texture.texelScale.x;
			float v0 = region.y * texture.texelScale.y;
			float v1 = (region.y + region.height) * texture.texelScale.y;
			if (flags & QuadFlagMirrorX)
				std::swap(u0, u1);
			if (flags & QuadFlagMirrorY)
				std::swap(v0, v1);
			const float us[4] = {u0, u0, u1, u1};
			const float vs[4] = {v0, v1, v0, v1};
			// x and y side by side, two corners a vector, stored as pairs. The
			// quad is built whole and copied into its slot at once, as AddQuad
			// does: written field by field into the slot, it ran up to 40 %
			// slower in some runs of the whole benchmark program.
			const Lanes firstPair = __builtin_shufflevector(xs, ys, 0, 4, 1, 5);
			const Lanes secondPair = __builtin_shufflevector(xs, ys, 2, 6, 3, 7);
			CommonBatchQuad built;
			for (int i = 0; i < 4; ++i)
			{
				CommonBatchVertexFormat& vertex = built.vertices[i];
				const Lanes& pair = i < 2 ? firstPair : secondPair;
				vertex.x = pair[(i & 1) * 2];
				vertex.y = pair[(i & 1) * 2 + 1];
				vertex.z = t.z;
				vertex.colour = colour;
				vertex.u = us[i];
				vertex.v = vs[i];
			}
			quad = built;
		}

		// The nearest whole number, halves away from zero.
		static float SnapToUnit(float x) { return x > 0.0f ? std::floor(x + 0.5f) : std::ceil(x - 0.5f); }

	protected:
		void CloseBatch() { open_ = false; }
		// What the end of a batch leaves: no quads, no runs.
		void ClearBatch()
		{
			runs_.clear();
			count_ = 0;
		}
		std::vector<TextureRun>& MutableRuns() { return runs_; }

		// The next slot, counted, with its texture's run; or the spare slot
		// without touching the runs when the batch is full.
		CommonBatchQuad& SlotFor(PhysicalTexture& texture)
		{
			if (count_ < capacity_)
			{
				SetTexture(texture);
				return quads_[count_++];
			}
			return quads_[capacity_];
		}

		void WriteQuad(PhysicalTexture& texture, const CommonBatchQuad& quad) { SlotFor(texture) = quad; }

	private:
		struct SineCosine
		{
			float sine, cosine;
		};

		// The sine and cosine of an angle, as std::sin and std::cos give them.
		// Quads of one frame often share an angle (a turning group, a row of
		// tiles at one slope), and the pair costs more than the rest of the
		// quad, so the last angle's pair is kept. A NaN never equals the kept
		// angle and is computed each time.
		SineCosine TurnOf(float angle)
		{
			if (angle == 0.0f)
				return {0.0f, 1.0f};
			if (angle != turnAngle_)
			{
				turnAngle_ = angle;
				turn_ = {std::sin(angle), std::cos(angle)};
			}
			return turn_;
		}

		fpMatrix4 transform_ = fpMatrix4::Identity();
		std::unique_ptr<CommonBatchQuad[]> quads_;
		std::uint32_t count_ = 0;
		std::uint32_t arrayLength_;
		std::uint32_t capacity_;
		std::vector<TextureRun> runs_;
		std::uint32_t currentGlName_ = 0;
		bool open_ = false;
		bool transformIsIdentity_ = true;
		float depth_;
		// The angle TurnOf computed last and its sine and cosine; an angle of 0
		// never reaches them.
		float turnAngle_ = 0.0f;
		SineCosine turn_{0.0f, 1.0f};
	};
}
