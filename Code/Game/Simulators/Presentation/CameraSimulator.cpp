/*
 * Moves the level camera once per update: a requested target or hold takes it first, and otherwise
 * a soft follow of the player, blended towards a focus, places it. Callers post requests and focus
 * before Update, which picks one request, empties the list and pans. The soft follow ends in
 * ApplyPosition, which pushes the view out of the level's limits and carries a decaying offset
 * over sudden changes. The limits' crossed, released and changed marks, the focus progress and the
 * camera's extra offset live on between updates, so the order of the steps matters.
 */
#include "Game/Simulators/Presentation/CameraSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/CastedEntityEvent.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Sequences/SequenceConversation.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	float CameraSimulator::zoomBiasOffset = 0.0f;

	namespace
	{
		// ApplyPosition pushes for a limit with this flag without asking whether the view touches
		// it or stands behind it, so it does not mark such a limit as crossed.
		constexpr int32_t LimitHard = 0x1;
		constexpr int32_t LimitSoftEnds = 0x2;
		constexpr int32_t LimitSmallScreenOnly = 0x4;
		// Within this of a point on both axes the camera counts as there.
		constexpr float TargetTolerance = 0.01f;

		// Looked up at each call, so replaced constants take effect at once; the defaults serve
		// while none are set.
		const Constants& Tuning()
		{
			static const Constants defaults;
			return Constants::Current ? *Constants::Current : defaults;
		}

		bool Near(const fpVector2& a, const fpVector2& b, float tolerance)
		{
			return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
		}

		float Length(const fpVector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

		float SmoothStep(float t) { return MathTools::Interpolate(MathTools::SmoothStep, t); }

		// Overshoot of a target beyond a zone's span on one axis: positive past
		// its far side, negative before its near side, else 0.
		float Overshoot(float target, float zoneStart, float zoneSize)
		{
			// With a zone from 100 of size 50, a target at 170 gives 20, one at 90 gives -10 and
			// one at 130 gives 0.
			float o = target - zoneStart;
			if (o > 0.0f)
				o = std::max(o - zoneSize, 0.0f);
			return o;
		}

		// How urgently one axis must catch up: the overshoot over the room
		// between the soft and the hard zone on that side.
		float Urgency(float overshoot, float roomAfter, float roomBefore)
		{
			// An overshoot of 30 with 60 units of room gives 0.5. A side without room gives 0
			// instead of a division by zero. The result can exceed 1; UpdateSoftFollow scales the
			// pair down.
			float a = 0.0f;
			if (overshoot > 0.0f && roomAfter > 0.0f)
				a = overshoot / roomAfter;
			if (overshoot < 0.0f && roomBefore > 0.0f)
				a = std::max(a, -overshoot / roomBefore);
			return std::max(a, 0.0f);
		}
	}

	CameraSimulator::CameraSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// Declared for a debug front end; each reads as off.
		for (const char* name : {"zoom", "disableCameraLimits", "testNXZoomBias"})
			(void)DebugSwitchKey(DebugSwitchKey::Toggle, name, "game debug");
		(void)DebugSwitchKey(DebugSwitchKey::Toggle, "disableSoftPlayerCamera", "game cheats");
		connections_.push_back(world.levelState.entitySystem.GetSlot<PlayerComponent>().added.Connect(
			CastedEntityEvent<PlayerComponent>::Call(*this, &CameraSimulator::OnPlayerAdded)));
	}

	CameraSimulator::~CameraSimulator() = default;

	void CameraSimulator::Update(const UpdateContext& time, const UpdateContext& unscaledTime)
	{
		CameraView& camera = world.levelState.camera;
		const Constants& constants = Tuning();
		const float dt = time.timeStep;
		const float dtRaw = unscaledTime.timeStep;

		// focusProgress is still the value from the previous update, as ComputeFollowTarget
		// advances it further down. A focusZoom of 1.5 with an eased progress of 0.5 gives 1.25.
		camera.zoom = 1.0f;
		if (focusProgress > 0.0f && focusZoom > 0.0f && IsSmallScreen())
			camera.zoom = (focusZoom - 1.0f) * SmoothStep(focusProgress) + 1.0f;

		const float bias = constants.zoomBias + (zoomBiasTest ? zoomBiasOffset : 0.0f);
		if (bias != camera.zoomOffset)
		{
			// The stored bias doubles as the memory of the last value, so the transform and the
			// snap mark are touched here just when the constants or the debug offset change it.
			camera.zoomOffset = bias;
			camera.UpdateTransform();
			world.levelState.cameraViews.snapMark = -2;
		}
		else if (camera.offset.x != 0.0f || camera.offset.y != 0.0f)
			camera.UpdateTransform();

		if (camera.extra[0] != 0.0f || camera.extra[1] != 0.0f)
		{
			// 0.92 of itself every sixtieth of a second of real time, paused
			// or not.
			const float f = dtRaw == 0.0f ? 1.0f : std::pow(std::pow(0.92f, 60.0f), dtRaw);
			// The exponent makes the glide independent of the frame rate: an offset of 10 falls to
			// 9.2 after 1/60 s and to about 8.46 after 1/30 s.
			camera.extra[0] *= f;
			camera.extra[1] *= f;
			// Ends the geometric tail, which would otherwise shrink for a long time without
			// reaching zero.
			if (std::fabs(camera.extra[0]) + std::fabs(camera.extra[1]) < 0.01f)
				camera.extra[0] = camera.extra[1] = 0.0f;
		}

		// A true result means that a hold, a request or a pan owns the camera; the soft follow
		// must then stay out, or it would pull the camera back to the player.
		if (!UpdateTargetCamera(dt))
			UpdateSoftFollow(dt);

		// Comes after the position step so that the recorded view and the view focus belong to
		// this update and not to the previous one.
		UpdateFieldOfView();
		const fpRect& visible = camera.visibleWorldRect;
		world.levelState.UpdateCameraViews(
			{{visible.x, visible.y}, {visible.width, visible.height}, camera.fieldOfView});
		// The minimap centres on what the camera centres on.
		world.levelState.viewFocus = camera.position;
	}

	void CameraSimulator::SetViewport(const Viewport& view)
	{
		CameraView& camera = world.levelState.camera;
		// Stored before the early return because the scaling mode, letterbox flag and virtual size
		// are read elsewhere and can change while both rectangles stay the same.
		primary_ = view;
		if (camera.viewport == view.fillRect && camera.outputRect == view.marginRect)
			return;
		camera.viewport = view.fillRect;
		camera.outputRect = view.marginRect;
		camera.UpdateTransform();
		world.levelState.cameraViews.snapMark = -2;
	}

	float CameraSimulator::RequestTarget(
		const fpVector2& position, int32_t priority, bool instant, float speed, int32_t easing)
	{
		CameraTargetRequest& request = requests.emplace_back();
		request.position = ClampToLimits(position);
		request.priority = priority;
		request.instant = instant;
		request.speed = speed;
		request.easing = easing;
		// A request that outranks the hold ends it at once; one of equal priority waits until the
		// hold runs out.
		if (priority > holdPriority)
		{
			holdPriority = INT_MIN;
			holdTime = 0.0f;
		}
		// Compares the clamped point, not the one passed in, so a target behind a limit still
		// counts as reached when the camera stands as close as the limits let it.
		return Near(request.position, world.levelState.camera.position, TargetTolerance) ? timeAtTarget : 0.0f;
	}

	bool CameraSimulator::IsTargetActive() const
	{
		return transition != nullptr || timeAtTarget > 0.0f || !requests.empty();
	}

	bool CameraSimulator::HandleDebugInput(UserInput& input)
	{
		const float v = input.wheel;
		if (v != 0.0f)
		{
			// Just the wheel's sign counts: a value of 0.5 and one of 5 both move the offset by
			// 0.025.
			zoomBiasOffset = std::clamp(zoomBiasOffset + (v > 0.0f ? 0.025f : -0.025f), -0.95f, 6.0f);
			VEK_LOG_INFO("new zoombias offset=" << zoomBiasOffset);
		}
		return false;
	}

	void CameraSimulator::SetFocus(
		float maxDistance, uint32_t entity, float amount, float interpolationTime, float zoom)
	{
		// Also refuses a repeated call for the entity already in focus, so its parameters stay as
		// first set. Entity 0 passes, drops the entity focus and falls back to the stored point.
		if (entity != 0 && focusEntity != 0)
			return;
		focusEntity = entity;
		SetFocusPoint(focusPoint, maxDistance, amount, interpolationTime, zoom);
	}

	void CameraSimulator::SetFocusPoint(
		const fpVector2& point, float maxDistance, float amount, float interpolationTime, float zoom)
	{
		const Constants::Camera& tuning = Tuning().camera;
		focusPoint = point;
		// Zero is a real value here and does not select the constant; an interpolation time of 0
		// makes the focus switch without a blend.
		focusMaxDistance = maxDistance < 0.0f ? tuning.focusMaxDistance : maxDistance;
		focusAmount = amount < 0.0f ? tuning.focusAmount : amount;
		focusInterpolationTime = interpolationTime < 0.0f ? tuning.focusInterpolationTime : interpolationTime;
		focusZoom = zoom;
	}

	void CameraSimulator::ClearFocus()
	{
		// The point (0, 0) stands for no focus point. focusProgress and lastFocusPoint are kept,
		// so the view eases out from the old focus instead of jumping.
		focusEntity = 0;
		focusPoint = {0.0f, 0.0f};
	}

	void CameraSimulator::SetLimitEnabled(const char* name, bool enabled)
	{
		for (CameraLimit& limit : world.levelState.level.cameraLimits)
		{
			if (limit.name != name)
				continue;
			if ((limit.enabled != 0) != enabled)
			{
				limit.enabled = enabled ? 1 : 0;
				// Set on a real switch alone; ApplyPosition takes it as the cue to glide to the
				// new view, so repeated calls with the same state start no new glide.
				limit.changed = 1;
			}
			return;
		}
	}

	bool CameraSimulator::IsSmallScreen() const
	{
		const Constants& constants = Tuning();
		if (constants.smallScreen)
			return true;
		if (constants.smallScreenAboveAspectRatio <= 0.0f)
			return false;
		const fpRect& viewport = world.levelState.camera.viewport;
		// A viewport without height counts as aspect 0, which stays below the positive threshold.
		// With a threshold of 2, a 2400 by 1080 viewport (about 2.22) is small unless it is
		// letterboxed.
		const float aspect = viewport.height > 0.0f ? viewport.width / viewport.height : 0.0f;
		return aspect >= constants.smallScreenAboveAspectRatio && primary_.scalingMode != Viewport::Letterbox;
	}

	// Returns true when it has dealt with the camera for this update, false when the soft follow
	// should. Without requests it pans back to the player; with them it jumps, rests or pans to
	// the best one.
	bool CameraSimulator::UpdateTargetCamera(float dt)
	{
		holdTime -= dt;
		if (holdTime > 0.0f)
			return true;
		holdTime = 0.0f;

		CameraView& camera = world.levelState.camera;
		fpVector2 desired = camera.position;
		if (requests.empty())
		{
			if (timeAtTarget > 0.0f)
			{
				// Released: pan back to the follow point, its focus blend at its end.
				timeAtTarget = 0.0f;
				// Passing the whole interpolation time as the step drives focusProgress to 1 or 0
				// in one go, so the pan ends where the follow will settle and not at a point
				// halfway through the blend.
				desired = ClampToLimits(ComputeFollowTarget(focusInterpolationTime));
				const float speed = requestSpeed;
				requestSpeed = 1.0f;
				StartTransition(desired, speed, MathTools::SmoothStep);
			}
			else if (transition)
				desired = ClampToLimits(ComputeFollowTarget(focusInterpolationTime));
			else
				return false;
			return StepTransition(desired, dt);
		}

		// During a pan, distance is measured from its target, so of two equally ranked requests
		// the one already being approached wins and the camera does not waver between them.
		if (transition)
			desired = transition->target;
		// Must be a copy: FindBestRequest returns a reference into requests, which is emptied two
		// lines below.
		const CameraTargetRequest pick = FindBestRequest(desired);
		desired = pick.position;
		requests.clear();
		requestSpeed = pick.speed;
		if (pick.instant)
		{
			camera.position = desired;
			camera.UpdateTransform();
			timeAtTarget += dt;
			transition.reset();
			return true;
		}
		if (Near(desired, camera.position, TargetTolerance))
		{
			timeAtTarget += dt;
			transition.reset();
			return true;
		}
		timeAtTarget = 0.0f;
		// A target that stays within the tolerance keeps the running pan; starting anew would
		// reset its elapsed time in each update.
		if (!transition || !Near(transition->target, desired, TargetTolerance))
			StartTransition(desired, pick.speed, pick.easing);
		return StepTransition(desired, dt);
	}

	void CameraSimulator::StartTransition(const fpVector2& target, float speed, int32_t easing)
	{
		// The new object is not started yet; source, duration and cap are worked out in the first
		// StepTransition, from where the camera stands then.
		transition = std::make_unique<CameraTransition>();
		transition->target = target;
		transition->panSpeed = Tuning().camera.panSpeed * speed;
		transition->easing = easing;
		transition->uncapped = speed != 1.0f;
	}

	bool CameraSimulator::StepTransition(const fpVector2& desired, float dt)
	{
		CameraView& camera = world.levelState.camera;
		CameraTransition& t = *transition;
		t.target = desired;
		if (!t.started)
		{
			t.started = true;
			t.source = camera.position;
			t.sourceZoom = camera.zoom;
			t.elapsed = 0.0f;
			// A distance of 600 at 300 units a second takes 2 s; with a cap of 1.5 s the pan is
			// shortened to that and runs faster.
			if (t.panSpeed > 0.0f)
				t.duration = Length(t.target - t.source) / t.panSpeed;
			else if (t.duration == 0.0f)
			{
				// A speed of 0 or less keeps the camera where it is.
				t.targetZoom = t.sourceZoom;
				t.target = t.source;
			}
			const float cap = Tuning().camera.panMaxTime;
			if (!t.uncapped && cap > 0.0f && t.duration > cap)
				t.duration = cap;
			VEK_LOG_INFO("Target camera activated. Source: " << t.source.x << ";" << t.source.y
														   << ", target: " << t.target.x << ";" << t.target.y);
		}
		t.elapsed = std::min(t.elapsed + dt, t.duration);
		if (t.duration > 0.0f)
		{
			// An easing number outside 0 to 11 yields 0, which leaves the camera at the source
			// until the time is up.
			const float e = t.easing >= 0 && t.easing <= 11
				? MathTools::Interpolate(static_cast<MathTools::InterpolationMethodEnum>(t.easing),
					  t.elapsed / t.duration)
				: 0.0f;
			camera.position = t.source + (t.target - t.source) * e;
			camera.extraScale = t.sourceZoom + (t.targetZoom - t.sourceZoom) * e;
		}
		else
		{
			camera.position = t.source;
			camera.extraScale = t.sourceZoom;
		}
		camera.UpdateTransform();
		// This frees the object that t refers to, so t must not be used after it.
		if (t.elapsed >= t.duration)
			transition.reset();
		return true;
	}

	const CameraTargetRequest& CameraSimulator::FindBestRequest(const fpVector2& desired) const
	{
		// Needs at least one request. Priority decides first, then the shorter distance; on a full
		// tie the earlier request stays. Squared distances are enough for comparing.
		const CameraTargetRequest* best = &requests.front();
		float bestDistance = (best->position - desired).LengthSquared();
		for (const CameraTargetRequest& request : requests)
		{
			const float distance = (request.position - desired).LengthSquared();
			if (request.priority > best->priority || (request.priority == best->priority && distance < bestDistance))
			{
				best = &request;
				bestDistance = distance;
			}
		}
		return *best;
	}

	bool CameraSimulator::EntityCentre(uint32_t id, fpVector2& centre) const
	{
		// On failure centre is left untouched, and ComputeFollowTarget relies on that to keep its
		// fallback. The bounds are relative to the entity's position.
		EntitySystem& system = world.levelState.entitySystem;
		const Entity* entity = id ? system.GetComponent<Entity>(id) : nullptr;
		if (!entity)
			return false;
		centre = entity->position + fpVector2{entity->bounds.x + entity->bounds.width * 0.5f,
										entity->bounds.y + entity->bounds.height * 0.5f};
		if (const auto* effect = entity->GetComponentIfPresent<VisualEffectComponent>())
			centre += effect->displacement;
		return true;
	}

	// Changes state: each call moves focusProgress by dt, up while a focus is in reach and down
	// otherwise. A focus entity that no longer exists is dropped here, which lets SetFocus accept
	// another.
	fpVector2 CameraSimulator::ComputeFollowTarget(float dt)
	{
		bool active = false;
		fpVector2 focus;
		if (focusEntity != 0)
		{
			if (EntityCentre(focusEntity, focus))
			{
				lastFocusPoint = focus;
				active = true;
			}
			else
				focusEntity = 0;
		}
		else if (focusPoint != fpVector2{0.0f, 0.0f})
		{
			lastFocusPoint = focusPoint;
			active = true;
		}

		// Without a player the camera's own position stands in, so the view stays put.
		fpVector2 player = world.levelState.camera.position;
		EntityCentre(world.levelState.playerId, player);

		// Uses the last known focus point even when none is active, so that fading out has a
		// direction to come back from.
		fpVector2 d = lastFocusPoint - player;
		if (active && Length(d) < focusMaxDistance)
		{
			focusProgress =
				focusInterpolationTime == 0.0f ? 1.0f : std::min(focusProgress + dt / focusInterpolationTime, 1.0f);
			const float designHeight = primary_.virtualSize.y;
			// Limits the vertical pull to one design height: with a height of 1080, a focus 1500
			// below counts as 1080 below.
			d.y = std::clamp(d.y, -designHeight, designHeight);
		}
		else
			focusProgress =
				focusInterpolationTime == 0.0f ? 0.0f : std::max(focusProgress - dt / focusInterpolationTime, 0.0f);
		if (focusProgress > 0.0f)
			return player + d * (focusAmount * SmoothStep(focusProgress));
		return player;
	}

	void CameraSimulator::UpdateSoftFollow(float dt)
	{
		const Constants::CameraBounds& bounds = Tuning().cameraBounds;
		const fpRect& soft = bounds.soft;
		const fpRect& hard = bounds.hard;
		CameraView& camera = world.levelState.camera;

		float k = 1.0f;
		for (const std::shared_ptr<Sequence>& sequence : world.levelState.activeSequences)
		{
			if (sequence->done)
				continue;
			// Only the first unfinished sequence runs.
			if (const auto* conversation = dynamic_cast<const SequenceConversation*>(sequence.get()))
				k = conversation->cameraFollow ? 1.0f : 4.0f;
			break;
		}
		// The factor of 4 speeds up both the focus blend and the catch-up: a step of 0.016 counts
		// as 0.064.
		const float step = dt * k;
		const fpVector2 t = ComputeFollowTarget(step);
		fpVector2 c = camera.position;

		// Both zones are given relative to the camera's centre, so adding c places them in the
		// world.
		const float ox = Overshoot(t.x, soft.x + c.x, soft.width);
		const float oy = Overshoot(t.y, soft.y + c.y, soft.height);
		float ax = Urgency(ox, hard.Right() - soft.Right(), soft.x - hard.x);
		float ay = Urgency(oy, hard.Bottom() - soft.Bottom(), soft.y - hard.y);
		const float a = ax * ax + ay * ay;
		// Keeps the combined urgency at 1 or less on diagonals: 1 on both axes becomes about 0.71
		// each.
		if (a > 1.0f)
		{
			const float length = std::sqrt(a);
			ax /= length;
			ay /= length;
		}
		// Even a slight overshoot gets a tenth of the soft speed; an urgency of 0.5 gives 0.55 of
		// it.
		const float vx = (ax * 0.9f + 0.1f) * bounds.softSpeed;
		const float vy = (ay * 0.9f + 0.1f) * bounds.softSpeed;

		if (ox != 0.0f || oy != 0.0f)
		{
			fpVector2 m{ox, oy};
			const float mLength = Length(m);
			// A cap of 0 or less would stop the camera for good; it means none.
			if (bounds.softCap > 0.0f && mLength > bounds.softCap)
				m *= bounds.softCap / mLength;
			fpVector2 move{std::clamp(vx * step, 0.0f, 1.0f) * m.x, std::clamp(vy * step, 0.0f, 1.0f) * m.y};
			// Moving by a fraction of the overshoot would slow to a crawl near the zone's edge, so
			// a nonzero move covers at least 20 units a second, but no more than the distance to
			// the target.
			const float least = std::min(20.0f * step, Length(t - c));
			const float moveLength = Length(move);
			if (moveLength > 0.0f && moveLength < least)
				move *= least / moveLength;
			c += move;
		}

		// Measured after the soft move, so just the remaining overshoot is added at once to bring
		// the target back inside the hard zone. While extraFlag is set, after a limit was crossed,
		// this jump is left out and the soft follow catches up alone, until the target is inside
		// again.
		const float hxo = Overshoot(t.x, hard.x + c.x, hard.width);
		const float hyo = Overshoot(t.y, hard.y + c.y, hard.height);
		if (!camera.extraFlag)
			c += fpVector2{hxo, hyo};
		else if (hxo == 0.0f && hyo == 0.0f)
			camera.extraFlag = 0;

		if (std::fabs(c.x - t.x) < 0.1f && std::fabs(c.y - t.y) < 0.1f)
			c = t;
		// The follow point goes along as the reference that decides on which side of a limit the
		// view belongs.
		ApplyPosition(c, t);
	}

	fpRect CameraSimulator::ViewRectAt(const fpVector2& centre) const
	{
		const CameraView& camera = world.levelState.camera;
		const float w = primary_.letterbox ? primary_.virtualSize.x : camera.visibleWorldRect.width;
		const float h = camera.visibleWorldRect.height;
		return {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
	}

	bool CameraSimulator::Applies(const CameraLimit& limit) const
	{
		return limit.enabled && (!(limit.flags & LimitSmallScreenOnly) || IsSmallScreen());
	}

	bool CameraSimulator::IsBehind(const CameraLimit& limit, const fpRect& r, const fpVector2& reference) const
	{
		// The reference point decides first. For a limit within a hair of horizontal or vertical,
		// the midpoints of two opposite view edges are tried as well; a slanted limit rests on the
		// reference alone.
		if (SegmentPenetrationDepth(limit.from, limit.to, reference) > 0.0f)
			return true;
		const fpVector2 d = limit.to - limit.from;
		const float length = Length(d);
		// A limit without length has no direction and would divide by zero below.
		if (length <= 0.0f)
			return false;
		const float nx = std::fabs(d.x / length);
		const float ny = std::fabs(d.y / length);
		const fpVector2 centre = r.Center();
		if (nx > 0.99999f)
			return SegmentPenetrationDepth(limit.from, limit.to, {r.x, centre.y}) > 0.0f ||
				SegmentPenetrationDepth(limit.from, limit.to, {r.Right(), centre.y}) > 0.0f;
		if (ny > 0.99999f)
			return SegmentPenetrationDepth(limit.from, limit.to, {centre.x, r.y}) > 0.0f ||
				SegmentPenetrationDepth(limit.from, limit.to, {centre.x, r.Bottom()}) > 0.0f;
		return false;
	}

	void CameraSimulator::Push(const CameraLimit& limit, fpRect& r, const fpVector2& p)
	{
		float f = 1.0f;
		if (limit.flags & LimitSoftEnds)
		{
			f = RectSegmentCoverage(r, limit.from, limit.to);
			if (f <= 0.0f)
				return;
		}
		// Full near the middle of the limit, fading out towards its ends.
		const float length = Length(p);
		// Needs a nonzero p, which both callers check. With a coverage of 0.75 and an extent of
		// 40, a push of 30 is shortened by 10 to 20; the shortening never exceeds the push, so it
		// cannot reverse it.
		const float shortening = std::min(length, (1.0f - f) * limit.extent);
		const fpVector2 move = p * ((length - shortening) / length);
		r.x += move.x;
		r.y += move.y;
	}

	void CameraSimulator::ApplyPosition(const fpVector2& desired, const fpVector2& reference)
	{
		CameraView& camera = world.levelState.camera;
		// The limits act in list order on this one rectangle, so a later limit sees the view as
		// the earlier ones have moved it.
		fpRect r = ViewRectAt(desired);
		bool changed = false;
		for (CameraLimit& limit : world.levelState.level.cameraLimits)
		{
			// Read and cleared before Applies, so that switching a limit off starts a glide too.
			changed |= limit.changed != 0;
			limit.changed = 0;
			if (!Applies(limit))
				continue;
			if (!(limit.flags & LimitHard))
			{
				if (!SegmentIntersectsRect(limit.from, limit.to, r))
				{
					limit.released = 0;
					continue;
				}
				if (IsBehind(limit, r, reference))
				{
					if (limit.crossed)
						continue;
					// While the view stays behind, later passes skip this limit; extraFlag tells
					// UpdateSoftFollow to hold back its hard catch-up.
					limit.crossed = 1;
					camera.extraFlag = 1;
				}
				else if (limit.crossed)
				{
					// Back in front, the limit is not enforced at once: it stays released until it
					// no longer touches or pushes the view, which avoids a sudden shove.
					limit.crossed = 0;
					limit.released = 1;
					changed = true;
					continue;
				}
			}
			const fpVector2 p = SegmentPushOut(r, limit.from, limit.to);
			const bool pushes = p.x != 0.0f || p.y != 0.0f;
			if (limit.released)
			{
				if (pushes)
					continue;
				limit.released = 0;
			}
			if (pushes)
				Push(limit, r, p);
		}

		const fpVector2 centre = r.Center();
		if (changed)
		{
			// Takes up the whole jump, so the camera stands still in this update and Update lets
			// the offset decay. From 100 to a new centre of 130, extra is -30; after 1/60 s it is
			// -27.6 and the camera stands at 102.4.
			camera.extra[0] = camera.position.x - centre.x;
			camera.extra[1] = camera.position.y - centre.y;
		}
		camera.position = centre + fpVector2{camera.extra[0], camera.extra[1]};
		camera.UpdateTransform();
	}

	fpVector2 CameraSimulator::ClampToLimits(const fpVector2& point) const
	{
		fpRect r = ViewRectAt(point);
		for (const CameraLimit& limit : world.levelState.level.cameraLimits)
		{
			// Skips limits that ApplyPosition currently ignores, so a requested point is not held
			// back by a limit the view has already passed.
			if (!Applies(limit) || limit.crossed || limit.released)
				continue;
			if (!(limit.flags & LimitHard) &&
				(!SegmentIntersectsRect(limit.from, limit.to, r) || IsBehind(limit, r, point)))
				continue;
			const fpVector2 p = SegmentPushOut(r, limit.from, limit.to);
			if (p.x != 0.0f || p.y != 0.0f)
				Push(limit, r, p);
		}
		return r.Center();
	}

	void CameraSimulator::UpdateFieldOfView()
	{
		CameraView& camera = world.levelState.camera;
		float fov = Tuning().camera.GetFieldOfViewRadians();
		const fpRect& viewport = camera.viewport;
		const float aspect = viewport.height > 0.0f ? viewport.width / viewport.height : 0.0f;
		// The threshold lies slightly above 16:9, so rounding in an exact 16:9 viewport does not
		// trigger the correction.
		if (aspect > 1.7777878f && !primary_.letterbox)
		{
			// Wider than 16:9: keep the horizontal angle a 16:9 screen has.
			const float horizontal = 2.0f * std::atan(std::tan(fov * 0.5f) * 1.7777778f);
			// For a half-angle tangent of 0.5 and an aspect of 2, the horizontal tangent is about
			// 0.889 and the new vertical one about 0.444.
			fov = 2.0f * std::atan(std::tan(horizontal * 0.5f) / aspect);
		}
		const float visibleHeight = camera.visibleWorldRect.height;
		// Scales the angle's tangent with the zoom: 540 visible units in a viewport 1080 high
		// halve it.
		if (viewport.height > 0.0f && std::fabs(viewport.height - visibleHeight) > 0.00001f)
			fov = 2.0f * std::atan(std::tan(fov * 0.5f) * visibleHeight / viewport.height);
		camera.fieldOfView = fov;
	}

	void CameraSimulator::OnPlayerAdded(PlayerComponent& player)
	{
		const Entity* entity = player.owner;
		fpVector2 c{0.0f, 0.0f};
		if (!entity || !EntityCentre(entity->GetEntityId(), c))
			return;
		// Must precede ApplyPosition, which would otherwise treat limits the player already stands
		// behind as newly crossed.
		for (CameraLimit& limit : world.levelState.level.cameraLimits)
			if (Applies(limit) && !(limit.flags & LimitHard))
				limit.crossed = SegmentPenetrationDepth(limit.from, limit.to, c) > 0.0f ? 1 : 0;
		ApplyPosition(c, c);
	}
}
