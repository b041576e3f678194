/*
 * Runs the status display against a real menu, built from sprite text that the fixture writes
 * itself, and checks what arrives in the widgets. Tests change the records, the game state or the
 * flags of StatusUI, step it with Run, and then read sprites, labels and positions. The set-up
 * order matters: factories, key bindings, constants, state and sheet must be in place before Init,
 * which builds the menu from them. Tear-down destroys the display first and then clears the global
 * pointers it used.
 */
#include "HudResources.h"
#include "HudWidgetFixture.h"
#include "StatusUIFixtures.h"

#include "Common/Input/UserInput.h"
#include "Common/UserInterface/Menu.h"
#include "Common/UserInterface/MenuSelection.h"
#include "Game/Definitions/Constants.h"
#include "Game/Medializers/LetterboxVisualizer.h"
#include "Game/State/Persistent.h"
#include "Game/UI/AbilityBarUI.h"
#include "Game/UI/AttributeBarUI.h"
#include "Game/UI/HealthBarUI.h"
#include "Game/UI/InventoryIndicator.h"
#include "Game/UI/InventorySlotButton.h"
#include "Game/UI/LightIndicatorUI.h"
#include "Game/UI/MappedToolStatusSlot.h"
#include "Game/UI/ObjectiveList.h"
#include "Game/UI/StatusUI.h"
#include "Game/UI/XPBarUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// The status display over a "ui_status" of the test's own in the sheet
		// "UI/ui", with every part it looks for.
		class StatusUIMenuTest : public HudWidgetFixture
		{
		protected:
			static void SetUpTestSuite()
			{
				LoadDefinitions();
				LoadResources();
			}

			void SetUp() override
			{
				HudWidgetFixture::SetUp();
				// The lines install themselves when constructed; doing it again after the base
				// set-up makes sure they are in effect when the menu is built.
				SetLineLookup(&lines);
				// The keys are the leading words of the part names in Sprites: "healthbar_main" is
				// made by the "healthbar" factory. They must be registered before Init creates the
				// parts.
				auto& factories = MenuTools::WidgetFactories();
				factories["objectivelist"] = MenuTools::MakeFactory<ObjectiveList>();
				factories["healthbar"] = MenuTools::MakeFactory<HudWidgets::HealthBarUI>();
				factories["abilitybar"] = MenuTools::MakeFactory<HudWidgets::AbilityBarUI>();
				factories["attributebar"] = MenuTools::MakeFactory<HudWidgets::AttributeBarUI>();
				factories["lightindicator"] = MenuTools::MakeFactory<HudWidgets::LightIndicatorUI>();
				factories["inventoryindicator"] = MenuTools::MakeFactory<HudWidgets::InventoryIndicator>();
				factories["xpbar"] = MenuTools::MakeFactory<HudWidgets::XPBarUI>();
				// su_lamp_button is left without a key on purpose, so one tool slot starts bound
				// and the other unbound.
				input_.Controls().Bind("su_pick_button", "Key.F");
				input_.flavor = InputFlavor_MouseAndKeyboard;
				Constants::Current = &constants;
				state = std::make_unique<Persistent>();
				state->money = 500;
				state->cogs = 8;
				// Eight slots of 100 units fill the 800 unit slot area of the row exactly.
				state->resourceInventory.slots.resize(8);
				// Owned tiers are set before Init, so both tool slots exist from the start without
				// a call to RebuildToolSlots.
				state->upgrades.SetTier(InternString("su_pick"), 1, true);
				state->upgrades.SetTier(InternString("su_lamp"), 1, true);
				Manager(Sprites(), "FrameRate=\"10\"", "UI/ui");
				status = std::make_unique<StatusUI>();
				status->Init(nullptr, state.get(), &letterbox, components_.get());
				log_.Sink().Clear();
			}

			void TearDown() override
			{
				// The display goes first, while the state, letterbox and components handed to Init
				// still exist.
				status.reset();
				Constants::Current = nullptr;
				SetLineLookup(nullptr);
				HudWidgetFixture::TearDown();
			}

			// Writes the sheet from the smallest boxes up to the whole screen. The part names and
			// sizes are what the tests look up and calculate with, so a changed number here also
			// changes expected positions below.
			static std::string Sprites()
			{
				const std::string glow = Box("glow", 10, 10);
				const std::string parts = glow + Box("image", 32, 32) + Box("text_box", 200, 30) +
					Box("glyph_box", 60, 40) + Box("hi_area", 800, 100) + Box("panel_box", 300, 60);
				// Pieces the widgets repeat: "seg" is named by the bar$seg argument of the
				// attribute bars. The health icon needs at least five frames, because its frames
				// 0, 2 and 4 are expected below. The tool slot's height of 80 is the step of the
				// slot stack.
				const std::string pieces =
					Box("seg", 60, 20,
						Part("pulseglow_empty__particle$burst", "glow") + Part("pulseglow_refill__particle$burst", "glow")) +
					Box("bar_health_icon", 30, 30,
						Part("pulseglow_damage__particle$burst", "glow", 0, 0, 5) +
							Part("pulseglow_warning__particle$burst", "glow", 0, 0, 5) +
							Part("pulseglow_refill__particle$burst", "glow", 0, 0, 5) +
							Part("pulseglow_refill_all__particle$burst", "glow", 0, 0, 5),
						5) +
					Box("inventory_slot", 100, 100,
						Part("dynimage_icon", "image") + Part("label_count__font$small", "text_box")) +
					Box("mapped_tool_slot", 120, 80,
						Part("dynimage_icon", "image") + Part("indicator_button", "glyph_box", 60, 0));
				// The frame labels inside "level_panel" and "xp" are the animation names the
				// experience test plays or compares, such as level_up_intro and intro.
				const std::string widgets = Box("gauge", 300, 40) + Box("lamp", 80, 80,
					Part("circularbar_light", "image") + Part("pulseglow_nolight__particle$burst", "glow") +
						Part("pulseglow_refill__particle$burst", "glow")) +
					Box("row", 800, 200,
						Part("panel_slotarea", "hi_area", 0, 50) + Part("label_inventoryfull__font$small", "text_box") +
						Part("indicator_menu", "glyph_box")) +
					Box("currency", 300, 60,
						Part("label_money__font$small", "text_box") +
							Part("label_money_presentation__font$small", "text_box", 0, 30)) +
					Box("cogs_box", 300, 60,
						Part("label_cogs__font$small", "text_box") +
							Part("label_cogs_presentation__font$small", "text_box", 0, 30)) +
					Box("list", 400, 200) +
					Box("level_panel", 100, 20, Part("label_level_up", "text_box", 0, 0, 20) +
							"<Label Frame=\"0\" Name=\"level_up_intro\"/><Label Frame=\"10\" Name=\"level_up_outro\"/>",
						20) +
					Box("xp", 400, 40,
						Part("label_level", "text_box", 0, 0, 30) + Part("bar_xp", "gauge", 50, 0, 30) +
							Part("label_xpnext", "text_box", 200, 0, 30) +
							Part("pulseglow_full__particle$burst", "glow", 50, 0, 30) +
							Part("panel_level_up", "level_panel", 100, -30, 30) +
							"<Label Frame=\"0\" Name=\"intro\"/><Label Frame=\"10\" Name=\"idle\"/>"
							"<Label Frame=\"20\" Name=\"outro\"/>",
						30);
				// The screen is 720 high, which is the bottom edge the tool slots are stacked
				// from.
				const std::string screen = Box("ui_status", 1280, 720,
					Part("objectivelist_main", "list", 800, 100) + Part("healthbar_main", "gauge", 20, 20) +
						Part("abilitybar_main", "gauge", 20, 200) + Part("attributebar_water__bar$seg", "gauge", 20, 80) +
						Part("attributebar_boss__bar$seg", "gauge", 400, 20) +
						Part("attributebar_diesel__bar$seg", "gauge", 0, 0) +
						Part("lightindicator_light", "lamp", 20, 140) +
						Part("inventoryindicator_inventory", "row", 240, 500) + Part("money", "currency", 960, 20) +
						Part("cogs", "cogs_box", 960, 80) + Part("xpbar_main", "xp", 440, 660));
				return parts + pieces + widgets + screen;
			}

			template <class T>
			T* Find(const char* part) const
			{
				// A part of another type comes back as null, because the cast fails instead of
				// reinterpreting it.
				return dynamic_cast<T*>(status->GetMenu()->FindChildPtr(part));
			}

			// Steps whole frames of a sixtieth of a second, so Run(60) is about one second up to
			// float rounding.
			void Run(int frames)
			{
				for (int i = 0; i < frames; ++i)
					status->Update(1.0f / 60.0f);
			}

			CurrencyLines lines;
			Constants constants;
			std::unique_ptr<Persistent> state;
			LetterboxVisualizer letterbox;
			// Declared after the state and letterbox it is given, so it is also destroyed before
			// them.
			std::unique_ptr<StatusUI> status;
		};

		TEST_F(StatusUIMenuTest, TheMenuIsBuiltWithEveryPartAndWithoutTheSheetTheStateStaysAlone)
		{
			ASSERT_TRUE(status->GetMenu());
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
			EXPECT_EQ(status->GetHealthBar().widget, Find<HudWidgets::HealthBarUI>("healthbar_main"));
			EXPECT_NE(status->GetWaterBar().widget, nullptr);
			EXPECT_NE(status->GetLightIndicator().widget, nullptr);
			EXPECT_NE(status->GetInventoryIndicator().widget, nullptr);

			// Without components no menu is made and the widget pointers stay null, yet the
			// records must go on working.
			StatusUI alone;
			alone.Init(nullptr, state.get(), &letterbox, nullptr);
			EXPECT_FALSE(alone.GetMenu());
			EXPECT_EQ(alone.GetHealthBar().widget, nullptr);
			// The hit has no icons to flash here; it must still be counted and survive the next
			// update.
			alone.GetHealthBar().PresentDamage(1.0f);
			alone.Update(0.1f);
			EXPECT_EQ(alone.GetHealthBar().damagePresentations, 1);
		}

		// In play the pad's directions walk and dig, and accept shares its
		// buttons with the jump: the HUD neither takes them nor moves a
		// selection (and plays its cue) among its widgets, nor activates one.
		TEST_F(StatusUIMenuTest, TheMenuDirectionsAndAcceptPassThroughTheHudToThePlayer)
		{
			// One frame first, so the selection compared below is the settled one and not a value
			// from before the first update.
			Run(1);
			const std::shared_ptr<MenuItem> before = status->GetMenu()->selection->GetSelected();
			for (const char* direction : {"menu_down", "menu_up", "menu_left", "menu_right", "menu_accept"})
			{
				// A fresh input for each action keeps the previous direction from still being
				// held.
				UserInput input;
				input.flavor = InputFlavor_GamepadGeneric;
				// Down, newly pressed and repeated at once covers the different states a menu
				// could react to.
				input.actions[direction].flags = ActionDigital | ActionDown | ActionPressed | ActionRepeated;
				input.actions[direction].value = 1.0f;
				EXPECT_FALSE(status->HandleInput(input)) << direction;
				EXPECT_EQ(status->GetMenu()->selection->GetSelected(), before) << direction;
			}
		}

		TEST_F(StatusUIMenuTest, TheRecordsReachTheirWidgetsAtTheUpdate)
		{
			HealthBarUI& health = status->GetHealthBar();
			// With 1.5 health the three icons hold 1, 0.5 and 0, which gives frames 4, 2 and 0:
			// four frame steps for a full icon.
			health.value = 1.5f;
			health.armor = 3.0f;
			AttributeBarUI& water = status->GetWaterBar();
			water.visible = true;
			water.value = 2.0f;
			water.maximum = 2.0f;
			status->GetLightIndicator().fill = 0.25f;
			Run(1);
			std::vector<std::uint32_t> frames;
			for (const HudWidgets::HealthBarUI::Icon& icon : health.widget->GetIcons())
				frames.push_back(icon.item->sprite->frame);
			EXPECT_EQ(frames, (std::vector<std::uint32_t>{4, 2, 0}));
			// A maximum of 2 gives two segments.
			EXPECT_EQ(water.widget->GetSegments().size(), 2u);
			EXPECT_TRUE(water.widget->visible);
			ASSERT_NE(status->GetLightIndicator().widget->lightBar, nullptr);
			EXPECT_FLOAT_EQ(status->GetLightIndicator().widget->lightBar->value, 0.25f);

			// A hit reported before the next health update flashes the icons
			// that held it.
			health.PresentDamage(1.0f);
			// The hit of 1 takes health from 1.5 to 0.5. That span touches the second icon and the
			// upper half of the first, so those two pulse and the empty third does not.
			std::vector<std::size_t> pulsed;
			for (const HudWidgets::HealthBarUI::Icon& icon : health.widget->GetIcons())
				pulsed.push_back(Effects(icon.damageGlow));
			EXPECT_EQ(pulsed, (std::vector<std::size_t>{1, 1, 0}));
			EXPECT_EQ(health.damagePresentations, 1);
			health.Flash();
			// The warning, unlike the damage glow, also reaches the empty third icon.
			EXPECT_EQ(Effects(health.widget->GetIcons()[2].warningGlow), 1u);

			water.PlayRefillGlow();
			EXPECT_EQ(Effects(water.widget->GetSegments()[0].refillGlow), 1u);
		}

		TEST_F(StatusUIMenuTest, TheOpacityReachesEveryWidgetOnlyWhenItChanges)
		{
			HudWidgets::HealthBarUI* health = status->GetHealthBar().widget;
			// A marker value no call here would write: if SetAlpha(1.0f) passed on the unchanged
			// opacity, the 0.9 would be overwritten.
			health->sprite->color.a = 0.9f;
			status->SetAlpha(1.0f);
			EXPECT_FLOAT_EQ(health->sprite->color.a, 0.9f);
			status->SetAlpha(0.5f);
			EXPECT_FLOAT_EQ(health->sprite->color.a, 0.5f);
			EXPECT_FLOAT_EQ(status->GetWaterBar().widget->sprite->color.a, 0.5f);
			// The light's bar keeps an alpha of its own beside the sprite colour, so it is checked
			// separately.
			EXPECT_FLOAT_EQ(status->GetLightIndicator().widget->lightBar->alpha, 0.5f);
			EXPECT_FLOAT_EQ(status->GetInventoryIndicator().widget->sprite->color.a, 0.5f);
			// This gauge multiplies the opacity by its own factor, which is 0 with the default
			// constants, so 0.5 arrives as 0.
			EXPECT_FLOAT_EQ(status->GetDieselBar().widget->sprite->color.a, 0.0f);
			for (const StatusUI::ToolSlot& slot : status->toolSlots)
				EXPECT_FLOAT_EQ(slot.widget->sprite->color.a, 0.5f);
		}

		TEST_F(StatusUIMenuTest, MenusAndBossFightsHideAndShowTheirWidgets)
		{
			struct Case
			{
				bool menu;
				bool boss;
				bool inventoryHidden;
				bool bossHidden;
				bool listHidden;
			};
			// The inventory hides for a menu or a boss fight. The boss bar shows in a fight
			// without a menu, and the objective list depends on the menu alone.
			const Case cases[] = {
				{false, false, false, true, false},
				{false, true, true, false, false},
				{true, false, true, true, true},
				{true, true, true, true, true},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::to_string(c.menu) + " " + std::to_string(c.boss));
				status->bossFight = c.boss;
				status->SetGameMenuOpen(c.menu);
				// The boss fight is a plain flag that takes effect in the update, so a frame must
				// pass before the widgets are read.
				Run(1);
				EXPECT_EQ(status->GetInventoryIndicator().widget->hidden, c.inventoryHidden);
				EXPECT_EQ(status->GetBossBar().widget->hidden, c.bossHidden);
				EXPECT_EQ(Find<ObjectiveList>("objectivelist_main")->hidden, c.listHidden);
				EXPECT_EQ(status->GetDieselBar().widget->hidden, c.menu);
			}
		}

		TEST_F(StatusUIMenuTest, ToolSlotsStackUpFromTheBottomWithoutTheUnboundOnes)
		{
			Run(1);
			ASSERT_EQ(status->toolSlots.size(), 2u);
			// These references are read only before RebuildToolSlots below, which makes the slot
			// list anew.
			const HudWidgets::MappedToolStatusSlot& pick = *status->toolSlots[0].widget;
			const HudWidgets::MappedToolStatusSlot& lamp = *status->toolSlots[1].widget;
			EXPECT_FALSE(pick.IsUnbound());
			EXPECT_TRUE(lamp.IsUnbound());
			// Slots are 80 high, so the lowest starts at 640 and ends at the screen's bottom edge.
			// The unbound lamp takes up no room.
			EXPECT_FLOAT_EQ(pick.localRect.y, 720.0f - 80.0f);
			EXPECT_FLOAT_EQ(pick.screenRect.y + pick.screenRect.height, 720.0f);

			// Bound later, the lamp's slot joins the stack above the pick.
			input_.Controls().Bind("su_lamp_button", "Key.L");
			// The indicator looks its key up again only when asked to rebuild, so the new binding
			// alone would not be noticed.
			lamp.button->GetIndicator()->rebuildPending = true;
			UserInput input;
			input.flavor = InputFlavor_MouseAndKeyboard;
			// The input goes straight to the slot, with the keyboard flavour that matches the
			// bound key; the next update then restacks the slots.
			status->toolSlots[1].widget->HandleInput(input);
			Run(1);
			EXPECT_FALSE(lamp.IsUnbound());
			// Second in the stack: 720 less two heights of 80 is 560, directly above the pick at
			// 640.
			EXPECT_FLOAT_EQ(lamp.localRect.y, 720.0f - 160.0f);

			// The level's suppressed upgrades get no slot.
			state->upgrades.suppressed.push_back(InternString("su_pick"));
			// The suppressed list is applied when the slots are rebuilt, hence the explicit call.
			status->RebuildToolSlots();
			ASSERT_EQ(status->toolSlots.size(), 1u);
			EXPECT_EQ(status->toolSlots[0].upgrade, InternString("su_lamp"));
			// Counts the slot widgets in the menu itself, because a dropped slot must leave the
			// menu's children as well as the toolSlots list.
			std::size_t slotsInMenu = 0;
			for (const std::shared_ptr<MenuItem>& child : status->GetMenu()->children)
				slotsInMenu += dynamic_cast<HudWidgets::MappedToolStatusSlot*>(child.get()) ? 1 : 0;
			EXPECT_EQ(slotsInMenu, 1u);
		}

		TEST_F(StatusUIMenuTest, TheCurrencyLabelsShowTheCountersAndANewLanguageRewritesThem)
		{
			Run(1);
			// The labels sit one level down, inside the "money" and "cogs" boxes. Each box is
			// tested before use, so a missing one fails the assertions below instead of crashing.
			Label* money = Find<MenuItem>("money") ? dynamic_cast<Label*>(Find<MenuItem>("money")->FindChildPtr("label_money")) : nullptr;
			Label* cogs = Find<MenuItem>("cogs") ? dynamic_cast<Label*>(Find<MenuItem>("cogs")->FindChildPtr("label_cogs")) : nullptr;
			ASSERT_NE(money, nullptr);
			ASSERT_NE(cogs, nullptr);
			EXPECT_EQ(money->GetDisplayText(), "$500");
			EXPECT_EQ(cogs->GetDisplayText(), "8 cogs");
			lines.lines["menu_statusui_currency_money"] = "%1% coins";
			lines.lines["menu_statusui_currency_cogs"] = "%1% gears";
			// Finished label texts are kept between updates, so changed lines show after this call
			// and the update that follows it.
			status->OnLanguageChanged();
			Run(1);
			EXPECT_EQ(money->GetDisplayText(), "500 coins");
			EXPECT_EQ(cogs->GetDisplayText(), "8 gears");
		}

		TEST_F(StatusUIMenuTest, TheInventoryRowIsCentredAndItsWarningReachesTheGame)
		{
			// A resource without a definition shows as an empty slot.
			state->resourceInventory.slots[2] = {InternString("su_five"), 3};
			state->resourceInventory.slots[4] = {InternString("su_undefined"), 2};
			Run(1);
			const HudWidgets::InventoryIndicator& row = *status->GetInventoryIndicator().widget;
			ASSERT_NE(row.slotArea, nullptr);
			ASSERT_EQ(row.GetSlots().size(), 8u);
			// Eight slots of 100 make a row of 800. Centred, the first starts 400 left of the
			// middle and the last at -400 + 700 = 300 right of it.
			const float centre = row.slotArea->screenRect.x + row.slotArea->screenRect.width / 2.0f;
			EXPECT_FLOAT_EQ(row.GetSlots()[0]->screenRect.x, centre - 400.0f);
			EXPECT_FLOAT_EQ(row.GetSlots()[7]->screenRect.x, centre + 300.0f);
			EXPECT_EQ(row.GetSlots()[2]->GetCount(), 3);
			EXPECT_EQ(row.GetSlots()[2]->GetCountLabel()->GetDisplayText(), "3");
			EXPECT_EQ(row.GetSlots()[3]->GetCount(), 0);
			// Slot 4 does hold 2 in the state, but its resource is unknown, so the count reads 0
			// and the label is empty.
			EXPECT_EQ(row.GetSlots()[4]->GetCount(), 0);
			EXPECT_EQ(row.GetSlots()[4]->GetCountLabel()->GetDisplayText(), "");

			// The pickups' blink time: a second of warning, counted down.
			EXPECT_FALSE(status->IsInventoryFlashing());
			// The time is written into the record directly; the update passes it on to the row and
			// counts it down.
			status->GetInventoryIndicator().blinkTime = 1.0f;
			Run(1);
			EXPECT_TRUE(status->IsInventoryFlashing());
			EXPECT_FALSE(row.menuHint->hidden);
			// A second after it was set (and a frame for the rounding of the steps).
			Run(61);
			EXPECT_FALSE(status->IsInventoryFlashing());
			EXPECT_TRUE(row.menuHint->hidden);
			// The countdown stops at zero and does not run below it, so a later pickup starts from
			// a clean value.
			EXPECT_FLOAT_EQ(status->GetInventoryIndicator().blinkTime, 0.0f);
		}

		TEST_F(StatusUIMenuTest, TheExperienceRecordDrivesItsBar)
		{
			XPBarUI& record = status->GetXPBar();
			HudWidgets::XPBarUI* bar = record.widget;
			ASSERT_NE(bar, nullptr);
			ASSERT_NE(bar->bar, nullptr);
			ASSERT_NE(bar->levelUpPanel, nullptr);
			Run(1);

			// What the player simulation writes while it claims experience.
			record.level = 2;
			// The numbers agree with each other: 140 of 200 still to go leaves 60 gained, and 60 /
			// 200 is the progress of 0.3.
			record.experienceForLevel = 200;
			record.pointsToGo = 140;
			record.progress = 0.3f;
			record.keepEffect = true;
			Run(1);
			EXPECT_FLOAT_EQ(bar->bar->value, 0.3f);
			EXPECT_TRUE(bar->IsShown());
			// The writer has to set this again for each update in which the bar should stay up,
			// because the update clears it.
			EXPECT_FALSE(record.keepEffect) << "handed on for this update only";
			EXPECT_FALSE(bar->toNextLabel->hidden);

			// A level-up: the full bar, the pulse as its shake, the panel.
			record.full = true;
			// In the widget the rate becomes the shake's amplitude and the strength its duration
			// in seconds.
			record.pulseRate = 6.0f;
			record.pulseStrength = 0.35f;
			record.PlayAnimation("level_up_intro");
			Run(1);
			// The full flag wins over the progress, which is still 0.3 in the record.
			EXPECT_EQ(bar->bar->value, 1.0f);
			// The shake has already run for one frame by the time it is read. The amplitude falls
			// by 1.2 a second, so it is 6 - 0.02 = 5.98, and the time left is 0.35 less a
			// sixtieth.
			EXPECT_NEAR(bar->shakeAmplitude, 6.0f - 1.2f / 60.0f, 1e-4f);
			EXPECT_NEAR(bar->shakeTime, 0.35f - 1.0f / 60.0f, 1e-4f);
			EXPECT_EQ(record.pulseRate, 0.0f) << "a pulse is handed on once";
			// The queued animations are emptied once played; otherwise the intro would start again
			// at each update.
			EXPECT_TRUE(record.animations.empty());
			EXPECT_EQ(bar->levelUpPanel->GetAnimationName(), "level_up_intro");
			EXPECT_TRUE(bar->levelUpShown);

			record.maxLevel = true;
			Run(1);
			EXPECT_TRUE(bar->toNextLabel->hidden);

			// The menus show it at once and hide it at once.
			bar->Hide(true);
			// No update runs between these calls and the checks, so the switch itself must reach
			// the widget. The animation is compared because showing at once must skip the intro.
			status->SetGameMenuOpen(true);
			EXPECT_TRUE(bar->IsShown());
			EXPECT_NE(bar->GetAnimationName(), "intro");
			status->SetGameMenuOpen(false);
			EXPECT_FALSE(bar->IsShown());
		}
	}
}
