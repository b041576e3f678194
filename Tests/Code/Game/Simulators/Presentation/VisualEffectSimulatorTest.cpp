/*
 * Checks the passing effects laid over an entity: displacement, shake, flash, fade and blink. The
 * simulator counts them down in the component and sends the resulting colour or offset to the
 * graphics simulator, here a fake that records each call. The tests set component fields by hand,
 * run steps and compare both the fields and the recorded calls, whose number matters as much as
 * their values. The last test uses a real graphics simulator to see which components receive the
 * values.
 */
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Entities/VisualEffectComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace vek
{
	namespace
	{
		class VisualEffectSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			VisualEffectSimulatorTest()
			{
				definition_->fadeTime = 2.0f;
				entity_ = Spawn({{VisualEffectComponent::ComponentTypeIndex, definition_}}).id;
				UpdateEveryEntity();
			}

			// Looked up by id on each call, so no test holds on to a reference across a step.
			VisualEffectComponent& Effect()
			{
				return *Level().entitySystem.GetComponent<VisualEffectComponent>(entity_);
			}
			test::RecordingGraphicsSimulator& Graphics() { return *game_.fakes.graphics; }
			void Run(int steps, float step)
			{
				for (int i = 0; i < steps; ++i)
					effects.Update(Step(step));
			}

			// The spawned component uses this very record, so a test can change the fade time
			// after the spawn and the next step goes by it.
			std::shared_ptr<VisualEffectComponentDefinition> definition_ =
				std::make_shared<VisualEffectComponentDefinition>();
			EntityId entity_ = 0;
			VisualEffectSimulator effects{Collection(), World()};
		};

		TEST_F(VisualEffectSimulatorTest, DisplacementSpringsBackAndStops)
		{
			effects.SetPosition({10.0f, 0.0f}, entity_);
			// SetPosition sends the offset at once, before any step has run.
			ASSERT_EQ(Graphics().offsets.size(), 1u);
			EXPECT_EQ(Graphics().offsets.back().offset.x, 10.0f);
			effects.Update(Step(1.0f / 60.0f));
			EXPECT_NEAR(Effect().displacement.x, 8.0f, 1e-4f);
			Run(100, 1.0f / 60.0f);
			// Exactly 0 is required: a value that merely gets close would leave the picture
			// slightly off its place.
			EXPECT_EQ(Effect().displacement.x, 0.0f);
			EXPECT_EQ(Graphics().offsets.back().offset.x, 0.0f);
			// At rest from then on: no further render call.
			const size_t calls = Graphics().offsets.size();
			Run(3, 1.0f / 60.0f);
			EXPECT_EQ(Graphics().offsets.size(), calls);
			EXPECT_TRUE(Graphics().colors.empty());
		}

		TEST_F(VisualEffectSimulatorTest, FlashTurnsRedAndBackToWhite)
		{
			Effect().flashDuration = 0.5f;
			Effect().flashStrength = 1.0f;
			Effect().flashTimer = 0.5f;
			effects.ApplyColor(Effect());
			const Color4 red = Graphics().colors.back().color;
			EXPECT_EQ(red.r, 1.0f);
			EXPECT_EQ(red.g, 0.0f);
			EXPECT_EQ(red.b, 0.0f);
			EXPECT_EQ(red.a, 1.0f);
			// The first step leaves half of the flash and the second ends it. The ending step
			// still has to send a colour, white, or the entity would stay tinted; with the direct
			// call above that makes 3. The step after it sends nothing.
			Run(2, 0.25f);
			EXPECT_EQ(Graphics().colors.size(), 3u);
			const Color4 white = Graphics().colors.back().color;
			EXPECT_EQ(white.g, 1.0f);
			EXPECT_EQ(white.b, 1.0f);
			Run(1, 0.25f);
			EXPECT_EQ(Graphics().colors.size(), 3u);
		}

		TEST_F(VisualEffectSimulatorTest, FadeAndBlinkSetTheAlpha)
		{
			// Fade time 0 takes the definition's 2 s.
			Effect().invisible = true;
			Run(4, 0.5f);
			EXPECT_EQ(Effect().invisibility, 1.0f);
			EXPECT_EQ(Graphics().colors.back().color.a, 0.0f);

			Effect().invisible = false;
			Effect().invisibility = 0.5f;
			// Such a long fade time holds the invisibility at 0.5 in practice, so the alpha
			// changes with the blink alone.
			Effect().invisibilityFadeTime = 1e9f;
			Effect().blinking = true;
			// Seven blinks a second: on for the first half of each.
			Effect().blinkClock = 0.0f;
			// One blink lasts 1/7 s = 4/28 s. This step ends a quarter into it, in the visible
			// half; the next adds 2/28 s and ends at three quarters, in the hidden half.
			effects.Update(Step(1.0f / 28.0f));
			EXPECT_NEAR(Graphics().colors.back().color.a, 0.5f, 1e-5f);
			effects.Update(Step(1.0f / 14.0f));
			EXPECT_EQ(Graphics().colors.back().color.a, 0.0f);
		}

		TEST_F(VisualEffectSimulatorTest, FadeTakesTheOverrideOrElseTheDefinitionsTime)
		{
			// "FadeTime" 2 s in the definition; a positive override wins.
			Effect().invisible = true;
			Effect().invisibilityFadeTime = 0.5f;
			// Each step adds 0.1 / 0.5 = 0.2, so four give 0.8 and the fifth completes the fade.
			Run(4, 0.1f);
			EXPECT_NEAR(Effect().invisibility, 0.8f, 1e-5f);
			Run(1, 0.1f);
			EXPECT_NEAR(Effect().invisibility, 1.0f, 1e-5f);

			Effect().invisible = false;
			Effect().invisibilityFadeTime = 0.0f;
			// An override of 0 hands over to the definition's 2 s, also on the way back: 1 - 0.5 /
			// 2 = 0.75.
			Run(1, 0.5f);
			EXPECT_NEAR(Effect().invisibility, 0.75f, 1e-5f);
		}

		TEST_F(VisualEffectSimulatorTest, FadeTimeOfZeroOrLessReachesTheTargetAtOnce)
		{
			// Such a "FadeTime" is kept by the definition; dividing by it
			// would give no number, or run the fade backwards.
			for (const float fadeTime : {0.0f, -1.0f})
			{
				definition_->fadeTime = fadeTime;
				Effect().invisible = true;
				Run(1, 0.1f);
				EXPECT_EQ(Effect().invisibility, 1.0f) << fadeTime;
				EXPECT_EQ(Graphics().colors.back().color.a, 0.0f) << fadeTime;
				Effect().invisible = false;
				Run(1, 0.1f);
				EXPECT_EQ(Effect().invisibility, 0.0f) << fadeTime;
			}
		}

		TEST_F(VisualEffectSimulatorTest, ShakeWithoutDurationStaysStill)
		{
			Effect().shakeTimer = 1.0f;
			Effect().shakeDuration = 0.0f;
			Effect().shakeAmplitude = 5.0f;
			Effect().shakeOffset = {3.0f, 3.0f};
			// The timer is still running, but there is no duration to measure it against. The old
			// offset {3, 3} is cleared, and that change is sent as one call.
			effects.Update(Step(0.1f));
			EXPECT_EQ(Effect().shakeOffset.x, 0.0f);
			EXPECT_EQ(Effect().shakeOffset.y, 0.0f);
			ASSERT_EQ(Graphics().offsets.size(), 1u);

			Effect().shakeDuration = 1.0f;
			effects.Update(Step(0.5f));
			// The length is compared, 5 * 0.6 = 3, which leaves the direction of the shake open.
			EXPECT_NEAR(Effect().shakeOffset.Length(), 5.0f * 0.6f, 1e-4f);
		}

		TEST_F(VisualEffectSimulatorTest, OnlyEntitiesOfTheStepAreVisited)
		{
			// The list is filled before the second entity exists, so its running flash must go
			// unnoticed and the fixture's entity is the one collected.
			UpdateEveryEntity();
			const EntityId other = Spawn({{VisualEffectComponent::ComponentTypeIndex, nullptr}}).id;
			Level().entitySystem.GetComponent<VisualEffectComponent>(other)->flashTimer = 1.0f;
			effects.Update(Step(0.1f));
			EXPECT_TRUE(Graphics().colors.empty());
			EXPECT_EQ(effects.CollectComponents()->Size(), 1u);
			// An entity without the component is left alone.
			effects.SetPosition({1.0f, 1.0f}, Spawn({}).id);
			EXPECT_TRUE(Graphics().offsets.empty());
		}

		TEST_F(VisualEffectSimulatorTest, RenderValuesReachTheCharacterOrTheTexture)
		{
			GraphicsSimulator graphics(Collection(), World());
			// This entity has both components, the other the texture alone, so the two ids show
			// what happens with and without a character.
			const EntityId both = Spawn({{RigidCharacterComponent::ComponentTypeIndex, nullptr},
											{TextureComponent::ComponentTypeIndex, nullptr}})
									  .id;
			const EntityId texture = Spawn({{TextureComponent::ComponentTypeIndex, nullptr}}).id;
			EntitySystem& entities = Level().entitySystem;
			for (EntityId id : {both, texture})
			{
				graphics.SetRenderColor(id, {1.0f, 0.5f, 0.5f, 0.25f});
				graphics.SetRenderOffset(id, {2.0f, 3.0f});
			}
			EXPECT_EQ(entities.GetComponent<RigidCharacterComponent>(both)->renderColor.a, 0.25f);
			EXPECT_EQ(entities.GetComponent<TextureComponent>(both)->renderColor.a, 0.25f);
			EXPECT_EQ(entities.GetComponent<RigidCharacterComponent>(both)->renderOffset.x, 2.0f);
			// Colour goes to both components, but the offset goes to the character if there is
			// one; the texture takes it when it stands alone, as the next line shows.
			EXPECT_EQ(entities.GetComponent<TextureComponent>(both)->renderOffset.x, 0.0f);
			EXPECT_EQ(entities.GetComponent<TextureComponent>(texture)->renderOffset.y, 3.0f);
		}
	}
}
