#include "BundleGameFixture.h"

#include "Common/Engine/Popup.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/UI/ButtonsUI.h"
#include "Game/UI/GameUI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The vault below the town, entered through the town's door once it
		// is open, as the fitted cog opens it.
		class BundleVaultTest : public test::BundleGameFixture
		{
		protected:
			std::unique_ptr<Ingame> EnterTheVault()
			{
				std::unique_ptr<Ingame> ingame = Start();
				if (!ingame->IsLoaded())
					return nullptr;
				Entity* door = Named(*ingame, "to_vault");
				if (door == nullptr)
					return nullptr;
				EXPECT_FALSE(door->GetComponentIfPresent<InteractableComponent>()->enabled) << "shut before the cog";
				OpenTheVault(*ingame);
				EXPECT_TRUE(door->GetComponentIfPresent<InteractableComponent>()->enabled) << "open with the cog";
				if (!TakeDoor(*ingame, *door))
					return nullptr;
				Step(*ingame, 60);
				return ingame;
			}

			static std::vector<std::string> Prompts(Ingame& ingame)
			{
				std::vector<std::string> shown;
				for (const ButtonsUI::PromptEntry& entry : ingame.GetGame()->GetWorld().hud.buttonsUI->GetCurrentEntries())
					shown.push_back(entry.controls + " " + entry.text);
				return shown;
			}
		};

		// The first entry of a run is counted and shows the card of the
		// levers' rule, once.
		TEST_F(BundleVaultTest, TheFirstEntryIsCountedAndShowsTheLeversRule)
		{
			const std::unique_ptr<Ingame> ingame = EnterTheVault();
			ASSERT_NE(ingame, nullptr);
			EXPECT_EQ(settings_.GetInt("Story.VaultVisits"), 1);
			EXPECT_TRUE(settings_.Equals("Story.VaultSeen", "yes"));
			ASSERT_EQ(GetPopups().size(), 1u);
			const auto* card = dynamic_cast<const BasicPopup*>(GetPopups().front().get());
			ASSERT_NE(card, nullptr);
			EXPECT_EQ(card->image, "Textures/Popups/vault_levers.png");
			Step(*ingame, 30);
			EXPECT_EQ(GetPopups().size(), 1u) << "shown once";
			GetPopups().clear();
			EXPECT_THAT(ProblemsButPictures(), ::testing::IsEmpty());
		}

		// At the ledge's foot the jump's prompt shows over the player.
		TEST_F(BundleVaultTest, TheLedgesFootTellsTheJump)
		{
			const std::unique_ptr<Ingame> ingame = EnterTheVault();
			ASSERT_NE(ingame, nullptr);
			PlacePlayer(*ingame, {1400.0f, 1199.0f});
			Step(*ingame, 10);
			const std::vector<std::string> prompts = Prompts(*ingame);
			EXPECT_NE(std::find(prompts.begin(), prompts.end(), "jump tutorial_jump_text"), prompts.end())
				<< testing::PrintToString(prompts);
		}
	}
}
