#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Simulators/Birth/EntitySelection.h"
#include "Game/World/Level/EntityPlacement.h"

#include <vector>

namespace vek
{
	class Entity;
	class EntityDefinition;
	class GameWorld;
	class InputArchive;
	class LevelDefinition;
	class OutputArchive;
	class SimulatorCollection;
	class SpawnerComponent;
	struct UpdateContext;

	// The one place where the running level's entities come into being and
	// die. A spawn has two phases: CreateEntity makes the components and tells
	// nobody, so that the caller can set them up; FinishSpawn then fires the
	// "added" events (their listeners see spawnState 1, created, or 2,
	// restored) and makes the entity active (3). Ids come from the entity
	// system's lastId, incremented before use, never 0. Main thread only.
	//
	// The calls other simulators make are virtual so that tests can put
	// recording stand-ins in its place.
	class BirthSimulator
	{
	public:
		// Declares the debug entries "spawnEntity", "killAll" and "spawners";
		// nothing here switches them on.
		BirthSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~BirthSimulator() = default;
		BirthSimulator(const BirthSimulator&) = delete;
		BirthSimulator& operator=(const BirthSimulator&) = delete;

		// Advances the clock by the step.
		virtual void Update(const UpdateContext& time);

		// Turns the patch layers' entity and shape records into entities,
		// camera limits, solid and no-teleport rectangles and the player's
		// start; only the entities of the selection's persistence are made.
		// Problems are logged; the record is skipped.
		virtual void CreatePatchEntities(EntitySelection selection);
		// After the level's entities are made: when the level was entered by a
		// name none of them has (a door saved before its way in was renamed),
		// the player starts at the level's own start, with a warning, not at
		// the world's origin in the dark.
		void StartAtTheStartWithoutTheEntrance();

		// The first phase: the entity of the type with its components, not yet
		// announced, spawnState 1. An id of 0 takes the next one; a non-zero id
		// is used as given. A non-zero area is the entity's bounds as given.
		// Null (after WARNING "Tried to spawn missing entity type: <type>")
		// for an unknown type.
		virtual Entity* CreateEntity(mapped_const_string_ref type, const fpVector2& position,
			const fpVector2& direction, EntityId id = 0, const fpRect& area = fpRect{});
		// The second phase: the "added" events in definition order, then
		// spawnState 3; an "AlwaysUpdate" type joins the always-update list.
		virtual void FinishSpawn(Entity& entity);
		// CreateEntity, then FinishSpawn; null when nothing was spawned.
		Entity* SpawnEntity(mapped_const_string_ref type, const fpVector2& position, const fpVector2& direction);
		// A pickup facing (1, 0) flying along the direction at a speed drawn
		// from ["OrbVelocity" − 100, "OrbVelocity" + 100). Without a pickup
		// component WARNING "Pickup <type> is missing pickup component."; the
		// entity is spawned all the same.
		Entity* SpawnPickup(mapped_const_string_ref type, const fpVector2& position, const fpVector2& velocityDirection);
		// A floating text; without a text component WARNING "Text <type> is
		// missing text component.", spawned all the same.
		Entity* SpawnText(mapped_const_string_ref type, const fpVector2& position, const char* text);
		// An entity at the area's corner covering it (bounds (0, 0, w, h));
		// a combine component takes the bounds as its shape.
		Entity* SpawnInArea(mapped_const_string_ref type, const fpRect& area);
		// The entity that takes the place of one that dies: the source's
		// direction, with the flag its rigid character's look, with a flipping
		// source its effects flipped.
		virtual Entity* SpawnReplacement(mapped_const_string_ref type, Entity& source, const fpVector2& position,
			bool copyRigidCharacter);
		// removalCause 2 (killed) and the removal; an unknown id, or one
		// already queued for removal, does nothing.
		void KillEntity(EntityId id);

		// What CreateEntity does once the type is found; also used by the
		// snapshot reader and the patch entities.
		Entity* CreateFromDefinition(const EntityDefinition& definition, const fpVector2& position,
			fpVector2 direction, EntityId id, const fpRect& area);

		// The local bounds the definition gives an entity at that place.
		virtual fpRect ComputeBounds(const EntityDefinition& definition, const fpVector2& position,
			const fpVector2& direction);

		// Where an entity of the definition stands and what it covers (see
		// vek::ComputePlacement); the level generator and the physics use it
		// without a simulator.
		static Placement ComputePlacement(const EntityDefinition& definition, fpVector2 position, fpVector2 direction,
			const fpRect& area)
		{
			return vek::ComputePlacement(definition, position, direction, area);
		}

		// The "ENTS" section: the selected entities (never one excluded from
		// snapshots) with their ids, definition names, directions and the
		// names of their components whose work is done, then the id counter
		// and the entity system's "ECSD" block of exactly those entities in
		// the save mode, then the placed-entity keys (patchEntityIds) that
		// name them.
		void SaveEntities(OutputArchive& out, EntitySelection selection, uint8_t saveMode);
		// Rebuilds the entities of an "ENTS" section: the entries the
		// selection takes are created under their ids (spawnState 2), the id
		// counter is restored, the "ECSD" block fills their components, their
		// placed-entity keys go back into patchEntityIds (a section of
		// version 1 has none), and then each is finished in stream order; the first one whose editor
		// name is the persistent state's entrance places the player. Throws
		// InputArchive::CorruptData ("Invalid tag", "Invalid version",
		// "Unexpected end of stream", "Duplicate key in map" for an id that is
		// taken already); the entities made before the error remain. An entry
		// of an unknown definition is skipped after the table's ERROR.
		void LoadEntities(InputArchive& in, EntitySelection selection);

		// The level keeps entities of the definition between visits: its
		// "PersistentInCaves" flag in a challenge cave, else "Persistent".
		static bool IsPersistent(const EntityDefinition& definition, const LevelDefinition* level);

		// The player arrives at this door facing the direction: the start
		// moves out by "ExitDistance" and, with an "ExitWalkTime", the player
		// walks out. Entities without a door component are left alone.
		void ApplyEntryDoor(Entity& entity, const fpVector2& direction);

		// The spawners, run by Update after the clock for those of the step's
		// update list. Spawned entities are not persistent, ignore the
		// spawner's body and give no experience, bounty or bloodstone.
		struct SpawnPlacement
		{
			fpVector2 point;
			fpVector2 direction;
		};
		// Puts an "AlwaysUpdate" spawner in the always-update list; a spawner
		// with a cell component covers the strip of tiles in front of it up
		// to the first one a hardness-1 hit cannot damage.
		void OnSpawnerAdded(SpawnerComponent& spawner);
		void UpdateSpawner(SpawnerComponent& spawner, float step);
		// One trigger: its sound, effect and animation, and the spawn, at once
		// or after the definition's delay. Nothing while every slot is taken.
		void TriggerSpawner(SpawnerComponent& spawner);
		// False for a full slot list, an occupied place, a failed projectile
		// or an unknown type; then no spawn sound or effect.
		bool SpawnFromSpawner(SpawnerComponent& spawner);
		SpawnPlacement ComputeSpawnPlacement(const SpawnerComponent& spawner) const;

		SimulatorCollection& collection;
		GameWorld& world;
		// Seconds of simulation.
		double time = 0.0;
		double previousTime = 0.0;

	private:
		void ConnectSpawners();
		// The spawner step for every spawner of the step's update list.
		void UpdateSpawners(float step);

		// The program's generator, or one of our own where there is none (tests).
		Random& GetRandom();

		Random ownRandom_;
		// What the patch passes and the snapshot's rebuild found for the
		// player's start: the named entrance, and the level's own start.
		bool entranceFound_ = false;
		bool startFound_ = false;
		fpVector2 startPosition_;
		fpVector2 startDirection_;
		// The spawner's "added" handler.
		std::vector<EventConnection> spawnerConnections_;
	};
}
