#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class DropComponent;
	class Entity;
	class GameWorld;
	class SimulatorCollection;
	struct DamageRequest;

	// Hands out what a creature leaves when it is killed: its drop entity,
	// experience, the pickaxe bounty, a thrown bloodstone and a burst of
	// orbs, shaped by its definition, the difficulty and the player's
	// upgrades. Every draw comes from the program-wide generator, in a fixed
	// order, so a seeded game drops the same. No update of its own: it hears
	// the drop components' removal. A missing player, body or definition
	// skips the part that needs it; nothing is raised.
	//
	// The calls are virtual so that tests can put recording stand-ins in its
	// place.
	class DropSimulator
	{
	public:
		// Hears every drop component's removal.
		DropSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~DropSimulator() = default;
		DropSimulator(const DropSimulator&) = delete;
		DropSimulator& operator=(const DropSimulator&) = delete;

		// Only a kill drops; an entity removed for another reason leaves
		// nothing.
		void OnDropComponentRemoved(DropComponent& component);
		// Everything the creature leaves, at once (also the behaviour node's
		// trigger). Beyond "DropMaxDistance" from the player (unless the
		// definition drops "OutsideScreen") only the drop entity comes.
		virtual void Drop(DropComponent& component);
		// Scatters that many health, water and diesel orbs from the position.
		virtual void SpawnOrbs(int32_t health, int32_t water, int32_t diesel, const fpVector2& position);
		// The kinds of drop, numbered in the order of the orbs a kill gives.
		enum DropKind : int32_t
		{
			HealthOrb = 0,
			LightOrb = 1,
			WaterOrb = 2,
			DieselOrb = 3,
			AllOrb = 4,
		};
		// One drop of the kind at a point, scattered as a kill's orbs are (a
		// light orb turns to water with the upgrade that says so); for weapons
		// that leave drops behind. Any other kind: WARNING "Unknown drop kind "
		// with the number, and nothing.
		virtual void SpawnDropsAt(int32_t kind, const fpVector2& position);
		// At the killing hit: its damage type, and whether the kill was
		// creative (the hit's faction is not the player's).
		void RecordKill(const DamageRequest& request, DropComponent& component);

		// Shuffles the orbs and spawns them fanned out away from the player.
		void ScatterOrbs(std::vector<mapped_const_string_ref> names, const fpVector2& position);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		Entity* FindPlayer() const;
		bool IsPickaxeKill(const Entity& creature) const;
		void DropEntity(const DropComponent& component, const fpVector2& dropPosition, const fpVector2& centre,
			const Entity* player);
		void DropBloodstone(const DropComponent& component, const Entity& creature, const fpVector2& dropPosition);
		void DropOrbs(const DropComponent& component, bool pickaxeKill, const fpVector2& dropPosition);

		std::vector<EventConnection> connections_;
	};
}
