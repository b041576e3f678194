#pragma once

#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class GameWorld;
	class PlayerComponent;
	class SimulatorCollection;
	struct CameraLimit;
	struct UpdateContext;
	struct UserInput;

	// A point another part of the game wants the camera on, for one update.
	struct CameraTargetRequest
	{
		// Already kept out of the camera limits.
		fpVector2 position{0.0f, 0.0f};
		// Multiplies the pan speed; exactly 1 also caps the pan's time.
		float speed = 1.0f;
		int32_t priority = 0;
		bool instant = false;
		// A MathTools::InterpolationMethodEnum value.
		int32_t easing = 0;
	};

	// A pan of the camera from where it stood towards a target.
	struct CameraTransition
	{
		bool started = false;
		// Speed factor other than 1: the pan may take longer than the cap.
		bool uncapped = false;
		fpVector2 source{0.0f, 0.0f};
		fpVector2 target{0.0f, 0.0f};
		float sourceZoom = 1.0f;
		float targetZoom = 1.0f;
		float elapsed = 0.0f;
		float duration = 0.0f;
		float panSpeed = 0.0f;
		int32_t easing = 0;
	};

	// Places the level's view: follows the player with a soft dead zone inside
	// a hard one, blends towards a focus, pans to targets other parts request
	// by priority, keeps the view in front of the level's camera limits, sets
	// the zoom and field of view, and records each update's view for drawing.
	// It writes the level state's camera and camera views and draws nothing.
	// The calls that the collection and the game make are virtual so that
	// tests can put recording stand-ins in its place.
	class CameraSimulator
	{
	public:
		CameraSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~CameraSimulator();
		CameraSimulator(const CameraSimulator&) = delete;
		CameraSimulator& operator=(const CameraSimulator&) = delete;

		// time is the game's step after time effects (0 while paused),
		// unscaledTime the real one, which the glide after a limit change uses.
		virtual void Update(const UpdateContext& time, const UpdateContext& unscaledTime);
		// The first view, handed over before every update: its fill rectangle
		// is the camera's viewport, its margin rectangle the screen rectangle.
		// A change of either recomputes the view and starts the next recorded
		// view without motion.
		virtual void SetViewport(const Viewport& view);
		// Posts a camera target for this update only (a caller that wants the
		// camera keeps asking); returns the seconds the camera has rested on
		// the point, 0 while it is elsewhere.
		virtual float RequestTarget(
			const fpVector2& position, int32_t priority, bool instant, float speed, int32_t easing);
		// A transition runs, the camera rests on a target or requests wait.
		virtual bool IsTargetActive() const;
		// Offered input only while zoomBiasTest is on: steps the zoom-bias
		// offset by 0.025. Never takes the input.
		virtual bool HandleDebugInput(UserInput& input);

		// Negative parameters take the game constants' values. An entity focus
		// is kept against another entity until it is cleared.
		void SetFocus(float maxDistance, uint32_t entity, float amount, float interpolationTime, float focusZoom);
		void SetFocusPoint(
			const fpVector2& point, float maxDistance, float amount, float interpolationTime, float focusZoom);
		void ClearFocus();
		// The first limit of that exact name.
		void SetLimitEnabled(const char* name, bool enabled);
		// The point moved out of the limits the view would stand behind there;
		// changes nothing.
		fpVector2 ClampToLimits(const fpVector2& point) const;
		// Jumps onto the new player; limits it already stands behind stay
		// inactive until the view has left them.
		void OnPlayerAdded(PlayerComponent& player);
		bool IsSmallScreen() const;

		// The zoom-bias test switch: only while it is on does the camera see
		// input (its debug zoom).
		uint8_t zoomBiasTest = 0;

		SimulatorCollection& collection;
		GameWorld& world;

		// Seconds the camera stays put after a script target, and that hold's
		// priority (INT_MIN while none); the script node writes both.
		float holdTime = 0.0f;
		int32_t holdPriority = INT_MIN;
		float timeAtTarget = 0.0f;
		float requestSpeed = 0.0f;
		std::unique_ptr<CameraTransition> transition;
		// Read by the conversations, which post only when they outrank them.
		std::vector<CameraTargetRequest> requests;
		uint32_t focusEntity = 0;
		fpVector2 focusPoint{0.0f, 0.0f};
		float focusMaxDistance = 0.0f;
		float focusAmount = 0.0f;
		float focusInterpolationTime = 0.0f;
		float focusProgress = 0.0f;
		// The small-screen zoom at full focus; 0 or less: none.
		float focusZoom = 0.0f;
		fpVector2 lastFocusPoint{0.0f, 0.0f};

		// The program-wide debug offset of the zoom bias, in [-0.95, 6].
		static float zoomBiasOffset;

	private:
		bool UpdateTargetCamera(float dt);
		void StartTransition(const fpVector2& target, float speed, int32_t easing);
		bool StepTransition(const fpVector2& desired, float dt);
		const CameraTargetRequest& FindBestRequest(const fpVector2& desired) const;
		fpVector2 ComputeFollowTarget(float dt);
		void UpdateSoftFollow(float dt);
		void ApplyPosition(const fpVector2& desired, const fpVector2& reference);
		void UpdateFieldOfView();
		// The player's or another entity's centre with its visual offset;
		// false when the entity is gone.
		bool EntityCentre(uint32_t entity, fpVector2& centre) const;
		fpRect ViewRectAt(const fpVector2& centre) const;
		bool IsBehind(const CameraLimit& limit, const fpRect& view, const fpVector2& reference) const;
		bool Applies(const CameraLimit& limit) const;
		static void Push(const CameraLimit& limit, fpRect& view, const fpVector2& push);

		// The first view as last handed over.
		Viewport primary_;
		std::vector<EventConnection> connections_;
	};
}
