#pragma once

#include "Code/Game/Simulators/Player/PlayerSimulatorFixture.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/DamageTypeDefinition.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Definitions/VisualEffectComponentDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek::test
{
	// Records the inputs sent to animations as "animation <input>".
	class InputRecordingAnimationSimulator : public AnimationSimulator
	{
	public:
		InputRecordingAnimationSimulator(SimulatorCollection& collection, GameWorld& world, CallRecorder& calls)
			: AnimationSimulator(collection, world), calls(calls)
		{}
		void TriggerInput(AnimationComponent&, mapped_const_string_ref input) override
		{
			calls.Add("animation " + input.ToStdString());
		}

		CallRecorder& calls;
	};

	class QuakeRecordingEarthquakeSimulator : public EarthquakeSimulator
	{
	public:
		using EarthquakeSimulator::EarthquakeSimulator;
		void TriggerEarthquake(mapped_const_string_ref name, float, std::optional<fpVector2>) override
		{
			quakes.push_back(name.ToStdString());
		}

		std::vector<std::string> quakes;
	};

	// The real movement simulation, keeping every knockback it was given.
	class KnockbackRecordingMovementSimulator : public MovementSimulator
	{
	public:
		struct Knockback
		{
			EntityId entity;
			fpVector2 velocity;
			float time;
			int32_t hardness;
		};
		using MovementSimulator::MovementSimulator;
		void ApplyKnockback(EntityId entity, const fpVector2& velocity, float time, int32_t hardness) override
		{
			knockbacks.push_back({entity, velocity, time, hardness});
			MovementSimulator::ApplyKnockback(entity, velocity, time, hardness);
		}

		std::vector<Knockback> knockbacks;
	};

	// The player test level with the real health simulation in its
	// collection, recording neighbours for knockback, quakes and animation
	// inputs, knockback constants (force 100, time 0.5), the enemy health
	// bar's times (2 s visible, 0.5 s fade) and the definitions the damage
	// rules read (read once per process):
	// - damage types "hd_pierce" (against armour "hd_plate": damage × 0.5,
	//   knockback × 2) and "hd_immaterial" (damage × 0 against "hd_plate",
	//   knockback × 1);
	// - upgrades "armor.damage_reduction" (Value 0.25), "fate.bloodquest"
	//   (Value2 3), "pressurebomb.self_immunity" (Value 0.5),
	//   "pressurebomb.increased_knockback" (Value 2), "minimap.hp_bar";
	// - liquids "hd_acid" (3 a hit, 0.5 s apart) and "hd_water" (water, 2).
	class HealthSimulatorTest : public PlayerSimulatorTest
	{
	protected:
		HealthSimulatorTest()
		{
			LoadHealthDefinitions();
			level.fakes.overrides.health = nullptr;
			level.fakes.overrides.animation = [this](SimulatorCollection& c,
												  GameWorld& w) -> std::unique_ptr<AnimationSimulator> {
				return std::make_unique<InputRecordingAnimationSimulator>(c, w, level.calls);
			};
			level.fakes.overrides.earthquake = [this](SimulatorCollection& c,
												   GameWorld& w) -> std::unique_ptr<EarthquakeSimulator> {
				auto fake = std::make_unique<QuakeRecordingEarthquakeSimulator>(c, w);
				quakes_ = fake.get();
				return fake;
			};
			level.fakes.overrides.movement = [this](SimulatorCollection& c,
												 GameWorld& w) -> std::unique_ptr<MovementSimulator> {
				auto fake = std::make_unique<KnockbackRecordingMovementSimulator>(c, w);
				movement_ = fake.get();
				return fake;
			};
			level.collection.reset();
			level.collection = std::make_unique<SimulatorCollection>(*level.world);
			level.Level().physicsSystem->SetContactCallback([this](Contact& contact) { OnContact(contact); });
			level.constants.knockbackForce = 100.0f;
			level.constants.knockbackTime = 0.5f;
			level.constants.enemyHealthBar.visibilityTime = 2.0f;
			level.constants.enemyHealthBar.fadeOutTime = 0.5f;
		}

		static void LoadHealthDefinitions()
		{
			static const bool loaded = [] {
				EXPECT_EQ(LoadTableFromText(DefinitionTable<DamageTypeDefinition>::Instance(), R"(<DamageTypes>
					<DamageType Name="hd_pierce"><Multiplier AgainstArmor="hd_plate" Value="0.5" KnockbackValue="2"/></DamageType>
					<DamageType Name="hd_immaterial"><Multiplier AgainstArmor="hd_plate" Value="0" KnockbackValue="1"/></DamageType>
					</DamageTypes>)"),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<UpgradeDefinition>::Instance(), R"(<UpgradeDefinitions>
					<Upgrade Name="armor.damage_reduction"><Tier><Value>0.25</Value></Tier></Upgrade>
					<Upgrade Name="fate.bloodquest"><Tier><Value2>3</Value2></Tier></Upgrade>
					<Upgrade Name="pressurebomb.self_immunity"><Tier><Value>0.5</Value></Tier></Upgrade>
					<Upgrade Name="pressurebomb.increased_knockback"><Tier><Value>2</Value></Tier></Upgrade>
					<Upgrade Name="minimap.hp_bar"><Tier/></Upgrade>
					</UpgradeDefinitions>)"),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<LiquidDefinition>::Instance(), R"(<LiquidDefinitions>
					<Liquid Name="hd_acid"><PeriodicDamage Cooldown="0.5"><Amount>3</Amount></PeriodicDamage></Liquid>
					<Liquid Name="hd_water"><PeriodicDamage><Amount>2</Amount><Element>water</Element></PeriodicDamage></Liquid>
					</LiquidDefinitions>)"),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
		}

		HealthSimulator& Health() { return level.collection->GetHealthSimulator(); }

		// A target type of its own name: an actor body of 40 × 80 (position
		// at the feet's centre) of the material "flesh", the health record
		// given, an actor of the faction (none for null), a visual effect when
		// asked, then the further records.
		const EntityDefinition& TargetType(std::shared_ptr<HealthComponentDefinition> health,
			const char* faction = nullptr, bool visualEffect = false, std::vector<ComponentRecord> more = {})
		{
			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
			body->material = InternString("flesh");
			std::vector<ComponentRecord> records{{PhysicsComponent::ComponentTypeIndex, body},
				{HealthComponent::ComponentTypeIndex, std::move(health)}};
			if (faction)
			{
				auto actor = std::make_shared<ActorComponentDefinition>();
				actor->faction = InternString(faction);
				records.push_back({ActorComponent::ComponentTypeIndex, actor});
			}
			if (visualEffect)
				records.push_back(
					{VisualEffectComponent::ComponentTypeIndex, std::make_shared<VisualEffectComponentDefinition>()});
			for (ComponentRecord& record : more)
				records.push_back(std::move(record));
			return level.Define("hd_target_" + std::to_string(++types_), std::move(records));
		}

		static std::shared_ptr<HealthComponentDefinition> Tuning(float health,
			const std::function<void(HealthComponentDefinition&)>& change = nullptr)
		{
			auto tuning = std::make_shared<HealthComponentDefinition>();
			tuning->health = health;
			if (change)
				change(*tuning);
			return tuning;
		}

		// A target standing in the open at x (not settled: nothing steps).
		Entity& SpawnTarget(const EntityDefinition& type, float x = 600.0f)
		{
			return level.Spawn(type, {x, 600.0f});
		}
		static HealthComponent& HealthOf(const Entity& entity) { return *entity.GetComponentIfPresent<HealthComponent>(); }
		bool Alive(EntityId id) { return level.Entities().GetComponent<Entity>(id) != nullptr; }

		// A plain hit of the amount pushing right, from an entity of no faction.
		static DamageRequest Hit(float amount, EntityId attacker = 0)
		{
			DamageRequest request(DamageParameters(amount, 1.0f), {600.0f, 560.0f}, {1.0f, 0.0f}, {}, attacker);
			return request;
		}

		std::vector<KnockbackRecordingMovementSimulator::Knockback> KnockbacksOf(EntityId entity) const
		{
			std::vector<KnockbackRecordingMovementSimulator::Knockback> found;
			for (const auto& knockback : movement_->knockbacks)
				if (knockback.entity == entity)
					found.push_back(knockback);
			return found;
		}

		KnockbackRecordingMovementSimulator* movement_ = nullptr;
		QuakeRecordingEarthquakeSimulator* quakes_ = nullptr;
		int32_t types_ = 0;
	};
}
