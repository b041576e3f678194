#pragma once

#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/System/SystemComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Combat/CollisionSimulator.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Support/SimulatorFakes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// The neighbours of the physics that a level world test watches: each
	// keeps what it was asked, and answers as the test sets.
	class LevelBirthSimulator : public RecordingBirthSimulator
	{
	public:
		struct Spawn
		{
			std::string type;
			fpVector2 position;
			// The source of a spawn from an entity; 0 for the others.
			EntityId source = 0;
			bool copyRigidCharacter = false;
			fpVector2 direction{0.0f, 0.0f};
		};

		using RecordingBirthSimulator::RecordingBirthSimulator;
		Entity* CreateEntity(mapped_const_string_ref type, const fpVector2& position, const fpVector2& direction,
			EntityId, const fpRect& bounds) override
		{
			spawns.push_back({type.ToStdString(), position, 0, false, direction});
			return make ? make(type, position, bounds) : nullptr;
		}
		Entity* SpawnReplacement(mapped_const_string_ref type, Entity& source, const fpVector2& position,
			bool copyRigidCharacter) override
		{
			spawns.push_back({type.ToStdString(), position, source.id, copyRigidCharacter});
			return nullptr;
		}
		fpRect ComputeBounds(const EntityDefinition&, const fpVector2&, const fpVector2&) override
		{
			return computedBounds;
		}

		std::vector<Spawn> spawns;
		fpRect computedBounds{};
		// Makes the entity a spawn asks for; unset, every spawn gives none.
		std::function<Entity*(mapped_const_string_ref type, const fpVector2& position, const fpRect& bounds)> make;
	};

	class LevelEntitySimulator : public EntitySimulator
	{
	public:
		using EntitySimulator::EntitySimulator;
		void ForceUpdate(Entity& entity) override { forced.push_back(entity.id); }

		std::vector<EntityId> forced;
	};

	class LevelVisualEffectSimulator : public VisualEffectSimulator
	{
	public:
		struct Offset
		{
			EntityId entity;
			fpVector2 offset;
		};
		using VisualEffectSimulator::VisualEffectSimulator;
		VisualEffectComponent* SetPosition(const fpVector2& offset, EntityId entity) override
		{
			offsets.push_back({entity, offset});
			return nullptr;
		}

		std::vector<Offset> offsets;
	};

	class LevelAttackSimulator : public AttackSimulator
	{
	public:
		struct Attack
		{
			EntityId attacker;
			std::string weapon;
			EntityId target;
		};
		using AttackSimulator::AttackSimulator;
		bool StartAttack(AttackComponent& component, mapped_const_string_ref weapon, EntityId target) override;
		// The killed entities credited to their attackers, in order.
		void CountKill(const DamageRequest&, EntityId killed) override { kills.push_back(killed); }

		std::vector<Attack> attacks;
		std::vector<EntityId> kills;
	};

	class LevelBehaviorSimulator : public BehaviorSimulator
	{
	public:
		struct Raised
		{
			EntityId entity;
			uint32_t events;
		};
		using BehaviorSimulator::BehaviorSimulator;
		void RaiseEvents(EntityId entity, uint32_t events) override { raised.push_back({entity, events}); }
		// The entities whose program was run at once, in order.
		void RunEntity(BehaviorComponent& component, int32_t) override { runs.push_back(component.GetEntityId()); }

		std::vector<Raised> raised;
		std::vector<EntityId> runs;
	};

	class LevelEffectSimulator : public EffectSimulator
	{
	public:
		struct MaterialEffect
		{
			std::string theme;
			std::string material;
			fpVector2 position;
		};
		using EffectSimulator::EffectSimulator;
		void PlayMaterialEffect(mapped_const_string_ref theme, mapped_const_string_ref material,
			const fpVector2& position, bool) override
		{
			materialEffects.push_back({theme.ToStdString(), material.ToStdString(), position});
		}
		int32_t SetEffectsActive(Entity& entity, bool active) override
		{
			if (!active)
				stopped.push_back(entity.id);
			return 0;
		}
		// The other material goes into material's place after a '/'.
		void PlaySlideEffect(mapped_const_string_ref theme, mapped_const_string_ref material,
			mapped_const_string_ref otherMaterial, const fpVector2& point) override
		{
			slideEffects.push_back(
				{theme.ToStdString(), material.ToStdString() + "/" + otherMaterial.ToStdString(), point});
		}

		struct HitEffect
		{
			std::string material;
			bool blocked = false;
			fpVector2 position;
		};
		void PlayHitEffect(mapped_const_string_ref, mapped_const_string_ref material, bool blocked,
			const DamageRequest& request) override
		{
			hitEffects.push_back({material.ToStdString(), blocked, request.position});
		}

		std::vector<MaterialEffect> materialEffects;
		std::vector<MaterialEffect> slideEffects;
		std::vector<EntityId> stopped;
		std::vector<HitEffect> hitEffects;
	};

	// Keeps the area damage asked for; nothing is hit.
	class LevelHealthSimulator : public HealthSimulator
	{
	public:
		struct Area
		{
			fpRect area;
			AreaDamageSource source;
		};
		using HealthSimulator::HealthSimulator;
		bool DamageArea(const fpRect& area, const AreaDamageSource& source) override
		{
			areas.push_back({area, source});
			return false;
		}

		std::vector<Area> areas;
	};

	// Keeps the tiles touched; none of them is sinkstone. It hears no
	// contacts: a test that wants the real rules builds a CollisionSimulator.
	class LevelCollisionSimulator : public CollisionSimulator
	{
	public:
		LevelCollisionSimulator(SimulatorCollection& collection, GameWorld& world)
			: CollisionSimulator(collection, world, NoHandler{})
		{
		}
		bool TouchSinkstoneTile(const iVector2& tile) override
		{
			touched.push_back(tile);
			return false;
		}

		std::vector<iVector2> touched;
	};

	class LevelMovementSimulator : public MovementSimulator
	{
	public:
		using MovementSimulator::MovementSimulator;
		bool IsHookAttached(const PlayerMovementComponent&, EntityId entity) const override
		{
			return hookedOn != 0 && (entity == 0 || entity == hookedOn);
		}
		void ReleaseHook(PlayerMovementComponent&) override
		{
			++releases;
			hookedOn = 0;
		}

		// The entity the player's hook holds on; 0 for none.
		EntityId hookedOn = 0;
		int32_t releases = 0;
	};

	// A level of solid and open tiles with a real physics simulator in a
	// simulator collection of stand-ins, for the tests of the physics
	// simulator and of the simulators that use it. The level state's tile
	// flags, foreground layer and cell grid are the level's size; its
	// definition has physical bounds unless asked otherwise. Entities are
	// spawned as the level's spawner does, with their physics definition's
	// bounds, and every Step updates all of them.
	//
	// The component types must be registered and final (the suite derives
	// from GameComponentTypesFixture). While it lives there is a debug draw
	// and the game constants' record, whose gravity is (0, 1000).
	//
	// With realMovement the collection holds the real movement simulator in
	// place of LevelMovementSimulator (`movement` stays null), and Step runs
	// it around the physics as the collection does.
	class TestLevelWorld
	{
	public:
		TestLevelWorld(int32_t widthInTiles = 20, int32_t heightInTiles = 15, bool physicalBounds = true,
			bool realMovement = false);
		~TestLevelWorld();
		TestLevelWorld(const TestLevelWorld&) = delete;
		TestLevelWorld& operator=(const TestLevelWorld&) = delete;

		LevelState& Level() { return world->levelState; }
		PhysicsSimulator& Physics() { return collection->GetPhysicsSimulator(); }
		EntitySystem& Entities() { return world->levelState.entitySystem; }

		// Tile flag bit 0x01 over the tiles from (x0, y0) to (x1, y1), both included.
		void SetSolid(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool solid = true);

		// A physics record with the given categories and bounds.
		static std::shared_ptr<PhysicsComponentDefinition> Body(
			uint32_t category, uint32_t collideWith, const fpRect& bounds);
		// An entity type of the name with the records after the entity record,
		// in the order given (dependencies first).
		EntityDefinition& Define(const std::string& name, std::vector<ComponentRecord> records);
		// The physics record's bounds and direction mode go to the entity before
		// its components are announced.
		Entity& Spawn(const EntityDefinition& definition, const fpVector2& position,
			const fpVector2& direction = {1.0f, 0.0f});
		// Sets the removal cause (1 quietly, 2 destroyed) and removes it.
		void Remove(EntityId id, int32_t cause);
		static PhysicsComponent& PhysicsOf(const Entity& entity);

		// The update list holds every entity of the level.
		void FillUpdateList();
		// FillUpdateList, then the physics updates over dt (with realMovement,
		// between the movement's two passes).
		void Step(float dt);

		CallRecorder calls;
		SimulatorFakes fakes{calls};
		Constants constants;
		SystemComponents system;
		RecordingEnvironmentFader fader{calls};
		LevelDefinition levelDefinition;
		std::unique_ptr<GameWorld> world;
		std::unique_ptr<SimulatorCollection> collection;

		LevelBirthSimulator* birth = nullptr;
		LevelEntitySimulator* entity = nullptr;
		LevelVisualEffectSimulator* visualEffect = nullptr;
		LevelAttackSimulator* attack = nullptr;
		LevelBehaviorSimulator* behavior = nullptr;
		LevelEffectSimulator* effect = nullptr;
		LevelMovementSimulator* movement = nullptr;
		LevelHealthSimulator* health = nullptr;
		LevelCollisionSimulator* collision = nullptr;

	private:
		std::vector<std::unique_ptr<EntityDefinition>> definitions_;
		double totalTime_ = 0.0;
		bool realMovement_ = false;
	};
}
