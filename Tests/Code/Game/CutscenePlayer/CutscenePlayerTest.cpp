/*
 * Checks how a cutscene player without any picture is created, waits for its owner and ends. The
 * fixture counts Finished events while Run feeds fixed updates, so a test reads off at which
 * update the end came and that it came once.
 */
#include "Game/CutscenePlayer/CutscenePlayer.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/System/SystemComponents.h"
#include "Game/Definitions/CutsceneDefinition.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		class CutscenePlayerTest : public ::testing::Test
		{
		protected:
			// Updates of 0.05 s until the time has passed; how many fired Finished.
			int Run(CutscenePlayer& player, float seconds)
			{
				UpdateContext context{0.05f, 0.0};
				// The small margin keeps rounding in the summed time from adding an update; zero
				// seconds run none.
				for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f)
					player.Update(context);
				// This is the total since the count was last reset, not the events of this run
				// alone.
				return finished_;
			}

			void Listen(CutscenePlayer& player)
			{
				connection_ = player.Finished.Connect([this] { ++finished_; });
			}

			CutsceneDefinition definition_;
			SystemComponents components_;
			EventConnection connection_;
			int finished_ = 0;
		};

		TEST_F(CutscenePlayerTest, NoPlayerIsMadeUnlessAFactoryIsInstalled)
		{
			EXPECT_EQ(CutscenePlayer::Create(definition_, components_), nullptr);
			CutscenePlayer::factory = [](const CutsceneDefinition& definition, SystemComponents& components) {
				return std::make_unique<CutscenePlayer>(definition, components);
			};
			const std::unique_ptr<CutscenePlayer> player = CutscenePlayer::Create(definition_, components_);
			// The factory is static and would otherwise stay installed for later tests.
			CutscenePlayer::factory = nullptr;
			ASSERT_NE(player, nullptr);
			EXPECT_EQ(player->definition, &definition_);
		}

		TEST_F(CutscenePlayerTest, ACutsceneWithNothingToShowEndsAtTheFirstUpdateAfterItsBegin)
		{
			CutscenePlayer player(definition_, components_);
			Listen(player);
			player.Begin();
			// Not ready: the owner has not marked it yet.
			EXPECT_EQ(Run(player, 0.1f), 0);
			player.ready = true;
			EXPECT_EQ(Run(player, 0.05f), 1);
			EXPECT_EQ(Run(player, 0.5f), 1);
		}

		TEST_F(CutscenePlayerTest, AFinishWithAFadeEndsAfterTheFade)
		{
			struct Case
			{
				float fade;
				float silentFor;  // seconds of updates without the end, the fade's last one included
			};
			// With steps of 0.05 a fade of 0.22 is used up by the fifth update, and the sixth
			// reports the end. Zero and negative fades report it at the first.
			for (const Case c : {Case{0.22f, 0.25f}, Case{0.0f, 0.0f}, Case{-1.0f, 0.0f}})
			{
				finished_ = 0;
				CutscenePlayer player(definition_, components_);
				Listen(player);
				player.ready = true;
				player.Finish(c.fade);
				EXPECT_TRUE(player.finished);
				EXPECT_EQ(Run(player, c.silentFor), 0) << c.fade;
				EXPECT_EQ(Run(player, 0.05f), 1) << c.fade;
			}
		}
	}
}
