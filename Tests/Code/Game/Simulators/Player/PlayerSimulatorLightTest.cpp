#include "Common/Engine/UpdateContext.h"
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/LightComponent.h"
#include "PlayerSimulatorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vek
{
	namespace
	{
		using test::PlayerSimulatorTest;
		using test::TestLevelWorld;

		// A dark level, the player with a lamp of capacity 100 ("lamp" tier 1).
		class PlayerLightTest : public PlayerSimulatorTest
		{
		protected:
			PlayerLightTest()
			{
				// Darkness is what makes the lamp burn; one test turns it off again.
				level.levelDefinition.isDark = true;
				level.Level().currentLevel = &level.levelDefinition;
				// The short cooldown runs before the first reminder and the full one between
				// reminders: 3 s, then 3 + 10 = 13 s.
				level.constants.needLightReminder.cooldown = 10.0f;
				level.constants.needLightReminder.cooldownShort = 3.0f;
				level.constants.needLightReminder.cue = InternString("lamp_empty");
				level.constants.needLightBuddyConversation = InternString("buddy_need_light");
				Constants::PlayerLight& light = level.constants.playerLight;
				// The radius threshold is a share of the capacity: 0.2 of 100 means the radius
				// starts to shrink below 20. The flicker time is compared with the light left, so
				// fading starts below 10.
				light.radiusMax = 1.0f;
				light.radiusMin = 0.3f;
				light.radiusThreshold = 0.2f;
				light.flickerTime = 10.0f;
				light.flickerFalloff = 4.0f;
				light.flickerIntensity = 0.5f;
				light.flickerFrequency1 = 7.0f;
				light.flickerFrequency2 = 3.0f;
				Own("lamp");

				auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
				auto lamp = std::make_shared<LightComponentDefinition>();
				lamp->color = {0.5f, 0.5f, 0.5f};
				// A type of its own, because the one from PlayerType() has no light component.
				const EntityDefinition& type = level.Define("ps_lamp_player",
					{{PhysicsComponent::ComponentTypeIndex, body}, {MovementComponent::ComponentTypeIndex, Walker()},
						{PlayerMovementComponent::ComponentTypeIndex, PlayerTuning()},
						{AttackComponent::ComponentTypeIndex, std::make_shared<AttackComponentDefinition>()},
						{HealthComponent::ComponentTypeIndex, std::make_shared<HealthComponentDefinition>()},
						{InterpolatedEntityComponent::ComponentTypeIndex, nullptr},
						{LightComponent::ComponentTypeIndex, lamp}, {PlayerComponent::ComponentTypeIndex, nullptr}});
				player_ = Spawn(type, {900.0f, FloorTop}, true);
				// SpawnPlayer() isn't used here, so the pointer behind Component() has to be set
				// by hand.
				component_ = player_.entity->GetComponentIfPresent<PlayerComponent>();
				Player().needLightReminderTimer = level.constants.needLightReminder.cooldownShort;
			}

			LightComponent& Light() { return *component_->light; }
			void Burn(float dt, int steps)
			{
				for (int i = 0; i < steps; ++i)
				{
					// Time moves before the update and carries on over later calls, so the flicker
					// doesn't start again with each Burn().
					time_ += dt;
					Player().UpdateLight(UpdateContext{dt, time_});
				}
			}
			int Texts()
			{
				return int(std::count_if(level.birth->spawns.begin(), level.birth->spawns.end(),
					[](const test::LevelBirthSimulator::Spawn& s) { return s.type == "world_text"; }));
			}
			int Cues()
			{
				return int(std::count_if(level.Level().audioRequests.begin(), level.Level().audioRequests.end(),
					[](const LevelState::AudioRequest& r) { return r.cue == InternString("lamp_empty"); }));
			}

			Character player_;
			double time_ = 0.0;
		};

		TEST_F(PlayerLightTest, InfiniteLightKeepsAQuarterAndNeverReminds)
		{
			Own("lamp.infinite_light");
			State().lamp = 30.0f;
			// The lamp loses one unit per second, so 30 reaches the floor of 0.25 * 100 = 25 after
			// 5 s and must hold there for the other 195.
			Burn(1.0f, 200);
			EXPECT_EQ(State().lamp, 25.0f);
			EXPECT_EQ(Texts(), 0);
			EXPECT_EQ(Cues(), 0);
			EXPECT_FALSE(level.fader.noLight);
		}

		TEST_F(PlayerLightTest, ALevelThatIsNotDarkBurnsNothingAndShinesFully)
		{
			level.levelDefinition.isDark = false;
			State().lamp = 1.0f;
			// Starts from dimmed values and a set noLight flag, so the update has to restore them
			// instead of merely leaving them alone.
			Light().radius = 0.2f;
			Light().strength = 0.1f;
			level.fader.noLight = true;
			Burn(1.0f, 10);
			EXPECT_EQ(State().lamp, 1.0f);
			EXPECT_EQ(Light().radius, 1.0f);
			EXPECT_EQ(Light().strength, 1.0f);
			EXPECT_FALSE(level.fader.noLight);
		}

		TEST_F(PlayerLightTest, AnEmptyLampCuesOnceRemindsPerCooldownAndOffersEveryStep)
		{
			State().lamp = 0.5f;
			// 20 s in quarter seconds: empty after two steps; texts at 3 s and 13 s.
			Burn(0.25f, 80);
			EXPECT_EQ(State().lamp, 0.0f);
			EXPECT_TRUE(level.fader.noLight);
			EXPECT_EQ(Cues(), 1);
			EXPECT_EQ(Texts(), 2);
			EXPECT_EQ(level.world->hud.GetStatusUI().GetLightIndicator().flashes, 2);
			EXPECT_EQ(Light().radius, 0.0f);
			EXPECT_EQ(Light().strength, 0.0f);
			const auto& offers = level.fakes.conversation->offers;
			// The first step leaves 0.25 and the second empties the lamp, so steps 2 to 80 each
			// make an offer: 79.
			EXPECT_EQ(offers.size(), 79u);
			// One queued offer for the conversation, however often it is made.
			ASSERT_EQ(level.fakes.conversation->offerQueue.size(), 1u);
			EXPECT_EQ(level.fakes.conversation->offerQueue[0].conversation, InternString("buddy_need_light"));
		}

		TEST_F(PlayerLightTest, NearEmptyTheLightFadesThroughTheFalloff)
		{
			struct Case
			{
				float lamp;
				float atLeast;
				float atMost;
			};
			// f = light / 10: the falloff caps the strength at 4 f.
			const Case cases[] = {{0.05f, 0.0f, 0.02f}, {1.0f, 0.0f, 0.4f}, {9.9f, 0.97f, 1.0f}, {50.0f, 1.0f, 1.0f}};
			for (const Case& c : cases)
			{
				// The extra 0.01 is what the single step burns, so the light is computed from
				// c.lamp itself. With 1.0 left f is 0.1 and the cap 0.4; with 9.9 the cap is 3.96
				// and no longer limits anything. Bounds are used because the flicker depends on
				// the time.
				State().lamp = c.lamp + 0.01f;
				Burn(0.01f, 1);
				EXPECT_GE(Light().strength, c.atLeast) << c.lamp;
				EXPECT_LE(Light().strength, c.atMost) << c.lamp;
			}
		}

		TEST_F(PlayerLightTest, TintRadiusAndTurning)
		{
			State().lamp = 100.0f;
			Burn(0.01f, 1);
			EXPECT_EQ(Light().color, (Color3{0.5f, 0.5f, 0.5f}));
			EXPECT_EQ(Light().radius, 1.0f);
			Own("lamp.tint");
			Burn(0.01f, 1);
			// The tint value 16711680 is 255 * 65536, or 0xFF0000, which is pure red. It replaces
			// the definition's grey on the next step, with no refresh.
			EXPECT_EQ(Light().color, (Color3{1.0f, 0.0f, 0.0f}));
			// Below the threshold the radius eases towards "RadiusMin".
			State().lamp = 10.01f;
			Burn(0.01f, 1);
			// 10 of 100 is half of the threshold 0.2, so the radius lies halfway between 0.3 and
			// 1: 0.65.
			EXPECT_NEAR(Light().radius, 0.3f + 0.7f * 0.5f, 1e-4f);

			level.constants.directionalPlayerLight = true;
			component_->aimDirection = {0.0f, 1.0f};
			Light().rotation = 0.0f;
			const float dt = 1.0f / 60.0f;
			Burn(dt, 1);
			// One step turns by at most 4 pi * dt, about 0.209.
			EXPECT_NEAR(Light().rotation, 4.0f * std::numbers::pi_v<float> * dt, 1e-5f);
			Burn(dt, 10);
			// Eleven full steps would turn about 2.3, past the aim at pi / 2 = 1.571, so this
			// shows that the turn stops at the target.
			EXPECT_NEAR(Light().rotation, std::numbers::pi_v<float> / 2.0f, 1e-5f);
		}
	}
}
