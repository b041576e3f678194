#pragma once

#include "Common/Containers/HashSetRH.h"
#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class Entity;
	class GameWorld;
	class LevelState;
	class LiquidComponent;
	class PhysicalObject;
	class PhysicsComponent;
	class SimulatorCollection;
	struct MotionState;
	struct UpdateContext;

	// The physics simulator's debug switches.
	struct PhysicsSimulatorSwitches
	{
		// The physics system's counters and the attached cells.
		uint8_t physics = 0;
		// The force generators' areas and the bodies they push.
		uint8_t showForceGeneration = 0;
	};

	// Ties the entities to the level's physics world. Built when a level starts,
	// it makes the level's PhysicsSystem with the tile-map object (id -1) and,
	// when the level definition asks for physical bounds, the world-bounds object
	// (id -2); it keeps one PhysicalObject per PhysicsComponent through the
	// component events, and every frame steps the bodies of the entities in the
	// update list, runs liquids, fall distance and facing, then conveyors and
	// force generators. Every other simulator moves, shapes and asks about bodies
	// only through the services here.
	//
	// The queries share lists of the simulator, so they are not re-entrant: a
	// query must not be started while another one's results are being walked
	// (HandleCrush and Declumpify copy theirs first). Game update thread only.
	// Messages are logged with this simulator's files as source.
	class PhysicsSimulator
	{
	public:
		// Process-wide debug switches of the group "game debug", off at start.
		inline static PhysicsSimulatorSwitches switches;

		// Category masks the services use.
		static constexpr uint32_t HardOrLadder = 0x3D032;

		PhysicsSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~PhysicsSimulator();
		PhysicsSimulator(const PhysicsSimulator&) = delete;
		PhysicsSimulator& operator=(const PhysicsSimulator&) = delete;

		// Once per frame, between the character movement and its pass after
		// the physics.
		virtual void Update(const UpdateContext& time);
		// Settles every body whose definition has "SettlePosition", in the
		// entity system's order; once, after the level's entities exist.
		virtual void SettleAll();

		// The way the entity falls: the definition's "Downward", mirrored by a
		// flipping entity's facing or rotated with a rotating one.
		fpVector2 GetFallDirection(const PhysicsComponent& component) const;
		// Both attached-cell coordinates are 0 or more.
		static bool IsGridCellValid(const PhysicsComponent& component);

		// Component objects. The added handler makes and files the object; the
		// removed one takes it out and, for a destroyed entity, spawns its death
		// entity and plays its material's destruction effect.
		void OnPhysicsComponentAdded(PhysicsComponent& component);
		void OnPhysicsComponentRemoved(PhysicsComponent& component);
		// One static solid (id -3, category "staticsolid") per rectangle, kept
		// by the level state; a second call adds a second set. The rectangles
		// join the level's static blocks too, which the minimap shows as rock
		// however open the tiles beneath them are.
		virtual void CreateStaticSolids(const std::vector<fpRect>& rectangles);

		// Area queries. A mask is cut to the physical categories (0x7FFFF); one
		// left empty logs WARNING "Bad filter setting: <mask>" and finds nothing.
		// Results come in the order of the physics system's query, appended to
		// the caller's list, never cleared first; true when any was appended.
		bool QueryArea(uint32_t mask, const fpRect& rectangle, std::vector<PhysicsComponent*>& found);
		// Includes the world objects, which have no component.
		bool QueryObjects(uint32_t mask, const fpRect& rectangle, std::vector<PhysicalObject*>& found);
		// True when a component other than the one left out is there.
		bool QueryCells(uint32_t mask, const fpRect& rectangle, const PhysicsComponent* leftOut);
		bool TestArea(uint32_t mask, const fpRect& rectangle);
		// The first component of the hard or ladder categories; null when none.
		PhysicsComponent* FindSolidComponent(const fpRect& rectangle);
		// The rectangle of the first static solid there; all zero when none.
		fpRect FindStaticSolidBounds(const fpRect& rectangle);
		// Whether the one-unit strip under the entity's bounds meets what the
		// body collides with, springs left out.
		bool HasGroundBelow(const PhysicsComponent& component);

		// Body control. Every service but WakeUp needs the component's object.
		void SetPosition(PhysicsComponent& component, const fpVector2& position);
		void SetVelocity(const fpVector2& velocity, PhysicsComponent& component);
		void SetAcceleration(const fpVector2& acceleration, PhysicsComponent& component);
		// Added to the velocity once by the next step.
		void AddImpulse(const fpVector2& impulse, PhysicsComponent& component);
		// The gravity of the game constants times the multiplier.
		void SetGravityMultiplier(PhysicsComponent& component, float multiplier);
		// A change wakes the sleepers of the wake mask around the body.
		void SetCollides(PhysicsComponent& component, bool collides);
		// Switching on crushes what the body overlaps at once.
		void SetCrushing(PhysicsComponent& component, bool crushing);
		// The solid flag; switching it on resolves the actors caught inside the
		// entity's box as a crush does.
		void SetSolid(PhysicsComponent& component, bool solid);
		// Plays the definition's "AttachSound" when a new tile is attached;
		// (-1, -1) detaches.
		void SetAttachedTile(PhysicsComponent& component, const iVector2& tile);
		// Gives the entity its own local bounds and the body a rectangle of them.
		void SetBounds(const fpRect& bounds, PhysicsComponent& component);
		// Back to the bounds the definition gives; ERROR for custom bounds.
		void UpdateBounds(PhysicsComponent& component);
		// Kind 1 to 4 (minimum x, maximum x, minimum y, maximum y) for the next
		// step only.
		void SetMoveBarrierKind(PhysicsComponent& component, int32_t kind, float value);
		// The entity may not pass the value in the direction next step; x is
		// tested first. A zero direction logs a WARNING and sets nothing.
		void SetMoveBarrier(PhysicsComponent& component, float value, const fpVector2& direction);
		// Sets every body's collide-with mask; the number of bodies.
		int32_t SetCollideWith(PhysicsComponent& component, uint32_t mask);
		// Switching off lets the player's hook go first when it holds on this.
		void SetHookable(PhysicsComponent& component, bool hookable);
		// Nothing for an entity without a physics component.
		void WakeUp(EntityId entity);
		// One entity the body passes through; 0 clears it. A WARNING when
		// another one is replaced.
		void SetIgnoredObject(PhysicsComponent& component, EntityId ignored);
		// Pushes the actors and golems in the rectangle out by the shortest free
		// way (left, right, up, down on ties), with a visual offset that hides
		// the jump; one walled in is attacked with the crusher's "crush" weapon.
		virtual void HandleCrush(EntityId crusher, const fpRect& rectangle);
		// Pushes apart two entities of one definition that stand in each other.
		void Declumpify(PhysicsComponent& component);
		// Moves the body toward the target as far as it can go; false, and
		// nothing changed, when the move finds no position.
		bool MoveSwept(PhysicsComponent& component, const fpVector2& target);
		// Spawns the effect at the liquid's surface above the entity, only near
		// the camera's view.
		void SpawnLiquidEffect(Entity& entity, LiquidComponent& liquid, mapped_const_string_ref effect);

		// Conveyors and force generators, run at the end of every update.
		void UpdateConveyors(float dt);
		void UpdateForceGenerators(float dt);
		// Drops the body onto what lies below it, rounds its position and may
		// attach it to a tile; a body that must attach and cannot is removed.
		void Settle(PhysicsComponent& component);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		using EntityIdSet = HashSetRH<EntityId>;

		// The world objects and static solids never move: they share one
		// all-zero motion and position for the life of the program.
		static MotionState& StillMotion();
		static fpVector2& StillPosition();
		// The velocity the game constants' gravity gives at that multiplier.
		static fpVector2 Gravity(float multiplier);
		// The world bounds of the entity: position + local bounds.
		static fpRect WorldBounds(const Entity& entity);
		// Cuts the mask to the physical categories; logs an empty result.
		static uint32_t FilterMask(uint32_t mask);
		void UpdateComponent(PhysicsComponent& component, float dt, bool inCutscene);
		void UpdateLiquid(PhysicsComponent& component, Entity& entity, float dt);
		void LeaveLiquid(PhysicsComponent& component, Entity& entity);
		void StopInsideEffect(PhysicsComponent& component);
		void RemoveWorldObjects();

		LevelState& level_;
		std::vector<EventConnection> connections_;
		std::vector<PhysicalObject*> scratchObjects_;
		std::vector<PhysicsComponent*> scratchComponents_;
		std::vector<PhysicsComponent*> liquidComponents_;
		std::vector<PhysicsComponent*> crushList_;
		std::vector<PhysicsComponent*> declumpList_;
		std::vector<PhysicsComponent*> solidList_;
		// What a throwing conveyor moved in the previous frame, and in this one.
		EntityIdSet thrownLastFrame_;
		EntityIdSet thrownThisFrame_;
	};
}
