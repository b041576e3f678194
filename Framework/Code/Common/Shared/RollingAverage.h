#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vek
{
	// The mean of the last count samples: a ring that keeps a running sum. The
	// sum is recomputed from the samples each time the ring wraps, so the
	// rounding of the running subtractions never piles up beyond one round.
	class RollingAverage
	{
	public:
		explicit RollingAverage(std::int32_t count = 100) : samples_(static_cast<std::size_t>(std::max(count, 1)))
		{
		}

		void Add(float sample)
		{
			float& slot = samples_[static_cast<std::size_t>(position_)];
			sum_ = sum_ - slot + sample;
			slot = sample;
			++position_;
			filled_ = std::max(filled_, position_);
			if (position_ == Count())
			{
				position_ = 0;
				sum_ = 0.0f;
				for (const float s : samples_)
					sum_ += s;
			}
		}

		void Reset()
		{
			std::fill(samples_.begin(), samples_.end(), 0.0f);
			filled_ = 0;
			sum_ = 0.0f;
			position_ = 0;
		}

		// 0 while nothing was added.
		float Average() const { return filled_ > 0 ? sum_ / static_cast<float>(filled_) : 0.0f; }

		std::int32_t Count() const { return static_cast<std::int32_t>(samples_.size()); }
		// Slots written at least once, at most Count.
		std::int32_t Filled() const { return filled_; }
		float Sum() const { return sum_; }
		// The slot the next sample replaces.
		std::int32_t Position() const { return position_; }
		const std::vector<float>& Samples() const { return samples_; }

		bool CheckConsistency() const
		{
			return position_ >= 0 && position_ < Count() && filled_ >= position_ && filled_ <= Count();
		}

	private:
		std::vector<float> samples_;
		std::int32_t filled_ = 0;
		float sum_ = 0.0f;
		std::int32_t position_ = 0;
	};
}
