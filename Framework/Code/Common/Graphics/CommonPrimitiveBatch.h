#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector3.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vek
{
	// A vertex of the primitive batches, 16 bytes: z is kept as 0 and not sent
	// to OpenGL.
	struct PrimitiveVertex
	{
		float x = 0.0f;
		float y = 0.0f;
		float z = 0.0f;
		Color32 colour;
	};

	static_assert(sizeof(PrimitiveVertex) == 16, "the vertex is read by OpenGL with a stride of 16");

	enum PrimitiveKind : std::int32_t
	{
		PrimitivePoints = 0,
		PrimitiveLines = 1,
		PrimitiveTriangles = 2,
	};

	// One draw: the vertices from `first` up to the next command's first, or
	// to the end of the list for the last command.
	struct PrimitiveCommand
	{
		std::int32_t kind = PrimitiveLines;
		std::int32_t first = 0;
	};

	// The colour of every vertex of a circle, which takes no colour of its own.
	inline constexpr Color32 CircleColour{99, 217, 195, 255};

	// Untextured, vertex-coloured lines and triangles collected between Begin
	// and End; the adders store untransformed vertices, End applies the
	// transform. Consecutive primitives of one kind share one command. The
	// OpenGL half (PrimitiveBatch) draws them; the collecting half here needs
	// no OpenGL, so drawing code and its tests can open, fill and close one
	// without a context.
	class CommonPrimitiveBatch
	{
	public:
		virtual ~CommonPrimitiveBatch() = default;
		// Draws what was added and clears the open flag; the lists stay filled
		// until the next Begin.
		virtual void End() = 0;

		// Blend modes as the quad batches have them. Stores both, opens the
		// batch and empties the lists; an override calls this first.
		virtual void Begin(std::int32_t blendMode, const fpMatrix4& transform)
		{
			blendMode_ = blendMode;
			transform_ = transform;
			open_ = true;
			vertices_.clear();
			commands_.clear();
		}

		void AddLine(const fpVector3& a, const fpVector3& b, Color32 colourA, Color32 colourB)
		{
			UseKind(PrimitiveLines);
			Push(a.x, a.y, colourA);
			Push(b.x, b.y, colourB);
		}

		void AddTriangle(const fpVector3& p1, const fpVector3& p2, const fpVector3& p3, Color32 c1, Color32 c2,
			Color32 c3)
		{
			UseKind(PrimitiveTriangles);
			Push(p1.x, p1.y, c1);
			Push(p2.x, p2.y, c2);
			Push(p3.x, p3.y, c3);
		}

		void AddSegment(float x0, float y0, float x1, float y1, Color32 colour)
		{
			UseKind(PrimitiveLines);
			Push(x0, y0, colour);
			Push(x1, y1, colour);
		}

		// Four lines round the rectangle, clockwise from its top-left corner.
		void AddRectOutline(const fpRect& rect, Color32 colour)
		{
			const float left = rect.x;
			const float top = rect.y;
			const float right = rect.x + rect.width;
			const float bottom = rect.y + rect.height;
			AddSegment(left, top, right, top, colour);
			AddSegment(right, top, right, bottom, colour);
			AddSegment(right, bottom, left, bottom, colour);
			AddSegment(left, bottom, left, top, colour);
		}

		// Two filled triangles.
		void AddRect(const fpRect& rect, Color32 colour)
		{
			const float left = rect.x;
			const float top = rect.y;
			const float right = rect.x + rect.width;
			const float bottom = rect.y + rect.height;
			UseKind(PrimitiveTriangles);
			Push(left, top, colour);
			Push(right, top, colour);
			Push(left, bottom, colour);
			Push(right, top, colour);
			Push(right, bottom, colour);
			Push(left, bottom, colour);
		}

		// A filled disc of CircleSegments(radius) triangles round the centre,
		// in CircleColour.
		void AddCircle(float centreX, float centreY, float radius)
		{
			UseKind(PrimitiveTriangles);
			const std::int32_t segments = CircleSegments(radius);
			const float step = 6.2831855f / static_cast<float>(segments);
			const float firstX = centreX + radius * std::cos(0.0f);
			const float firstY = centreY + radius * std::sin(0.0f);
			float lastX = firstX;
			float lastY = firstY;
			for (std::int32_t i = 1; i < segments; ++i)
			{
				const float angle = static_cast<float>(i) * step;
				const float x = centreX + radius * std::cos(angle);
				const float y = centreY + radius * std::sin(angle);
				Push(centreX, centreY, CircleColour);
				Push(lastX, lastY, CircleColour);
				Push(x, y, CircleColour);
				lastX = x;
				lastY = y;
			}
			Push(centreX, centreY, CircleColour);
			Push(lastX, lastY, CircleColour);
			Push(firstX, firstY, CircleColour);
		}

		// 3 × floor(log2(k + 1)) + 3 with k the radius truncated towards zero:
		// 3 below radius 1, 12 at 10, 21 at 100. A radius that is negative or no
		// number counts as 0, and a huge one stops at what 31 bits hold, so the
		// count stays small and positive whatever the caller computed.
		static std::int32_t CircleSegments(float radius)
		{
			std::uint32_t k = 0;
			if (radius >= 1.0f)
				k = radius < 2147483647.0f ? static_cast<std::uint32_t>(radius) : 2147483647u;
			std::int32_t log = 0;
			for (std::uint64_t n = std::uint64_t{k} + 1; n > 1; n >>= 1)
				++log;
			return 3 * log + 3;
		}

		const std::vector<PrimitiveVertex>& GetVertices() const { return vertices_; }
		const std::vector<PrimitiveCommand>& GetCommands() const { return commands_; }
		// How many vertices the command at index covers.
		std::size_t GetCommandVertexCount(std::size_t index) const
		{
			const std::size_t first = static_cast<std::size_t>(commands_[index].first);
			const std::size_t end = index + 1 < commands_.size() ? static_cast<std::size_t>(commands_[index + 1].first)
																 : vertices_.size();
			return end - first;
		}
		const fpMatrix4& GetTransform() const { return transform_; }
		std::int32_t GetBlendMode() const { return blendMode_; }
		bool IsOpen() const { return open_; }

	protected:
		void CloseBatch() { open_ = false; }

	private:
		void UseKind(std::int32_t kind)
		{
			if (commands_.empty() || commands_.back().kind != kind)
				commands_.push_back({kind, static_cast<std::int32_t>(vertices_.size())});
		}
		void Push(float x, float y, Color32 colour) { vertices_.push_back({x, y, 0.0f, colour}); }

		std::vector<PrimitiveVertex> vertices_;
		std::vector<PrimitiveCommand> commands_;
		fpMatrix4 transform_ = fpMatrix4::Identity();
		bool open_ = false;
		std::int32_t blendMode_ = 1;
	};
}
