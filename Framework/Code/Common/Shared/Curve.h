#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	// One key of a curve. Mode 0 is a plain point; mode 1 a point whose handles
	// shape the Bezier segments on either side. Other modes make the segments
	// they touch evaluate to 0.
	struct CurveKey
	{
		int32_t mode = 0;
		float x = 0.0f;
		float y = 0.0f;
		float inX = 0.0f;
		float inY = 0.0f;
		float outX = 0.0f;
		float outY = 0.0f;
	};

	// A function of x given by keys ordered by x: linear between plain points,
	// cubic Bezier where a key has handles, flat before the first key and after
	// the last. Particle parameters follow them over time.
	class Curve
	{
	public:
		// Ordered by x; AddKey keeps the order.
		std::vector<CurveKey> keys;

		// Inserts after any keys with the same x.
		void AddKey(const CurveKey& key);
		float Evaluate(float x) const;
	};

	using CurvePtr = std::shared_ptr<Curve>;
}
