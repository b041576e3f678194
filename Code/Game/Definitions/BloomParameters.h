#pragma once

#include <pugixml.hpp>

namespace vek
{
	// The parameters of the bloom pass, as an environment or a cutscene gives
	// them in its "Bloom" element. The values here are those of an environment
	// that says nothing of its bloom.
	struct BloomParameters
	{
		float preThreshold = 0.0f;
		float power = 8.0f;
		float postThreshold = 0.0f;
		float blurSize = 30.0f;
		float sourceFactor = 1.0f;
		float sourceOverBurn = 0.0f;
		float targetConstantFactor = 0.0f;
		float targetInverseSourceFactor = 1.0f;
	};

	// Each of the eight attributes of the same name ("PreThreshold", "Power",
	// ... "TargetInverseSourceFactor") present on the element replaces its
	// value; the others keep theirs, so a record's bloom can change one value of
	// its template's. A null element changes nothing. Never fails: what is not a
	// number reads 0.
	void ReadBloomParameters(const pugi::xml_node& element, BloomParameters& parameters);
}
