#pragma once

namespace vek
{
	class FlyMovementComponent;
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Turns what flying creatures want (a direction, a fixed speed, a
	// knockback) into the velocity or acceleration of their bodies, and caps
	// their speed once the physics has moved them. Only the fliers of the
	// step's update list take part. The calls are virtual so that tests can put
	// recording stand-ins in its place.
	class FlyMovementSimulator
	{
	public:
		FlyMovementSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world)
		{}
		virtual ~FlyMovementSimulator() = default;
		FlyMovementSimulator(const FlyMovementSimulator&) = delete;
		FlyMovementSimulator& operator=(const FlyMovementSimulator&) = delete;

		// A running knockback wins over a fixed speed, which wins over the
		// accelerated flight; the fly input is used up by every update. A
		// cutscene leaves its frozen fliers exactly as they are.
		virtual void Update(const UpdateContext& time);
		// After the movement's second step: no flier without a fixed speed
		// goes faster than its top speed, raised for a while after a bounce.
		virtual void LimitSpeed();

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		static void UpdateFlier(FlyMovementComponent& flier, float step);
		static void LimitFlier(FlyMovementComponent& flier);
	};
}
