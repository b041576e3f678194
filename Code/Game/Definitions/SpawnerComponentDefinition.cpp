/*
 * Reads what a spawner creates, in which directions and at what times, over the values already in
 * the record. Timing fields can come partly from a template and partly from the element, so their
 * compatibility is checked at the very end, on the merged result.
 */
#include "Game/Definitions/SpawnerComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	SpawnerComponentDefinition::SpawnerComponentDefinition()
		: directionalOverrides(11), spawnAnimation(InternString("activate"))
	{
		directionalOverrides.max_load_factor(1.0f);
	}

	void SpawnerComponentDefinition::Parse(pugi::xml_node element)
	{
		const pugi::xml_node spawn = element.child("Spawn");
		entity = Xml::GetAttributeInterned(spawn, "Entity", entity);
		isProjectile = Xml::GetAttributeBool(spawn, "IsProjectile", isProjectile);
		offset = Xml::GetAttributeVector2(spawn, "Offset", offset);
		angleOffset = Xml::GetAttributeFloat(spawn, "AngleOffset", angleOffset);

		if (const pugi::xml_node overrides = element.child("DirectionalOverrides"))
		{
			// Clearing has to precede the loop, or the element's own overrides would be lost too.
			// By default the inherited ones stay, and an override for the same direction replaces
			// the old name.
			if (!Xml::GetAttributeBool(overrides, "Inherit", true))
				directionalOverrides.clear();
			for (const pugi::xml_node item : overrides.children("DirectionalOverride"))
			{
				const int32_t direction = ParseAlignment(Xml::GetAttributeText(item, "Direction", ""));
				const mapped_const_string_ref name = Xml::GetAttributeInterned(item, "Entity", {});
				if (direction == 0 || name.empty())
					VEK_LOG_WARNING("Missing Direction or Entity in DirectionalOverride.");
				directionalOverrides[direction] = name;
			}
		}

		fixedDirection = Xml::GetChildVector2(element, "FixedDirection", fixedDirection);
		ReadChildInt(element, "MaximumLivingSpawns", maximumLivingSpawns);
		if (const pugi::xml_node interval = element.child("Interval"))
		{
			// Text sets a fixed interval, and Min or Max then adjust one end: text 5 with Max 8
			// gives 5 to 8. The test for text keeps an element with attributes alone from touching
			// the other end, so Max 8 over an inherited 2 to 3 gives 2 to 8.
			if (interval.text())
				intervalMin = intervalMax = Xml::GetChildFloat(element, "Interval", intervalMin);
			intervalMin = Xml::GetAttributeFloat(interval, "Min", intervalMin);
			intervalMax = Xml::GetAttributeFloat(interval, "Max", intervalMax);
		}
		spawnDelay = Xml::GetChildFloat(element, "SpawnDelay", spawnDelay);
		activeTime = Xml::GetChildFloat(element, "ActiveTime", activeTime);
		ReadChildInt(element, "SpawnsPerActiveTime", spawnsPerActiveTime);
		ReadChildBool(element, "StartActive", startActive);
		ReadChildBool(element, "ResetTimeOnToggle", resetTimeOnToggle);
		ReadChildBool(element, "DeactivateAfterActiveTime", deactivateAfterActiveTime);
		ReadChildBool(element, "UseGlobalTime", useGlobalTime);
		ReadChildName(element, "SpawnSound", spawnSound);
		ReadChildName(element, "TriggerSound", triggerSound);
		ReadChildName(element, "SpawnEffect", spawnEffect);
		ReadChildName(element, "TriggerEffect", triggerEffect);
		ReadChildName(element, "SpawnAnimation", spawnAnimation);

		// Global time spawns every spawner of the kind in step, which neither a
		// timer reset on toggle nor a random interval would keep.
		if (useGlobalTime)
		{
			if (resetTimeOnToggle)
				VEK_LOG_WARNING("ResetTimeOnToggle and UseGlobalTime are mutually incompatible!");
			// Exact comparison works for a fixed interval, since its text assigns one value to
			// both ends.
			if (intervalMin != intervalMax)
				VEK_LOG_WARNING("UseGlobalTime spawner must use non-random Interval");
		}
	}
}
