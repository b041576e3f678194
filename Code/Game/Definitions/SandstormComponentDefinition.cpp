/*
 * Reads a sandstorm from its element in three stages: the intensity timelines, the zones that
 * refer to them by name, then the plain area, effect and sound values. Timelines must come before
 * zones, because each zone read is checked against the timeline map. The two lists are replaced as
 * a whole when their element is present, while the plain values are overlaid one by one. Problems
 * in the lists are logged and reading goes on.
 */
#include "Game/Definitions/SandstormComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// Builds a timeline from points in any document order. Times 0, 4 and 2.5 give a duration
		// of 4 and are sorted to 0, 2.5, 4.
		SandstormComponentDefinition::Timeline ReadTimeline(const pugi::xml_node& element)
		{
			SandstormComponentDefinition::Timeline timeline;
			for (const pugi::xml_node point : element.children("Point"))
			{
				timeline.points.push_back({Xml::GetAttributeFloat(point, "Time", 0.0f),
					Xml::GetAttributeFloat(point, "Intensity", 0.0f)});
				timeline.duration = std::max(timeline.duration, timeline.points.back().time);
			}
			// The sort is stable so that points of equal time keep their document order, which
			// lets two of them describe a sudden jump in intensity.
			std::stable_sort(timeline.points.begin(), timeline.points.end(),
				[](const auto& a, const auto& b) { return a.time < b.time; });
			return timeline;
		}

		// Starts from a default zone, not from an inherited one, so an attribute left out gives
		// the default: additions of 0, scales of 1 and a stretch from 0 to 1.
		SandstormComponentDefinition::Zone ReadZone(const pugi::xml_node& element)
		{
			SandstormComponentDefinition::Zone zone;
			zone.timeline = Xml::GetAttributeInterned(element, "Timeline", zone.timeline);
			zone.start = Xml::GetAttributeFloat(element, "Start", zone.start);
			zone.end = Xml::GetAttributeFloat(element, "End", zone.end);
			zone.timelineScale = Xml::GetAttributeFloat(element, "TimelineScale", zone.timelineScale);
			const pugi::xml_node particle = element.child("Particle");
			const pugi::xml_node overlay = element.child("Overlay");
			const pugi::xml_node sound = element.child("Sound");
			zone.particleAdd = Xml::GetAttributeFloat(particle, "Add", zone.particleAdd);
			zone.overlayAdd = Xml::GetAttributeFloat(overlay, "Add", zone.overlayAdd);
			zone.particleScale = Xml::GetAttributeFloat(particle, "Scale", zone.particleScale);
			zone.overlayScale = Xml::GetAttributeFloat(overlay, "Scale", zone.overlayScale);
			zone.lowScale = Xml::GetAttributeFloat(sound, "LowScale", zone.lowScale);
			zone.midScale = Xml::GetAttributeFloat(sound, "MidScale", zone.midScale);
			zone.highScale = Xml::GetAttributeFloat(sound, "HighScale", zone.highScale);
			return zone;
		}
	}

	void SandstormComponentDefinition::Parse(pugi::xml_node element)
	{
		// Inherited timelines are dropped only when the element exists; an empty one therefore
		// leaves none and leads to the error below.
		if (const pugi::xml_node list = element.child("Timelines"))
		{
			timelines.clear();
			for (const pugi::xml_node item : list.children("Timeline"))
				timelines[InternString(item.attribute("Name").value())] = ReadTimeline(item);
		}
		if (timelines.empty())
			VEK_LOG_ERROR("No timelines defined for sandstorm");

		if (const pugi::xml_node list = element.child("Zones"))
		{
			zones.clear();
			float previousEnd = 0.0f;
			for (const pugi::xml_node item : list.children("Zone"))
			{
				// The reference points into the vector and holds only until the next zone is
				// appended, so it must not outlive this pass.
				const Zone& zone = zones.emplace_back(ReadZone(item));
				// Such a zone never contains the storm's progress, so it is
				// never used; it is kept as written, for the data to be mended.
				if (zone.start > zone.end)
					VEK_LOG_WARNING("Sandstorm zone start is behind end. Clamping..");
				// Compares with the zone before in document order, so zones should be listed by
				// rising start. An end of 0.4 followed by a start of 0.5 is a gap; a start of 0.3
				// is an overlap and passes.
				if (zone.start > previousEnd)
					VEK_LOG_WARNING("There are gap(s) between sandstorm zones");
				previousEnd = zone.end;
				if (!timelines.contains(zone.timeline))
					VEK_LOG_ERROR("Sandstorm definition does not contain a timeline called '" << zone.timeline.c_str()
						<< "'");
			}
			if (!zones.empty())
			{
				// front() and back() need a zone to exist, hence the test around them.
				if (zones.front().start > 0.0f)
					VEK_LOG_WARNING("First sandstorm zone must start at 0");
				if (zones.back().end < 1.0f)
					VEK_LOG_WARNING("Last sandstorm zone must end at 1");
			}
		}
		if (zones.empty())
			VEK_LOG_ERROR("No zones defined for sandstorm");

		const pugi::xml_node area = element.child("Area");
		areaSize = Xml::GetAttributeVector2(area, "Size", areaSize);
		areaFadeBorder = Xml::GetAttributeVector2(area, "FadeBorder", areaFadeBorder);
		const pugi::xml_node sandEffect = element.child("SandEffect");
		sandEffectTimeOffset = Xml::GetAttributeFloat(sandEffect, "TimeOffset", sandEffectTimeOffset);
		sandEffectOverlayScrollMaxSpeed =
			Xml::GetAttributeFloat(sandEffect, "OverlayScrollMaxSpeed", sandEffectOverlayScrollMaxSpeed);
		sandEffectParticleAdd = Xml::GetAttributeFloat(sandEffect, "ParticleAdd", sandEffectParticleAdd);
		sandEffectOverlayAdd = Xml::GetAttributeFloat(sandEffect, "OverlayAdd", sandEffectOverlayAdd);
		const pugi::xml_node sound = element.child("Sound");
		soundHigh = Xml::GetAttributeInterned(sound, "High", soundHigh);
		soundMid = Xml::GetAttributeInterned(sound, "Mid", soundMid);
		soundLow = Xml::GetAttributeInterned(sound, "Low", soundLow);
		soundLowAdd = Xml::GetAttributeFloat(sound, "LowAdd", soundLowAdd);
		soundMidStart = Xml::GetAttributeFloat(sound, "MidStart", soundMidStart);
		soundHighStart = Xml::GetAttributeFloat(sound, "HighStart", soundHighStart);
	}
}
