#pragma once

#include "Common/Graphics/CommonPrimitiveBatch.h"

#include <cstddef>

namespace vek::test
{
	// A primitive batch that draws nothing: End only closes it, so the
	// vertices and commands of the last batch stay readable until the next
	// Begin. Counts its ends.
	class RecordingPrimitiveBatch : public CommonPrimitiveBatch
	{
	public:
		void End() override
		{
			++endCount_;
			CloseBatch();
		}

		std::size_t EndCount() const { return endCount_; }

	private:
		std::size_t endCount_ = 0;
	};
}
