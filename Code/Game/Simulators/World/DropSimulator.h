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
		// The drops of a kind at a point, for weapons that leave drops behind.
		// No kind is defined yet, so nothing is spawned.
		virtual void SpawnDropsAt(int32_t /*kind*/, const fpVector2& /*position*/) {}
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
