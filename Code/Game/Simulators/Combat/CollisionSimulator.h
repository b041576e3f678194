#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	class Entity;
	class GameWorld;
	class MovementComponent;
	class PhysicalObject;
	class PhysicsComponent;
	class PlayerMovementComponent;
	class PushComponent;
	class SimulatorCollection;
	struct Contact;

	// Turns the physics step's contacts into game events: whether the mover
	// passes, stops or keeps its own velocity, and the rules that hang on a
	// contact (falls, landings and quakes, one-way platforms, bounces,
	// pushing, riding, squeezing and crushing, sliding blocks, pickups and
	// doors the player touches, digging, sinkstone, the behaviour contact
	// events). It has no
	// update of its own: the physics system calls it inside its step, on the
	// main thread, for as long as this object lives.
	class CollisionSimulator
	{
	public:
		// Installs OnPhysicalCollision as the level's contact handler.
		CollisionSimulator(SimulatorCollection& collection, GameWorld& world);
		// Clears the handler when it is still this one's.
		virtual ~CollisionSimulator();
		CollisionSimulator(const CollisionSimulator&) = delete;
		CollisionSimulator& operator=(const CollisionSimulator&) = delete;

		// The handler: reports through the contact's flags.
		void OnPhysicalCollision(Contact& contact);

		// Files the tile as touched when it is a solid sinkstone tile, which
		// then sinks; true for such a tile.
		virtual bool TouchSinkstoneTile(const iVector2& tile);
		bool IsSinkstoneTileTouched(const iVector2& tile) const;

		// Shifts the mover onto a tile column (axis bit 2) or row (bit 1) when
		// the shifted box is free along the move; true when it did, and the
		// move is then stopped.
		bool SnapToTileLane(PhysicsComponent& component, Contact& contact, int32_t axis);

		SimulatorCollection& collection;
		GameWorld& world;

	protected:
		// For stand-ins that must not see the level's contacts: installs nothing.
		struct NoHandler
		{
		};
		CollisionSimulator(SimulatorCollection& collection, GameWorld& world, NoHandler);

		// Whether the player's slayer digs through what it runs into.
		virtual bool IsSlayerActive() const;

	private:
		void StaticContact(PhysicsComponent& component, PhysicalObject& other, bool oneWay, Contact& contact);
		void EntityContact(PhysicsComponent& a, PhysicsComponent& b, Contact& contact);
		// Clears or sets ignore; true when the contact holds.
		static bool ResolveOneWayContact(const Entity& mover, const fpRect& otherBounds, Contact& contact);
		void HandleSolidContact(PhysicsComponent& component, PhysicalObject& other, Contact& contact);
		void HandleFallDamage(PhysicsComponent& component, PhysicalObject& other, Contact& contact);
		void DigWithSlayer(Entity& entity, const fpVector2& velocity, Contact& contact);
		void HandleTileCrush(PhysicsComponent& component, Contact& contact);
		void HandleWallContact(PhysicsComponent& component, PhysicalObject& other, Contact& contact);
		void HandleFloorContact(PhysicsComponent& component, PhysicalObject& other, Contact& contact);
		void HandleCeilingContact(PhysicsComponent& component, PhysicalObject& other, Contact& contact);
		void HandleImpactCharge(PhysicsComponent& component, Contact& contact);
		void HandlePlayerBreaking(Entity& entity, PlayerMovementComponent& player, Contact& contact);
		void HandleMovementCrush(PhysicsComponent& component, MovementComponent& movement, Contact& contact);
		void HandleLinkedPlayerContact(PhysicsComponent& component, PhysicalObject& other, Contact& contact);
		bool TryGapClimb(PhysicsComponent& component, const PlayerMovementComponent& player, Contact& contact);
		void CollectSinkstoneTilesBeside(const Entity& entity, const Contact& contact);
		void HandlePusherTileContact(PushComponent& push, PhysicsComponent& component, PhysicalObject& other,
			Contact& contact);
		void HandlePusherEntityContact(PushComponent& push, PhysicsComponent& a, PhysicsComponent& b, Contact& contact);
		// True when b escaped sideways, which counts as a push.
		bool SqueezeOrCrush(PhysicsComponent& a, PhysicsComponent& b, Contact& contact);
		void CollectSinkstoneTilesBelow(const Entity& entity, const Contact& contact);
		bool IsSolidSinkstoneTile(const iVector2& tile) const;
		void AppendTouched(const iVector2& tile);
		void Raise(const Entity& entity, uint32_t events);
		bool installed_ = false;
	};
}
