#pragma once

#include "Common/Shared/StringPool.h"

#include <memory>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	class TimeEffectDefinition;
	struct UpdateContext;

	// The running time effect: which one, how far into which phase.
	struct ActiveTimeEffect
	{
		enum Phase
		{
			EasingIn = 0,
			Holding = 1,
			EasingOut = 2,
		};

		const TimeEffectDefinition* definition = nullptr;
		int phase = EasingIn;
		// Seconds of unscaled time spent in the current phase.
		float elapsed = 0.0f;
		// An effect that waits for a signal holds until this is set; nothing
		// sets it yet, so such an effect holds until it is stopped.
		bool endSignalled = false;
	};

	// Slows the game down: at most one time effect runs, easing the factor of
	// the game's step in, holding it and easing it out again. The simulator
	// measures itself in unscaled time (the update context's running total), so
	// an effect never slows itself. Main thread only.
	class TimeEffectSimulator
	{
	public:
		TimeEffectSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~TimeEffectSimulator();
		TimeEffectSimulator(const TimeEffectSimulator&) = delete;
		TimeEffectSimulator& operator=(const TimeEffectSimulator&) = delete;

		// Reads the running total of the context, not its step.
		virtual void Update(const UpdateContext& time);
		// Starts the named effect unless it is already running or a running
		// one has an equal or higher priority (logged as WARNING). A name
		// without a definition is logged as ERROR and ignored.
		void Activate(mapped_const_string_ref name);
		// Drops the running effect at once: the factor is 1.0 from now on.
		// The player's death calls it.
		void Stop();

		const ActiveTimeEffect* GetActiveEffect() const { return activeEffect_.get(); }

		// The factor of the game's step: 1.0, the eased factor, or 0 where it
		// would fall below 0.1 (the world stands still rather than crawl).
		float timeScale = 1.0f;
		// Unscaled seconds between the last two updates; 0 at the first one.
		// The player's death timers run on it.
		float unscaledStep = 0.0f;

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		std::unique_ptr<ActiveTimeEffect> activeEffect_;
		double previousTime_ = 0.0;
		bool firstUpdate_ = true;
	};
}
