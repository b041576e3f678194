#include "BundleGameFixture.h"

#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/PodiumComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Game/State/PlayerUpgrades.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vek
{
	namespace
	{
		// The waystation below the town, entered through the town's door.
		class BundleWaystationTest : public test::BundleGameFixture
		{
		protected:
			std::unique_ptr<Ingame> EnterWaystation()
			{
				std::unique_ptr<Ingame> ingame = Start();
				if (!ingame->IsLoaded() || !TakeDoorNamed(*ingame, "to_waystation"))
					return nullptr;
				return ingame;
			}
		};

		// The archivist stands in his hall with his collection's count over
		// his head for as long as the player stays, not only for a text's
		// lifetime; the podium gives the minimap with its two free parts and
		// falls silent.
		TEST_F(BundleWaystationTest, TheArchivistStaysAndThePodiumGivesTheMinimapOnce)
		{
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = EnterWaystation();
			ASSERT_NE(ingame, nullptr) << testing::PrintToString(log_.Problems());
			ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "waystation");
			Step(*ingame, 180);

			Entity* archivist = Named(*ingame, "archivist");
			ASSERT_NE(archivist, nullptr);
			const TextComponent* status = archivist->GetComponentIfPresent<TextComponent>();
			ASSERT_NE(status, nullptr);
			EXPECT_EQ(status->text, "Finds: 0 of 2");
			ASSERT_NE(Named(*ingame, "minimap_sign"), nullptr);

			Entity* podium = Named(*ingame, "minimap_podium");
			ASSERT_NE(podium, nullptr);
			const AudioComponent* music = podium->GetComponentIfPresent<AudioComponent>();
			ASSERT_NE(music, nullptr);
			EXPECT_TRUE(music->musicEnabled);
			Interact(*ingame, *podium);
			Step(*ingame, 600);
			const PlayerUpgrades& upgrades = ingame->GetPersistent()->upgrades;
			for (const char* owned : {"minimap", "minimap.mineral_detector", "minimap.quest_pointer"})
				EXPECT_TRUE(upgrades.HasUpgrade(InternString(owned))) << owned;
			EXPECT_TRUE(podium->GetComponentIfPresent<PodiumComponent>()->used);
			EXPECT_FALSE(music->musicEnabled);
			EXPECT_NE(Named(*ingame, "archivist"), nullptr);
			EXPECT_TRUE(ProblemsButPictures().empty()) << testing::PrintToString(log_.Problems());
		}
	}
}
