/*
 * Loads a named behavior from the bundle's XML, runs it on a spawned character and compares what
 * happened with a stored checksum. The helpers build the definitions, and the test then alternates
 * one run of the behavior program with one step of the level, appending raw bytes to record_. The
 * checksum is taken over those bytes in sequence, so the order, number and types of the Add calls
 * are part of the expected value.
 */
#include "Code/Game/Simulators/Movement/MovementSimulatorFixture.h"
#include "Common/Shared/Crc32.h"
#include "Common/Shared/StringPool.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "VekPaths.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;
		using test::TestLevelWorld;

		// The demo world's walking crawler over ten seconds on the test
		// level's floor, with real movement and physics: it walks, turns,
		// finds the player standing to one side and notes when the player is
		// close. Every step's positions, facings and results go into one
		// CRC-32, so a change to any of the kinds on its way shows.
		class BehaviorGamePatrolTest : public MovementSimulatorTest
		{
		protected:
			// A failed load or a missing name is reported but does not stop the helper: pugixml
			// then hands on null nodes, and Parse receives an empty element. The document dies on
			// return, so the definition must not keep node handles from it.
			static std::shared_ptr<BehaviorDefinition> DemoBehavior(const char* name)
			{
				RegisterBehaviorNodes();
				pugi::xml_document document;
				EXPECT_TRUE(document.load_file(VEK_BUNDLE_DIR "/Sources/Definitions/behaviors.xml"));
				auto definition = std::make_shared<BehaviorDefinition>();
				definition->name = InternString(name);
				const pugi::xml_node element
					= document.document_element().find_child_by_attribute("Behavior", "Name", name);
				EXPECT_TRUE(element) << name;
				definition->Parse(element);
				return definition;
			}

			static ComponentRecord Actor(const char* faction)
			{
				auto actor = std::make_shared<ActorComponentDefinition>();
				actor->faction = InternString(faction);
				return {ActorComponent::ComponentTypeIndex, actor};
			}

			// Appends the object's bytes as they lie in memory, so T has to be trivially copyable
			// and free of padding. A float adds its exact bit pattern, with no rounding.
			template<class T>
			void Add(const T& value)
			{
				uint8_t bytes[sizeof(T)];
				std::memcpy(bytes, &value, sizeof(T));
				record_.insert(record_.end(), bytes, bytes + sizeof(T));
			}

			std::vector<uint8_t> record_;
		};

		TEST_F(BehaviorGamePatrolTest, TheDemoPatrolWalksThePinnedTrace)
		{
			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
			body->sweepTest = true;
			EntityDefinition& crawlerType = level.Define("golden crawler",
				{{PhysicsComponent::ComponentTypeIndex, body}, {MovementComponent::ComponentTypeIndex, Walker()},
					Actor("cave"), {BehaviorComponent::ComponentTypeIndex, DemoBehavior("crawler_walk")}});
			EntityDefinition& playerType
				= level.Define("golden target", {{PhysicsComponent::ComponentTypeIndex, body}, Actor("player")});

			Character crawler = Spawn(crawlerType, {900.0f, FloorTop});
			Character player = Spawn(playerType, {1300.0f, FloorTop});
			// These steps run before the extremes and the facing are first read, and they add
			// nothing to the record.
			for (int i = 0; i < 3; ++i)
				level.Step(Dt);

			BehaviorComponent& behavior = *crawler.entity->GetComponentIfPresent<BehaviorComponent>();
			int turns = 0;
			float minX = crawler.entity->position.x;
			float maxX = minX;
			float lastFacing = crawler.entity->direction.x;
			for (int step = 0; step < 600; ++step)
			{
				// The program runs before the level step, so the positions recorded below already
				// include the movement of that same step.
				const BehaviorResult result = RunBehaviorProgram(behavior.definition->programSet, behavior.states, 0,
					Dt, level.world.get(), level.collection.get(), crawler.entity->id);
				level.Step(Dt);
				Add(crawler.entity->position.x);
				Add(crawler.entity->position.y);
				Add(crawler.entity->direction.x);
				Add(crawler.entity->direction.y);
				Add(player.entity->position.x);
				Add(static_cast<int32_t>(result));
				// Register 0 holds the id of the found target. Until it exists a 0 is recorded,
				// which keeps every step's record the same size.
				const auto target = behavior.registers.find(0);
				Add(target == behavior.registers.end() ? 0u : target->second);
				minX = std::min(minX, crawler.entity->position.x);
				maxX = std::max(maxX, crawler.entity->position.x);
				turns += crawler.entity->direction.x != lastFacing ? 1 : 0;
				lastFacing = crawler.entity->direction.x;
			}
			// It walked both ways, turned after every bout and found the player.
			EXPECT_GE(turns, 5);
			EXPECT_GT(maxX, 1150.0f);
			EXPECT_LT(minX, 905.0f);
			EXPECT_EQ(behavior.registers.find(0)->second, player.entity->id);
			// The checks above tell roughly what went wrong; this one fails on a single differing
			// bit in any of the 600 steps.
			EXPECT_EQ(ComputeCrc32(record_.data(), record_.size()), 3390053064u);
		}
	}
}
