/*
 * Tests a widget that plays a particle effect at its centre when it is pulsed. The fixture writes
 * an effect file, makes a particle manager, hands it over for the HUD and builds glows from menu
 * properties. A test calls Pulse to start effects, Update to run them and remove the finished
 * ones, and Draw to record what reaches the batch. The manager has to be in place before a glow
 * pulses.
 */
#include "Game/UI/PulseGlow.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/ParticleManager.h"
#include "Framework/Code/Common/Graphics/ParticleTestSupport.h"
#include "Framework/Code/Common/UserInterface/MenuTestSupport.h"

#include "Support/AllocationWatch.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vek::test
{
	namespace
	{
		// A glow of 40 × 20 under a root, playing effects of a table of the
		// test's own: "burst" lives a second, "other" too.
		class PulseGlowTest : public MenuFixture
		{
		protected:
			void SetUp() override
			{
				MenuFixture::SetUp();
				RegisterParticleDefinitionTableAssetType(cache_);
				const std::string effect = Param("EmitterLife", "1") + Param("EmitterLoop", "2") +
					Param("ParticleLife", "0.5") + Param("EmitterSpawnRate", "30");
				root_.Write("Bundle/Effects/hud.pe", EffectXml("burst", effect) + EffectXml("other", effect));
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				manager_ = std::make_unique<ParticleManager>(cache_, ParticleManager::DefaultSetName);
				SetHudParticleManager(manager_.get());
				parent_ = std::make_shared<MenuItem>(fpRect{0.0f, 0.0f, 200.0f, 100.0f}, *components_);
			}

			void TearDown() override
			{
				parent_.reset();
				// The HUD holds a plain pointer to the manager, so it is withdrawn before the
				// manager is destroyed.
				SetHudParticleManager(nullptr);
				manager_.reset();
				MenuFixture::TearDown();
			}

			// Property values are given as text, such as "1" for a flag. The glow gets a plain
			// pointer to parent_, so it has to go first. The centre of its rectangle is (20 + 40 /
			// 2, 30 + 20 / 2) = (40, 40).
			std::shared_ptr<PulseGlow> Glow(std::initializer_list<std::pair<const char*, const char*>> entries)
			{
				MenuProperties properties;
				for (const auto& [key, value] : entries)
					properties.Set(key, Variant(value));
				auto glow = std::make_shared<PulseGlow>(*components_, parent_.get(), properties, SpriteRef());
				glow->SetScreenRect({20.0f, 30.0f, 40.0f, 20.0f});
				return glow;
			}

			std::unique_ptr<ParticleManager> manager_;
			std::shared_ptr<MenuItem> parent_;
		};

		TEST_F(PulseGlowTest, APulseWhileAnEffectRunsFollowsTheStackAndRestartRules)
		{
			struct Case
			{
				const char* stack;
				const char* restart;
				std::size_t effects;
				bool replaced;
			};
			// With neither flag a second pulse leaves the running effect alone. "stack" adds
			// another beside it, and "alwaysRestart" keeps the number at one but puts a different
			// effect in its place.
			for (const Case c : {Case{"0", "0", 1, false}, Case{"1", "0", 2, false}, Case{"0", "1", 1, true}})
			{
				SCOPED_TRACE(std::string("stack ") + c.stack + ", restart " + c.restart);
				const std::shared_ptr<PulseGlow> glow =
					Glow({{"particle", "burst"}, {"stack", c.stack}, {"alwaysRestart", c.restart}});
				glow->Pulse();
				ASSERT_EQ(glow->GetEffects().size(), 1u);
				// Held, so that a replacement can never be made at the freed
				// first effect's address and pass for it.
				const std::shared_ptr<ParticleEffect> first = glow->GetEffects()[0];
				EXPECT_EQ(first->GetPosition().x, 40.0f);
				EXPECT_EQ(first->GetPosition().y, 40.0f);
				glow->Pulse();
				EXPECT_EQ(glow->GetEffects().size(), c.effects);
				EXPECT_EQ(glow->GetEffects()[0] != first, c.replaced);
			}
		}

		TEST_F(PulseGlowTest, FinishedEffectsLeaveAndAMissingEffectIsNamed)
		{
			const std::shared_ptr<PulseGlow> glow = Glow({{"particle", "burst"}});
			glow->Pulse();
			// 120 steps of 1/60 s make 2 s, more than the emitter's life of 1 s and a particle's
			// 0.5 s together.
			for (int i = 0; i < 120 && !glow->GetEffects().empty(); ++i)
			{
				UpdateContext step{1.0f / 60.0f, 0.0};
				glow->Update(step);
			}
			EXPECT_TRUE(glow->GetEffects().empty());

			const std::shared_ptr<PulseGlow> missing = Glow({{"particle", "nothing"}});
			missing->Pulse();
			EXPECT_TRUE(missing->GetEffects().empty());
			EXPECT_TRUE(log_.Contains(
				"Missing PulseGlow particle effect: nothing (specified as \"particle$some_particle\".)"));
		}

		// A bar pulses on every hit: the effect that finished, or that a
		// restarting pulse replaced, plays again as a new one would, from its
		// own default state, and the pulse takes nothing from the heap.
		TEST_F(PulseGlowTest, APulseAfterTheLastEffectEndedStartsItAgainAsNew)
		{
			for (const char* restart : {"0", "1"})
			{
				SCOPED_TRACE(std::string("restart ") + restart);
				const std::shared_ptr<PulseGlow> glow = Glow({{"particle", "burst"}, {"alwaysRestart", restart}});
				glow->Pulse();
				// A plain pointer, so that the test takes no share in the effect. The first test
				// does hold its effect, and there a restarting pulse ends with a different object;
				// here the same address is expected back.
				ParticleEffect* played = glow->GetEffects()[0].get();
				// Both values are moved off their defaults, so that a reuse which failed to reset
				// them would show below.
				played->SetEmittersStopped(true);
				played->SetAlpha(0.25f);
				UpdateContext step{1.0f / 60.0f, 0.0};
				// Without "alwaysRestart" the effect has to end and leave before the next pulse.
				// With it one step is enough, because the pulse replaces an effect that is still
				// running.
				if (std::string(restart) == "0")
				{
					for (int i = 0; i < 120 && !glow->GetEffects().empty(); ++i)
						glow->Update(step);
					ASSERT_TRUE(glow->GetEffects().empty());
				}
				else
					glow->Update(step);
				// The glow moves, so the reused effect has to move too: the new centre is (60 +
				// 20, 10 + 10) = (80, 20).
				glow->SetScreenRect({60.0f, 10.0f, 40.0f, 20.0f});

				std::size_t allocations = 0;
				{
					AllocationWatch watch;
					glow->Pulse();
					allocations = watch.Count();
				}
				ASSERT_EQ(glow->GetEffects().size(), 1u);
				const ParticleEffect& again = *glow->GetEffects()[0];
				EXPECT_EQ(&again, played);
				EXPECT_FALSE(again.AreEmittersStopped());
				EXPECT_EQ(again.GetState().tint.a, 255);
				EXPECT_TRUE(again.GetParticles().empty());
				EXPECT_EQ(again.GetTotalTime(), 0.0);
				EXPECT_EQ(again.GetEmitterAge(), 0.0f);
				EXPECT_EQ(again.GetPosition().x, 80.0f);
				EXPECT_EQ(again.GetPosition().y, 20.0f);
				if (AllocationWatch::Available())
				{
					EXPECT_EQ(allocations, 0u);
				}
				UpdateContext longer{0.1f, 0.0};
				glow->Update(longer);
				EXPECT_FALSE(again.GetParticles().empty()) << "it emits again";
			}
		}

		TEST_F(PulseGlowTest, EffectsDrawAdditivelyAtTheCombinedOpacity)
		{
			const std::shared_ptr<PulseGlow> glow = Glow({{"particle", "burst"}});
			glow->Pulse();
			UpdateContext step{0.1f, 0.0};
			glow->Update(step);

			struct Case
			{
				float parentAlpha;
				bool draws;
			};
			for (const Case c : {Case{0.5f, true}, Case{0.0f, false}})
			{
				SCOPED_TRACE(c.parentAlpha);
				boost::intrusive_ptr<Sprite> look(new Sprite);
				look->color.a = c.parentAlpha;
				parent_->sprite = SpriteRef(look);
				RecordingTextureBatch batch;
				batch.Begin();
				DrawContext context;
				context.quadBatch = &batch;
				// Set every frame: the colour must not darken from frame to frame.
				for (int frame = 0; frame < 3; ++frame)
					glow->Draw(context);
				batch.End();
				if (!c.draws)
				{
					// At opacity 0 the glow does not even switch the blend mode, so the pass
					// opened by Begin stays the only one.
					EXPECT_EQ(batch.Passes().size(), 1u);
					continue;
				}
				// One pass comes from Begin and two from each of the three frames, which switch to
				// mode 6 and back to 1: 1 + 3 × 2 = 7.
				ASSERT_EQ(batch.Passes().size(), 7u);
				EXPECT_EQ(batch.Passes()[1].blendMode, 6);
				EXPECT_EQ(batch.Passes()[2].blendMode, 1);
				// 0.5 × 255 is 127.5, hence 128 give or take 1. Multiplied into its own result
				// frame after frame, it would be down to about 32.
				EXPECT_NEAR(glow->GetEffects()[0]->GetState().tint.a, 128, 1);
				parent_->sprite = SpriteRef();
			}
		}
	}
}
