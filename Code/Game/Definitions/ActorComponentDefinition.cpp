/*
 * Overwrites an actor component's fields from child elements, handing the Xml readers the current
 * value as fallback, so a record copied from a template changes just where its own element speaks.
 */
#include "Game/Definitions/ActorComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void ActorComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Faction", faction);
		// An overlay element without the attribute sets removedByOverlay alone; offscreenOnly then
		// stays as inherited.
		if (const pugi::xml_node overlay = element.child("RemovedByOverlay"))
		{
			removedByOverlay = ParseBool(overlay.child_value());
			offscreenOnly = Xml::GetAttributeBool(overlay, "OffscreenOnly", offscreenOnly);
		}
		overlayNoSpawnInflation = Xml::GetChildFloat(element, "OverlayNoSpawnInflation", overlayNoSpawnInflation);
		ReadChildBool(element, "BlocksTownPortal", blocksTownPortal);
		noiseListenDistance = Xml::GetChildFloat(element, "NoiseListenDistance", noiseListenDistance);
		scanTargetHeightOffset = Xml::GetChildFloat(element, "ScanTargetHeightOffset", scanTargetHeightOffset);
		scanTargetLengthOffset = Xml::GetChildFloat(element, "ScanTargetLengthOffset", scanTargetLengthOffset);
	}
}
