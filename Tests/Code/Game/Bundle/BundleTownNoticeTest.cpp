#include "BundleGameFixture.h"

#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontFile.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/SpriteSet.h"
#include "Common/Graphics/TextureDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/State/PlayerUpgrades.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::IsEmpty;

		// The town's notice board and the vendor's spare cog, and the arena's
		// fight that keeps its ground once the Sentinel's first part is broken.
		class BundleTownNoticeTest : public test::BundleGameFixture
		{
		protected:
			// The English lines, published as the program's start-up publishes
			// its language: the game's texts are looked up through it.
			std::unique_ptr<LocalizationHandler> PublishedEnglish()
			{
				std::unique_ptr<LocalizationHandler> english = English();
				LocalizationHandler::SetInstance(english.get());
				return english;
			}
			~BundleTownNoticeTest() override { LocalizationHandler::SetInstance(nullptr); }

			// Uses the entity until a talk runs, as a player presses again
			// while the speaker is still busy with the last one.
			static bool StartTalk(Ingame& ingame, const Entity& speaker)
			{
				SimulatorCollection& simulators = ingame.GetGame()->GetSimulators();
				Interact(ingame, speaker);
				for (int frame = 0; frame < 60 * 10; ++frame)
				{
					if (simulators.GetConversationSimulator().IsConversationRunning())
						return true;
					if (frame % 30 == 29)
						simulators.GetInteractableSimulator().ActivateById(speaker.id);
					Step(ingame, 1);
				}
				return false;
			}

			// The popup shown now, answered with 0 as its last "continue" does.
			static void AnswerPopup()
			{
				const boost::shared_ptr<AbstractPopup> shown = GetPopups().back();
				auto* popup = dynamic_cast<BasicPopup*>(shown.get());
				ASSERT_NE(popup, nullptr);
				popup->result = 0;
				popup->Close();
				RemovePopup(shown);
			}
		};

		// Read, the board's talk waits on the notice's card for as long as it
		// shows, and ends once the card is answered; the card is the town's
		// picture, which the bundle holds and loads alone.
		TEST_F(BundleTownNoticeTest, TheNoticeBoardsTalkShowsTheCardAndEndsWhenItIsRead)
		{
			const std::unique_ptr<LocalizationHandler> english = PublishedEnglish();
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			Entity* board = OfKind(*ingame, "notice_board");
			ASSERT_NE(board, nullptr);
			// It stands on the way to the arena, clear of the sign there and of
			// the doors beside it.
			for (const char* other : {"signpost", "door"})
			{
				const ComponentListHandle all = Level(*ingame).entitySystem.GetAll<Entity>();
				for (const ComponentList::Entry& entry : *all)
				{
					const Entity& near = entry.Get<Entity>();
					if (near.definition && near.definition->name == InternString(other))
					{
						EXPECT_GE(std::abs(near.position.x - board->position.x), 120.0f) << other;
					}
				}
			}
			EXPECT_LT(std::abs(board->position.x - 2340.0f), 240.0f) << "by the sign to the arena";
			GetPopups().clear();
			ConversationSimulator& conversations = ingame->GetGame()->GetSimulators().GetConversationSimulator();
			ASSERT_TRUE(StartTalk(*ingame, *board));
			for (int frame = 0; frame < 60 * 10 && GetPopups().empty(); ++frame)
				Step(*ingame, 1);
			ASSERT_EQ(GetPopups().size(), 1u);
			const auto* card = dynamic_cast<const BasicPopup*>(GetPopups().back().get());
			ASSERT_NE(card, nullptr);
			EXPECT_EQ(card->image, "UI/notice_town");
			EXPECT_EQ(card->title, english->GetString("notice_title"));
			EXPECT_EQ(card->text, english->GetString("notice_text"));
			EXPECT_FALSE(card->text.empty());
			Step(*ingame, 120);
			EXPECT_TRUE(conversations.IsConversationRunning()) << "the talk waits for the card";

			AnswerPopup();
			for (int frame = 0; frame < 60 * 5 && conversations.IsConversationRunning(); ++frame)
				Step(*ingame, 1);
			EXPECT_FALSE(conversations.IsConversationRunning());
			EXPECT_TRUE(GetPopups().empty());

			EXPECT_TRUE(std::filesystem::is_regular_file(std::string(VEK_BUILT_BUNDLE_DIR) + "/UI/notice_town.png"));
			TextureDefinitions::Load();
			const TextureDefinition* rule = TextureDefinitions::Find(const_string_range("UI/notice_town"));
			ASSERT_NE(rule, nullptr);
			EXPECT_FALSE(rule->atlas) << "a picture of its own, not a piece of the UI atlas";
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// The notice fills three pages of the card's text box in each
		// language, in the card's font, as the card lays each next page out
		// (the continuation's lead, then what did not fit); both languages
		// hold the notice's texts and the death popup's.
		TEST_F(BundleTownNoticeTest, TheNoticeTakesThreePagesOfItsCardInEveryLanguage)
		{
			std::ifstream file(std::string(VEK_BUILT_BUNDLE_DIR) + "/Fonts/menu_text.fnt", std::ios::binary);
			const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
			ASSERT_FALSE(bytes.empty());
			Font font;
			ApplyFontFileData(ReadFontFileData(bytes.data(), bytes.size(), "Fonts/menu_text.fnt"), "Fonts/menu_text.fnt", font);
			const std::shared_ptr<SpriteSet> popups = SpriteSet::Load("Menus/popups", nullptr);
			ASSERT_NE(popups, nullptr);
			const SpriteDefinition* menu = popups->FindDefinition("image_menu");
			ASSERT_NE(menu, nullptr);
			const SpriteInstance* desc = nullptr;
			for (std::uint32_t i = 0; i < menu->instanceCount; ++i)
				if (std::string_view(menu->instances[i].name).starts_with("complexlabel_desc__font$menu_text"))
					desc = &menu->instances[i];
			ASSERT_TRUE(desc && desc->definition && !desc->definition->shapes.empty());
			const std::vector<float>& corners = desc->definition->shapes.front()->points;
			ASSERT_EQ(corners.size(), 8u);
			const fpRect box{0.0f, 0.0f, corners[2] * desc->scale.x, corners[5] * desc->scale.y};

			for (const char* language : {"en", "ja"})
			{
				SCOPED_TRACE(language);
				LocalizationHandler localization;
				localization.folder = "Language";
				PumpedWorkQueue results;
				ASSERT_TRUE(localization.LoadLanguage(language, {}, results));
				results.Pump();
				// The layout wraps as the language it is published for does.
				LocalizationHandler::SetInstance(&localization);
				for (const char* key : {"notice_title", "notice_text", "vendor_option_cog", "popup_died",
						 "popup_died_checkpoint_title", "popup_died_checkpoint_text", "popup_died_end_text"})
				{
					std::string text;
					EXPECT_TRUE(localization.TryGetString(key, text) && !text.empty()) << key;
				}
				const std::string end = localization.GetString("ui_conversation_ellipsis_end");
				const std::string start = localization.GetString("ui_conversation_ellipsis_start");
				std::string page = localization.GetString("notice_text");
				int pages = 0;
				while (!page.empty() && pages < 10)
				{
					++pages;
					FontLayoutPtr layout;
					std::string rest = end;
					std::string error;
					FontLayout::Layout(nullptr, font, layout, page, box, 0, 0, &rest, &error);
					EXPECT_THAT(error, ::testing::Not(::testing::HasSubstr("Missing character")));
					page = rest.empty() ? std::string() : start + rest;
				}
				EXPECT_EQ(pages, 3);
				LocalizationHandler::SetInstance(nullptr);
			}
		}

		// The vendor sells the one spare cog for its price, and says so when
		// asked again; the cog fits the backpack's slot for the town portal
		// at the workbench.
		TEST_F(BundleTownNoticeTest, TheVendorsSpareCogIsSoldOnceAndFitsTheBackpacksTownPortal)
		{
			const std::unique_ptr<LocalizationHandler> english = PublishedEnglish();
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			Persistent& profile = *ingame->GetPersistent();
			Entity* vendor = OfKind(*ingame, "vendor");
			ASSERT_NE(vendor, nullptr);
			TalkUI& talk = ingame->GetGame()->GetWorld().hud.talkUI;
			ConversationSimulator& conversations = ingame->GetGame()->GetSimulators().GetConversationSimulator();
			// The buy answer, then the cog's; the last line said.
			std::string said;
			const auto buy = [&] {
				if (!StartTalk(*ingame, *vendor))
					return false;
				std::vector<int32_t> answers{1, 1};
				for (int frame = 0; frame < 60 * 20 && conversations.IsConversationRunning(); ++frame)
				{
					Step(*ingame, 1);
					if (!talk.lineActive)
						continue;
					said = talk.pendingLine.text;
					int32_t answer = -1;
					if (!talk.pendingLine.choices.empty() && !answers.empty())
					{
						answer = answers.front();
						answers.erase(answers.begin());
					}
					talk.Choose(answer);
				}
				return !conversations.IsConversationRunning();
			};

			profile.money = 100;
			const int32_t cogs = profile.cogs;
			ASSERT_TRUE(buy());
			EXPECT_EQ(profile.money, 60);
			EXPECT_EQ(profile.cogs, cogs + 1);
			EXPECT_EQ(profile.GetPriceListPurchases(InternString("spare_cog")), 1);
			ASSERT_TRUE(buy());
			EXPECT_EQ(profile.money, 60) << "there is only the one";
			EXPECT_EQ(profile.cogs, cogs + 1);
			EXPECT_EQ(said, english->GetString("vendor_cog_sold_out"));

			// The tools screen shows a slot for each sub-upgrade of the
			// backpack's tiers; the town portal's is there, within reach, and
			// its cost is met.
			const PlayerUpgrades& upgrades = profile.upgrades;
			ASSERT_EQ(upgrades.GetTierByName(InternString("backpack")), 1);
			const mapped_const_string_ref portal = InternString("backpack.town_portal");
			const UpgradeDefinition* backpack = DefinitionTable<UpgradeDefinition>::Instance().Find(InternString("backpack"));
			ASSERT_TRUE(backpack && !backpack->tiers.empty());
			EXPECT_THAT(backpack->tiers.front().subUpgrades, ::testing::Contains(portal));
			EXPECT_TRUE(upgrades.HasUsableSubUpgrade(profile.cogs));
			const UpgradeDefinition* cog = DefinitionTable<UpgradeDefinition>::Instance().Find(portal);
			ASSERT_NE(cog, nullptr);
			ASSERT_FALSE(cog->tiers.empty());
			EXPECT_LE(cog->tiers.front().cogCost, profile.cogs);
			EXPECT_TRUE(upgrades.ArePrerequisitesMet(1, *cog));
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}

		// Once the Sentinel's first part is broken the fight keeps a
		// checkpoint: a death after it says so and rebuilds the fight from
		// there, the Sentinel in its second part.
		TEST_F(BundleTownNoticeTest, TheArenaKeepsACheckpointOnceTheSentinelsFirstPartIsBroken)
		{
			const std::unique_ptr<LocalizationHandler> english = PublishedEnglish();
			const std::unique_ptr<Ingame> ingame = Start();
			ASSERT_TRUE(ingame->IsLoaded());
			OpenTheArena(*ingame);
			ASSERT_TRUE(TakeDoorNamed(*ingame, "to_arena"));
			Step(*ingame, 30);
			const auto boss = [&]() -> const BossSentinelComponent* {
				const ComponentListHandle bosses = Level(*ingame).entitySystem.GetAll<BossSentinelComponent>();
				return bosses->Size() == 1u ? &(*bosses->begin()).Get<BossSentinelComponent>() : nullptr;
			};
			ASSERT_NE(boss(), nullptr);
			const EntityId sentinel = boss()->owner->id;
			PlacePlayer(*ingame, {1080.0f, 960.0f});
			Step(*ingame, 60);
			const int32_t first = boss()->script.phaseIndex;
			ASSERT_GE(first, 2);
			EXPECT_EQ(ingame->GetGame()->GetWorld().checkpointSnapshot, nullptr) << "none before the first part is broken";

			HealthSimulator& health = ingame->GetGame()->GetSimulators().GetHealthSimulator();
			const auto stepStood = [&] {
				Step(*ingame, 1);
				if (PlayerComponent* standing = Level(*ingame).GetPlayerComponent(); standing && standing->health)
					standing->health->health = standing->health->definition->health;
			};
			for (int frame = 0; frame < 60 * 20 && (boss()->fight.shieldOn || boss()->script.stepIndex != -1); ++frame)
				stepStood();
			ASSERT_FALSE(boss()->fight.shieldOn);
			DamageParameters damage;
			damage.amount = 6.0f;
			damage.damageType = InternString("pickaxe");
			const Entity& target = *Level(*ingame).entitySystem.GetComponent<Entity>(sentinel);
			health.Damage(sentinel, DamageRequest(damage, target.position, {1.0f, 0.0f}, mapped_const_string_ref(),
										Level(*ingame).playerId));
			for (int frame = 0; frame < 60 * 15 && boss()->script.phaseIndex == first; ++frame)
				stepStood();
			ASSERT_EQ(boss()->script.phaseIndex, first + 1);
			for (int frame = 0; frame < 60 * 5 && !ingame->GetGame()->GetWorld().checkpointSnapshot; ++frame)
				stepStood();
			ASSERT_NE(ingame->GetGame()->GetWorld().checkpointSnapshot, nullptr);
			const float kept = Level(*ingame).entitySystem.GetComponent<HealthComponent>(sentinel)->health;

			// Dead, the popup names the checkpoint, and the fight comes back
			// from it.
			GetPopups().clear();
			PlayerComponent* player = Level(*ingame).GetPlayerComponent();
			ASSERT_TRUE(player && player->health);
			player->health->health = 0.0f;
			ingame->GetGame()->GetSimulators().GetPlayerSimulator().OnPlayerDied({});
			const int32_t loads = ingame->GetLoadCount();
			bool told = false;
			for (int frame = 0; frame < 60 * 30 && ingame->GetLoadCount() == loads; ++frame)
			{
				Step(*ingame, 1);
				if (GetPopups().empty())
					continue;
				const auto* notice = dynamic_cast<const BasicPopup*>(GetPopups().back().get());
				ASSERT_NE(notice, nullptr);
				EXPECT_EQ(notice->title, english->GetString("popup_died_checkpoint_title"));
				EXPECT_EQ(notice->text, english->GetString("popup_died_checkpoint_text"));
				told = true;
				AnswerPopup();
			}
			EXPECT_TRUE(told);
			for (int frame = 0; frame < 60 * 10 && !(ingame->IsLoaded() && ingame->GetLoadCount() > loads); ++frame)
				Step(*ingame, 1);
			ASSERT_TRUE(ingame->IsLoaded());
			Step(*ingame, 5);
			EXPECT_EQ(ingame->GetPersistent()->level.ToStdString(), "sentinel_arena");
			ASSERT_NE(boss(), nullptr);
			const HealthComponent* restored = Level(*ingame).entitySystem.GetComponent<HealthComponent>(boss()->owner->id);
			ASSERT_NE(restored, nullptr);
			EXPECT_FLOAT_EQ(restored->health, kept);
			// Taken as the first part broke, the fight goes on into the second
			// without another blow.
			for (int frame = 0; frame < 60 * 5 && boss()->script.phaseIndex == first; ++frame)
				stepStood();
			EXPECT_EQ(boss()->script.phaseIndex, first + 1);
			EXPECT_THAT(ProblemsButPictures(), IsEmpty());
		}
	}
}
