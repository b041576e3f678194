/*
 * Steps a loading screen by hand and reads its opacity and timer to pin down when it may be seen.
 * Without work queues the sprite is there as soon as Init returns, so the first two tests need no
 * waiting. The last test creates the queues, so the sprite arrives only after Show.
 */
#include "FrontEndFixture.h"

#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Menus/LoadingMenu.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		class LoadingMenuTest : public test::FrontEndFixture
		{};

		TEST_F(LoadingMenuTest, TheLoaderShowsOnlyAfterItsDelayThenFadesIn)
		{
			struct Case
			{
				bool longDelay;
				float elapsed;
				float opacity;
			};
			const Case cases[] = {
				{false, 0.25f, 0.0f},
				{false, 0.375f, 0.5f},
				{false, 1.0f, 1.0f},
				{true, 2.9f, 0.0f},
				{true, 3.075f, 0.5f},
				{true, 3.2f, 1.0f},
			};
			for (const Case& c : cases)
			{
				const auto loader = std::make_shared<LoadingMenu>(&system_);
				loader->Init();
				ASSERT_TRUE(loader->sprite);
				loader->Show("", c.longDelay);
				loader->Update(c.elapsed);
				EXPECT_NEAR(loader->GetOpacity(), c.opacity, 1e-4f) << c.longDelay << " " << c.elapsed;
				EXPECT_NEAR(loader->sprite->color.a, c.opacity, 1e-4f);
				// The cast truncates: 0.5 gives 127.5 and so 127, which the byte colour must match
				// exactly.
				const auto byte = static_cast<std::uint8_t>(c.opacity * 255.0f);
				EXPECT_EQ(loader->color.a, byte);
			}
		}

		TEST_F(LoadingMenuTest, HidingItBeforeTheDelayNeverShowsIt)
		{
			const auto loader = std::make_shared<LoadingMenu>(&system_);
			loader->Init();
			loader->Show("", false);
			loader->Update(0.2f);
			loader->fadingOut = true;
			loader->timer = 0.15f;
			// Four steps make 0.2 s, one step more than the 0.15 s timer needs, so rounding cannot
			// leave it above zero.
			for (int i = 0; i < 4; ++i)
			{
				loader->Update(0.05f);
				EXPECT_FALSE(loader->IsVisible());
			}
			EXPECT_LE(loader->timer, 0.0f);
		}

		TEST_F(LoadingMenuTest, SpritesArrivingLateKeepTheOwnersShowAndALostLoaderIgnoresThem)
		{
			Thread::Init();
			WorkQueues::Create();
			auto kept = std::make_shared<LoadingMenu>(&system_);
			kept->Init();
			auto lost = std::make_shared<LoadingMenu>(&system_);
			lost->Init();
			lost.reset();
			kept->Show("", true);
			kept->Update(0.5f);
			while (WorkQueues::GetThreadedQueue()->HasPendingWork())
				Thread::Sleep(0.001);
			WorkQueues::GetMainThreadQueue()->Pump();
			// Torn down before the ASSERT, which returns from the test on failure and would leave
			// the queues alive for later tests.
			WorkQueues::Destroy();
			ASSERT_TRUE(kept->sprite);
			EXPECT_FLOAT_EQ(kept->delay, LoadingMenu::LongDelay);
			EXPECT_FLOAT_EQ(kept->timer, 0.5f);
		}
	}
}
