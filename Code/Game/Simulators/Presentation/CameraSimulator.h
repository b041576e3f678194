#pragma once

#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;
	struct UserInput;
	struct Viewport;

	// Moves the level's camera and keeps its view transform. Built with the collection
	// and the world, which it keeps; the calls that the collection and the game make
	// are virtual and change nothing until the simulation itself is written, so that
	// tests can put recording stand-ins in its place.
	class CameraSimulator
	{
	public:
		CameraSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~CameraSimulator() = default;
		CameraSimulator(const CameraSimulator&) = delete;
		CameraSimulator& operator=(const CameraSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/, const UpdateContext& /*unscaledTime*/) {}
		// The first view's rectangles, handed over before every update; a change
		// recomputes the camera's view transform.
		virtual void SetViewport(const Viewport& /*view*/) {}
		// Posts a camera target for this update only (a caller that wants the
		// camera keeps asking); the time the camera has rested on the point,
		// 0 while it is elsewhere. With no camera motion yet the camera is
		// taken to be there, so that nothing waits for it forever.
		virtual float RequestTarget(const fpVector2& /*position*/, int32_t /*priority*/, bool /*instant*/,
			float /*speed*/, int32_t /*easing*/)
		{
			return 1.0f;
		}
		// A transition runs, the camera rests on a target or requests wait.
		virtual bool IsTargetActive() const { return false; }
		// Offered input only while zoomBiasTest is on.
		virtual bool HandleDebugInput(UserInput& /*input*/) { return false; }

		// The zoom-bias test switch: only while it is on does the camera see
		// input (its debug zoom).
		uint8_t zoomBiasTest = 0;

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
