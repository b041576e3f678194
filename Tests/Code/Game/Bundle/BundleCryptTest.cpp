#include "BundleGameFixture.h"

#include "Game/Entities/ScreenParticleEffectComponent.h"
#include "Game/Entities/SpawnerComponent.h"

#include <gtest/gtest.h>

namespace vek::test
{
	namespace
	{
		using BundleCryptTest = BundleGameFixture;

		// The crypt's scripts shut the roost under the shaft, flood the
		// gallery with its drips and drain it at the sluice only while the
		// chapel's quest runs: a finished quest counts none of its
		// objectives done, and a player back in the crypt after the Priest
		// found the gallery flooding again and the roost let out anew.
		TEST_F(BundleCryptTest, TheShaftGalleryAndSluiceActOnlyWhileTheChapelsQuestRuns)
		{
			const struct
			{
				const char* name;
				bool questDone;
				bool roostAfter;
				bool flooded;
				bool dripsInTheGallery;
				bool dripsOnTheLanding;
			} cases[] = {
				{"the quest running", false, false, true, true, false},
				{"the quest done", true, true, false, false, false},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.name);
				const std::unique_ptr<Ingame> ingame = Start();
				ASSERT_TRUE(ingame->IsLoaded());
				QuestSimulator& quests = ingame->GetGame()->GetSimulators().GetQuestSimulator();
				quests.AdvanceQuest(InternString("quest_main"), false, mapped_const_string_ref());
				if (c.questDone)
					quests.AdvanceQuest(InternString("quest_chapel"), false, mapped_const_string_ref());
				Step(*ingame, 2);
				ASSERT_TRUE(TakeDoorNamed(*ingame, "to_chapel"));
				ASSERT_EQ(ingame->GetPersistent()->level.ToStdString(), "chapel_crypt");
				Step(*ingame, 10);
				const auto roostOn = [&] {
					const Entity* roost = OfKind(*ingame, "bat_roost");
					const SpawnerComponent* spawner = roost ? roost->GetComponentIfPresent<SpawnerComponent>() : nullptr;
					return spawner != nullptr && spawner->active;
				};
				const auto dripping = [&] {
					const Entity* drips = OfKind(*ingame, "crypt_drips");
					const auto* effect = drips ? drips->GetComponentIfPresent<ScreenParticleEffectComponent>() : nullptr;
					return effect != nullptr && effect->active;
				};
				EXPECT_TRUE(roostOn());
				// Under the shaft, then in at the gallery's foot and up on the
				// sluice's landing, a few frames at each.
				PlacePlayer(*ingame, {3300.0f, 1319.0f});
				Step(*ingame, 10);
				EXPECT_EQ(roostOn(), c.roostAfter);
				PlacePlayer(*ingame, {3780.0f, 1319.0f});
				Step(*ingame, 10);
				EXPECT_EQ(CountOfKind(*ingame, "crypt_flood_water") == 1, c.flooded);
				EXPECT_EQ(dripping(), c.dripsInTheGallery);
				PlacePlayer(*ingame, {4700.0f, 599.0f});
				Step(*ingame, 10);
				EXPECT_EQ(dripping(), c.dripsOnTheLanding);
				EXPECT_EQ(roostOn(), c.roostAfter);
			}
		}
	}
}
