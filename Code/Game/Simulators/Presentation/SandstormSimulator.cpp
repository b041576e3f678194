/*
 * Turns where the player stands in a storm into one intensity and passes it on to wind, overlay,
 * particles and sound. Update hands each storm to UpdateStorm, which places the player across the
 * area, picks up to two overlapping zones, samples their timelines and writes the results to the
 * components the storm points at. The storm component keeps its clock, the overlay amount and the
 * mid and high volumes between updates, so these ease towards their targets. SampleTimeline and
 * BorderFactor are plain functions of their arguments, and DrawInfo shows the values just worked
 * out without changing the storm.
 */
#include "Game/Simulators/Presentation/SandstormSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/SandstormComponent.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Entities/TextureOverlayComponent.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/Presentation/ScreenParticleEffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace vek
{
	namespace
	{
		// The definition gives area sizes and fade borders in tiles; this turns them into world
		// units.
		constexpr float TileSize = 120.0f;

		float Lerp(float a, float b, float f) { return a + (b - a) * f; }
		float Saturate(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

		// How far past a start intensity a loop has risen, 0 to 1.
		float Above(float intensity, float start)
		{
			if (start >= 1.0f)
				return 1.0f;
			// For example, a start of 0.6 and an intensity of 0.9 give 0.3 / 0.4 = 0.75. Below the
			// start the result is 0.
			return std::clamp(Saturate(intensity - start) / (1.0f - start), 0.0f, 1.0f);
		}

		// What a zone gives at this point and time; all 0 without its timeline.
		struct ZoneValues
		{
			float intensity = 0.0f;
			float particleSample = 0.0f;
			// Tells a missing timeline from one that is at 0 just now: without a timeline the
			// zone's scales and adds are left out too.
			bool found = false;
		};

		// Reads the same timeline twice: at t0 for the intensity and at t1 for the particles.
		ZoneValues Sample(const SandstormComponentDefinition& definition, const SandstormComponentDefinition::Zone& zone,
			double t0, double t1)
		{
			const auto found = definition.timelines.find(zone.timeline);
			if (found == definition.timelines.end())
				return {};
			return {SandstormSimulator::SampleTimeline(found->second, zone.timelineScale, t0),
				SandstormSimulator::SampleTimeline(found->second, zone.timelineScale, t1), true};
		}

		std::string Fixed(float value, int decimals)
		{
			char text[32];
			// A longer number is cut to fit the buffer, not written past its end.
			std::snprintf(text, sizeof text, "%.*f", decimals, double(value));
			return text;
		}

		// The debug drawing's layout, in world units around the player.
		constexpr float InfoRise = 200.0f;
		constexpr float LineHeight = 30.0f;
		constexpr float CurveWidth = 400.0f;
		constexpr float CurveHeight = 150.0f;
		// 100 steps of 0.02 seconds cover two seconds, so step 50 is the current time. DrawInfo
		// starts one second back, and its mark in the middle fits only while the two constants
		// multiply to 2.
		constexpr int32_t CurveSteps = 100;
		constexpr double CurveStep = 0.02;
		constexpr Color32 TextColour{0xFF, 0xFF, 0xFF, 0xFF};
		constexpr Color32 ZoneColours[2] = {{0xFF, 0xC0, 0x40, 0xFF}, {0x40, 0xC0, 0xFF, 0xFF}};
		constexpr Color32 NowColour{0xFF, 0x30, 0x30, 0xFF};
	}

	SandstormSimulator::SandstormSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		(void)DebugSwitchKey(DebugSwitchKey::Toggle, "showSandstormInfo", "game debug");
	}

	// Finds the points on either side of the looped time and interpolates between them; the points
	// must be in ascending time. With a duration of 10, a scale of 1 and points (2, 0.0) and (6,
	// 1.0), time 14 loops to 4, halfway between them, and gives 0.5.
	float SandstormSimulator::SampleTimeline(const SandstormComponentDefinition::Timeline& timeline, float s, double t)
	{
		const auto& points = timeline.points;
		if (points.empty())
			return 0.0f;
		const double period = static_cast<double>(timeline.duration) * s;
		// A timeline without length (or scaled to none) holds its first value;
		// looping over nothing would divide by zero.
		if (!(period > 0.0))
			return points.front().intensity;
		// fmod keeps the sign of t, and DrawInfo asks for times before 0 during a storm's first
		// second. With a period of 10, -1 becomes 9.
		double u = std::fmod(t, period);
		if (u < 0.0)
			u += period;
		// A tiny negative remainder plus the period can round to the period itself; this keeps u
		// below it.
		if (u >= period)
			u = 0.0;
		// These ends hold when no point lies on that side of u: before the first point the value
		// starts from the last one's, and after the last point it heads for the first one's at the
		// end of the period.
		double beginTime = 0.0;
		float beginValue = points.back().intensity;
		double endTime = period;
		float endValue = points.front().intensity;
		for (const auto& point : points)
		{
			const double o = static_cast<double>(point.time) * s;
			// A point exactly at u counts as passed, so the value there is the point's own.
			if (o <= u)
			{
				beginTime = o;
				beginValue = point.intensity;
				continue;
			}
			endTime = o;
			endValue = point.intensity;
			break;
		}
		const double span = endTime - beginTime;
		const float f = span > 0.0 ? static_cast<float>((u - beginTime) / span) : 1.0f;
		return beginValue + (endValue - beginValue) * MathTools::Interpolate(MathTools::Linear, f);
	}

	// Measures how far the point lies past each edge as a share of the border, takes the larger of
	// the two axes and eases it with a smoothstep. With a border of 240 on both axes, a point 60
	// past the right edge has f = 0.25 and g = 0.75, which gives about 0.84.
	float SandstormSimulator::BorderFactor(const fpRect& area, fpVector2 border, fpVector2 point)
	{
		// Without a border there is nothing to fade over. UpdateStorm has by then turned away
		// points outside the area, so 1 is right for those that remain.
		if (border.x == 0.0f && border.y == 0.0f)
			return 1.0f;
		const fpVector2 centre = area.Center();
		const float fx = border.x > 0.0f ? (std::fabs(point.x - centre.x) - area.width * 0.5f) / border.x : 1.0f;
		const float fy = border.y > 0.0f ? (std::fabs(point.y - centre.y) - area.height * 0.5f) / border.y : 1.0f;
		const float f = std::max(fx, fy);
		// Negative means inside the edges on both axes.
		if (f < 0.0f)
			return 1.0f;
		const float g = 1.0f - std::min(f, 1.0f);
		return 3.0f * g * g - 2.0f * g * g * g;
	}

	void SandstormSimulator::Update(const UpdateContext& time)
	{
		LevelState& level = world.levelState;
		// Storms blow around the player; without one there is nowhere to be.
		const Entity* player = level.playerId ? level.entitySystem.GetComponent<Entity>(level.playerId) : nullptr;
		if (player == nullptr)
			return;
		const fpVector2 position = player->position;
		const ComponentListHandle storms = level.entitySystem.GetAll<SandstormComponent>();
		for (const ComponentList::Entry& entry : *storms)
			UpdateStorm(entry.Get<SandstormComponent>(), position, time.timeStep);
	}

	// The order matters: the clock and the wind come first because they apply even when the player
	// is outside, then the area test may end the update, and only after it are the storm's outputs
	// computed.
	void SandstormSimulator::UpdateStorm(SandstormComponent& storm, fpVector2 p, float dt)
	{
		const SandstormComponentDefinition* definition = storm.definition;
		Entity* entity = storm.owner;
		if (definition == nullptr || entity == nullptr)
			return;
		// The clock runs on while the player is away, so a storm is not found at the point of its
		// timeline where it was left.
		storm.stormTime += dt;
		// Cleared before the area test, so a storm the player has left stops blowing; it is set
		// again below only for a player inside.
		if (storm.forceGenerator)
			storm.forceGenerator->strength = 0.0f;

		// The area is centred on the middle of the entity's bounds, which are relative to its
		// position.
		const fpVector2 centre = entity->position + entity->bounds.Center();
		const float w = definition->areaSize.x * TileSize;
		const float h = definition->areaSize.y * TileSize;
		const fpRect area{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
		const fpVector2 border{definition->areaFadeBorder.x * TileSize, definition->areaFadeBorder.y * TileSize};
		// An area 10 tiles wide with a border of 2 tiles is 1200 units across, and 1680 with the
		// border on both sides.
		const fpRect outer{area.x - border.x, area.y - border.y, area.width + 2.0f * border.x,
			area.height + 2.0f * border.y};

		ScreenParticleEffectComponent* particles = storm.screenParticleEffect;
		// The left and top edges belong to the area, the right and bottom ones do not.
		const bool inside =
			outer.x <= p.x && p.x < outer.x + outer.width && outer.y <= p.y && p.y < outer.y + outer.height;
		if (!inside)
		{
			if (storm.textureOverlay)
				storm.textureOverlay->visible = false;
			// The emitters are stopped only on the update in which the player leaves. The effect
			// itself is kept, so coming back can restart it.
			if (particles && particles->active)
			{
				particles->active = false;
				if (particles->effect)
					particles->effect->SetEmittersStopped(true);
			}
			// The smoothed overlay amount and volumes keep their last values, and a return eases
			// on from there.
			return;
		}

		StormReading reading;
		const float borderFactor = BorderFactor(area, border, p);
		// 0 at the area's left edge and 1 at its right; in the border band it stays at the nearer
		// end. 300 units into a width of 1200 is 0.25.
		const float traversal = w > 0.0f ? std::clamp((p.x - area.x) / w, 0.0f, 1.0f) : 1.0f;

		const SandstormComponentDefinition::Zone* zones[2] = {nullptr, nullptr};
		int matched = 0;
		// Both ends of a zone count as inside. The first two matches in definition order are used
		// and a third is ignored, which also keeps the writes within the array. The crossfade
		// below expects the left zone to be listed first.
		for (const auto& zone : definition->zones)
		{
			if (zone.start <= traversal && traversal <= zone.end)
				zones[matched++] = &zone;
			if (matched == 2)
				break;
		}
		const double t0 = storm.stormTime;
		// With a positive offset the particles already show the value the intensity reaches that
		// much later.
		const double t1 = definition->sandEffectTimeOffset + storm.stormTime;

		// These stay 0 when no zone matches or a timeline is missing. The smoothed overlay and
		// volumes then sink gradually instead of cutting off.
		float intensity = 0.0f, particle = 0.0f, overlay = 0.0f;
		float lowScale = 0.0f, midScale = 0.0f, highScale = 0.0f;
		if (matched == 2)
		{
			const auto& g = *zones[0];
			const auto& hz = *zones[1];
			const ZoneValues a = Sample(*definition, g, t0, t1);
			const ZoneValues b = Sample(*definition, hz, t0, t1);
			// If either timeline is missing, neither zone counts.
			if (a.found && b.found)
			{
				// The zones overlap from the second one's start to the first one's end. Zones 0 to
				// 0.6 and 0.4 to 1 share 0.2, so a traversal of 0.45 gives a crossfade of 0.25.
				// Zones that only touch have no length to divide by, and the second one wins.
				const float length = g.end - hz.start;
				const float crossfade = length > 0.0f ? (traversal - hz.start) / length : 1.0f;
				reading.crossfade = crossfade;
				intensity = Lerp(a.intensity, b.intensity, crossfade);
				particle = Lerp(a.particleSample, b.particleSample, crossfade) *
							   Lerp(g.particleScale, hz.particleScale, crossfade) +
						   Lerp(g.particleAdd, hz.particleAdd, crossfade);
				overlay = Lerp(g.overlayScale, hz.overlayScale, crossfade) * intensity +
						  Lerp(g.overlayAdd, hz.overlayAdd, crossfade);
				lowScale = Lerp(g.lowScale, hz.lowScale, crossfade);
				midScale = Lerp(g.midScale, hz.midScale, crossfade);
				highScale = Lerp(g.highScale, hz.highScale, crossfade);
			}
		}
		else if (matched == 1)
		{
			const auto& g = *zones[0];
			const ZoneValues a = Sample(*definition, g, t0, t1);
			if (a.found)
			{
				intensity = a.intensity;
				particle = a.particleSample * g.particleScale + g.particleAdd;
				overlay = g.overlayScale * intensity + g.overlayAdd;
				lowScale = g.lowScale;
				midScale = g.midScale;
				highScale = g.highScale;
			}
		}

		if (storm.forceGenerator)
			storm.forceGenerator->strength = intensity;

		// The power makes the easing independent of the step length: after one second 0.4 of the
		// gap is left, whether it took one update or many. A step of 0.5 closes about 0.37 of it.
		const float k1 = 1.0f - std::pow(0.4f, dt);
		storm.overlayAmount += (overlay - storm.overlayAmount) * k1;
		// The add and the clamp apply to the result only; the stored amount stays as smoothed.
		const float strength = Saturate(definition->sandEffectOverlayAdd + storm.overlayAmount);
		if (TextureOverlayComponent* texture = storm.textureOverlay)
		{
			texture->visible = true;
			texture->alpha = strength * borderFactor;
			const float scroll = dt * definition->sandEffectOverlayScrollMaxSpeed * strength * borderFactor;
			texture->scrollOffset.x += scroll * entity->direction.x;
			texture->scrollOffset.y += scroll * entity->direction.y;
		}

		const float amount = Saturate(definition->sandEffectParticleAdd + particle);
		if (particles)
		{
			// An existing effect is restarted directly; without one, SetActive has to make it.
			// That can fail, so the effect is tested again before its emission is set.
			if (!particles->active)
			{
				if (particles->effect)
				{
					particles->active = true;
					particles->effect->SetEmittersStopped(false);
				}
				else
					collection.GetScreenParticleEffectSimulator().SetActive(*particles, true);
			}
			// The effect's emission follows the storm's particle amount.
			if (particles->effect)
				particles->effect->GetState().emissionTimeScale = amount * borderFactor;
		}

		// The low loop follows the intensity at once and is not stored, while mid and high are
		// smoothed below.
		const float low = Saturate(definition->soundLowAdd + intensity) * borderFactor * lowScale;
		const float mid = midScale * borderFactor * Above(intensity, definition->soundMidStart);
		const float high = highScale * borderFactor * Above(intensity, definition->soundHighStart);
		// As with the overlay, but quicker: 0.2 of the gap is left after one second.
		const float k2 = 1.0f - std::pow(0.2f, dt);
		storm.midVolume += (mid - storm.midVolume) * k2;
		storm.highVolume += (high - storm.highVolume) * k2;
		AudioSimulator& audio = collection.GetAudioSimulator();
		const EntityId playerId = world.levelState.playerId;
		audio.PlayLoop(playerId, definition->soundMid, 1.0f, storm.midVolume);
		audio.PlayLoop(playerId, definition->soundHigh, 1.0f, storm.highVolume);
		audio.PlayLoop(playerId, definition->soundLow, 1.0f, low);

		collection.GetEntitySimulator().ForceUpdate(*entity);

		// DrawInfo fetches the debug draw without a test of its own, so it must be known to exist
		// here.
		if (showSandstormInfo && HasDebugDraw())
		{
			reading.zones[0] = zones[0];
			reading.zones[1] = zones[1];
			reading.zoneCount = matched;
			reading.intensity = intensity;
			reading.low = low;
			reading.traversal = traversal;
			reading.border = borderFactor;
			DrawInfo(storm, reading, p);
		}
	}

	// Relies on UpdateStorm for a definition that is not null. The text position moves down line
	// by line as y grows, while the curves are drawn upwards from their origin.
	void SandstormSimulator::DrawInfo(const SandstormComponent& storm, const StormReading& reading, fpVector2 p) const
	{
		const SandstormComponentDefinition& definition = *storm.definition;
		DebugDraw& draw = GetDebugDraw();
		fpVector2 at{p.x, p.y - InfoRise};

		std::string headline = "Sandstorm intensity: " + Fixed(reading.intensity, 3);
		if (reading.zoneCount == 2)
			headline += "\n Crossfade: " + Fixed(reading.crossfade, 3);
		draw.AddText(at, headline, 0.0f, TextColour);
		// The crossfade adds a second line to the headline, so the next text starts one line
		// lower.
		at.y += LineHeight * (reading.zoneCount == 2 ? 2.0f : 1.0f);

		// The active timelines over a second either side of now, above the
		// text, with a mark at the current time.
		const fpVector2 origin{p.x - CurveWidth * 0.5f, p.y - InfoRise - LineHeight};
		for (int32_t z = 0; z < reading.zoneCount; ++z)
		{
			const auto& zone = *reading.zones[z];
			const auto found = definition.timelines.find(zone.timeline);
			if (found == definition.timelines.end())
				continue;
			fpVector2 last;
			for (int32_t i = 0; i <= CurveSteps; ++i)
			{
				const double t = storm.stormTime - 1.0 + CurveStep * i;
				const float value = SampleTimeline(found->second, zone.timelineScale, t);
				// An intensity of 1 lies 150 units above the origin.
				const fpVector2 point{origin.x + CurveWidth * float(i) / float(CurveSteps), origin.y - value * CurveHeight};
				if (i > 0)
					draw.AddLine(last, point, 0.0f, ZoneColours[z]);
				last = point;
			}
		}
		draw.AddLine({p.x, origin.y}, {p.x, origin.y - CurveHeight}, 0.0f, NowColour);

		// Every zone, the ones in use among them, in alternating colours.
		for (std::size_t i = 0; i < definition.zones.size(); ++i)
		{
			const auto& zone = definition.zones[i];
			draw.AddText(at,
				"Zone " + std::to_string(i) + ": " + Fixed(zone.start, 2) + " - " + Fixed(zone.end, 2) + " " +
					std::string(zone.timeline.c_str()),
				0.0f, ZoneColours[i % 2]);
			at.y += LineHeight;
		}

		// Mid and high are the smoothed volumes kept in the storm; low comes from the reading
		// because the storm does not store it.
		const std::string lines[] = {
			"Low Intensity Sound volume multiplier: " + Fixed(reading.low, 2),
			"Mid Intensity Sound volume multiplier: " + Fixed(storm.midVolume, 2),
			"Hi Intensity Sound volume multiplier: " + Fixed(storm.highVolume, 2),
			"Traversal: " + Fixed(reading.traversal, 2) + " Border: " + Fixed(reading.border, 2),
		};
		for (const std::string& line : lines)
		{
			draw.AddText(at, line, 0.0f, TextColour);
			at.y += LineHeight;
		}
	}
}
