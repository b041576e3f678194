#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <vector>

namespace vek
{
	// A sandstorm sweeping across a region: named timelines of its intensity,
	// the zones across the region that each follow one timeline with their
	// own scales and offsets, the region's size, the particle and overlay
	// effect and the three sound loops. Read from the "SandstormComponent"
	// element inside an entity definition; an absent field keeps what the
	// template or the defaults gave. Zones that leave gaps, start behind
	// their end, do not cover 0 to 1 or name no timeline are logged and kept
	// as read. It never throws.
	class SandstormComponentDefinition : public IDefinition
	{
	public:
		struct Point
		{
			float time = 0.0f;
			float intensity = 0.0f;

			bool operator==(const Point&) const = default;
		};

		struct Timeline
		{
			// Sorted by time.
			std::vector<Point> points;
			// The largest time, never below 0.
			float duration = 0.0f;
		};

		// A stretch of the region, start and end as fractions of the way
		// across it. Where two zones overlap the storm cross-fades between
		// them.
		struct Zone
		{
			mapped_const_string_ref timeline;
			float start = 0.0f;
			float end = 1.0f;
			float timelineScale = 1.0f;
			float particleAdd = 0.0f;
			float overlayAdd = 0.0f;
			float particleScale = 1.0f;
			float overlayScale = 1.0f;
			float lowScale = 1.0f;
			float midScale = 1.0f;
			float highScale = 1.0f;
		};

		// A "Timelines" or "Zones" element replaces what was inherited; of two
		// timelines of one name the later one is kept.
		HashMapRH<mapped_const_string_ref, Timeline> timelines;
		std::vector<Zone> zones;
		fpVector2 areaSize;
		fpVector2 areaFadeBorder;
		// Shifts the timeline clock.
		float sandEffectTimeOffset = 0.0f;
		float sandEffectOverlayScrollMaxSpeed = 0.0f;
		float sandEffectParticleAdd = 0.0f;
		float sandEffectOverlayAdd = 0.0f;
		mapped_const_string_ref soundHigh;
		mapped_const_string_ref soundMid;
		mapped_const_string_ref soundLow;
		float soundLowAdd = 0.0f;
		float soundMidStart = 0.0f;
		float soundHighStart = 0.0f;

		void Parse(pugi::xml_node element) override;
	};
}
