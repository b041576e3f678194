/*
 * Checks how the cutscene player runs particle effects and camera shakes that are declared through
 * the names of a movie's sprites. The fixture writes a small sprite set, builds a player on it
 * with a factory that records the effect names asked for, and starts it. The tests then hide and
 * show sprites through their alpha, step the player by a sixtieth of a second and look at its
 * spawners, shake phase and amplitude.
 */
#include "Game/CutscenePlayer/CutscenePlayer.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/System/SystemComponents.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingParticleHandler.h"
#include "Support/SpriteSetWriter.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr float Step = 1.0f / 60.0f;

		// A movie whose descendants carry particle and shake properties, with
		// effects that the test finishes by hand.
		class CutsceneEffectsTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				RegisterSpriteManagerAssetType(cache_);
				components_.assetHandler = &cache_;
				definition_.spriteSet = InternString("Cutscenes/Effects");
				definition_.sprite = InternString("movie");
				// Double underscores part a name's properties and a dollar sign precedes a value.
				// The instances last through frame 599 of 600, so it is the alpha set by the tests
				// that hides one. The two shakes share the amplitude 50 and differ in speed.
				const std::string instances =
					"<Instance Name=\"burst__particle$spark\" Definition=\"dot\" LastFrame=\"599\"/>"
					"<Instance Name=\"glow__particle$halo__loop$1\" Definition=\"dot\" LastFrame=\"599\"/>"
					"<Instance Name=\"none__particle$missing\" Definition=\"dot\" LastFrame=\"599\"/>"
					"<Instance Name=\"slow__camerashake$1__amplitude$50__speed$2000\" Definition=\"dot\" LastFrame=\"599\"/>"
					"<Instance Name=\"fast__camerashake$1__amplitude$50__speed$5000\" Definition=\"dot\" LastFrame=\"599\"/>";
				test::WriteSpriteSet(root_, "Bundle/Cutscenes/Effects",
					test::SpriteSetXml("<Definition Id=\"1\" Name=\"dot\" FrameCount=\"1\"/>"
									   "<Definition Id=\"2\" Name=\"movie\" FrameCount=\"600\">" +
										   instances + "</Definition>",
						"FrameRate=\"60\""));
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				// Records each request before deciding, so the name that yields null is listed
				// too.
				player_ = std::make_unique<CutscenePlayer>(definition_, components_, [this](const std::string& name) {
					made_.push_back(name);
					std::shared_ptr<test::RecordingParticleEffect> effect;
					if (name != "missing")
						effect = std::make_shared<test::RecordingParticleEffect>();
					return effect;
				});
				player_->Begin();
				player_->ready = true;
			}

			void Update()
			{
				UpdateContext context{Step, 0.0};
				player_->Update(context);
			}

			test::RecordingParticleEffect& Effect(const CutsceneParticleSpawner& spawner, std::size_t index)
			{
				// The cast holds because the factory above makes no other kind of effect; at()
				// throws on an index past the end.
				return static_cast<test::RecordingParticleEffect&>(*spawner.instances.at(index));
			}

			test::LogCapture log_;
			test::TempFolder root_;
			AssetHandler cache_;
			SystemComponents components_;
			CutsceneDefinition definition_;
			std::vector<std::string> made_;
			// Declared last and so destroyed first, while the components and cache it was given
			// and the list its factory writes to still exist.
			std::unique_ptr<CutscenePlayer> player_;
		};

		TEST_F(CutsceneEffectsTest, AOneShotEffectStartsAnewAtEachAppearanceAndFinishedOnesGo)
		{
			// Three instances name a particle, but the one whose effect could not be made gets no
			// spawner.
			ASSERT_EQ(player_->particleSpawners.size(), 2u);
			CutsceneParticleSpawner& burst = player_->particleSpawners[0];
			EXPECT_FALSE(burst.loop);
			EXPECT_TRUE(burst.instances.empty());
			Update();
			ASSERT_EQ(burst.instances.size(), 1u);

			// Alpha 0 counts as gone. The running effect is kept while hidden, so the next
			// appearance puts a second one beside it.
			burst.sprite->color.a = 0.0f;
			Update();
			EXPECT_FALSE(burst.active);
			burst.sprite->color.a = 1.0f;
			Update();
			ASSERT_EQ(burst.instances.size(), 2u);
			Effect(burst, 0).finished = true;
			// The second effect's address is kept to prove that the finished one was removed and
			// not the newer.
			const ParticleEffect* second = burst.instances[1].get();
			Update();
			ASSERT_EQ(burst.instances.size(), 1u);
			EXPECT_EQ(burst.instances[0].get(), second);
		}

		TEST_F(CutsceneEffectsTest, ALoopingEffectKeepsOneInstanceThatFreezesWhileHidden)
		{
			CutsceneParticleSpawner& glow = player_->particleSpawners[1];
			ASSERT_TRUE(glow.loop);
			// A looping spawner has its instance before the first update, unlike the one-shot
			// above.
			ASSERT_EQ(glow.instances.size(), 1u);
			Update();
			glow.sprite->color.a = 0.0f;
			glow.sprite->position.x += 100.0f;
			Update();
			// The sprite moved 100 units while hidden, so the effect, still at the old place, is
			// 100 behind until the sprite shows again.
			EXPECT_FLOAT_EQ(Effect(glow, 0).position.x, glow.sprite->position.x - 100.0f);
			glow.sprite->color.a = 1.0f;
			Update();
			EXPECT_EQ(glow.instances.size(), 1u);
			EXPECT_FLOAT_EQ(Effect(glow, 0).position.x, glow.sprite->position.x);
			// Made once while the timeline was built, the missing one tried too.
			EXPECT_EQ(std::count(made_.begin(), made_.end(), "halo"), 1);
			EXPECT_EQ(std::count(made_.begin(), made_.end(), "missing"), 1);
		}

		TEST_F(CutsceneEffectsTest, OfTwoEqualShakesTheFirstSetsTheSpeed)
		{
			ASSERT_EQ(player_->cameraShakes.size(), 2u);
			const float phase = player_->shakePhase;
			Update();
			// The first shake's speed of 2000 moves the phase by 2 a second, so one step adds 2 /
			// 60, about 0.033; the second's 5000 would add 0.083.
			EXPECT_NEAR(player_->shakePhase - phase, Step * 2.0f, 1e-4f);
			// The amplitude follows at 360 a second.
			EXPECT_NEAR(player_->shakeAmplitude, 360.0f * Step, 1e-4f);

			// With the first shake hidden, the second sets the speed in the very next update.
			player_->cameraShakes[0].sprite->color.a = 0.0f;
			const float before = player_->shakePhase;
			Update();
			EXPECT_NEAR(player_->shakePhase - before, Step * 5.0f, 1e-4f);
		}
	}
}
