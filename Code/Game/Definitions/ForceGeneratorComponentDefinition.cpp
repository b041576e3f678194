/*
 * Reads the force, its limits and its falloff over the template's values, without converting
 * units.
 */
#include "Game/Definitions/ForceGeneratorComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/CollisionType.h"

namespace vek
{
	void ForceGeneratorComponentDefinition::Parse(pugi::xml_node element)
	{
		force = Xml::GetChildVector2(element, "Force", force);
		velocityMax = Xml::GetChildVector2(element, "VelocityMax", velocityMax);
		affectedMask = Xml::GetChildCollisionTypeMask(element, "AffectedMask", affectedMask);
		const pugi::xml_node falloff = element.child("Falloff");
		// An absent "Curve" keeps the inherited curve, Zero at first, while one that does not
		// parse becomes Linear.
		if (const pugi::xml_attribute curve = falloff.attribute("Curve"))
			falloffCurve = ParseSafe::ParseOr(MathTools::Linear, const_string_range(curve.value()));
		// A missing "Falloff" needs no test of its own: pugixml gives an empty node without
		// attributes, so both distances stay as they were.
		falloffStartDistance = Xml::GetAttributeFloat(falloff, "StartDistance", falloffStartDistance);
		falloffLength = Xml::GetAttributeFloat(falloff, "Length", falloffLength);
		width = Xml::GetChildFloat(element, "Width", width);
		ReadChildBool(element, "DoubleSided", doubleSided);
		fixedDirection = Xml::GetChildVector2(element, "FixedDirection", fixedDirection);
	}
}
