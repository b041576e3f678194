#pragma once

#include "Code/Game/Simulators/Movement/MovementSimulatorFixture.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Game/Definitions/AttackComponentDefinition.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Support/DefinitionParsing.h"

#include <map>
#include <string>
#include <vector>

namespace vek::test
{
	// The birth stand-in that really makes the entities of the types the test
	// names (and records every request as its base does).
	class SpawningBirthSimulator : public LevelBirthSimulator
	{
	public:
		using LevelBirthSimulator::LevelBirthSimulator;
		// A type missing from the map is recorded and answered with null. For a known type the id
		// and area arguments only reach the record: the entity gets its own id from the entity
		// system.
		Entity* CreateEntity(mapped_const_string_ref type, const fpVector2& position, const fpVector2& direction,
			EntityId id, const fpRect& area) override
		{
			LevelBirthSimulator::CreateEntity(type, position, direction, id, area);
			auto found = types.find(type.ToStdString());
			if (found == types.end())
				return nullptr;
			EntitySystem& system = world.levelState.entitySystem;
			// The counter moves first and the new value becomes the id, so with lastId 7 the
			// entity is number 8 and lastId matches it.
			system.lastId = system.lastId + 1;
			Entity* entity = system.CreateComponents(system.lastId, *found->second);
			entity->position = position;
			entity->direction = direction;
			// Copies the bounds over from the physics definition; an entity without physics keeps
			// the bounds it was created with.
			if (const PhysicsComponent* physics = entity->GetComponentIfPresent<PhysicsComponent>())
				entity->bounds = physics->definition->bounds;
			return entity;
		}
		// Announcing the components is a separate step, so a caller of CreateEntity() can still
		// change the entity before anything reacts to it.
		void FinishSpawn(Entity& entity) override { world.levelState.entitySystem.FireComponentsAdded(entity); }

		// Type name to definition. The pointers are not owned, so a definition must outlive every
		// request for its type.
		std::map<std::string, const EntityDefinition*> types;
	};

	// The movement test level with the real player simulator in its
	// collection, a persistent state, the player's upgrades and weapons (read
	// once per process from the texts below) and a player type with every
	// component the player code reads. The tools are bound to the actions
	// "tool_pickaxe", "tool_jackhammer", "tool_bomb" and "tool_hook".
	class PlayerSimulatorTest : public MovementSimulatorTest
	{
	protected:
		PlayerSimulatorTest()
		{
			// The override is a member and already in force here; only its parse problems are left
			// to check.
			EXPECT_EQ(lampAndTank_.Problems(), std::vector<std::string>());
			LoadDefinitions();
			level.fakes.overrides.player = nullptr;
			level.fakes.overrides.birth = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<BirthSimulator> {
				auto fake = std::make_unique<SpawningBirthSimulator>(c, w, level.calls);
				birth_ = fake.get();
				level.birth = fake.get();
				return fake;
			};
			// Built again, now with the real player simulator.
			level.collection.reset();
			// The old collection is destroyed before this one is built, so two sets of simulators
			// never work on the same world at once.
			level.collection = std::make_unique<SimulatorCollection>(*level.world);
			// Bound after the rebuild, so contacts reach the OnContact() of this fixture.
			level.Level().physicsSystem->SetContactCallback([this](Contact& contact) { OnContact(contact); });
			// A persistent state that the world already has is kept.
			if (!level.world->persistent)
			{
				TestGameWorld::LoadTestLevels();
				level.world->persistent = std::make_shared<Persistent>();
			}
			level.constants.playerEntityDefinitionId = InternString("ps_player");
			level.constants.playerBuddyEntityDefinitionId = InternString("ps_buddy");
		}

		// Fills the shared tables on the first call in the process; later calls do nothing. Tests
		// must therefore change tiers through Own() and Lose() and leave these definitions alone.
		static void LoadDefinitions()
		{
			static const bool loaded = [] {
				// A tool's tier names its weapon by id, as pickaxe does with ps_pick, so an id
				// changed here has to change in the weapon table below too.
				EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
					<Upgrade Name="armor"><Tier><Value>5</Value></Tier><Tier><Value>8</Value></Tier></Upgrade>
					<Upgrade Name="armor.guts"><Tier><Value>1</Value></Tier></Upgrade>
					<Upgrade Name="watertank.improved_water_pump"><Tier><Value>2</Value></Tier></Upgrade>
					<Upgrade Name="run_boots"><Tier><Value>1</Value></Tier></Upgrade>
					<Upgrade Name="pickaxe"><UseToolFixedButton>tool_pickaxe</UseToolFixedButton>
						<Tier><Reference>ps_pick</Reference></Tier></Upgrade>
					<Upgrade Name="pickaxe.speed_01"><Tier><Value>0</Value></Tier><Tier><Value>0.5</Value></Tier></Upgrade>
					<Upgrade Name="jackhammer"><UseToolFixedButton>tool_jackhammer</UseToolFixedButton>
						<Tier><Reference>ps_jack</Reference></Tier></Upgrade>
					<Upgrade Name="jackhammer.slower_winddown"><Tier><Value>0.8</Value></Tier><Tier><Value>1.5</Value></Tier></Upgrade>
					<Upgrade Name="jackhammer.faster_windup"><Tier><Value>0.5</Value></Tier><Tier><Value>1.5</Value></Tier></Upgrade>
					<Upgrade Name="jackhammer.faster_maxspeed"><Tier><Value>0.25</Value></Tier><Tier><Value>3</Value></Tier></Upgrade>
					<Upgrade Name="pressurebomb"><UseToolFixedButton>tool_bomb</UseToolFixedButton>
						<Tier><Reference>ps_bomb</Reference></Tier></Upgrade>
					<Upgrade Name="pressurebomb.launcher"><Tier><Reference>ps_launcher</Reference></Tier></Upgrade>
					<Upgrade Name="pressurebomb.launcher_triple"><Tier><Reference>ps_triple</Reference></Tier></Upgrade>
					<Upgrade Name="steampack"><Tier><Value>0.5</Value></Tier></Upgrade>
					<Upgrade Name="steampack.slayer"><Tier><Reference>ps_slayer</Reference></Tier></Upgrade>
					<Upgrade Name="steampack.feather_fall"><Tier><Value>1</Value></Tier></Upgrade>
					<Upgrade Name="hook"><UseToolFixedButton>tool_hook</UseToolFixedButton>
						<Tier><Reference>ps_hook</Reference></Tier></Upgrade>
					<Upgrade Name="lamp.damaging_light"><Tier><Reference>ps_light</Reference></Tier></Upgrade>
					<Upgrade Name="fate.resource_exploder"><Tier><Value>1</Value></Tier></Upgrade>
					<Upgrade Name="lamp.infinite_light"><Tier><Value>0.25</Value></Tier></Upgrade>
					<Upgrade Name="lamp.tint"><Tier><Value>16711680</Value></Tier></Upgrade>
					<Upgrade Name="lamp.lightning_reflexes"><Tier><Value>0</Value><Value2>1</Value2></Tier></Upgrade>
					</UpgradeDefinitions>)"),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<WeaponDefinition>::Instance(), R"(<WeaponDefinitions>
					<Weapon Name="ps_pick"><Cooldown>0.4,0.6</Cooldown></Weapon>
					<Weapon Name="ps_jack"><Cooldown>0.3,0.2</Cooldown><InitialCooldown>1</InitialCooldown>
						<RampCooldown><Target>0.1</Target><InTime>2</InTime><OutTime>4</OutTime></RampCooldown>
						<WaterCostPerSecond>2</WaterCostPerSecond></Weapon>
					<Weapon Name="ps_bomb"><WaterCostPerUse>4</WaterCostPerUse></Weapon>
					<Weapon Name="ps_launcher"><WaterCostPerUse>4</WaterCostPerUse></Weapon>
					<Weapon Name="ps_triple"><WaterCostPerUse>4</WaterCostPerUse></Weapon>
					<Weapon Name="ps_slayer"><Cooldown>1</Cooldown></Weapon>
					<Weapon Name="ps_hook"><Cooldown>1</Cooldown></Weapon>
					<Weapon Name="ps_light"><Cooldown>1</Cooldown></Weapon>
					</WeaponDefinitions>)"),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
		}

		PlayerSimulator& Player() { return level.collection->GetPlayerSimulator(); }
		Persistent& State() { return *level.world->persistent; }

		// Writes only the tier. What the simulator works out in RefreshUpgrades() is not redone,
		// which is why the golden test calls that after owning its tools.
		void Own(const char* upgrade, int32_t tier = 1) { State().upgrades.tiers[InternString(upgrade)] = tier; }
		// Removes the entry instead of storing tier 0; losing an upgrade that isn't owned does
		// nothing.
		void Lose(const char* upgrade) { State().upgrades.tiers.erase(InternString(upgrade)); }

		// The player type: body, walking, player movement, attack, health and
		// animation, then the player component that gathers them.
		const EntityDefinition& PlayerType()
		{
			// Defined on first use and then reused, so several spawns in one test share one
			// definition.
			if (playerType_ == nullptr)
			{
				auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
				body->sweepTest = true;
				auto tuning = PlayerTuning();
				tuning->steamPackTimeActivationThreshold = 0.2f;
				playerType_ = &level.Define("ps_player",
					{{PhysicsComponent::ComponentTypeIndex, body}, {MovementComponent::ComponentTypeIndex, Walker()},
						{PlayerMovementComponent::ComponentTypeIndex, tuning},
						{AttackComponent::ComponentTypeIndex, std::make_shared<AttackComponentDefinition>()},
						{HealthComponent::ComponentTypeIndex, std::make_shared<HealthComponentDefinition>()},
						{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()},
						{PlayerComponent::ComponentTypeIndex, nullptr}});
				// Lets the simulator create this type by name as well. It needs birth_, which the
				// constructor has set by the time a test runs.
				birth_->types["ps_player"] = playerType_;
			}
			return *playerType_;
		}

		// The player standing on the floor at x, settled.
		Character SpawnPlayer(float x = 900.0f)
		{
			// Spawning a second player moves component_ to the new one, so the accessors below
			// speak of the latest spawn.
			Character c = SpawnStanding(PlayerType(), x, true);
			component_ = c.entity->GetComponentIfPresent<PlayerComponent>();
			return c;
		}
		// This and the next two accessors dereference component_ unchecked: call SpawnPlayer()
		// first, or set component_ by hand as the light tests do.
		PlayerComponent& Component() { return *component_; }
		AttackComponent& Attack() { return *component_->attack; }
		float Health() { return component_->health->health; }

		// One step's input: each action down, and pressed when named so.
		struct Press
		{
			const char* action;
			// False means held since an earlier step, which must not start a tool; true marks the
			// step on which the button goes down.
			bool pressed = false;
		};
		// {"jump"} gives a down, digital action and {"jump", true} adds the pressed flag. Flags
		// are assigned, not merged, so if an action is named twice the later entry wins. Actions
		// that aren't named are not added.
		static UserInput Input(std::initializer_list<Press> presses)
		{
			UserInput input;
			for (const Press& press : presses)
				InputHandler::FindOrAddAction(input, press.action).flags =
					ActionDown | ActionDigital | (press.pressed ? ActionPressed : 0u);
			return input;
		}
		// Handles input only. Movement and physics advance through level.Step(), which has to
		// follow for the player to move.
		bool Step(std::initializer_list<Press> presses)
		{
			UserInput input = Input(presses);
			return Player().HandleInput(input);
		}

		// The names are those of the tools, such as "pickaxe", not weapon ids like ps_pick. A tool
		// held over several steps appears once per step: the golden test holds the pickaxe for 30
		// and then 10 steps and counts 40.
		std::vector<std::string> Attacks() const
		{
			std::vector<std::string> names;
			for (const auto& attack : level.attack->attacks)
				names.push_back(attack.weapon);
			return names;
		}

		// The debug suite of the process holds its own lamp and water tank.
		TableOverride<UpgradeDefinition> lampAndTank_{R"(<UpgradeDefinitions>
			<Upgrade Name="lamp"><Tier><Value>100</Value></Tier><Tier><Value>150</Value></Tier></Upgrade>
			<Upgrade Name="watertank"><Tier><Value>50</Value></Tier></Upgrade>
			</UpgradeDefinitions>)"};
		// Not owned, and set by the birth factory during the rebuild in the constructor.
		SpawningBirthSimulator* birth_ = nullptr;
		const EntityDefinition* playerType_ = nullptr;
		// Null until a player is spawned; points into that entity.
		PlayerComponent* component_ = nullptr;
	};
}
