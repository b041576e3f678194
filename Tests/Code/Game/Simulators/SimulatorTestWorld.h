#pragma once

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Support/TestGameWorld.h"

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vek::test
{
	// A game world and collection with the recording stand-ins, entities made
	// from definitions listed here, and a step's update list, for the tests of
	// one simulator built directly over them.
	class SimulatorTestWorld : public GameComponentTypesFixture
	{
	protected:
		SimulatorTestWorld()
		{
			game_.BuildWorld();
			game_.calls.Clear();
		}

		LevelState& Level() { return game_.world->levelState; }
		SimulatorCollection& Collection() { return *game_.collection; }
		GameWorld& World() { return *game_.world; }

		// An entity with components of these types, each with its record (or
		// none), spawned at the origin by the level's birth simulator; before,
		// when given, sees it before its components are announced.
		Entity& Spawn(std::vector<std::pair<int32_t, std::shared_ptr<const IDefinition>>> types,
			const fpVector2& direction = {1.0f, 0.0f}, const std::function<void(Entity&)>& before = {})
		{
			EntityDefinition& definition = definitions_.emplace_back();
			definition.components.Set(0);
			for (auto& [type, record] : types)
			{
				definition.components.Set(type);
				definition.records.push_back({type, std::move(record)});
			}
			BirthSimulator& birth = Collection().GetBirthSimulator();
			Entity& entity = *birth.CreateFromDefinition(definition, {0.0f, 0.0f}, direction, 0, fpRect{});
			if (before)
				before(entity);
			birth.FinishSpawn(entity);
			return entity;
		}

		// The step's update list holds every entity, in the order made.
		void UpdateEveryEntity() { Level().updateList = Level().entitySystem.GetAll<Entity>(); }

		static UpdateContext Step(float step, double total = 0.0) { return UpdateContext{step, total}; }

		TestGameWorld game_;
		// Entities point at their definitions, which must not move.
		std::deque<EntityDefinition> definitions_;
	};
}
