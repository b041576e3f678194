/*
 * Tests the menus' tools screen, where the player buys upgrade tiers and slots cogs into upgrades.
 * The lock rules are first run alone, as tables of cases over test upgrades; after that the whole
 * screen is driven through a fixture. A screen test puts upgrades, money and cogs into the
 * player's state, opens the menus in a mode, moves the selection or feeds menu actions, and then
 * reads labels, prompts, the state and the recorded rumble, banner, sound and audio calls. State
 * has to be in place before the menus open, or be followed by a refresh, since rows and slots are
 * built from it. Looped cases close the menus at the end of each pass so that the next one opens
 * afresh.
 */
#include "Code/Game/Menus/Screens/ToolsScreenFixture.h"

#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/UI/EdgeMarkerSet.h"

#include <deque>

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;

		// Looks the definition up by interned name in the shared table. It returns a reference
		// into that table, so use it only inside a test body, while the fixture's test upgrades
		// are installed.
		const UpgradeDefinition& Upgrade(const char* name)
		{
			return DefinitionTable<UpgradeDefinition>::Instance().Get(InternString(name));
		}

		// Row indices in these tests follow the order of the fixture's upgrades: 0 tt_drill, 1
		// tt_lamp, 2 tt_water, 3 tt_hidden, 4 tt_late, 5 tt_needs. Adding or reordering a
		// top-level upgrade shifts the numbers used throughout.
		class ToolsScreenTest : public ToolsScreenFixture
		{
		protected:
			void SetUp() override
			{
				// The base set-up has to come first: the hint state is then written last and holds
				// for the openings in the test.
				ToolsScreenFixture::SetUp();
				// An ordinary opening shows the tools screen.
				Handler().hintState = GameMenus::Tools;
			}

			// Every top-level upgrade at tier 1, money and cogs to spare.
			void OwnAllAtTierOne()
			{
				// No cog is listed, so the slots of these upgrades start out empty.
				Own({{"tt_drill", 1}, {"tt_lamp", 1}, {"tt_water", 1}, {"tt_hidden", 1}, {"tt_late", 1},
					{"tt_needs", 1}});
				State().money = 1000;
				State().cogs = 3;
			}

			// A player entity whose health is gone.
			void KillPlayer()
			{
				// The definition is filled in through this reference while it already sits in the
				// deque; growing a deque at its end leaves references to its elements valid, so
				// earlier entities keep their definitions.
				EntityDefinition& definition = definitions.emplace_back();
				definition.components.Set(0);
				for (int32_t type : {PlayerComponent::ComponentTypeIndex, HealthComponent::ComponentTypeIndex})
				{
					definition.components.Set(type);
					definition.records.push_back({type, nullptr});
				}
				BirthSimulator& birth = game.collection->GetBirthSimulator();
				Entity& entity = *birth.CreateFromDefinition(definition, {0.0f, 0.0f}, {1.0f, 0.0f}, 0, fpRect{});
				birth.FinishSpawn(entity);
				LevelState& level = game.world->levelState;
				// The level knows its player by this id, so it is set before the player simulator
				// is asked about the player.
				level.playerId = entity.id;
				auto* player = level.entitySystem.GetComponent<PlayerComponent>(entity.id);
				// The player component reaches its health through this pointer, which is linked by
				// hand here; the zero on the next line is written through the same link.
				player->health = level.entitySystem.GetComponent<HealthComponent>(entity.id);
				player->health->health = 0.0f;
				// Checks the set-up itself, so that a test about a dead player cannot pass with a
				// living one. A fatal assertion returns from the function it stands in, which is
				// why this helper is void; the calling test still runs on, marked as failed.
				ASSERT_TRUE(game.collection->GetPlayerSimulator().IsPlayerDead());
			}

			// Entities point at their definitions, which must not move.
			std::deque<EntityDefinition> definitions;
		};

		// The rules alone, over the fixture's upgrades and player doubles.
		class ToolsScreenRules : public ::testing::Test
		{
		protected:
			// Being a member, the override is in place before the test body runs and goes away
			// with the fixture object, which is built anew for each test.
			TableOverride<UpgradeDefinition> upgrades_{ToolsScreenFixture::Upgrades};
		};

		// Calls the rule directly, with no screen involved. Tier 0 is locked even with water and
		// level 99. The level limit is inclusive: tt_late is locked at 98 and open at 99.
		// tt_hidden opens once the blueprint of its cog is found.
		TEST_F(ToolsScreenRules, ARowIsLockedByTierPrerequisitesWaterCogsAndLevel)
		{
			const struct
			{
				const char* upgrade;
				// Handed to the rule as an argument. The upgrade's own tier is not entered among
				// the owned ones, so the owned list holds prerequisites alone.
				int32_t tier;
				std::vector<std::pair<const char*, int32_t>> owned;
				std::vector<const char*> blueprints;
				bool water;
				int32_t level;
				bool locked;
			} cases[] = {
				{"tt_drill", 0, {}, {}, true, 99, true},
				{"tt_drill", 1, {}, {}, false, 0, false},
				{"tt_drill", 3, {}, {}, false, 0, false},
				{"tt_water", 1, {}, {}, false, 0, true},
				{"tt_water", 1, {}, {}, true, 0, false},
				{"tt_hidden", 1, {}, {}, true, 0, true},
				{"tt_hidden", 1, {}, {"tt_cog_hid"}, true, 0, false},
				{"tt_late", 1, {}, {}, true, 98, true},
				{"tt_late", 1, {}, {}, true, 99, false},
				// The next tier's prerequisites lock the row; once maxed its own do.
				{"tt_needs", 1, {}, {}, true, 0, true},
				{"tt_needs", 1, {{"tt_lamp", 1}}, {}, true, 0, false},
				{"tt_needs", 2, {}, {}, true, 0, true},
				{"tt_needs", 2, {{"tt_lamp", 1}}, {}, true, 0, false},
			};
			for (const auto& c : cases)
			{
				// Built anew in each pass, so nothing owned or found in one case leaks into the
				// next.
				PlayerUpgrades upgrades;
				for (const auto& [name, tier] : c.owned)
					upgrades.tiers[InternString(name)] = tier;
				for (const char* name : c.blueprints)
					upgrades.blueprints.Insert(InternString(name));
				EXPECT_EQ(IsToolsRowLocked(Upgrade(c.upgrade), c.tier, upgrades, ToolsPlayerFacts{c.water, c.level}),
					c.locked)
					<< c.upgrade << " at " << c.tier;
			}
		}

		// A plain slot goes by tier: tt_cog_one is locked at drill tier 1 and open at 2. A
		// blueprint slot ignores the tier: tt_cog_blue stays locked at tier 3 without its
		// blueprint and is open at tier 1 with it. A cog already slotted unlocks its slot in both
		// kinds, so it can still be taken out.
		TEST_F(ToolsScreenRules, ASlotIsLockedByBlueprintAndTierUnlessSlotted)
		{
			const struct
			{
				const char* cog;
				bool blueprintSlot;
				int32_t drillTier;
				bool owned;
				bool blueprintFound;
				bool locked;
			} cases[] = {
				{"tt_cog_one", false, 1, false, false, true},
				{"tt_cog_one", false, 2, false, false, false},
				{"tt_cog_one", false, 1, true, false, false},
				{"tt_cog_blue", true, 3, false, false, true},
				{"tt_cog_blue", true, 1, false, true, false},
				{"tt_cog_blue", true, 1, true, false, false},
			};
			for (const auto& c : cases)
			{
				PlayerUpgrades upgrades;
				// A slotted cog is stored as tier 1 in the same map as the upgrades, so owning a
				// cog here means that it sits in its slot.
				if (c.owned)
					upgrades.tiers[InternString(c.cog)] = 1;
				if (c.blueprintFound)
					upgrades.blueprints.Insert(InternString(c.cog));
				EXPECT_EQ(IsCogSlotLocked(Upgrade("tt_drill"), c.drillTier, Upgrade(c.cog), c.blueprintSlot, upgrades),
					c.locked)
					<< c.cog << " at drill tier " << c.drillTier;
			}
		}

		TEST_F(ToolsScreenTest, RowsOverlapByTwentyFiveAndTheSlotsAreaSpansTheirHeight)
		{
			OwnAllAtTierOne();
			Own({{"tt_drill", 2}, {"tt_lamp", 1}});
			ToolsScreen& screen = Open(GameMenus::WorkbenchCogs);
			ASSERT_EQ(screen.rows.size(), 6u);
			for (std::size_t i = 0; i < screen.rows.size(); ++i)
				EXPECT_FLOAT_EQ(Row(i).localRect.y, 75.0f * static_cast<float>(i)) << i;
			EXPECT_TRUE(screen.contentsArea->fixedContent);
			EXPECT_FLOAT_EQ(screen.contentsArea->contentRect.width, 2048.0f);
			// Rows are 100 high and step by 75, so the sixth starts at 5 * 75 = 375 and ends at
			// 475. The last row has no successor to overlap it, hence the extra 25.
			EXPECT_FLOAT_EQ(screen.contentsArea->contentRect.height, 6.0f * 75.0f + 25.0f);
			// The blueprint after tier 1 comes before the cogs of tier 2; slots
			// overlap by 40 and sit on their row's line.
			ASSERT_EQ(screen.cogSlots[0].size(), 3u);
			EXPECT_EQ(Slot(0, 0).cog->name.ToStdString(), "tt_cog_blue");
			EXPECT_EQ(Slot(0, 1).cog->name.ToStdString(), "tt_cog_one");
			EXPECT_EQ(Slot(0, 2).cog->name.ToStdString(), "tt_cog_two");
			// Two steps of 60 each bring the third slot to 120.
			EXPECT_FLOAT_EQ(Slot(0, 2).localRect.x, 120.0f);
			EXPECT_FLOAT_EQ(Slot(1, 0).localRect.y, 75.0f);
			// A locked row shows none of its slots.
			EXPECT_THAT(screen.cogSlots[2], IsEmpty());
			// On the cogs tab a row without slots to show gets a mode of its own, in which the
			// label stands where the slots would be.
			EXPECT_EQ(Row(2).tabMode, ToolsRowButton::CogsTabWithoutSlots);
			EXPECT_FALSE(Row(2).noCogModsLabel->hidden);
		}

		// A fade timer starts at 1 and counts down to 0, and opacity is 1 minus the timer. The
		// rows' previous tier and lock decide whether a fade starts, so the first build, having
		// nothing to compare with, starts none.
		TEST_F(ToolsScreenTest, OnlyARowWhoseTierOrLockChangedFadesInAndNothingOnTheFirstBuild)
		{
			// Built with nothing owned: every row is locked now, yet none fades.
			for (const auto& row : Screen().allRows)
				EXPECT_FLOAT_EQ(row->fadeTimer, 0.0f);
			OwnAllAtTierOne();
			ToolsScreen& screen = Open(GameMenus::WorkbenchTools);
			// Owning the upgrades has just changed the rows, which starts fades of its own. A step
			// of 1.5 is longer than the fade of 1, so they have run out before the change under
			// test.
			Step(1.5f);
			State().upgrades.tiers[InternString("tt_drill")] = 2;
			// The tier was written straight into the state, so the screen has to be told to
			// compare its rows with it.
			screen.Refresh(false);
			EXPECT_FLOAT_EQ(Row(0).fadeTimer, 1.0f);
			for (std::size_t i = 1; i < screen.rows.size(); ++i)
				EXPECT_FLOAT_EQ(Row(i).fadeTimer, 0.0f) << i;
			Step(0.25f);
			EXPECT_FLOAT_EQ(Row(0).fadeTimer, 0.75f);
			// After a step of 0.25 the timer is at 0.75, which gives 1 - 0.75 = 0.25.
			EXPECT_FLOAT_EQ(Row(0).panel->sprite->color.a, 0.25f);
			EXPECT_FLOAT_EQ(Row(0).icon->sprite->color.a, 0.25f);
		}

		TEST_F(ToolsScreenTest, RowsShowPriceTierAndMaxedTexts)
		{
			OwnAllAtTierOne();
			Own({{"tt_drill", 1}, {"tt_lamp", 1}, {"tt_needs", 2}});
			State().money = 1000;
			Open(GameMenus::WorkbenchTools);
			Step();
			// The next tier of the drill, with its price.
			EXPECT_EQ(Shown(Row(0).nameLabel), "text Drill II");
			EXPECT_EQ(Shown(Row(0).tierLabel), "text Tier 2 of Drill");
			EXPECT_EQ(Shown(Row(0).priceLabel), "text $100");
			EXPECT_FALSE(Row(0).panel->hidden);
			// One tier owned: no price; two tiers maxed: the maxed key.
			EXPECT_EQ(Shown(Row(1).nameLabel), "text Lamp");
			// The lamp's text names no upgrade, so the line ends after the "of".
			EXPECT_EQ(Shown(Row(1).tierLabel), "text Tier 1 of ");
			EXPECT_TRUE(Row(1).priceLabel->hidden);
			EXPECT_FALSE(Row(5).priceLabel->hidden);
			EXPECT_EQ(Shown(Row(5).priceLabel), "key menu_upgrades_maxed");
			EXPECT_EQ(PanelLook(Row(5)), "maxtier");
			// Not owned: locked, with the locked line in place of the panel.
			EXPECT_TRUE(Row(2).locked);
			EXPECT_TRUE(Row(2).panel->hidden);
			EXPECT_FALSE(Row(2).noCogModsLabel->hidden);
			EXPECT_EQ(Shown(Row(2).noCogModsLabel), "text Locked");
			EXPECT_EQ(RowLook(Row(2)), "locked");
		}

		// Frozen and locked are separate states: a next tier that needs a higher level freezes the
		// row, which keeps its panel and can still be selected, while a locked row loses the
		// panel. The "locked" look of the panel does not mean that the row itself is locked.
		TEST_F(ToolsScreenTest, ARowOutOfReachShowsTheLevelOrTheLockedPanel)
		{
			Own({{"tt_drill", 2}});
			State().money = 10;
			ToolsScreen& screen = Open(GameMenus::WorkbenchTools);
			// The third tier needs level 99: the level instead of the price.
			EXPECT_EQ(Shown(Row(0).priceLabel), "text Level 99");
			EXPECT_TRUE(Row(0).frozen);
			EXPECT_FALSE(Row(0).locked);
			Step();
			EXPECT_EQ(PanelLook(Row(0)), "locked_selected");
			EXPECT_EQ(RowLook(Row(0)), "noafford_selected");
			// The first argument is the column: 0 stands for the row itself and n for its slot n -
			// 1. The second argument is the row, so this moves from the drill to the lamp, and the
			// looks lose their "_selected" ending.
			screen.Select(0, 1);
			Step();
			EXPECT_EQ(PanelLook(Row(0)), "locked");
			EXPECT_EQ(RowLook(Row(0)), "idle");
		}

		// With a slot selected, the row it belongs to is highlighted and not selected; going back
		// to column 0 turns the highlight into the selected look.
		TEST_F(ToolsScreenTest, TheCogsTabHidesThePanelAndHighlightsTheRowOfTheSelectedSlot)
		{
			Own({{"tt_drill", 2}, {"tt_cog_two", 1}});
			State().cogs = 2;
			ToolsScreen& screen = Open(GameMenus::WorkbenchCogs);
			EXPECT_TRUE(Row(0).panel->hidden);
			EXPECT_EQ(Row(0).tabMode, ToolsRowButton::CogsTabWithSlots);
			EXPECT_FALSE(screen.contentsArea->hidden);
			// The number at the end of the look is the cog's cost, 2 for tt_cog_two and 1 for
			// tt_cog_one.
			EXPECT_EQ(SlotPanel(Slot(0, 2)), "filled_2");
			EXPECT_EQ(SlotPanel(Slot(0, 1)), "empty_1");
			// The blueprint was never found.
			EXPECT_TRUE(Slot(0, 0).locked);
			EXPECT_EQ(LabelOf(Slot(0, 0), {"idle", "selected", "locked", "locked_selected"}), "locked");
			// Column 2 is slot 1 of row 0, the cog tt_cog_one.
			screen.Select(2, 0);
			EXPECT_TRUE(Row(0).highlighted);
			EXPECT_EQ(RowLook(Row(0)), "highlighted");
			screen.Select(0, 0);
			EXPECT_FALSE(Row(0).highlighted);
			EXPECT_EQ(RowLook(Row(0)), "selected");
		}

		// Follows one purchase through its effects: money and tier change, the player simulator is
		// flagged, a cue is requested, and a banner is queued for each of the two cogs that tier 2
		// brings. The first of them is remembered as the pending selection until the cogs tab is
		// shown.
		TEST_F(ToolsScreenTest, AcceptBuysAtOnceAndTheTiersSubUpgradesAnnounceThemselves)
		{
			game.constants.buyItemCue = InternString("tt_buy");
			Own({{"tt_drill", 1}});
			State().money = 1000;
			ToolsScreen& screen = Open(GameMenus::WorkbenchTools);
			EXPECT_THAT(Prompts(), ElementsAre("menu_accept menu_upgrades_buy_upgrade"));
			EXPECT_TRUE(Feed({"menu_accept"}));
			// The accept action buys without asking; a click on the row goes through a popup
			// first.
			EXPECT_TRUE(GetPopups().empty());
			EXPECT_EQ(State().money, 900);
			EXPECT_EQ(State().upgrades.GetTierByName(InternString("tt_drill")), 2);
			EXPECT_TRUE(game.collection->GetPlayerSimulator().upgradesChanged);
			const auto& requests = game.world->levelState.audioRequests;
			EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
				[](const auto& request) { return request.cue.Equals("tt_buy"); }));
			ASSERT_EQ(banners->keyedBanners.size(), 2u);
			EXPECT_EQ(banners->keyedBanners[0].definition, "banner_blueprint");
			EXPECT_EQ(banners->keyedBanners[0].headerKey, "banner_blueprint_header");
			EXPECT_EQ(banners->keyedBanners[0].headerArgument, "Cog One");
			EXPECT_EQ(banners->keyedBanners[1].headerArgument, "Cog Two");
			EXPECT_EQ(screen.pendingSelection.ToStdString(), "tt_cog_one");

			Step();
			EXPECT_EQ(Row(0).tier, 2);
			// The purchase started the fade at 1 and the default step took 0.1 off it.
			EXPECT_FLOAT_EQ(Row(0).fadeTimer, 0.9f);
			// The switch to the cogs tab selects the first new cog and drops the banners.
			EXPECT_TRUE(Feed({"menu_next_tab"}));
			EXPECT_EQ(screen.tab, ToolsScreen::CogsTab);
			// Slot 0 belongs to the blueprint cog, which tier 2 did not bring, so the selection
			// lands on slot 1. The pending name is then used up, and later tab switches do not
			// jump there again.
			EXPECT_EQ(screen.GetSelectedCogSlot(), &Slot(0, 1));
			EXPECT_TRUE(screen.pendingSelection.empty());
			EXPECT_THAT(banners->hidden, ::testing::Contains("banner_blueprint"));
		}

		TEST_F(ToolsScreenTest, HidingTheScreenDropsTheBlueprintBanners)
		{
			Own({{"tt_drill", 1}});
			State().money = 1000;
			Open(GameMenus::WorkbenchTools);
			EXPECT_TRUE(Feed({"menu_accept"}));
			ASSERT_EQ(banners->keyedBanners.size(), 2u);
			// Forgets whatever was hidden on opening and buying, so the check below sees just the
			// effect of closing the menus.
			banners->hidden.clear();
			Handler().ToggleGameMenus();
			EXPECT_THAT(banners->hidden, ElementsAre("banner_blueprint"));
		}

		// The lamp is owned because tt_needs is locked without it, and a locked row cannot be
		// bought. A maxed row keeps its description but has an empty price line, there being no
		// next tier to pay for.
		TEST_F(ToolsScreenTest, BuyingTheLastTierGivesTheMaxedLookAndTexts)
		{
			Own({{"tt_lamp", 1}, {"tt_needs", 1}});
			ToolsScreen& screen = Open(GameMenus::WorkbenchTools);
			screen.Select(0, 5);
			EXPECT_TRUE(Feed({"menu_accept"}));
			Step();
			EXPECT_TRUE(Row(5).IsMaxed());
			EXPECT_EQ(Shown(Row(5).priceLabel), "key menu_upgrades_maxed");
			EXPECT_EQ(RowLook(Row(5)), "maxtier_selected");
			EXPECT_EQ(Shown(screen.descriptionLabel), "key menu_upgrades_desc_major_upper_max");
			EXPECT_EQ(Shown(screen.priceLabel), "");
		}

		TEST_F(ToolsScreenTest, AClickOnTheFocusedRowAsksBeforeBuying)
		{
			Own({{"tt_drill", 1}});
			State().money = 1000;
			Open(GameMenus::WorkbenchTools);
			ASSERT_TRUE(Row(0).onActivate);
			// Opening the screen selected row 0, so this counts as a click on the row that already
			// has the focus.
			Row(0).onActivate();
			ASSERT_EQ(GetPopups().size(), 1u);
			EXPECT_EQ(LastPopup().title, "Buy?");
			EXPECT_EQ(LastPopup().text, "Drill II for 100");
			// Answer 1 is no and leaves the money alone; answer 0, given to the second popup, is
			// yes and pays 100 of the 1000.
			Answer(LastPopup(), 1);
			EXPECT_EQ(State().money, 1000);
			Row(0).onActivate();
			Answer(LastPopup(), 0);
			EXPECT_EQ(State().money, 900);
			EXPECT_EQ(State().upgrades.GetTierByName(InternString("tt_drill")), 2);
		}

		// Each case breaks one condition of a purchase that would otherwise go through: bench
		// mode, upgrades tab, enough money, no tutorial. The poor case has 99 against a price of
		// 100, one short.
		TEST_F(ToolsScreenTest, NothingIsBoughtAwayFromTheBenchOnTheCogsTabWithoutMoneyOrInATutorial)
		{
			const struct
			{
				const char* name;
				int mode;
				int32_t money;
				bool tutorial;
			} cases[] = {
				{"away", GameMenus::Normal, 1000, false},
				{"cogs tab", GameMenus::WorkbenchCogs, 1000, false},
				{"poor", GameMenus::WorkbenchTools, 99, false},
				{"tutorial", GameMenus::WorkbenchTools, 1000, true},
			};
			for (const auto& c : cases)
			{
				Own({{"tt_drill", 1}});
				State().money = c.money;
				ToolsScreen& screen = Open(c.mode);
				// Giving the tutorial a name is enough for it to count as running. The qualified
				// name writes the member of the base class.
				if (c.tutorial)
					tutorial->ScreenTutorial::name = "tt_tutorial";
				screen.Select(0, 0);
				Feed({"menu_accept"});
				// Accept is one way to a purchase and a direct call is another; trying both shows
				// that the conditions hold in Buy as well, not just where the action is handled.
				screen.Buy(Row(0));
				EXPECT_EQ(State().money, c.money) << c.name;
				EXPECT_EQ(State().upgrades.GetTierByName(InternString("tt_drill")), 1) << c.name;
				EXPECT_THAT(Prompts(), IsEmpty()) << c.name;
				// A tutorial left running would block buying in whatever case follows.
				tutorial->End();
				Handler().ToggleGameMenus();
			}
		}

		TEST_F(ToolsScreenTest, ALockedRowIsNeitherOfferedNorBoughtThoughItsTierIsFree)
		{
			// Each of these rows has a free next tier and no level to reach;
			// only its lock (no water tool, no cog to offer, level below 99)
			// keeps it out of reach.
			const struct
			{
				const char* upgrade;
				int32_t row;
			} cases[] = {{"tt_water", 2}, {"tt_hidden", 3}, {"tt_late", 4}};
			for (const auto& c : cases)
			{
				Own({{"tt_drill", 1}, {"tt_lamp", 1}, {"tt_water", 1}, {"tt_hidden", 1}, {"tt_late", 1}});
				State().money = 1000;
				ToolsScreen& screen = Open(GameMenus::WorkbenchTools);
				ASSERT_TRUE(Row(static_cast<std::size_t>(c.row)).locked) << c.upgrade;
				screen.Select(0, c.row);
				EXPECT_THAT(Prompts(), IsEmpty()) << c.upgrade;
				// The action is still taken as handled, although it buys nothing.
				EXPECT_TRUE(Feed({"menu_accept"}));
				screen.Buy(Row(static_cast<std::size_t>(c.row)));
				// The tier is the check that counts here: with a free next tier the money would
				// stay at 1000 even if the row had been bought.
				EXPECT_EQ(State().upgrades.GetTierByName(InternString(c.upgrade)), 1) << c.upgrade;
				EXPECT_EQ(State().money, 1000) << c.upgrade;
				Handler().ToggleGameMenus();
			}
		}

		// Slotting does not spend cogs. The number owned stays as it is and cogsInUse tracks the
		// sum of the costs of the slotted ones, so taking a cog out only lowers that sum. Unlike
		// buying, slotting works while a tutorial runs, and doing it ends the tutorial.
		TEST_F(ToolsScreenTest, SlottingTiesUpCogsRumblesAndCountsTheReminderAsSeen)
		{
			game.constants.useUpgradeCogsReminder = InternString("tt_reminder");
			Own({{"tt_drill", 2}});
			State().cogs = 3;
			ToolsScreen& screen = Open(GameMenus::WorkbenchCogs);
			tutorial->ScreenTutorial::name = "tt_tutorial";
			screen.Select(2, 0);
			EXPECT_THAT(Prompts(), ElementsAre("menu_accept menu_upgrades_cogs_slot"));
			EXPECT_TRUE(Feed({"menu_accept"}));
			EXPECT_TRUE(Slot(0, 1).filled);
			EXPECT_EQ(SlotPanel(Slot(0, 1)), "filled_1");
			EXPECT_EQ(State().upgrades.cogsInUse, 1);
			ASSERT_EQ(rumble->calls.size(), 1u);
			EXPECT_EQ(rumble->calls[0].name, "rumble_cog_inserted");
			EXPECT_FLOAT_EQ(rumble->calls[0].source.strengthA, 1.0f);
			EXPECT_FLOAT_EQ(rumble->calls[0].source.panA, 0.0f);
			EXPECT_FLOAT_EQ(rumble->calls[0].source.strengthB, 1.0f);
			EXPECT_FLOAT_EQ(rumble->calls[0].source.panB, 0.0f);
			EXPECT_TRUE(game.collection->GetPlayerSimulator().upgradesChanged);
			EXPECT_TRUE(State().conversationHistory.Contains(InternString("tt_reminder")));
			EXPECT_FALSE(tutorial->IsRunning());
			// The same slot now offers the opposite action; the prompt is refreshed by the toggle
			// itself, with no step in between.
			EXPECT_THAT(Prompts(), ElementsAre("menu_accept menu_upgrades_cogs_unslot"));

			// Cost 2 on 3 owned with 1 in use: it fits exactly.
			screen.Select(3, 0);
			EXPECT_TRUE(Feed({"menu_accept"}));
			// 1 in use plus a cost of 2 makes 3, equal to the 3 owned, so the limit is inclusive.
			EXPECT_EQ(State().upgrades.cogsInUse, 3);

			// Taking one out frees its cost and refunds nothing.
			screen.Select(2, 0);
			EXPECT_TRUE(Feed({"menu_accept"}));
			EXPECT_FALSE(Slot(0, 1).filled);
			EXPECT_EQ(SlotPanel(Slot(0, 1)), "empty_1");
			EXPECT_EQ(rumble->calls.back().name, "rumble_cog_removed");
			EXPECT_EQ(State().cogs, 3);
			// 3 in use less the cost of 1 leaves 2, while the count of owned cogs above is still
			// 3.
			EXPECT_EQ(State().upgrades.cogsInUse, 2);
		}

		// While a tutorial runs over the cogs tab, its arrow stands just above
		// the first slot that takes a cog, passing a locked one, and moves on
		// once that one is filled; over the upgrades tab it stays put.
		TEST_F(ToolsScreenTest, TheTutorialsArrowPointsAtTheFirstFreeCogSlot)
		{
			Own({{"tt_drill", 2}});
			State().cogs = 3;
			ToolsScreen& screen = Open(GameMenus::WorkbenchCogs);
			tutorial->ScreenTutorial::name = "tt_tutorial";
			Step();
			ASSERT_TRUE(Slot(0, 0).locked) << "the blueprint's slot, without its blueprint";
			// Gives the expected position from the slot's rectangle on screen: its middle across,
			// and half the pointer's height above its top edge.
			const auto above = [this](const CogSlotButton& slot) {
				const fpRect& at = slot.screenRect;
				return fpVector2{at.x + at.width * 0.5f, at.y - tutorial->pointerTexture.region.height * 0.5f};
			};
			const fpVector2 first = above(Slot(0, 1));
			EXPECT_FLOAT_EQ(tutorial->pointerPosition.x, first.x);
			EXPECT_FLOAT_EQ(tutorial->pointerPosition.y, first.y);

			screen.Select(2, 0);
			EXPECT_TRUE(Feed({"menu_accept"}));
			ASSERT_TRUE(Slot(0, 1).filled);
			// Filling the slot ended the tutorial, so it has to be started again before the arrow
			// can move on.
			tutorial->ScreenTutorial::name = "tt_tutorial";
			Step();
			const fpVector2 next = above(Slot(0, 2));
			// Makes sure the two targets differ; otherwise an arrow that never moved would pass
			// the next check.
			EXPECT_NE(next.x, first.x);
			EXPECT_FLOAT_EQ(tutorial->pointerPosition.x, next.x);

			screen.SwitchTab();
			// An arbitrary position that the screen would overwrite on the next step if it still
			// aimed the arrow.
			tutorial->pointerPosition = fpVector2{5.0f, 6.0f};
			Step();
			EXPECT_FLOAT_EQ(tutorial->pointerPosition.x, 5.0f) << "nothing to point at on the upgrades tab";
		}

		// With the player dead each action is still handled but has no effect: no payment, cue,
		// banner, popup or rumble, and no reminder marked as seen. The cog slotted beforehand is
		// there to show that taking out is refused too.
		TEST_F(ToolsScreenTest, ADeadPlayerNeitherPaysNorSlotsNorUnslots)
		{
			game.constants.buyItemCue = InternString("tt_buy");
			game.constants.useUpgradeCogsReminder = InternString("tt_reminder");
			Own({{"tt_drill", 1}, {"tt_lamp", 1}, {"tt_cog_confirm", 1}});
			State().money = 1000;
			State().cogs = 3;
			KillPlayer();
			ToolsScreen& screen = Open(GameMenus::WorkbenchTools);
			EXPECT_TRUE(Feed({"menu_accept"}));
			EXPECT_EQ(State().money, 1000);
			EXPECT_EQ(State().upgrades.GetTierByName(InternString("tt_drill")), 1);
			EXPECT_TRUE(game.world->levelState.audioRequests.empty());
			EXPECT_TRUE(banners->keyedBanners.empty());
			// With nothing bought, no rebuild of the rows is asked for.
			EXPECT_FALSE(screen.rowsDirty);

			screen.SwitchTab();
			tutorial->ScreenTutorial::name = "tt_tutorial";
			// Column 1 of row 1 is the lamp's first slot, which holds the free cog. Its cost
			// cannot be the reason that it stays empty.
			screen.Select(1, 1);
			EXPECT_TRUE(Feed({"menu_accept"}));
			EXPECT_TRUE(GetPopups().empty());
			EXPECT_FALSE(Slot(1, 0).filled);
			EXPECT_EQ(State().upgrades.GetTierByName(InternString("tt_cog_free")), 0);
			EXPECT_TRUE(rumble->calls.empty());
			EXPECT_FALSE(State().conversationHistory.Contains(InternString("tt_reminder")));
			// The tutorial ends on a successful slotting, so a refused one has to leave it
			// running.
			EXPECT_TRUE(tutorial->IsRunning());

			// The slotted cog stays in.
			screen.Select(2, 1);
			EXPECT_TRUE(Feed({"menu_accept"}));
			EXPECT_TRUE(Slot(1, 1).filled);
			EXPECT_EQ(State().upgrades.GetTierByName(InternString("tt_cog_confirm")), 1);
			EXPECT_EQ(State().upgrades.cogsInUse, 1);
			EXPECT_TRUE(rumble->calls.empty());
		}

		// The rule is that cogs in use plus the cost must not exceed the cogs owned. With 0 owned
		// and tt_cog_one slotted, 1 + 0 is above 0 and even the free cog is refused; with 1 owned,
		// 1 + 0 fits. The cog of cost 2 is refused with 1 owned and fits with 2.
		TEST_F(ToolsScreenTest, ASlotFillsOnlyWhileTheOwnedCogsCoverItsCost)
		{
			const struct
			{
				int32_t owned;
				std::vector<std::pair<const char*, int32_t>> slotted;
				std::size_t slot;
				bool fills;
			} cases[] = {
				// The free cog needs no spare cog, but none may be owed either.
				{0, {}, 0, true},
				{0, {{"tt_cog_one", 1}}, 0, false},
				{1, {{"tt_cog_one", 1}}, 0, true},
				// The drill's second cog costs 2.
				{1, {}, 2, false},
				{2, {}, 2, true},
			};
			for (const auto& c : cases)
			{
				// A slot filled in an earlier case is still in the map, so the tiers are rebuilt
				// from nothing.
				State().upgrades.tiers.clear();
				State().upgrades.tiers[InternString("tt_drill")] = 2;
				State().upgrades.tiers[InternString("tt_lamp")] = 1;
				for (const auto& [name, tier] : c.slotted)
					State().upgrades.tiers[InternString(name)] = tier;
				// cogsInUse is a stored sum. Writing to the tiers directly does not update it, so
				// it is computed again before the screen relies on it.
				State().upgrades.RecomputeCogsInUse();
				State().cogs = c.owned;
				ToolsScreen& screen = Open(GameMenus::WorkbenchCogs);
				// Slot 0 in the table means the lamp's free cog in row 1; other slot numbers
				// belong to the drill in row 0.
				const std::size_t row = c.slot == 0 ? 1 : 0;
				screen.Select(static_cast<int32_t>(c.slot) + 1, static_cast<int32_t>(row));
				Feed({"menu_accept"});
				EXPECT_EQ(Slot(row, c.slot).filled, c.fills) << c.owned << " owned, slot " << c.slot;
				Handler().ToggleGameMenus();
			}
		}

		TEST_F(ToolsScreenTest, ACogThatAsksFirstIsSlottedOnlyOnYes)
		{
			Own({{"tt_lamp", 1}});
			State().cogs = 1;
			ToolsScreen& screen = Open(GameMenus::WorkbenchCogs);
			// Column 2 of row 1 is the lamp's second slot, whose cog asks for confirmation.
			screen.Select(2, 1);
			EXPECT_TRUE(Feed({"menu_accept"}));
			ASSERT_EQ(GetPopups().size(), 1u);
			EXPECT_EQ(LastPopup().title, "Sure?");
			EXPECT_FALSE(Slot(1, 1).filled);
			Answer(LastPopup(), 1);
			EXPECT_FALSE(Slot(1, 1).filled);
			EXPECT_TRUE(rumble->calls.empty());
			// A yes after the cogs went elsewhere slots nothing.
			EXPECT_TRUE(Feed({"menu_accept"}));
			// The popup is already open when the cogs go, so the yes that follows has to check the
			// cost again and not rely on the check made when it was opened.
			State().cogs = 0;
			Answer(LastPopup(), 0);
			EXPECT_FALSE(Slot(1, 1).filled);
			State().cogs = 1;
			EXPECT_TRUE(Feed({"menu_accept"}));
			Answer(LastPopup(), 0);
			EXPECT_TRUE(Slot(1, 1).filled);
			EXPECT_EQ(State().upgrades.GetTierByName(InternString("tt_cog_confirm")), 1);
		}

		// In normal mode texts and selection still work but nothing can be changed: a filled slot
		// keeps its cog on accept, and an empty one stays empty.
		TEST_F(ToolsScreenTest, AwayFromTheBenchTheScreenOnlyShows)
		{
			Own({{"tt_drill", 2}, {"tt_cog_one", 1}});
			State().cogs = 3;
			State().money = 1000;
			ToolsScreen& screen = Open(GameMenus::Normal);
			EXPECT_EQ(screen.tab, ToolsScreen::CogsTab);
			EXPECT_FALSE(screen.atWorkbench);
			for (const auto& slots : screen.cogSlots)
				for (const auto& slot : slots)
					EXPECT_TRUE(slot->frozen) << slot->cog->name.ToStdString();
			menus->ShowScreen(GameMenus::Tools);
			screen.Select(2, 0);
			EXPECT_THAT(Prompts(), IsEmpty());
			EXPECT_EQ(Shown(screen.priceLabel), "text In place, no bench");
			Feed({"menu_accept"});
			EXPECT_TRUE(Slot(0, 1).filled);
			screen.Select(3, 0);
			EXPECT_EQ(Shown(screen.priceLabel), "text At a bench");
			// Calls the toggle directly, past the input handling, to show that it refuses by
			// itself when there is no bench.
			screen.ToggleCog(Slot(0, 2));
			EXPECT_FALSE(Slot(0, 2).filled);
			EXPECT_TRUE(rumble->calls.empty());
			screen.Select(0, 0);
			EXPECT_EQ(Shown(screen.priceLabel), "key menu_upgrades_desc_major_upper_needlevel [99]");
		}

		// The column runs from 0, the row itself, to the number of slots. Left from 0 in the
		// drill's row wraps to 3 and right from 3 wraps to 0. Moving down keeps the column but
		// cuts it to what the new row has: from column 3 of the drill to 2 in the lamp's row.
		TEST_F(ToolsScreenTest, NavigationWrapsRowsAndSlotsAndKeepsTheColumn)
		{
			Own({{"tt_drill", 2}, {"tt_lamp", 1}, {"tt_needs", 1}});
			ToolsScreen& screen = Open(GameMenus::WorkbenchCogs);
			// The wrap targets in the table rest on these counts: 3 slots in the first row, 2 in
			// the second and none in the last.
			ASSERT_EQ(screen.cogSlots[0].size(), 3u);
			ASSERT_EQ(screen.cogSlots[1].size(), 2u);
			ASSERT_THAT(screen.cogSlots[5], IsEmpty());
			const struct
			{
				int32_t cog;
				int32_t row;
				const char* action;
				int32_t cogAfter;
				int32_t rowAfter;
			} cases[] = {
				{0, 0, "menu_up", 0, 5},
				{0, 5, "menu_down", 0, 0},
				{0, 0, "menu_left", 3, 0},
				{3, 0, "menu_right", 0, 0},
				{1, 0, "menu_left", 0, 0},
				{0, 5, "menu_left", 0, 5},
				{0, 5, "menu_right", 0, 5},
				{2, 0, "menu_down", 2, 1},
				{3, 0, "menu_down", 2, 1},
			};
			for (const auto& c : cases)
			{
				screen.Select(c.cog, c.row);
				// Drops earlier sounds, including any from placing the selection, so that the
				// count below belongs to the one action.
				sounds_->calls.clear();
				EXPECT_TRUE(Feed({c.action}));
				EXPECT_EQ(screen.cogIndex, c.cogAfter) << c.action << " from " << c.cog << "," << c.row;
				EXPECT_EQ(screen.rowIndex, c.rowAfter) << c.action << " from " << c.cog << "," << c.row;
				// One sound for each move, even in the last row, where left and right have no slot
				// to go to and end where they began.
				EXPECT_EQ(sounds_->calls.size(), 1u);
			}
			// On the upgrades tab the slots are out of reach.
			EXPECT_TRUE(Feed({"menu_next_tab"}));
			// At a bench the tab actions switch between the two tabs of this screen, and the menus
			// stay on it.
			EXPECT_EQ(screen.tab, ToolsScreen::UpgradesTab);
			EXPECT_EQ(menus->currentScreen, GameMenus::Tools);
			EXPECT_TRUE(screen.contentsArea->hidden);
			screen.Select(0, 0);
			EXPECT_TRUE(Feed({"menu_left"}));
			EXPECT_EQ(screen.cogIndex, 0);
			EXPECT_TRUE(Feed({"menu_previous_tab"}));
			EXPECT_EQ(screen.tab, ToolsScreen::CogsTab);
		}

		// The debug switch makes the screen act as if at a bench although the menus were opened in
		// normal mode. The tab actions then keep their usual job of changing screens, so switching
		// tabs gets a prompt of its own.
		TEST_F(ToolsScreenTest, WithTheBenchCheatThePromptSwitchesTheTabsAndTheTabKeysTheScreens)
		{
			menus->debugSwitches.workbenchFake = true;
			Own({{"tt_drill", 2}});
			State().cogs = 3;
			Handler().hintState = GameMenus::Tools;
			ToolsScreen& screen = Open(GameMenus::Normal);
			EXPECT_TRUE(screen.atWorkbench);
			ASSERT_THAT(Prompts(), ElementsAre("menu_switch_screen menu_upgrades_switch_to_upgrade"));
			// Entry 1 of the bar is the one prompt listed above, since Prompts() leaves out the
			// back prompt.
			menus->indicatorBar->entries[1].onActivate();
			EXPECT_EQ(screen.tab, ToolsScreen::UpgradesTab);
			EXPECT_THAT(Prompts(), ::testing::Contains("menu_switch_screen menu_upgrades_switch_to_cogs"));
			EXPECT_TRUE(Feed({"menu_next_tab"}));
			EXPECT_EQ(menus->currentScreen, GameMenus::Collectibles);
		}

		TEST_F(ToolsScreenTest, RowDescriptionsFollowLockTabAndTier)
		{
			Own({{"tt_drill", 1}, {"tt_lamp", 1}});
			State().money = 1000;
			ToolsScreen& screen = Open(GameMenus::WorkbenchTools);
			// Reads the labels anew at each call, in the order header, description, price, tier,
			// upgrade, flavour; the expected lists below keep that order.
			const auto panel = [&] {
				return std::vector<std::string>{Shown(screen.descHeaderLabel), Shown(screen.descriptionLabel),
					Shown(screen.priceLabel), Shown(screen.tierLabel), Shown(screen.upgradeLabel),
					Shown(screen.flavorLabel)};
			};
			EXPECT_THAT(panel(), ElementsAre("key drill_2", "", "key menu_upgrades_desc_major_upper_price_us [100]", "",
									 "key drill_next", "text Sharper"));
			// One header and one item for each of the two cogs that the drill's tier 2 unlocks.
			ASSERT_EQ(screen.descriptionExtras.size(), 3u);
			EXPECT_EQ(screen.descriptionExtras[0]->name, "description_unlock_cog_header");
			EXPECT_EQ(Shown(dynamic_cast<Label*>(screen.descriptionExtras[1]->FindChildPtr("label_text"))), "key cog_one");
			// Stacked under the labels, one after the other.
			EXPECT_FLOAT_EQ(screen.descriptionExtras[2]->localRect.y,
				screen.descriptionExtras[1]->localRect.y + screen.descriptionExtras[1]->localRect.height);

			// The lamp has a single tier, so there is nothing further to price or unlock, and the
			// extra items of the drill must be gone.
			screen.Select(0, 1);
			EXPECT_THAT(panel(), ElementsAre("key lamp_1", "key menu_upgrades_desc_major_upper_cantupgrade", "", "",
									 "", "text "));
			EXPECT_THAT(screen.descriptionExtras, IsEmpty());
			// tt_water is not owned, so its row shows the unavailable texts in place of its own
			// name.
			screen.Select(0, 2);
			EXPECT_THAT(panel(), ElementsAre("key menu_upgrades_desc_major_header_unavailable",
									 "key menu_upgrades_desc_major_unavailable", "", "", "", ""));

			screen.SwitchTab();
			screen.Select(0, 0);
			// The same drill row on the cogs tab describes the tier that is owned, drill_1, where
			// the upgrades tab described the next one, drill_2. The price is still that of the
			// next tier.
			EXPECT_THAT(panel(), ElementsAre("key drill_1", "key drill_desc",
									 "key menu_upgrades_desc_major_upper_price [100]",
									 "key menu_upgrades_desc_major_upper_tier [1] [Drill]", "", "text Sharp"));
		}

		// Shows which reason wins when several apply. A missing level comes before money, and a
		// missing bench is named even with money at 0. Exactly 100 is enough for a price of 100.
		// At a bench the upgrades tab uses the keys ending in "_us" and the cogs tab the plain
		// ones.
		TEST_F(ToolsScreenTest, ThePriceLineNamesWhatIsMissingFirst)
		{
			const struct
			{
				int mode;
				int32_t drillTier;
				int32_t money;
				const char* line;
			} cases[] = {
				{GameMenus::WorkbenchTools, 2, 1000, "key menu_upgrades_desc_major_upper_needlevel_us [99]"},
				{GameMenus::WorkbenchCogs, 2, 1000, "key menu_upgrades_desc_major_upper_needlevel [99]"},
				{GameMenus::Normal, 1, 0, "key menu_upgrades_desc_major_upper_needworkbench [100]"},
				{GameMenus::WorkbenchTools, 1, 10, "key menu_upgrades_desc_major_upper_cantafford_us [100]"},
				{GameMenus::WorkbenchCogs, 1, 10, "key menu_upgrades_desc_major_upper_cantafford [100]"},
				{GameMenus::WorkbenchTools, 1, 100, "key menu_upgrades_desc_major_upper_price_us [100]"},
				{GameMenus::WorkbenchCogs, 1, 100, "key menu_upgrades_desc_major_upper_price [100]"},
			};
			for (const auto& c : cases)
			{
				Own({{"tt_drill", c.drillTier}});
				State().money = c.money;
				ToolsScreen& screen = Open(c.mode);
				menus->ShowScreen(GameMenus::Tools);
				screen.Select(0, 0);
				EXPECT_EQ(Shown(screen.priceLabel), c.line) << c.line;
				Handler().ToggleGameMenus();
			}
			// The upgrades tab away from the bench too.
			Own({{"tt_drill", 1}});
			ToolsScreen& screen = Open(GameMenus::Normal);
			menus->ShowScreen(GameMenus::Tools);
			// Opening in normal mode lands on the cogs tab, so the other tab is set by hand. Away
			// from the bench it uses the same key as the cogs tab, without the "_us" ending.
			screen.SetTab(ToolsScreen::UpgradesTab, false);
			EXPECT_EQ(Shown(screen.priceLabel), "key menu_upgrades_desc_major_upper_needworkbench [100]");
		}

		// The reasons are tried in the order of the name: filled, blueprint, tier, bench, cogs.
		// The first that applies gives the line, so a missing blueprint is named even with 9 cogs
		// at hand.
		TEST_F(ToolsScreenTest, ASlotsPriceLineFollowsFillBlueprintTierBenchAndCogs)
		{
			const struct
			{
				const char* name;
				int mode;
				int32_t drillTier;
				std::vector<const char*> owned;
				bool blueprint;
				int32_t cogs;
				std::size_t row;
				std::size_t slot;
				const char* line;
			} cases[] = {
				// Slotted: the same whatever blueprint and tier say.
				{"slotted", GameMenus::WorkbenchCogs, 1, {"tt_cog_blue"}, false, 0, 0, 0, "text In place"},
				{"slotted away", GameMenus::Normal, 1, {"tt_cog_blue"}, false, 0, 0, 0, "text In place, no bench"},
				{"no blueprint", GameMenus::WorkbenchCogs, 2, {}, false, 9, 0, 0, "text Find it"},
				{"tier too low", GameMenus::WorkbenchCogs, 1, {}, true, 9, 0, 1, "text Needs tier 2 of Drill"},
				{"away", GameMenus::Normal, 2, {}, true, 9, 0, 1, "text At a bench"},
				{"one short", GameMenus::WorkbenchCogs, 2, {}, true, 0, 0, 1,
					"key menu_upgrades_desc_minor_upper_needcog"},
				{"two short", GameMenus::WorkbenchCogs, 2, {}, true, 1, 0, 2, "text Needs 2 cogs"},
				{"one there", GameMenus::WorkbenchCogs, 2, {}, true, 1, 0, 1,
					"key menu_upgrades_desc_minor_upper_havecog"},
				{"free", GameMenus::WorkbenchCogs, 2, {}, true, 0, 1, 0, "key menu_upgrades_desc_minor_upper_nocogs"},
				{"two there", GameMenus::WorkbenchCogs, 2, {}, true, 2, 0, 2, "text Takes 2 cogs"},
			};
			for (const auto& c : cases)
			{
				// Replaces the whole record and not just the tiers, because a blueprint found in
				// an earlier case would open the slot in the next.
				State().upgrades = PlayerUpgrades();
				State().upgrades.tiers[InternString("tt_drill")] = c.drillTier;
				State().upgrades.tiers[InternString("tt_lamp")] = 1;
				for (const char* name : c.owned)
					State().upgrades.tiers[InternString(name)] = 1;
				if (c.blueprint)
					State().upgrades.blueprints.Insert(InternString("tt_cog_blue"));
				State().upgrades.RecomputeCogsInUse();
				State().cogs = c.cogs;
				ToolsScreen& screen = Open(c.mode);
				menus->ShowScreen(GameMenus::Tools);
				screen.Select(static_cast<int32_t>(c.slot) + 1, static_cast<int32_t>(c.row));
				EXPECT_EQ(Shown(screen.priceLabel), c.line) << c.name;
				Handler().ToggleGameMenus();
			}
		}

		TEST_F(ToolsScreenTest, AMissingBlueprintShowsItsTextsWithoutFlavour)
		{
			Own({{"tt_drill", 2}});
			ToolsScreen& screen = Open(GameMenus::WorkbenchCogs);
			// Column 1 is the drill's blueprint slot. Until the blueprint is found, the panel
			// gives neither the cog's name nor its flavour text; the plain slot next to it shows
			// its own.
			screen.Select(1, 0);
			EXPECT_EQ(Shown(screen.descHeaderLabel), "text Unknown");
			EXPECT_EQ(Shown(screen.descriptionLabel), "key menu_upgrades_desc_minor_needblueprint");
			EXPECT_EQ(Shown(screen.flavorLabel), "");
			screen.Select(2, 0);
			EXPECT_EQ(Shown(screen.descHeaderLabel), "text Cog One");
			EXPECT_EQ(Shown(screen.descriptionLabel), "key cog_one_desc");
			EXPECT_EQ(Shown(screen.flavorLabel), "key cog_one_flavor");
		}

		TEST_F(ToolsScreenTest, AnEmptyUnlockHeaderLineLeavesOnlyTheCogItems)
		{
			// Replaces a single text line, key and quoted value parted by a tab, before the screen
			// opens and builds the description. The drill's tier 2 normally gives three extra
			// items; without the header, the two cogs remain.
			UseLines("menu_upgrades_desc_unlock_cog_header\t\"\"\n");
			Own({{"tt_drill", 1}});
			ToolsScreen& screen = Open(GameMenus::WorkbenchTools);
			ASSERT_EQ(screen.descriptionExtras.size(), 2u);
			EXPECT_EQ(screen.descriptionExtras[0]->name, "description_unlock_cog");
		}

		// Looking at an item counts as having seen it. Its marker starts to fade, its row lets go
		// of the marker's id, and its name leaves the new marks, while items not yet selected keep
		// theirs.
		TEST_F(ToolsScreenTest, ShowingADescriptionFadesTheMarkerAndForgetsTheNewName)
		{
			Own({{"tt_drill", 2}, {"tt_lamp", 1}});
			State().upgrades.MarkNew(InternString("tt_drill"));
			State().upgrades.MarkNew(InternString("tt_lamp"));
			State().upgrades.MarkNew(InternString("tt_cog_one"));
			ToolsScreen& screen = Open(GameMenus::WorkbenchCogs);
			ASSERT_EQ(screen.rowMarkers->markers.size(), 2u);
			// The first row is selected on showing.
			EXPECT_FLOAT_EQ(screen.rowMarkers->markers[0].t, 0.01f);
			EXPECT_EQ(Row(0).markerId, 0);
			EXPECT_FALSE(State().upgrades.newMarks.contains(InternString("tt_drill")));
			EXPECT_FLOAT_EQ(screen.rowMarkers->markers[1].t, 0.0f);
			// Ids count up from FirstId in the order of the markers, so the second marker has
			// FirstId + 1. The 0 on the first row means that it no longer holds a marker.
			EXPECT_EQ(Row(1).markerId, EdgeMarkerSet::FirstId + 1);
			EXPECT_FLOAT_EQ(screen.rowMarkers->markers[1].x, 40.0f);
			// The lamp's row starts at 75 and its marker sits 40 below that, at 115.
			EXPECT_FLOAT_EQ(screen.rowMarkers->markers[1].y, 75.0f + 40.0f);

			ASSERT_EQ(screen.cogMarkers->markers.size(), 1u);
			EXPECT_FLOAT_EQ(screen.cogMarkers->markers[0].y, 30.0f);
			screen.Select(2, 0);
			EXPECT_FLOAT_EQ(screen.cogMarkers->markers[0].t, 0.01f);
			EXPECT_FALSE(State().upgrades.newMarks.contains(InternString("tt_cog_one")));
		}

		TEST_F(ToolsScreenTest, AnItemNotShownIsReported)
		{
			Own({{"tt_drill", 2}});
			ToolsScreen& screen = Open(GameMenus::WorkbenchCogs);
			// Clears earlier messages so that the two checks below can only match what the calls
			// here report.
			log_.Sink().Clear();
			// The lamp is not owned: its row shows no slots.
			std::shared_ptr<ToolsRowButton> last = screen.rows.back();
			screen.rows.pop_back();
			screen.ShowUpgradeDescription(*last);
			EXPECT_TRUE(log_.Contains("ERROR: Could not find row button"));
			// The lamp's slots exist among all slots although its locked row shows none, so the
			// slot is a real object that the search through the shown ones does not find.
			screen.ShowCogDescription(*screen.allCogSlots[1].at(0));
			EXPECT_TRUE(log_.Contains("ERROR: Could not find cog slot"));
			// Puts the row back so that the screen is whole again when the fixture takes it down.
			// The copied pointer kept the row alive in the meantime.
			screen.rows.push_back(last);
		}

		// With no rows there is nothing to wrap around or to select: moves must leave both indices
		// at 0, and the selected item is null.
		TEST_F(ToolsScreenTest, WithoutRowsOnlyTheBackPromptShowsAndMovesDoNothing)
		{
			ToolsScreen& screen = Open(GameMenus::WorkbenchCogs);
			// Empties the built rows and slots together, then refreshes, which is what fills the
			// lists of shown ones.
			screen.allRows.clear();
			screen.allCogSlots.clear();
			screen.Refresh(false);
			EXPECT_THAT(screen.rows, IsEmpty());
			EXPECT_THAT(Prompts(), IsEmpty());
			for (const char* action : {"menu_up", "menu_down", "menu_left", "menu_right", "menu_accept"})
			{
				Feed({action});
				EXPECT_EQ(screen.rowIndex, 0) << action;
				EXPECT_EQ(screen.cogIndex, 0) << action;
			}
			EXPECT_EQ(screen.GetSelectedItem(), nullptr);
		}
	}
}

namespace vek::test
{
	namespace
	{
		// The menus' layout with a tools screen of no children at all.
		class ToolsScreenWithoutLayoutTest : public ToolsScreenFixture
		{
		protected:
			// Leaves out the tools screen's part of the layout, so its lookups for areas and
			// labels find nothing.
			std::string Layout() const override { return Sets; }
		};

		// The errors are checked before the menus are opened, so they stem from setting the screen
		// up. After that the screen has to stay usable: it opens with no rows, offers no prompt,
		// and accept spends nothing.
		TEST_F(ToolsScreenWithoutLayoutTest, AScreenWithoutItsAreasIsReportedAndStaysEmpty)
		{
			EXPECT_TRUE(log_.Contains("ERROR: The tools screen's layout has no scrollarea_rows"));
			EXPECT_TRUE(log_.Contains("ERROR: The tools screen's layout has no scrollarea_contents"));
			EXPECT_TRUE(log_.Contains("ERROR: The tools screen's layout has no label_header"));
			Own({{"tt_drill", 1}});
			State().money = 1000;
			ToolsScreen& screen = Open(GameMenus::WorkbenchTools);
			EXPECT_THAT(screen.allRows, ::testing::IsEmpty());
			EXPECT_THAT(Prompts(), ::testing::IsEmpty());
			Feed({"menu_accept"});
			EXPECT_EQ(State().money, 1000);
		}
	}
}
