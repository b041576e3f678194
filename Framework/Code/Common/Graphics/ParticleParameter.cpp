#include "Common/Graphics/ParticleParameter.h"

#include "Common/Shared/Parse.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/StringTools.h"

#include <algorithm>
#include <limits>

namespace vek
{
	namespace
	{
		// The readers want terminated text; a field is a view into a longer one.
		const char* Terminated(const_string_range text, std::string& scratch)
		{
			scratch.assign(text.data(), text.size());
			return scratch.c_str();
		}

		// Blanks, a number, a separator, a number.
		void ReadPoint(const_string_range field, std::string& scratch, float& x, float& y)
		{
			const char* cursor = Terminated(field, scratch);
			while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n')
				++cursor;
			x = static_cast<float>(ParseFloat(cursor));
			SkipSeparator(cursor);
			y = static_cast<float>(ParseFloat(cursor));
		}
	}

	float ParticleParameter::Evaluate(float emitterT, float particleT, Random& generator) const
	{
		float result = value;
		if (random != 0.0f)
			result += -random + 2.0f * random * generator.NextUnit();
		if (emitterCurve)
			result *= emitterCurve->Evaluate(emitterT);
		if (particleCurve)
			result *= particleCurve->Evaluate(particleT);
		return result;
	}

	int32_t ParticleCountParameter::Roll(Random& generator) const
	{
		int64_t limit = int64_t(value) - int64_t(random);
		if (random != 0)
		{
			// w · 2s / 2³² as w · s / 2³¹: |w · s| < 2⁶³, and the shift floors.
			limit += (int64_t(generator.Next()) * int64_t(random)) >> 31;
		}
		return static_cast<int32_t>(std::clamp<int64_t>(
			limit, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
	}

	int32_t ParticleCountParameter::Most() const
	{
		// Roll's offset runs between its values for the smallest and the
		// largest raw output, whichever way the spread's sign turns it.
		const int64_t base = int64_t(value) - int64_t(random);
		const int64_t far = (int64_t(std::numeric_limits<uint32_t>::max()) * int64_t(random)) >> 31;
		return static_cast<int32_t>(std::clamp<int64_t>(
			base + std::max<int64_t>(0, far), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
	}

	CurvePtr ParseParticleCurve(const_string_range text, std::string& scratch)
	{
		CurvePtr curve;
		const_string_range fields[6];
		while (!text.empty())
		{
			const_string_range key = NextToken(text, ";", "");
			if (key.empty())
				continue;
			int count = 0;
			while (!key.empty())
			{
				const_string_range field = NextToken(key, ":", "");
				if (count < 6)
					fields[count] = field;
				++count;
			}
			CurveKey parsed;
			if (count == 2)
				ReadPoint(fields[0], scratch, parsed.x, parsed.y);
			else if (count == 6)
			{
				parsed.mode = 1;
				ReadPoint(fields[0], scratch, parsed.x, parsed.y);
				ReadPoint(fields[2], scratch, parsed.inX, parsed.inY);
				ReadPoint(fields[4], scratch, parsed.outX, parsed.outY);
			}
			else
				continue;
			if (!curve)
				curve = std::make_shared<Curve>();
			// In the written order: a curve written out of order evaluates as
			// written.
			curve->keys.push_back(parsed);
		}
		return curve;
	}

	void ParseParticleColors(const_string_range text, ColorGradient& gradient, std::string& scratch)
	{
		while (!text.empty())
		{
			const const_string_range at = NextToken(text, ":", " \t");
			const const_string_range color = NextToken(text, ";", " \t");
			const float position = ParseFloatText(Terminated(at, scratch));
			gradient.stops.push_back({position, ParseColor32(Terminated(color, scratch))});
		}
	}
}
