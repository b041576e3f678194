#include "Game/UI/SaveNotification.h"

#include <gtest/gtest.h>

#include <thread>

namespace vek
{
	namespace
	{
		TEST(SaveNotificationTest, TheFirstAppliedOutcomeSetsTheTimeAndTheText)
		{
			struct Case
			{
				std::int32_t state;
				bool timed;
				float remaining;
				const char* shownKey;
			};
			const Case cases[] = {
				{SaveNotification::Done, true, 2.5f, "notification_saving"},
				{SaveNotification::Failed, true, 5.3f, "notification_saving_failed"},
				// A commit id: its result comes later, the notice stays as it is.
				{7, false, 0.8f, "notification_saving"},
			};
			for (const Case& c : cases)
			{
				const SaveNotificationPtr notice = MakeSaveNotification();
				EXPECT_FALSE(notice->timed);
				// Reported from the writer's thread, applied by the queue's update.
				std::thread writer([&] { notice->SetState(c.state); });
				writer.join();
				EXPECT_EQ(notice->GetState(), std::nullopt);
				notice->Update(0.016f);
				EXPECT_EQ(notice->GetState(), c.state);
				EXPECT_EQ(notice->timed, c.timed) << c.state;
				EXPECT_FLOAT_EQ(notice->remainingTime, c.remaining) << c.state;
				EXPECT_EQ(notice->GetShownKey(), c.shownKey) << c.state;

				// Later outcomes change nothing.
				notice->SetState(c.state == SaveNotification::Failed ? SaveNotification::Done : SaveNotification::Failed);
				notice->Update(0.016f);
				EXPECT_EQ(notice->GetState(), c.state);
				EXPECT_FLOAT_EQ(notice->remainingTime, c.remaining) << c.state;
			}
		}

		TEST(SaveNotificationTest, TheTwoKindsCarryTheirTextKeys)
		{
			EXPECT_EQ(MakeSaveNotification()->GetFailureKey(), "notification_saving_failed");
			EXPECT_EQ(MakeSettingsSaveNotification()->GetTextKey(), "notification_saving_settings");
			EXPECT_EQ(MakeSettingsSaveNotification()->GetFailureKey(), "notification_saving_settings_failed");
		}
	}
}
