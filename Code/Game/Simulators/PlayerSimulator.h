#pragma once

#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;
	struct UserInput;

	// Runs the player: its input, gauges, death and spawn. Built with the collection
	// and the world, which it keeps; the calls that the collection and the game make
	// are virtual and change nothing until the simulation itself is written, so that
	// tests can put recording stand-ins in its place.
	class PlayerSimulator
	{
	public:
		PlayerSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~PlayerSimulator() = default;
		PlayerSimulator(const PlayerSimulator&) = delete;
		PlayerSimulator& operator=(const PlayerSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		virtual void UpdateFrame(float /*interpolation*/) {}
		virtual bool HandleInput(UserInput& /*input*/) { return false; }
		// Spawns the player and its buddy at the level's player start, or where the
		// persistent state saved the player.
		virtual void SpawnPlayer() {}
		// True while the player may not act (a sequence, a script, a message).
		virtual bool IsInputBlocked() const { return false; }
		// Zero or negative amounts are ignored.
		virtual void AddExperience(int32_t /*amount*/, bool /*showMeter*/) {}
		virtual void AddMoney(int32_t /*amount*/, int32_t /*displayKind*/) {}
		// The chance, 0 to 1, that a broken tile of hardness 2 yields a diesel orb.
		virtual float GetDieselOrbChance() const { return 0.0f; }
		// The player holds the fate that widens a resource tile's blast.
		virtual bool HasResourceExploder() const { return false; }
		virtual void GiveBlueprint(mapped_const_string_ref /*upgrade*/, bool /*showBanner*/) {}
		virtual void GiveUpgrade(mapped_const_string_ref /*upgrade*/, bool /*silent*/) {}
		virtual bool HasUpgradedLamp() const { return false; }
		virtual bool HasWaterTool() const { return false; }
		// Health, lamp light and water to their upgraded maxima, the steam charge to 1.
		virtual void RefillAll() {}
		virtual void RefillWater() {}
		virtual void RestoreHealth() {}
		virtual void SetHeldItem(mapped_const_string_ref /*item*/) {}
		// Never below 0.
		virtual void SpendLight(float /*amount*/) {}
		virtual void SpendWater(float /*amount*/) {}
		// Carrying the companion holds the player frozen.
		virtual void StartCarry() {}
		virtual void EndCarry() {}

		// The player holds the upgrade that makes broken tiles explode.
		bool resourceExploder = false;
		// Whether and how the player is shown a message: 2 and above is a
		// cutscene; anything but 0 keeps the system menu shut.
		int32_t messageState = 0;

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
