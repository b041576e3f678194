#pragma once

#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Shared/Matrix4.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vek::test
{
	// A primitive batch that draws nothing: End only closes it, so the
	// vertices and commands of the last batch stay readable until the next
	// Begin. Each Begin and End is kept as a pass, and the ends are counted.
	// Ending a batch that is not open is a fault of the drawer under test,
	// reported as a test failure.
	class RecordingPrimitiveBatch : public CommonPrimitiveBatch
	{
	public:
		// One Begin with what it was given, and its End.
		struct Pass
		{
			std::int32_t blendMode = 1;
			fpMatrix4 transform;
			bool ended = false;
			// Vertices added by its End.
			std::size_t vertices = 0;
		};

		void Begin(std::int32_t blendMode, const fpMatrix4& transform) override
		{
			CommonPrimitiveBatch::Begin(blendMode, transform);
			passes_.push_back({blendMode, transform, false, 0});
		}

		void End() override
		{
			if (!IsOpen() || passes_.empty())
			{
				ADD_FAILURE() << "End of a primitive batch that is not open";
				return;
			}
			++endCount_;
			passes_.back().ended = true;
			passes_.back().vertices = GetVertices().size();
			drawn_.insert(drawn_.end(), GetVertices().begin(), GetVertices().end());
			CloseBatch();
		}

		// Back to a new batch's state: no passes, no ends, empty lists, blend
		// mode 1 and the identity transform.
		void Reset()
		{
			CommonPrimitiveBatch::Begin(1, fpMatrix4::Identity());
			CloseBatch();
			passes_.clear();
			drawn_.clear();
			endCount_ = 0;
		}

		std::size_t EndCount() const { return endCount_; }
		// The vertices of every ended pass, in the order drawn.
		const std::vector<PrimitiveVertex>& DrawnVertices() const { return drawn_; }
		const std::vector<Pass>& Passes() const { return passes_; }

	private:
		std::vector<Pass> passes_;
		std::vector<PrimitiveVertex> drawn_;
		std::size_t endCount_ = 0;
	};
}
