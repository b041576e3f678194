/*
 * Drives the logo state frame by frame and compares the state changes it asks for, collected in
 * requests_. The next state is {1, 1}, the controller hint, or {1, 3} when the setting skips it.
 * It is asked for when the logo has played out, after a press, or on the first frame if the logos
 * cannot be loaded.
 */
#include "FrontEndFixture.h"

#include "Menus/Logos.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vek
{
	namespace
	{
		class LogosTest : public test::FrontEndFixture
		{
		protected:
			// The draw-side update runs before the step, and both get the same time.
			void Frame(Logos& logos, float seconds)
			{
				DrawContext frame;
				frame.frameTime = seconds;
				logos.FrameUpdate(frame);
				UpdateContext step{seconds, 0.0};
				logos.Update(step);
			}
		};

		TEST_F(LogosTest, TheLogoPlaysToItsEndThenTheControllerHintFollows)
		{
			Logos logos(sink_, &system_);
			ASSERT_TRUE(logos.currentLogo);
			Frame(logos, 1.0f);
			EXPECT_TRUE(requests_.empty());
			Frame(logos, 1.5f);
			Frame(logos, 0.1f);
			// More than one request is expected by now, so the count has only a lower bound and
			// the last entry is compared.
			ASSERT_GE(requests_.size(), 2u);
			EXPECT_EQ(requests_.back(), (Request{1, 1}));
		}

		TEST_F(LogosTest, APressSkipsTheLogosAndTheSettingSkipsTheHint)
		{
			for (const bool skipIntro : {false, true})
			{
				settings_->Set("Game.SkipIntroCutscene", Variant(skipIntro));
				requests_.clear();
				Logos logos(sink_, &system_);
				Frame(logos, 0.1f);
				UserInput press = Pressed({"menu_accept"});
				EXPECT_TRUE(logos.HandleInput(press));
				Frame(logos, 0.1f);
				EXPECT_EQ(requests_, (std::vector<Request>{{1, skipIntro ? 3 : 1}})) << skipIntro;
			}
		}

		TEST_F(LogosTest, WithoutTheSetTheNextStateFollowsAtOnce)
		{
			// No asset cache at all, then a bundle that lacks the set, whose load
			// would stop the program.
			for (const bool inBundle : {false, true})
			{
				requests_.clear();
				// Emptied so that the error found in the second pass cannot be the one from the
				// first.
				log_.Sink().Clear();
				if (inBundle)
				{
					system_.assetHandler = &cache_;
					std::filesystem::remove_all(root_.Path() / "Bundle" / "Menus" / "logos");
					FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				}
				else
					system_.assetHandler = nullptr;
				Logos logos(sink_, &system_);
				EXPECT_TRUE(log_.Contains("ERROR: Could not load the logos: Menus/logos")) << inBundle;
				Frame(logos, 0.1f);
				EXPECT_EQ(requests_, (std::vector<Request>{{1, 1}})) << inBundle;
			}
		}
	}
}
