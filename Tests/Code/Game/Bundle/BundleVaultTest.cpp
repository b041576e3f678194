#include "BundleGameFixture.h"

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/Popup.h"
#include "Game/Definitions/BannerDefinition.h"
#include "Game/Core/GameEvents.h"
#include "Game/Entities/GateComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/UI/BannerHandler.h"
#include "Game/Simulators/World/LiquidSimulator.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/WispMovementComponent.h"
#include "Game/Sequences/Sequence.h"
#include "Game/Sequences/SequenceList.h"
#include "Game/UI/ButtonsUI.h"
#include "Game/UI/GameUI.h"
#include "Support/RecordingSoundPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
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
			// Through the town's door into the vault; unless told not to,
			// until the card of the levers' rule has come up, and past it.
			std::unique_ptr<Ingame> EnterTheVault(bool pastTheCard = true)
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
				if (pastTheCard)
				{
					for (int frame = 0; frame < 60 * 10 && GetPopups().empty(); ++frame)
						Step(*ingame, 1);
					EXPECT_EQ(GetPopups().size(), 1u) << "the card of the levers' rule";
					GetPopups().clear();
				}
				return ingame;
			}

			static std::vector<std::string> Prompts(Ingame& ingame)
			{
				std::vector<std::string> shown;
				for (const ButtonsUI::PromptEntry& entry : ingame.GetGame()->GetWorld().hud.buttonsUI->GetCurrentEntries())
					shown.push_back(entry.controls + " " + entry.text);
				return shown;
			}

			std::shared_ptr<test::RecordingSoundPlayer> sounds_ = std::make_shared<test::RecordingSoundPlayer>();
		};

		// The first entry of a run is counted and shows the card of the
		// levers' rule, once, after the vault's name has left the screen.
		TEST_F(BundleVaultTest, TheFirstEntryIsCountedAndShowsTheLeversRule)
		{
			const std::unique_ptr<Ingame> ingame = EnterTheVault(false);
			ASSERT_NE(ingame, nullptr);
			EXPECT_EQ(settings_.GetInt("Story.VaultVisits"), 1);
			EXPECT_TRUE(settings_.Equals("Story.VaultSeen", "yes"));
			EXPECT_TRUE(GetPopups().empty()) << "not over the vault's name";
			const BannerDefinition* name = DefinitionTable<BannerDefinition>::Instance().Find(InternString("banner_area"));
			ASSERT_NE(name, nullptr);
			int frames = 0;
			for (; frames < 60 * 10 && GetPopups().empty(); ++frames)
				Step(*ingame, 1);
			ASSERT_EQ(GetPopups().size(), 1u);
			EXPECT_GT(frames / 60.0f, name->life) << "after the name's time";
			const auto* card = dynamic_cast<const BasicPopup*>(GetPopups().front().get());
			ASSERT_NE(card, nullptr);
			EXPECT_EQ(card->image, "Textures/Popups/vault_levers.png");
			Step(*ingame, 30);
			EXPECT_EQ(GetPopups().size(), 1u) << "shown once";
			GetPopups().clear();
			EXPECT_THAT(ProblemsButPictures(), ::testing::IsEmpty());
		}

		// Each pull of the crank lights the next of its four lamps; it springs
		// back by itself in between, with a click.
		TEST_F(BundleVaultTest, EachPullOfTheCrankLightsTheNextLamp)
		{
			components_.soundPlayer = sounds_;
			const std::unique_ptr<Ingame> ingame = EnterTheVault();
			ASSERT_NE(ingame, nullptr);
			GetPopups().clear();
			Entity* crank = Named(*ingame, "vault_crank");
			ASSERT_NE(crank, nullptr);
			const auto lit = [&ingame] {
				std::string lamps;
				for (const char* name : {"vault_lamp_1", "vault_lamp_2", "vault_lamp_3", "vault_lamp_4"})
				{
					const Entity* lamp = Named(*ingame, name);
					const LightComponent* light = lamp ? lamp->GetComponentIfPresent<LightComponent>() : nullptr;
					lamps += light == nullptr ? '?' : (light->on ? '1' : '0');
				}
				return lamps;
			};
			EXPECT_EQ(lit(), "0000");
			for (const char* expected : {"1000", "1100", "1110", "1111"})
			{
				Interact(*ingame, *crank);
				Step(*ingame, 60);
				EXPECT_EQ(lit(), expected);
			}
			const std::vector<std::string> cues = sounds_->Cues();
			EXPECT_EQ(std::count(cues.begin(), cues.end(), "vault_crank"), 4) << "a click as it springs back";
			// The player's interact button, beside a lamp, finds none.
			const Entity* lamp = Named(*ingame, "vault_lamp_4");
			const fpRect reach{lamp->position.x - 60.0f, lamp->position.y - 120.0f, 120.0f, 180.0f};
			EXPECT_NE(ingame->GetGame()->GetSimulators().GetInteractableSimulator().FindBestInteractable(reach), lamp->id);
			EXPECT_THAT(ProblemsButPictures(), ::testing::IsEmpty());
		}

		// The gate opens for the first two levers pulled and the third left,
		// or for the plate before it stood on, and for nothing else; one of
		// the first two pulled without the other strikes the bell.
		struct GateCase
		{
			std::vector<const char*> pulled;
			bool plate;
			bool open;
			bool bell;
		};

		class BundleVaultGateTest : public BundleVaultTest, public ::testing::WithParamInterface<GateCase>
		{
		};

		TEST_P(BundleVaultGateTest, OpensOnlyByTheLeversRuleOrThePlate)
		{
			const GateCase& c = GetParam();
			components_.soundPlayer = sounds_;
			const std::unique_ptr<Ingame> ingame = EnterTheVault();
			ASSERT_NE(ingame, nullptr);
			GetPopups().clear();
			// All in the same update, so that the rule sees only the levers'
			// last places.
			for (const char* lever : c.pulled)
			{
				Entity* pulled = Named(*ingame, lever);
				ASSERT_NE(pulled, nullptr);
				Interact(*ingame, *pulled);
			}
			if (c.plate)
				PlacePlayer(*ingame, {2880.0f, 1079.0f});
			Step(*ingame, 30);
			Entity* gate = Named(*ingame, "vault_gate");
			ASSERT_NE(gate, nullptr);
			EXPECT_EQ(gate->GetComponentIfPresent<GateComponent>()->open, c.open);
			const std::vector<std::string> cues = sounds_->Cues();
			EXPECT_EQ(std::count(cues.begin(), cues.end(), "vault_bell") > 0, c.bell);
			EXPECT_THAT(ProblemsButPictures(), ::testing::IsEmpty());
		}

		INSTANTIATE_TEST_SUITE_P(BundleVault, BundleVaultGateTest,
			::testing::Values(GateCase{{}, false, false, false}, GateCase{{"lever_a"}, false, false, true},
				GateCase{{"lever_b", "lever_c"}, false, false, true},
				GateCase{{"lever_a", "lever_b", "lever_c"}, false, false, false},
				GateCase{{"lever_a", "lever_b"}, false, true, false}, GateCase{{}, true, true, false}));

		// The plate by the hall's west wall enters the vault again, once: the
		// entry counts again, the card, seen, stays away, and the plate, still
		// stood on, does not load it a third time (the script's Once outlives
		// the reload in the level's stored state).
		TEST_F(BundleVaultTest, ThePlateByTheWestWallStartsTheVaultOver)
		{
			const std::unique_ptr<Ingame> ingame = EnterTheVault();
			ASSERT_NE(ingame, nullptr);
			GetPopups().clear();
			const int32_t loads = ingame->GetLoadCount();
			PlacePlayer(*ingame, {180.0f, 1199.0f});
			ASSERT_TRUE(StepUntilLoaded(*ingame, 600));
			EXPECT_GT(ingame->GetLoadCount(), loads);
			EXPECT_EQ(ingame->GetPersistent()->level.ToStdString(), "vault");
			EXPECT_FALSE(StepUntilLoaded(*ingame, 120)) << "loaded a third time";
			EXPECT_EQ(settings_.GetInt("Story.VaultVisits"), 2);
			EXPECT_TRUE(GetPopups().empty());
			EXPECT_THAT(ProblemsButPictures(), ::testing::IsEmpty());
		}

		// Past the gate, the rubble tells the dig and comes down by itself,
		// two stones at a time, while the player stays before it, the floor
		// under it left whole; its keystone fallen, the view is let go to the
		// east.
		TEST_F(BundleVaultTest, TheRubbleFallsByItselfAndItsKeystoneFreesTheView)
		{
			const std::unique_ptr<Ingame> ingame = EnterTheVault();
			ASSERT_NE(ingame, nullptr);
			GetPopups().clear();
			PlacePlayer(*ingame, {2880.0f, 1079.0f});
			Step(*ingame, 30);
			PlacePlayer(*ingame, {3360.0f, 1079.0f});
			Step(*ingame, 10);
			const std::vector<std::string> prompts = Prompts(*ingame);
			EXPECT_NE(std::find(prompts.begin(), prompts.end(), "tool_pickaxe tutorial_dig_text"), prompts.end())
				<< testing::PrintToString(prompts);
			const LevelState& level = Level(*ingame);
			const auto standing = [&level] {
				int count = 0;
				for (int row = 5; row <= 8; ++row)
					for (int column = 29; column <= 30; ++column)
						count += level.IsSolidTile(column, row) ? 1 : 0;
				return count;
			};
			const auto limit = [&level] {
				for (const CameraLimit& each : level.level.cameraLimits)
					if (each.name == "camera_limit_e_rubble")
						return each.enabled != 0;
				return false;
			};
			// A quarter of the eight stones at each settling, the first at once.
			EXPECT_EQ(standing(), 6);
			EXPECT_TRUE(limit()) << "the keystone still holds";
			Step(*ingame, 60 * 10);
			EXPECT_EQ(standing(), 0);
			EXPECT_TRUE(level.IsSolidTile(29, 9) && level.IsSolidTile(30, 9)) << "the floor stays";
			EXPECT_FALSE(limit());
			EXPECT_THAT(ProblemsButPictures(), ::testing::IsEmpty());
		}

		// Coming into the guardian's hall walks the player to its middle,
		// pulls the guardian out of the rock before its statue, armoured in
		// rock, and shows it before the player is let go. A hit breaks the
		// armour and lifts it a while; beaten, it leaves an amethyst, its
		// statue goes, and the quest's objective is met, once.
		TEST_F(BundleVaultTest, TheGuardianWakesBeforeItsStatueAndLeavesAnAmethyst)
		{
			// Its experience floats up as a text.
			const std::unique_ptr<LocalizationHandler> english = English();
			const std::unique_ptr<Ingame> ingame = EnterTheVault();
			ASSERT_NE(ingame, nullptr);
			Entity* guardian = Named(*ingame, "vault_guardian");
			ASSERT_NE(guardian, nullptr);
			ASSERT_NE(Named(*ingame, "guardian_statue"), nullptr);
			EXPECT_LT(guardian->position.y, 600.0f) << "asleep in the rock";
			const EntityId guardianId = guardian->id;
			ScriptSimulator& scripts = ingame->GetGame()->GetSimulators().GetScriptSimulator();

			PlacePlayer(*ingame, {4400.0f, 1079.0f});
			Step(*ingame, 3);
			EXPECT_TRUE(scripts.playerInputFrozen);
			int frames = 0;
			while (scripts.playerInputFrozen && frames < 60 * 15)
			{
				Step(*ingame, 1);
				++frames;
			}
			EXPECT_FALSE(scripts.playerInputFrozen) << "let go after the scene";
			const Entity* player = Level(*ingame).entitySystem.GetComponent<Entity>(Level(*ingame).playerId);
			ASSERT_NE(player, nullptr);
			EXPECT_NEAR(player->position.x, 4560.0f, 40.0f);
			guardian = Level(*ingame).entitySystem.GetComponent<Entity>(guardianId);
			ASSERT_NE(guardian, nullptr);
			EXPECT_GT(guardian->position.y, 1000.0f) << "out before its statue";
			EXPECT_NEAR(guardian->position.x, 4740.0f, 240.0f);
			HealthComponent* health = guardian->GetComponentIfPresent<HealthComponent>();
			ASSERT_NE(health, nullptr);
			EXPECT_EQ(health->armor.ToStdString(), "rock");

			const auto hit = [&](float amount) {
				DamageParameters damage;
				damage.amount = amount;
				damage.damageType = InternString("pickaxe");
				const DamageRequest request(damage, guardian->position, {1.0f, 0.0f}, mapped_const_string_ref(),
					Level(*ingame).playerId);
				ingame->GetGame()->GetSimulators().GetHealthSimulator().Damage(guardianId, request);
			};
			hit(4.0f);
			Step(*ingame, 20);
			EXPECT_TRUE(health->armor.empty()) << "the hit broke its armour";
			EXPECT_LT(guardian->position.y, 1060.0f) << "lifted";
			Step(*ingame, 120);
			EXPECT_EQ(health->armor.ToStdString(), "rock") << "armoured again once down";

			const auto amethysts = [&] {
				int count = 0;
				const ComponentListHandle all = Level(*ingame).entitySystem.GetAll<Entity>();
				for (const ComponentList::Entry& entry : *all)
				{
					const Entity& entity = entry.Get<Entity>();
					count += entity.definition && entity.definition->name == InternString("amethyst") ? 1 : 0;
				}
				return count;
			};
			const int before = amethysts();
			hit(1000.0f);
			Step(*ingame, 120);
			EXPECT_EQ(Level(*ingame).entitySystem.GetComponent<Entity>(guardianId), nullptr);
			EXPECT_EQ(amethysts(), before + 1);
			EXPECT_EQ(Named(*ingame, "guardian_statue"), nullptr) << "its statue is gone";
			const QuestState& quests = ingame->GetPersistent()->questState;
			EXPECT_EQ(quests.GetObjectiveStatus(InternString("quest_vault"), InternString("beat_guardian")), 1);
			Step(*ingame, 120);
			EXPECT_EQ(amethysts(), before + 1) << "one gem";
			EXPECT_THAT(ProblemsButPictures(), ::testing::IsEmpty());
		}

		// A death after the guardian fell goes back to the last checkpoint,
		// taken once it had fallen: the level comes back as it was, its
		// script's Once with it, so its gem is not given a second time.
		TEST_F(BundleVaultTest, ACheckpointBringsTheScriptBackAsItWas)
		{
			const std::unique_ptr<Ingame> ingame = EnterTheVault();
			ASSERT_NE(ingame, nullptr);
			Entity* guardian = Named(*ingame, "vault_guardian");
			ASSERT_NE(guardian, nullptr);
			const EntityId guardianId = guardian->id;
			DamageParameters damage;
			damage.amount = 1000.0f;
			damage.damageType = InternString("pickaxe");
			const DamageRequest request(damage, guardian->position, {1.0f, 0.0f}, mapped_const_string_ref(),
				Level(*ingame).playerId);
			ingame->GetGame()->GetSimulators().GetHealthSimulator().Damage(guardianId, request);
			Step(*ingame, 30);
			const auto amethysts = [&ingame] {
				int count = 0;
				const ComponentListHandle all = Level(*ingame).entitySystem.GetAll<Entity>();
				for (const ComponentList::Entry& entry : *all)
				{
					const Entity& entity = entry.Get<Entity>();
					count += entity.definition && entity.definition->name == InternString("amethyst") ? 1 : 0;
				}
				return count;
			};
			ASSERT_EQ(amethysts(), 1);

			GameEvents::CheckpointEvent.Fire();
			ASSERT_NE(ingame->GetGame()->GetWorld().checkpointSnapshot, nullptr);
			GameEvents::DeathFinishedEvent.Fire();
			ASSERT_TRUE(StepUntilLoaded(*ingame, 600));
			Step(*ingame, 30);
			EXPECT_EQ(Level(*ingame).entryKind, int32_t(LevelEntryReason::LoadCheckpoint));
			EXPECT_EQ(amethysts(), 1);
			EXPECT_THAT(ProblemsButPictures(), ::testing::IsEmpty());
		}

		// The shaft: its mouth keeps a checkpoint; on its floor lava wells up
		// and rises, and a player who stays is taken by it once, the vault's
		// way (black on its picture, with its toll, no notice); back from the
		// checkpoint the lava is gone. The vent then lifts the player up the
		// shaft without a steam pack, the ledge at its top stops the lift,
		// and out of the shaft the lava, welled up again, drains away.
		TEST_F(BundleVaultTest, TheShaftsLavaTakesThePlayerOnceAndItsVentLiftsThePlayerOut)
		{
			components_.soundPlayer = sounds_;
			const std::unique_ptr<Ingame> ingame = EnterTheVault();
			ASSERT_NE(ingame, nullptr);
			GetPopups().clear();
			ASSERT_FALSE(ingame->GetPersistent()->upgrades.HasUpgrade(InternString("steampack")));
			PlacePlayer(*ingame, {5460.0f, 1079.0f});
			Step(*ingame, 5);
			ASSERT_NE(ingame->GetGame()->GetWorld().checkpointSnapshot, nullptr) << "kept at the mouth";
			const auto surface = [&ingame] {
				return ingame->GetGame()->GetSimulators().GetLiquidSimulator().GetHighestSurfaceY();
			};
			const auto running = [&ingame](const char* kind) {
				return FindRunningSequence(Level(*ingame).activeSequences, kind) != nullptr;
			};
			EXPECT_EQ(surface(), FLT_MAX);

			PlacePlayer(*ingame, {5600.0f, 1079.0f});
			Step(*ingame, 60);
			const float early = surface();
			EXPECT_LT(early, 1080.0f) << "welled up";
			int frames = 0;
			while (!running("Death") && frames < 60 * 30)
			{
				Step(*ingame, 1);
				++frames;
			}
			ASSERT_TRUE(running("Death")) << "the lava stood at " << surface();
			EXPECT_LT(surface(), early) << "risen";
			ASSERT_TRUE(StepUntilLoaded(*ingame, 60 * 10));
			EXPECT_EQ(Level(*ingame).entryKind, int32_t(LevelEntryReason::LoadCheckpoint));
			const std::vector<std::string> cues = sounds_->Cues();
			EXPECT_EQ(std::count(cues.begin(), cues.end(), "vault_bell"), 1) << "the vault's toll";
			EXPECT_TRUE(GetPopups().empty()) << "no death notice in the vault";
			EXPECT_EQ(surface(), FLT_MAX) << "back as at the checkpoint";
			const Entity* back = Level(*ingame).entitySystem.GetComponent<Entity>(Level(*ingame).playerId);
			ASSERT_NE(back, nullptr);
			const float keptX = back->position.x;
			Step(*ingame, 60);
			EXPECT_NEAR(back->position.x, keptX, 2.0f) << "back at rest, not walking out of the vault's door";

			PlacePlayer(*ingame, {5600.0f, 1079.0f});
			Step(*ingame, 10);
			PlacePlayer(*ingame, {5820.0f, 1079.0f});
			Step(*ingame, 3);
			EXPECT_TRUE(running("SteamPack"));
			const Entity* player = Level(*ingame).entitySystem.GetComponent<Entity>(Level(*ingame).playerId);
			ASSERT_NE(player, nullptr);
			float highest = player->position.y;
			for (int i = 0; i < 120; ++i)
			{
				Step(*ingame, 1);
				highest = std::min(highest, player->position.y);
			}
			EXPECT_LT(highest, 400.0f) << "lifted up the shaft";
			EXPECT_LT(surface(), 1080.0f) << "the lava wells up again below";
			PlacePlayer(*ingame, {6000.0f, 359.0f});
			Step(*ingame, 5);
			EXPECT_FALSE(running("SteamPack")) << "stopped on the ledge";
			PlacePlayer(*ingame, {6240.0f, 359.0f});
			Step(*ingame, 60 * 6);
			EXPECT_GE(surface(), 1075.0f) << "drained";
			EXPECT_THAT(ProblemsButPictures(), ::testing::IsEmpty());
		}

		// The lectern, read: the vault speaks on a black screen, then the
		// notice; after it the keeper's pick, tier three, in hand, the
		// vault's other gifts, the quest done and counted, the vault lit
		// another way, the buddy back; its teleporter shows and takes the
		// player home.
		TEST_F(BundleVaultTest, TheLecternGivesTheVaultsGiftsAndItsTeleporterTakesThePlayerHome)
		{
			const std::unique_ptr<Ingame> ingame = EnterTheVault();
			ASSERT_NE(ingame, nullptr);
			GetPopups().clear();
			SimulatorCollection& simulators = ingame->GetGame()->GetSimulators();
			simulators.GetPlayerSimulator().GiveUpgrade(InternString("pickaxe"), 2, true);
			Persistent& persistent = *ingame->GetPersistent();
			Entity* teleporter = Named(*ingame, "vault_teleporter");
			Entity* lectern = Named(*ingame, "vault_lectern");
			ASSERT_NE(teleporter, nullptr);
			ASSERT_NE(lectern, nullptr);
			EXPECT_FALSE(teleporter->GetComponentIfPresent<InteractableComponent>()->enabled);
			const auto wisp = [&ingame]() -> const WispMovementComponent* {
				const Entity* buddy = Level(*ingame).entitySystem.GetComponent<Entity>(Level(*ingame).buddyId);
				return buddy ? buddy->GetComponentIfPresent<WispMovementComponent>() : nullptr;
			};
			ASSERT_NE(wisp(), nullptr);
			EXPECT_EQ(wisp()->state, WispState::Gone) << "no buddy in the vault before the reading";

			PlacePlayer(*ingame, {6240.0f, 359.0f});
			Step(*ingame, 10);
			const int32_t counted = AchievementSystem::GetCounterState("quests_completed").value;
			Interact(*ingame, *lectern);
			ScriptSimulator& scripts = simulators.GetScriptSimulator();
			BannerHandler& banners = *ingame->GetGame()->GetWorld().hud.bannerHandler;
			bool typed = false;
			int frames = 0;
			while (GetPopups().empty() && frames < 60 * 40)
			{
				Step(*ingame, 1);
				if (banners.IsBannerShown(InternString("banner_zevivav_message")))
				{
					typed = true;
					EXPECT_TRUE(scripts.playerInputFrozen) << "held while it speaks";
				}
				++frames;
			}
			EXPECT_TRUE(typed) << "the message typed out";
			ASSERT_EQ(GetPopups().size(), 1u) << "the lectern's notice";
			EXPECT_FALSE(scripts.playerInputFrozen);
			EXPECT_EQ(persistent.upgrades.GetTierByName(InternString("pickaxe")), 2) << "nothing before the notice";
			GetPopups().clear();
			Step(*ingame, 60);

			EXPECT_EQ(persistent.upgrades.GetTierByName(InternString("pickaxe")), 3);
			const PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_NE(player, nullptr);
			EXPECT_EQ(player->holding.ToStdString(), "pickaxe");
			const AttackComponent* attack = player->GetSiblingComponent<AttackComponent>();
			ASSERT_NE(attack, nullptr);
			const WeaponDefinition* held = attack->FindWeapon(InternString("pickaxe"));
			ASSERT_NE(held, nullptr);
			EXPECT_EQ(held->nameStringId.ToStdString(), "upgrade_pickaxe_3_name") << "the third tier's in hand";
			EXPECT_EQ(persistent.upgrades.GetTierByName(InternString("pickaxe.deep_bite")), 1);
			EXPECT_EQ(persistent.cogs - persistent.upgrades.cogsInUse, 0) << "the slotted bite's cog given with it";
			EXPECT_TRUE(persistent.upgrades.blueprints.contains(InternString("armor")));
			EXPECT_EQ(persistent.questState.GetQuestStatus(InternString("quest_vault")), QuestCompletionStatus::Completed);
			EXPECT_EQ(AchievementSystem::GetCounterState("quests_completed").value, counted + 1);
			EXPECT_EQ(Level(*ingame).environmentRequest.environment, 1) << "vault_awake";
			EXPECT_TRUE(teleporter->GetComponentIfPresent<InteractableComponent>()->enabled);
			ASSERT_NE(wisp(), nullptr);
			EXPECT_NE(wisp()->state, WispState::Gone) << "the buddy back";
			EXPECT_EQ(wisp()->targetEntity, Level(*ingame).playerId) << "and following the player";
			const ConversationSimulator& talks = simulators.GetConversationSimulator();
			bool offered = false;
			for (int frame = 0; frame < 60 * 5 && !offered; ++frame)
			{
				Step(*ingame, 1);
				offered = talks.offerAvailable && talks.offeredConversation == InternString("buddy_vault");
			}
			EXPECT_TRUE(offered) << "the buddy offers its talk";

			Interact(*ingame, *teleporter);
			ASSERT_TRUE(StepUntilLoaded(*ingame, 60 * 10));
			EXPECT_EQ(persistent.level.ToStdString(), "townhub");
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
