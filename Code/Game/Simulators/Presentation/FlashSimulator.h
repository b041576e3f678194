#pragma once

#include <cstdint>

namespace vek
{
	class EnvironmentDefinition;
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Chooses the environment shown for the player's area (its dark variant
	// without light, the alarm's while the alarm sounds, or the one an overlay
	// forces), cross-fades to a new choice and lets an environment cycle or
	// flash towards its partner, with an optional flash sound. Flashing marked
	// as a photosensitivity hazard stays still while the player has turned
	// flashing off. Writes the level state's environment pair and blend, which
	// the visualizer draws. Entered first at level start, updated last in the
	// pass. The calls are virtual so that tests can put recording stand-ins in
	// its place.
	class FlashSimulator
	{
	public:
		FlashSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~FlashSimulator() = default;
		FlashSimulator(const FlashSimulator&) = delete;
		FlashSimulator& operator=(const FlashSimulator&) = delete;

		virtual void Update(const UpdateContext& time);
		// Starts the noise clock somewhere random and shows the selection at
		// once, animated.
		virtual void OnLevelEntered();
		// The index, in the level's environment list, that should show now.
		int32_t SelectEnvironment() const;
		// Sets up the cycling or flashing of the current environment.
		void Start();

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		// The record of an index of the level's list; the table's default
		// record outside it.
		const EnvironmentDefinition& DefinitionAt(int32_t index) const;
		bool PlayerHasLight() const;

		// The noise clock, seconds.
		float time_ = 0.0f;
	};
}
