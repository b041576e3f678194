/*
 * Supports behavior node tests in two ways: by comparing the raw bytes of a compiled node's frame,
 * and by running trees on entities in a test level. FrameBytes builds the expected bytes, and
 * FieldsOf extracts the compiled ones. The fixture registers the node kinds and installs its own
 * movement simulator before a test spawns anything. Spawn then creates an entity, Target and Move
 * arrange it, and Run steps its program 0 directly, with the states kept in its behavior component
 * from one run to the next.
 */
#pragma once

#include "Code/Game/BehaviorNodes/BehaviorTestTree.h"
#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Support/TestLevelWorld.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	inline constexpr BehaviorResult F = BehaviorResult::Failure;
	inline constexpr BehaviorResult S = BehaviorResult::Success;
	inline constexpr BehaviorResult R = BehaviorResult::Running;

	// Little-endian field bytes as a frame holds them.
	struct FrameBytes
	{
		// The type picks the width: I32(1) appends 01 00 00 00, while U8(1) appends just 01. T
		// must be trivially copyable, because its bytes are copied as they lie in memory.
		template<class T>
		FrameBytes& Put(T value)
		{
			uint8_t raw[sizeof(T)];
			std::memcpy(raw, &value, sizeof(T));
			data.insert(data.end(), raw, raw + sizeof(T));
			return *this;
		}
		FrameBytes& F32(float value) { return Put(value); }
		FrameBytes& I32(int32_t value) { return Put(value); }
		FrameBytes& U8(uint8_t value) { return Put(value); }
		FrameBytes& Zeros(std::size_t count)
		{
			data.insert(data.end(), count, 0);
			return *this;
		}
		// Pads with zeros up to the fixed width, so Text("ab", 4) gives 'a', 'b', 0, 0. The text
		// must not be longer than width, since the difference is unsigned; at exactly width there
		// is no terminating zero.
		FrameBytes& Text(const char* text, std::size_t width)
		{
			const std::size_t length = std::strlen(text);
			data.insert(data.end(), text, text + length);
			return Zeros(width - length);
		}
		std::vector<uint8_t> data;
	};

	// The fields of a one-node tree's frame, after the header.
	inline std::vector<uint8_t> FieldsOf(const std::string& node)
	{
		Tree tree(node);
		std::vector<uint8_t> frame = tree.RootFrame();
		// The node must compile, because RootFrame throws on a program without nodes, and its
		// frame must hold at least the 8 header bytes dropped here.
		frame.erase(frame.begin(), frame.begin() + 8);
		return frame;
	}

	// Answers teleport starts as told; a started one stays under way
	// until the test ends it.
	class AnsweringMovementSimulator : public LevelMovementSimulator
	{
	public:
		using LevelMovementSimulator::LevelMovementSimulator;
		bool Teleport(TeleportComponent& teleport) override
		{
			// Counted before the answer, so refused starts show up as well.
			++starts;
			if (accept)
				teleport.teleporting = true;
			return accept;
		}
		bool accept = true;
		int starts = 0;
	};

	// A level of the test world whose entities run trees of their own,
	// centred on their position (bounds -20, -40, 40 × 80).
	class BehaviorGameNodesTest : public GameComponentTypesFixture
	{
	protected:
		BehaviorGameNodesTest()
		{
			RegisterBehaviorNodes();
			// The returned pointer carries the ownership; movement only observes the simulator and
			// must not be used after the collection is gone.
			level.fakes.overrides.movement = [this](SimulatorCollection& c,
												 GameWorld& w) -> std::unique_ptr<MovementSimulator> {
				auto fake = std::make_unique<AnsweringMovementSimulator>(c, w);
				movement = fake.get();
				return fake;
			};
			// Frees the old collection first. Assignment alone would build the new one while the
			// old one still existed on the same world.
			level.collection.reset();
			level.collection = std::make_unique<SimulatorCollection>(*level.world);
		}

		static constexpr fpRect Bounds{-20.0f, -40.0f, 40.0f, 80.0f};

		static ComponentRecord Record(int32_t type, std::shared_ptr<IDefinition> definition)
		{
			return {type, std::move(definition)};
		}
		template<class Component, class Definition>
		static ComponentRecord Plain()
		{
			return Record(Component::ComponentTypeIndex, std::make_shared<Definition>());
		}
		static ComponentRecord Actor(const char* faction)
		{
			auto actor = std::make_shared<ActorComponentDefinition>();
			actor->faction = InternString(faction);
			return Record(ActorComponent::ComponentTypeIndex, actor);
		}
		static ComponentRecord Health(float health)
		{
			auto definition = std::make_shared<HealthComponentDefinition>();
			definition->health = health;
			return Record(HealthComponent::ComponentTypeIndex, definition);
		}

		// An entity with a body of the category, the further records, and
		// the tree when one is given.
		Entity& Spawn(const std::string& tree, std::vector<ComponentRecord> more, const fpVector2& position,
			const fpVector2& direction = {1.0f, 0.0f}, uint32_t category = CollisionType::Actor)
		{
			// The body always comes first, then the caller's records, then the behavior.
			std::vector<ComponentRecord> records{Record(PhysicsComponent::ComponentTypeIndex,
				TestLevelWorld::Body(category, CollisionType::Hard, Bounds))};
			for (ComponentRecord& record : more)
				records.push_back(std::move(record));
			if (!tree.empty())
			{
				auto definition = std::make_shared<BehaviorDefinition>();
				definition->name = InternString("b");
				ParseInto(*definition, ("<Behavior>" + tree + "</Behavior>").c_str());
				records.push_back(Record(BehaviorComponent::ComponentTypeIndex, definition));
			}
			// The counter gives each spawn a definition name of its own: bn_1, bn_2 and so on.
			return level.Spawn(level.Define("bn_" + std::to_string(++types_), std::move(records)), position,
				direction);
		}

		// Calls the interpreter itself on program 0, so queued event handlers are not run here.
		// The entity must have been spawned with a tree, as the component pointer is used
		// unchecked.
		BehaviorResult Run(const Entity& entity, float step = Frame60)
		{
			BehaviorComponent& behavior = *entity.GetComponentIfPresent<BehaviorComponent>();
			return RunBehaviorProgram(behavior.definition->programSet, behavior.states, 0, step, level.world.get(),
				level.collection.get(), entity.id);
		}

		// Goes on after a Success or Failure, so the list has one result per run and shows
		// restarts too.
		std::vector<BehaviorResult> RunTimes(const Entity& entity, int times, float step = Frame60)
		{
			std::vector<BehaviorResult> results;
			for (int i = 0; i < times; ++i)
				results.push_back(Run(entity, step));
			return results;
		}

		template<class T>
		static T& Of(const Entity& entity)
		{
			return *entity.GetComponentIfPresent<T>();
		}
		static BehaviorComponent& Behavior(const Entity& entity) { return Of<BehaviorComponent>(entity); }
		static void Target(const Entity& entity, const Entity& target, uint8_t slot = 0)
		{
			Behavior(entity).registers[slot] = target.id;
		}
		// Looks the slot up without creating it. An unset slot reads as 0, just like a stored id
		// of 0.
		static EntityId TargetOf(const Entity& entity, uint8_t slot = 0)
		{
			const auto found = Behavior(entity).registers.find(slot);
			return found == Behavior(entity).registers.end() ? 0 : found->second;
		}
		// Sets both the entity's position and its body's, which would otherwise disagree.
		void Move(Entity& entity, const fpVector2& position)
		{
			entity.position = position;
			level.Physics().SetPosition(TestLevelWorld::PhysicsOf(entity), position);
		}

		TestLevelWorld level;
		AnsweringMovementSimulator* movement = nullptr;
		int types_ = 0;
	};
}
