/*
 * Checks how a screen-wide particle effect is started, stopped and carried along with the camera.
 * Spawning or switching on a component asks the particle handler for an effect; the simulator's
 * update then moves that effect to the world point in the middle of the screen and lets go of it
 * once it has drained. The fixture swaps in a handler that records what it creates, so the tests
 * read positions and flags from the record. Component and record share one effect object, which
 * stays readable after the component has dropped it.
 */
#include "Game/Simulators/Presentation/ScreenParticleEffectSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/ScreenParticleEffectComponentDefinition.h"
#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Support/RecordingParticleHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vek
{
	namespace
	{
		// Knows every effect but "missing", and counts the attempts.
		class ScreenParticles : public test::RecordingParticleHandler
		{
		public:
			std::shared_ptr<ParticleEffect> CreateEffect(const ParticleEffectRequest& request) override
			{
				// Counted ahead of the name check, so that a refused request shows up here
				// although nothing is added to the created list.
				++attempts;
				if (request.name == InternString("missing"))
					return nullptr;
				return RecordingParticleHandler::CreateEffect(request);
			}
			int attempts = 0;
		};

		class ScreenParticleEffectSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			ScreenParticleEffectSimulatorTest()
			{
				auto handler = std::make_unique<ScreenParticles>();
				// The raw pointer is taken before the move. The level owns the handler from then
				// on, so this pointer is good for as long as the level keeps it.
				particles = handler.get();
				Level().particles = std::move(handler);
				CameraView& camera = Level().camera;
				camera.viewport = {0.0f, 0.0f, 1280.0f, 720.0f};
				camera.outputRect = camera.viewport;
				camera.position = {500.0f, 300.0f};
				camera.UpdateTransform();
			}

			ScreenParticleEffectComponent& Make(bool active, const char* effect = "rain")
			{
				// The lambda fills in the component before it starts, which is why an active one
				// already has its effect when Spawn returns. The entity faces up, {0, -1}, so an
				// effect that points down shows that this facing is not passed on.
				Entity& entity = Spawn({{ScreenParticleEffectComponent::ComponentTypeIndex,
										   std::make_shared<ScreenParticleEffectComponentDefinition>()}},
					{0.0f, -1.0f}, [&](Entity& e) {
						e.position = {30.0f, 40.0f};
						auto* c = e.GetComponentIfPresent<ScreenParticleEffectComponent>();
						c->active = active;
						c->particleEffect = InternString(effect);
					});
				return *entity.GetComponentIfPresent<ScreenParticleEffectComponent>();
			}

			ScreenParticleEffectSimulator& Simulator() { return Collection().GetScreenParticleEffectSimulator(); }
			test::RecordingParticleEffect& Effect(std::size_t i) { return *particles->created.at(i).effect; }

			ScreenParticles* particles = nullptr;
		};

		TEST_F(ScreenParticleEffectSimulatorTest, InactiveComponentsWaitForTheSwitch)
		{
			ScreenParticleEffectComponent& c = Make(false);
			EXPECT_EQ(particles->attempts, 0);
			EXPECT_FALSE(c.effect);

			Simulator().SetActive(c, true);
			ASSERT_EQ(particles->created.size(), 1u);
			const test::RecordingParticleHandler::Created& made = particles->created[0];
			EXPECT_EQ(made.definition, "rain");
			EXPECT_FALSE(made.request.standAlone);
			EXPECT_TRUE(made.request.alwaysUpdate);
			EXPECT_TRUE(made.request.alwaysVisible);
			EXPECT_FALSE(made.request.visibleThroughHiddenMask);
			EXPECT_EQ(c.effect.get(), made.effect.get());
			EXPECT_EQ(Effect(0).position, (fpVector2{30.0f, 40.0f}));
			EXPECT_EQ(Effect(0).direction, (fpVector2{0.0f, 1.0f})) << "gravity straight down";
			EXPECT_FALSE(Effect(0).stopped);

			// An active one starts with its entity.
			ScreenParticleEffectComponent& on = Make(true);
			EXPECT_EQ(particles->created.size(), 2u);
			EXPECT_TRUE(on.effect);
		}

		TEST_F(ScreenParticleEffectSimulatorTest, SwitchedOffEffectsDrainWhileFollowingTheScreen)
		{
			ScreenParticleEffectComponent& c = Make(true);
			Simulator().SetActive(c, false);
			EXPECT_TRUE(Effect(0).stopped);
			// The effect was created at the entity's place, {30, 40}; this update is what takes it
			// to the camera's {500, 300}.
			Simulator().Update();
			EXPECT_TRUE(c.effect) << "still draining";
			EXPECT_NEAR(Effect(0).position.x, 500.0f, 1e-3f);
			EXPECT_NEAR(Effect(0).position.y, 300.0f, 1e-3f);

			// Switched on while draining: the same effect emits again.
			Simulator().SetActive(c, true);
			EXPECT_FALSE(Effect(0).stopped);
			EXPECT_EQ(particles->created.size(), 1u);

			Simulator().SetActive(c, false);
			// The camera moves before the same update that sees the finished flag, so x = 800
			// proves that the effect is placed first and released afterwards.
			Effect(0).finished = true;
			Level().camera.position = {800.0f, 100.0f};
			Level().camera.UpdateTransform();
			Simulator().Update();
			EXPECT_FALSE(c.effect) << "let go once its last particle died";
			EXPECT_NEAR(Effect(0).position.x, 800.0f, 1e-3f) << "placed on its last update";

			Simulator().SetActive(c, true);
			EXPECT_EQ(particles->created.size(), 2u) << "a new effect";
		}

		TEST_F(ScreenParticleEffectSimulatorTest, UnknownEffectsAreTriedAgainOnEverySwitchOn)
		{
			ScreenParticleEffectComponent& c = Make(true, "missing");
			EXPECT_EQ(particles->attempts, 1);
			EXPECT_FALSE(c.effect);
			EXPECT_TRUE(c.active);
			// The component is already active, but still has no effect, so each call asks again:
			// one attempt at the spawn and two here make 3.
			Simulator().SetActive(c, true);
			Simulator().SetActive(c, true);
			EXPECT_EQ(particles->attempts, 3);
			EXPECT_FALSE(c.effect);
			// An active component without an effect has to get through an update too.
			Simulator().Update();
		}

		TEST_F(ScreenParticleEffectSimulatorTest, EffectsSitUnderTheViewportCentreOfEveryView)
		{
			ScreenParticleEffectComponent& c = Make(true);
			// No update list at all: every component is visited.
			Level().updateList = nullptr;
			struct Case
			{
				std::string name;
				fpVector2 position;
				fpVector2 shake;
				float zoom;
			};
			// The shake is subtracted from the position: -200 - 12 = -212 and 900 + 7 = 907. Zoom
			// works around the centre, so 2.5 leaves {100, 50} where it is.
			for (const Case& k : {Case{"pan", {-200.0f, 900.0f}, {0.0f, 0.0f}, 1.0f},
					 Case{"shake", {-200.0f, 900.0f}, {12.0f, -7.0f}, 1.0f},
					 Case{"zoom", {100.0f, 50.0f}, {0.0f, 0.0f}, 2.5f}})
			{
				SCOPED_TRACE(k.name);
				CameraView& camera = Level().camera;
				camera.position = k.position;
				camera.offset = k.shake;
				camera.zoom = k.zoom;
				camera.UpdateTransform();
				Simulator().Update();
				ASSERT_TRUE(c.effect);
				EXPECT_NEAR(Effect(0).position.x, k.position.x - k.shake.x, 1e-2f);
				EXPECT_NEAR(Effect(0).position.y, k.position.y - k.shake.y, 1e-2f);
			}
		}
	}
}
