/*
 * Lays a Bloom element's attributes over a record the caller has already filled, passing each
 * field's current value as the fallback of its own read. On a default record, an element with just
 * Power="4" gives power 4 and leaves blurSize at 30.
 */
#include "Game/Definitions/BloomParameters.h"

#include "Common/Shared/Data/Xml.h"

namespace vek
{
	void ReadBloomParameters(const pugi::xml_node& element, BloomParameters& parameters)
	{
		BloomParameters& p = parameters;
		p.preThreshold = Xml::GetAttributeFloat(element, "PreThreshold", p.preThreshold);
		p.power = Xml::GetAttributeFloat(element, "Power", p.power);
		p.postThreshold = Xml::GetAttributeFloat(element, "PostThreshold", p.postThreshold);
		p.blurSize = Xml::GetAttributeFloat(element, "BlurSize", p.blurSize);
		p.sourceFactor = Xml::GetAttributeFloat(element, "SourceFactor", p.sourceFactor);
		p.sourceOverBurn = Xml::GetAttributeFloat(element, "SourceOverBurn", p.sourceOverBurn);
		p.targetConstantFactor = Xml::GetAttributeFloat(element, "TargetConstantFactor", p.targetConstantFactor);
		p.targetInverseSourceFactor =
			Xml::GetAttributeFloat(element, "TargetInverseSourceFactor", p.targetInverseSourceFactor);
	}
}
