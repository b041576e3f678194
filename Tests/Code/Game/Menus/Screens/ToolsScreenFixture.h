/*
 * Sets up the tools screen with its own upgrades, layout and text, and gives tests short ways to
 * put it in a state and read back what it shows. The upgrade table is replaced when the fixture is
 * constructed; SetUp then checks that it parsed, adds the text lines and installs recording
 * handlers for rumble and banners. A test usually sets the player's tiers with Own, opens the
 * menus through the handler with Open and sends keys with Feed. The look helpers turn sprite
 * frames, prompts and labels into strings, so that a failed check prints something readable.
 */
#pragma once

#include "Code/Game/Menus/Screens/GameMenusFixture.h"

#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/Screens/CogSlotButton.h"
#include "Game/Menus/Screens/ToolsRowButton.h"
#include "Game/Menus/Screens/ToolsScreen.h"
#include "Game/State/Persistent.h"
#include "Game/UI/EdgeMarkerSet.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingRumblePlayer.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek::test
{
	// The tools screen over its own layout (rows of 100 high, slots of 100
	// wide) and the upgrades below, in the program's table for each case
	// alone (other screens of the process list top-level upgrades). The top-level
	// rows in table order:
	//   0 "tt_drill"  three tiers; the second (100) offers "tt_cog_one" (cost 1)
	//                 and "tt_cog_two" (cost 2), the third (300) needs level 99;
	//                 blueprint "tt_cog_blue" after tier 1
	//   1 "tt_lamp"   one tier (50) offering "tt_cog_free" (cost 0) and
	//                 "tt_cog_confirm" (asks first)
	//   2 "tt_water"  two tiers, the first needing water
	//   3 "tt_hidden" two tiers, hidden without a cog to offer; blueprint "tt_cog_hid"
	//   4 "tt_late"   two tiers, hidden until level 99
	//   5 "tt_needs"  two tiers, the second needing "tt_lamp"
	class ToolsScreenFixture : public GameMenusFixture
	{
	public:
		// The order matters: the top-level upgrades become the rows in this order, so one added in
		// the middle shifts the row numbers tests use. The cogs lack IsTopLevelUpgrade and so get
		// no row; they are reached through the SubUpgrade and LockedUpgrade entries of their tool.
		static constexpr const char* Upgrades = R"(<UpgradeDefinitions>
			<Upgrade Name="tt_drill"><IsTopLevelUpgrade>true</IsTopLevelUpgrade><CategoryStringId>cat_drill</CategoryStringId>
				<DescStringId>drill_desc</DescStringId><NextLevelDescStringId>drill_next</NextLevelDescStringId>
				<Tier><NameStringId>drill_1</NameStringId><DescStringId>drill_1_flavor</DescStringId><Icon>drill_icon_1</Icon></Tier>
				<Tier><MoneyCost>100</MoneyCost><NameStringId>drill_2</NameStringId><DescStringId>drill_2_flavor</DescStringId>
					<Icon>drill_icon_2</Icon><SubUpgrade Id="tt_cog_one"/><SubUpgrade Id="tt_cog_two"/></Tier>
				<Tier><MoneyCost>300</MoneyCost><RequiredExperienceLevel>99</RequiredExperienceLevel>
					<NameStringId>drill_3</NameStringId><Icon>drill_icon_3</Icon></Tier>
				<LockedUpgrades><LockedUpgrade Id="tt_cog_blue" AfterTier="1"/></LockedUpgrades>
			</Upgrade>
			<Upgrade Name="tt_cog_one"><Tier><CogCost>1</CogCost><NameStringId>cog_one</NameStringId><Icon>cog_one_icon</Icon>
				<DescStringId>cog_one_flavor</DescStringId></Tier><DescStringId>cog_one_desc</DescStringId></Upgrade>
			<Upgrade Name="tt_cog_two"><Tier><CogCost>2</CogCost><NameStringId>cog_two</NameStringId></Tier></Upgrade>
			<Upgrade Name="tt_cog_blue"><Tier><CogCost>1</CogCost><NameStringId>cog_blue</NameStringId></Tier></Upgrade>
			<Upgrade Name="tt_lamp"><IsTopLevelUpgrade>true</IsTopLevelUpgrade>
				<Tier><MoneyCost>50</MoneyCost><NameStringId>lamp_1</NameStringId><Icon>lamp_icon</Icon>
					<SubUpgrade Id="tt_cog_free"/><SubUpgrade Id="tt_cog_confirm"/></Tier></Upgrade>
			<Upgrade Name="tt_cog_free"><Tier><CogCost>0</CogCost><NameStringId>cog_free</NameStringId></Tier></Upgrade>
			<Upgrade Name="tt_cog_confirm"><ConfirmEnable>true</ConfirmEnable>
				<Tier><CogCost>1</CogCost><NameStringId>cog_confirm</NameStringId></Tier></Upgrade>
			<Upgrade Name="tt_water"><IsTopLevelUpgrade>true</IsTopLevelUpgrade>
				<Tier><RequireWaterEnabled>true</RequireWaterEnabled></Tier><Tier/></Upgrade>
			<Upgrade Name="tt_hidden"><IsTopLevelUpgrade>true</IsTopLevelUpgrade><HideWhenAllLocked>true</HideWhenAllLocked>
				<Tier/><Tier/><LockedUpgrades><LockedUpgrade Id="tt_cog_hid"/></LockedUpgrades></Upgrade>
			<Upgrade Name="tt_cog_hid"><Tier><CogCost>1</CogCost></Tier></Upgrade>
			<Upgrade Name="tt_late"><IsTopLevelUpgrade>true</IsTopLevelUpgrade><HideUntilLevel>99</HideUntilLevel>
				<Tier/><Tier/></Upgrade>
			<Upgrade Name="tt_needs"><IsTopLevelUpgrade>true</IsTopLevelUpgrade>
				<Tier/><Tier><Prerequisite Upgrade="tt_lamp" Tier="1"/></Tier></Upgrade>
			</UpgradeDefinitions>)";

	protected:
		// Built with the fixture, before SetUp runs, so the screen made there already sees these
		// upgrades. What goes wrong in parsing is kept and checked in SetUp.
		TableOverride<UpgradeDefinition> upgrades_{Upgrades};

		// Every label a row, its panel or a slot may show, one per frame.
		static constexpr const char* ScreenSets = R"(
			<Definition Name="row_panel" FrameCount="6">
				<Instance Name="label_name" Definition="box" LastFrame="5"><Keyframe Last="5"/></Instance>
				<Instance Name="label_tier" Definition="box" Y="30" LastFrame="5"><Keyframe Last="5"/></Instance>
				<Instance Name="label_price" Definition="box" Y="60" LastFrame="5"><Keyframe Last="5"/></Instance>
				<Label Frame="0" Name="idle"/><Label Frame="1" Name="selected"/><Label Frame="2" Name="locked"/>
				<Label Frame="3" Name="locked_selected"/><Label Frame="4" Name="maxtier"/>
				<Label Frame="5" Name="maxtier_selected"/>
			</Definition>
			<Definition Name="tools_row" FrameCount="9">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 400 0 400 100 0 100</Points></Shape>
				<Instance Name="dynimage_icon" Definition="box" LastFrame="8"><Keyframe Last="8"/></Instance>
				<Instance Name="upgradepanel" Definition="row_panel" X="100" LastFrame="8"><Keyframe Last="8"/></Instance>
				<Instance Name="label_nocogmods" Definition="box" X="200" LastFrame="8"><Keyframe Last="8"/></Instance>
				<Instance Name="indicator_button" Definition="box" X="300" LastFrame="8"><Keyframe Last="8"/></Instance>
				<Label Frame="0" Name="idle"/><Label Frame="1" Name="selected"/><Label Frame="2" Name="locked"/>
				<Label Frame="3" Name="locked_selected"/><Label Frame="4" Name="highlighted"/>
				<Label Frame="5" Name="maxtier_selected"/><Label Frame="6" Name="noafford_selected"/>
				<Label Frame="7" Name="active"/><Label Frame="8" Name="frozen"/>
			</Definition>
			<Definition Name="slot_panel" FrameCount="6">
				<Instance Name="frame" Definition="box" LastFrame="5"><Keyframe Last="5"/></Instance>
				<Label Frame="0" Name="empty_0"/><Label Frame="1" Name="empty_1"/><Label Frame="2" Name="empty_2"/>
				<Label Frame="3" Name="filled_0"/><Label Frame="4" Name="filled_1"/><Label Frame="5" Name="filled_2"/>
			</Definition>
			<Definition Name="cog_slot" FrameCount="4">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 100 0 100 100 0 100</Points></Shape>
				<Instance Name="panel_cogslots" Definition="slot_panel" LastFrame="3"><Keyframe Last="3"/></Instance>
				<Instance Name="dynimage_icon" Definition="box" LastFrame="3"><Keyframe Last="3"/></Instance>
				<Label Frame="0" Name="idle"/><Label Frame="1" Name="selected"/><Label Frame="2" Name="locked"/>
				<Label Frame="3" Name="locked_selected"/>
			</Definition>
			<Definition Name="blueprint_cog_slot" FrameCount="4">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 100 0 100 100 0 100</Points></Shape>
				<Instance Name="panel_cogslots" Definition="slot_panel" LastFrame="3"><Keyframe Last="3"/></Instance>
				<Label Frame="0" Name="idle"/><Label Frame="1" Name="selected"/><Label Frame="2" Name="locked"/>
				<Label Frame="3" Name="locked_selected"/>
			</Definition>
			<Definition Name="description_unlock_cog_header" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 300 0 300 40 0 40</Points></Shape>
				<Instance Name="label_text" Definition="box"><Keyframe/></Instance>
			</Definition>
			<Definition Name="description_unlock_cog" FrameCount="1">
				<Shape Name="bounds" Kind="3"><Keyframe/><Points>0 0 300 0 300 60 0 60</Points></Shape>
				<Instance Name="label_text" Definition="box"><Keyframe/></Instance>
				<Instance Name="dynimage_icon" Definition="box"><Keyframe/></Instance>
			</Definition>
			<Definition Name="new_dot" FrameCount="1"/>
			<Definition Name="arrow_new_left" FrameCount="1"/>
			<Definition Name="arrow_new_right" FrameCount="1"/>
			<Definition Name="arrow_new_up" FrameCount="1"/>
			<Definition Name="arrow_new_down" FrameCount="1"/>
			<Definition Name="screen_tools" FrameCount="1">
				<Instance Name="scrollarea_rows" Definition="area"><Keyframe/></Instance>
				<Instance Name="scrollarea_contents" Definition="area" X="400"><Keyframe/></Instance>
				<Instance Name="label_header" Definition="box" Y="-60"><Keyframe/></Instance>
				<Instance Name="label_desc_header" Definition="box" X="900"><Keyframe/></Instance>
				<Instance Name="label_description" Definition="box" X="900" Y="100"><Keyframe/></Instance>
				<Instance Name="label_description_pricetag" Definition="box" X="900" Y="200"><Keyframe/></Instance>
				<Instance Name="label_description_tier" Definition="box" X="900" Y="300"><Keyframe/></Instance>
				<Instance Name="label_description_upgrade" Definition="box" X="900" Y="400"><Keyframe/></Instance>
				<Instance Name="label_description_flavor" Definition="box" X="900" Y="500"><Keyframe/></Instance>
			</Definition>)";

		// Replaces the empty screen_tools of the base layout with ScreenSets, which defines it in
		// full along with the rows and slots it uses, so the name is not defined twice.
		std::string Layout() const override
		{
			return Without("<Definition Name=\"screen_tools\" FrameCount=\"1\"/>", ScreenSets);
		}

		void SetUp() override
		{
			// Has to run first: the world, the components and the menus used below come from it.
			GameMenusFixture::SetUp();
			// Reports a mistake in the upgrade text here by its own message, instead of leaving it
			// to appear as a wrong row in some test.
			EXPECT_EQ(upgrades_.Problems(), std::vector<std::string>{});
			// One line for each key, with a tab before the text; %1% and %2% take the arguments in
			// order, so tier 2 of 3 reads "Tier 2 of 3". Some keys the upgrades use, such as
			// drill_desc and cog_one_flavor, are given no line.
			UseLines(
				"cat_drill\tDrill\n"
				"drill_1\tDrill I\n"
				"drill_2\tDrill II\n"
				"drill_3\tDrill III\n"
				"drill_1_flavor\tSharp\n"
				"drill_2_flavor\tSharper\n"
				"lamp_1\tLamp\n"
				"cog_one\tCog One\n"
				"cog_two\tCog Two\n"
				"cog_blue\tCog Blue\n"
				"cog_free\tCog Free\n"
				"cog_confirm\tCog Confirm\n"
				"menu_upgrades_tooltier\tTier %1% of %2%\n"
				"menu_upgrades_price\t$%1%\n"
				"menu_upgrades_level\tLevel %1%\n"
				"menu_upgrades_lockedupgrade\tLocked\n"
				"menu_upgrades_header_upgrades\tUpgrades\n"
				"menu_upgrades_header_cogs\tCogs\n"
				"menu_upgrades_desc_unlock_cog_header\tUnlocks\n"
				"menu_upgrades_desc_minor_upper_cogged\tIn place\n"
				"menu_upgrades_desc_minor_upper_cogged_needworkbench\tIn place, no bench\n"
				"menu_upgrades_desc_minor_upper_needblueprint\tFind it\n"
				"menu_upgrades_desc_minor_upper_needlevel\tNeeds tier %1% of %2%\n"
				"menu_upgrades_desc_minor_upper_needworkbench\tAt a bench\n"
				"menu_upgrades_desc_minor_upper_needcogs\tNeeds %1% cogs\n"
				"menu_upgrades_desc_minor_upper_havecogs\tTakes %1% cogs\n"
				"menu_upgrades_desc_minor_header_needblueprint\tUnknown\n"
				"popup_tools_screen_buy_upgrade_title\tBuy?\n"
				"popup_tools_screen_buy_upgrade_text\t%1% for %2%\n"
				"popup_tools_screen_enable_cog_title\tSure?\n"
				"popup_tools_screen_enable_cog_text\tReally\n");
			// A name of its own for the select sound, so a test can tell it from other cues.
			components->sounds.select = InternString("tt_select");
			rumble = std::make_shared<RecordingRumblePlayer>();
			// Shared with the components, so the test can still read what was recorded while the
			// screen uses it.
			components->rumblePlayer = rumble;
			// A handler that is already there is kept, and a recording one is put in only where
			// there is none.
			if (!game.world->hud.bannerHandler)
				game.world->hud.bannerHandler = std::make_shared<RecordingBannerHandler>();
			// Null if the handler in place is of another type, so banners can be used only when it
			// is a recording one.
			banners = dynamic_cast<RecordingBannerHandler*>(game.world->hud.bannerHandler.get());
		}

		ToolsScreen& Screen() { return *menus->toolsScreen; }
		// Indexes the rows the screen lists now, not allRows. at() throws for a row that is not
		// there, so a wrong number fails the test instead of reading past the end.
		ToolsRowButton& Row(std::size_t index) { return *Screen().rows.at(index); }
		// The first index is the row and the second the slot within it, counted from 0. Select
		// counts slots from 1, because its column 0 is the row itself.
		CogSlotButton& Slot(std::size_t row, std::size_t slot) { return *Screen().cogSlots.at(row).at(slot); }
		Persistent& State() { return *game.world->persistent; }

		// The player owns exactly these tiers.
		void Own(std::initializer_list<std::pair<const char*, int32_t>> tiers)
		{
			// Upgrades that are not named end up without a tier, whatever an earlier call gave.
			// Money and cogs are left alone; tests set those through State().
			State().upgrades.tiers.clear();
			for (const auto& [upgrade, tier] : tiers)
				State().upgrades.tiers[InternString(upgrade)] = tier;
			// The tiers were written straight into the map, so the count of cogs in use has to be
			// worked out again or it would still be that of the earlier tiers.
			State().upgrades.RecomputeCogsInUse();
		}

		// The menus opened in the mode; the screen shows itself.
		ToolsScreen& Open(int mode)
		{
			// Goes through the handler, the same one Feed sends its keys to.
			Handler().OpenGameMenus(mode);
			return Screen();
		}

		// Hands over one step of input and returns what the handler answers. No update is run, so
		// whatever the screen does in its update needs a step from the test.
		bool Feed(std::initializer_list<const char*> actions)
		{
			UserInput input = Pressed(actions);
			return Handler().HandleInput(input);
		}

		// Which of the labels the item's sprite stands on; "" for none.
		static std::string LabelOf(const MenuItem& item, std::initializer_list<const char*> labels)
		{
			// An item without a sprite gives the same "" as one standing on a frame with none of
			// the labels.
			if (!item.sprite)
				return "";
			for (const char* label : labels)
			{
				const std::int32_t frame = item.sprite->FindLabel(InternString(label));
				// A label the sprite lacks gives a negative frame. That is ruled out before the
				// cast, which would turn -1 into 4294967295. If two labels shared a frame, the
				// first in the list would win; ScreenSets gives each its own.
				if (frame >= 0 && static_cast<std::uint32_t>(frame) == item.sprite->frame)
					return label;
			}
			return "";
		}
		static std::string RowLook(const MenuItem& row)
		{
			// The slots use the same names for idle, selected, locked and locked_selected, so this
			// reads the sprite of a slot as well.
			return LabelOf(row, {"idle", "selected", "locked", "locked_selected", "highlighted", "maxtier_selected",
									"noafford_selected", "active", "frozen"});
		}
		static std::string PanelLook(const ToolsRowButton& row)
		{
			// The panel has its own label set: its frame 4 is "maxtier", while frame 4 of the row
			// is "highlighted". Looks are therefore compared by name and not by frame number.
			return LabelOf(*row.panel, {"idle", "selected", "locked", "locked_selected", "maxtier", "maxtier_selected"});
		}
		static std::string SlotPanel(const CogSlotButton& slot)
		{
			// Frames 0 to 2 are the empty looks and 3 to 5 the filled ones, so a panel on frame 4
			// gives "filled_1".
			return LabelOf(*slot.panel, {"empty_0", "empty_1", "empty_2", "filled_0", "filled_1", "filled_2"});
		}

		// The prompts after the back prompt, as action and text key.
		std::vector<std::string> Prompts() const
		{
			std::vector<std::string> prompts;
			// Keeps the order of the bar, so comparing the result also checks the order of the
			// prompts. Each entry that uses menu_cancel is left out, wherever it stands.
			for (const IndicatorBarEntry& entry : menus->indicatorBar->entries)
				if (entry.action != "menu_cancel")
					prompts.push_back(entry.action + " " + entry.textKey);
			return prompts;
		}

		static std::string Shown(const Label* label)
		{
			// Kept apart from "", which means that the label exists but shows nothing.
			if (label == nullptr)
				return "<none>";
			// A text key wins over literal text. Key and arguments are given unformatted, for
			// example "key menu_upgrades_tooltier [2] [3]", so a check does not depend on the
			// wording of the lines.
			if (!label->textKey.empty())
			{
				std::string shown = "key " + label->textKey;
				for (const std::string& argument : label->arguments)
					shown += " [" + argument + "]";
				return shown;
			}
			// The prefix keeps literal text from being mistaken for a key. The text is read only
			// if it is set.
			return label->literalText ? "text " + *label->literalText : "";
		}

		// Needs an open popup, and the last one must be a BasicPopup: the cast is not checked, and
		// back() on an empty list is undefined.
		BasicPopup& LastPopup() { return static_cast<BasicPopup&>(*GetPopups().back()); }
		static void Answer(BasicPopup& popup, int32_t answer)
		{
			// Set before closing, so that whatever runs on Close finds the answer already there.
			popup.result = answer;
			popup.Close();
		}

		std::shared_ptr<RecordingRumblePlayer> rumble;
		// Borrowed from the hud, which owns the handler; null until SetUp has run.
		RecordingBannerHandler* banners = nullptr;
	};
}
