#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Simulators/EntitySelection.h"
#include "Game/World/EntityPlacement.h"

namespace vek
{
	class Entity;
	class EntityDefinition;
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// Creates, spawns and kills the level's entities. Built with the collection and
	// the world, which it keeps; the calls that the collection and the game make are
	// virtual and change nothing until the simulation itself is written, so that tests
	// can put recording stand-ins in its place.
	class BirthSimulator
	{
	public:
		BirthSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world) {}
		virtual ~BirthSimulator() = default;
		BirthSimulator(const BirthSimulator&) = delete;
		BirthSimulator& operator=(const BirthSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// Creates the level's patch entities of the selection: at a fresh start the
		// persistent ones (only for a level new to the profile), then the rest.
		virtual void CreatePatchEntities(EntitySelection /*selection*/) {}
		// The entity of the type with its components, not yet announced; null
		// (after a WARNING naming the type) for an unknown type.
		virtual Entity* CreateEntity(mapped_const_string_ref /*type*/, const fpVector2& /*position*/,
			const fpVector2& /*direction*/)
		{
			return nullptr;
		}
		// Announces the new entity's components; it counts as spawned after.
		virtual void FinishSpawn(Entity& /*entity*/) {}
		// CreateEntity, then FinishSpawn; null when nothing was spawned.
		Entity* SpawnEntity(mapped_const_string_ref type, const fpVector2& position, const fpVector2& direction)
		{
			Entity* entity = CreateEntity(type, position, direction);
			if (entity)
				FinishSpawn(*entity);
			return entity;
		}
		// Spawns an entity of the type facing as the source does; with the flag
		// it takes the source's rigid-character look.
		virtual Entity* SpawnFromEntity(mapped_const_string_ref /*type*/, Entity& /*source*/,
			const fpVector2& /*position*/, bool /*copyRigidCharacter*/)
		{
			return nullptr;
		}
		// The local bounds the definition gives an entity at that place.
		virtual fpRect ComputeBounds(const EntityDefinition& /*definition*/, const fpVector2& /*position*/,
			const fpVector2& /*direction*/)
		{
			return fpRect{};
		}

		// Where an entity of the definition stands and what it covers (see
		// vek::ComputePlacement); the level generator and the physics use it
		// without a simulator.
		static Placement ComputePlacement(const EntityDefinition& definition, fpVector2 position, fpVector2 direction,
			const fpRect& area)
		{
			return vek::ComputePlacement(definition, position, direction, area);
		}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
