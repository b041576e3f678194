/*
 * Reads a light's look and behaviour from its element over the values already in the record.
 */
#include "Game/Definitions/LightComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	// The local static interns the name at the first call, so field initialisers can use it
	// whenever a record is created.
	mapped_const_string_ref LightComponentDefinition::DefaultTexture()
	{
		static const mapped_const_string_ref name = InternString("Textures/Lights/lightblob_linear");
		return name;
	}

	void LightComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Texture", texture);
		textureOrigin = Xml::GetAttributeVector2(element.child("Texture"), "Origin", textureOrigin);
		size = Xml::GetChildVector2(element, "Size", size);
		// The fallback is a new Color3 instead of the current color, so an unreadable text does
		// not keep the template's.
		if (const pugi::xml_node child = element.child("Color"))
			color = ParseSafe::ParseOr(Color3{}, const_string_range(child.child_value()));
		// May be null; its attributes are then absent and both noise values stay.
		const pugi::xml_node noise = element.child("Noise");
		noiseAmplitude = Xml::GetAttributeFloat(noise, "Amplitude", noiseAmplitude);
		noiseFrequency = Xml::GetAttributeFloat(noise, "Frequency", noiseFrequency);
		dieDownTime = Xml::GetChildFloat(element, "DieDownTime", dieDownTime);
		ReadChildBool(element, "HideInFoW", hideInFoW);
		ReadChildBool(element, "ManageRadiusManually", manageRadiusManually);
		ReadChildBool(element, "FadeoutAffectsStrength", fadeoutAffectsStrength);
		ReadChildBool(element, "RequiresLampUpgrade", requiresLampUpgrade);
		offset = Xml::GetChildVector2(element, "Offset", offset);
	}
}
