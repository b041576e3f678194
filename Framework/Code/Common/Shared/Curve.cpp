#include "Common/Shared/Curve.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// The Bezier parameter s whose x is x, found by halving the curve with de
		// Casteljau: x need not be linear in s, so it is searched for.
		float FindParameter(float x, float p, float c1, float c2, float q)
		{
			if (x - p < 1e-10f)
				return 0.0f;
			if (q - x < 1e-10f)
				return 1.0f;
			float lo = 0.0f;
			float hi = 1.0f;
			for (int split = 0; split < 100; ++split)
			{
				const float a = (p + c1) * 0.5f;
				const float b = (c1 + c2) * 0.5f;
				const float c = (c2 + q) * 0.5f;
				const float ab = (a + b) * 0.5f;
				const float bc = (b + c) * 0.5f;
				const float middle = (ab + bc) * 0.5f;
				const float middleParameter = (lo + hi) * 0.5f;
				// The middle that matches is the answer itself, not a half of it.
				if (std::fabs(middle - x) < 0.0001f)
					return std::clamp(middleParameter, 0.0f, 1.0f);
				if (x <= middle)
				{
					c1 = a;
					c2 = ab;
					q = middle;
					hi = middleParameter;
				}
				else
				{
					p = middle;
					c1 = bc;
					c2 = c;
					lo = middleParameter;
				}
			}
			return std::clamp((lo + hi) * 0.5f, 0.0f, 1.0f);
		}
	}

	void Curve::AddKey(const CurveKey& key)
	{
		const auto at = std::upper_bound(keys.begin(), keys.end(), key.x,
			[](float x, const CurveKey& k) { return x < k.x; });
		keys.insert(at, key);
	}

	float Curve::Evaluate(float x) const
	{
		if (keys.empty())
			return 0.0f;
		if (keys.size() == 1 || x <= keys.front().x)
			return keys.front().y;
		if (x > keys.back().x)
			return keys.back().y;

		// The first key whose x is not less than x. Kept in [1, size − 1] so that
		// a NaN or keys out of order still give a segment of two real keys.
		const size_t lo = static_cast<size_t>(std::ranges::lower_bound(keys, x, {}, &CurveKey::x) - keys.begin());
		const size_t k = std::clamp<size_t>(lo, 1, keys.size() - 1);
		const CurveKey& p = keys[k - 1];
		const CurveKey& q = keys[k];

		if (p.mode == 0 && q.mode == 0)
		{
			const float span = q.x - p.x;
			const float fraction = span > 0.0f ? (x - p.x) / span : 0.0f;
			return p.y + (q.y - p.y) * fraction;
		}
		if ((p.mode != 0 && p.mode != 1) || (q.mode != 0 && q.mode != 1))
			return 0.0f;

		const float c1x = p.mode == 1 ? p.outX : p.x;
		const float c1y = p.mode == 1 ? p.outY : p.y;
		const float c2x = q.mode == 1 ? q.inX : q.x;
		const float c2y = q.mode == 1 ? q.inY : q.y;
		const float s = FindParameter(x, p.x, c1x, c2x, q.x);
		const float r = 1.0f - s;
		return r * r * r * p.y + 3.0f * r * r * s * c1y + 3.0f * r * s * s * c2y + s * s * s * q.y;
	}
}
