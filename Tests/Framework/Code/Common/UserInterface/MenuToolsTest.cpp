/*
 * Checks the path from a sprite instance's name to a menu widget. The first tests give names
 * straight to the parser and look at the name, the properties and the warnings it leaves. The
 * later ones build a whole menu from a sprite definition and look at what its children became,
 * which depends on the shared factory table. The fixture puts the test widgets into that table
 * before a test and restores the saved copy afterwards, so a test may replace entries.
 */
#include "MenuTestSupport.h"

#include "Common/UserInterface/Panel.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::RecordingItem;
		using test::TestButton;
		using test::TestButtonList;
		using test::TestLabel;

		TEST(MenuToolsParse, InstanceNamesGiveTheNameAndTheProperties)
		{
			struct Case
			{
				const char* instanceName;
				bool result;
				const char* name;
				std::vector<std::pair<const char*, const char*>> properties;
			} cases[] = {
				// Only "__" separates: the single "_" stays in the value.
				{"title__text$menu_title", true, "title", {{"text", "menu_title"}}},
				{"button_ok__align$ne__resize$ew", true, "button_ok", {{"align", "ne"}, {"resize", "ew"}}},
				{"plain_name", false, "plain_name", {}},
				// A segment without "$" adds nothing; one ending in "$" an empty text.
				{"item__nodollar__key$", true, "item", {{"key", ""}}},
				// The value runs to the next "__" and may hold more "$".
				{"item__key$a$b", true, "item", {{"key", "a$b"}}},
				// Three underscores count once; the third starts the key.
				{"item___key$v", true, "item", {{"_key", "v"}}},
			};
			for (const Case& c : cases)
			{
				// A fresh object for each case, so that the size check below counts just what this
				// name added.
				MenuProperties properties;
				EXPECT_EQ(MenuTools::ParseInstanceName(properties, c.instanceName), c.result) << c.instanceName;
				// The name is set even when the parse returns false: "plain_name" has no "__" and
				// comes back whole.
				EXPECT_EQ(properties.name, c.name) << c.instanceName;
				EXPECT_EQ(properties.Size(), c.properties.size()) << c.instanceName;
				// The fallback tells an absent key from an empty value: "item__nodollar__key$"
				// must give an empty text for "key", not the fallback.
				for (const auto& [key, value] : c.properties)
					EXPECT_EQ(properties.GetString(key, "<missing>"), value) << c.instanceName << " " << key;
			}
		}

		TEST(MenuToolsParse, ADuplicateKeyWarnsOnceAndKeepsTheFirstValue)
		{
			test::LogCapture log;
			MenuProperties properties;
			MenuTools::ParseInstanceName(properties, "item__key$first__key$second__key$third__other$x");
			EXPECT_EQ(properties.GetString("key"), "first");
			EXPECT_EQ(properties.GetString("other"), "x");
			// Three "key" segments make two repeats, and each repeat warns. The "other" segment
			// after them is still read.
			EXPECT_EQ(log.CountContaining("Duplicate property key"), 2u);
			EXPECT_TRUE(log.Contains(
				"WARNING: Duplicate property key \"key\" found in sprite instance "
				"\"item__key$first__key$second__key$third__other$x\"."));

			// Emptied so that the count below covers the second name alone, where one repeat must
			// leave one problem.
			log.Sink().Clear();
			MenuProperties once;
			MenuTools::ParseInstanceName(once, "item__key$1__key$2");
			EXPECT_EQ(log.Problems().size(), 1u);
			EXPECT_EQ(once.GetString("key"), "1");
		}

		using MenuBuildTest = test::MenuFixture;

		// The tests index the children by their order here, from 0 for "title" to 6 for "later",
		// so an instance added in between shifts the indexes they use. "button_" has nothing after
		// its type prefix and is expected to become a panel.
		const std::string WidgetSet = std::string(test::BoxDefinition) + R"(
			<Definition Name="menu" FrameCount="10">
				<Instance Name="title__text$menu_title" Definition="box" LastFrame="9"><Keyframe Last="9"/></Instance>
				<Instance Name="label_score__text$hud_score" Definition="box" X="0" Y="100" LastFrame="9"><Keyframe Last="9"/></Instance>
				<Instance Name="label_plain" Definition="box" LastFrame="9"><Keyframe Last="9"/></Instance>
				<Instance Name="buttonlist_items" Definition="box" LastFrame="9"><Keyframe Last="9"/></Instance>
				<Instance Name="button_" Definition="box" LastFrame="9"><Keyframe Last="9"/></Instance>
				<Instance Name="button_ok__align$ne" Definition="box" X="200" Y="300" LastFrame="9"><Keyframe Last="9"/></Instance>
				<Instance Name="later" Definition="box" FirstFrame="5" LastFrame="9"><Keyframe First="5" Last="9"/></Instance>
			</Definition>)";

		TEST_F(MenuBuildTest, ChildInstancesBecomeWidgetsByTypeNameInInstanceOrder)
		{
			const std::shared_ptr<Menu> menu = MakeMenu(WidgetSet);
			ASSERT_TRUE(menu->sprite);
			// "later" is counted too, although its instance starts at frame 5.
			ASSERT_EQ(menu->children.size(), 7u);
			const auto& items = menu->children;

			struct Expected
			{
				const char* name;
				const char* kind;
			} expected[] = {{"title", "panel"}, {"label_score", "label"}, {"label_plain", "label"},
				{"buttonlist_items", "buttonlist"}, {"button_", "panel"}, {"button_ok", "button"}, {"later", "panel"}};
			for (std::size_t i = 0; i < items.size(); ++i)
			{
				const MenuItem* item = items[i].get();
				EXPECT_EQ(item->name, expected[i].name);
				// The three test widgets derive from RecordingItem side by side, so the order of
				// these casts does not matter.
				const std::string kind = dynamic_cast<const TestButton*>(item)       ? "button"
					: dynamic_cast<const TestButtonList*>(item)                      ? "buttonlist"
					: dynamic_cast<const TestLabel*>(item)                           ? "label"
					: dynamic_cast<const Panel*>(item)                               ? "panel"
																					  : "other";
				EXPECT_EQ(kind, expected[i].kind) << expected[i].name;
				EXPECT_EQ(item->parent, menu.get()) << expected[i].name;
			}

			EXPECT_EQ(static_cast<const RecordingItem&>(*items[1]).text, "hud_score");
			// This instance has no "text" property, so the text is expected to be empty.
			EXPECT_EQ(static_cast<const RecordingItem&>(*items[2]).text, "");
			// Panels are never selectable; the menu selected its first button.
			EXPECT_FALSE(items[0]->IsSelectable());
			EXPECT_EQ(items[0]->creationFlags, MenuItem::NeverSelectable);
			// Item 1 is label_score, the first child that is not a panel.
			EXPECT_EQ(menu->selection->GetSelected(), items[1]);

			// The rectangle comes from the bounds shape where the instance stands.
			EXPECT_EQ(items[1]->screenRect, (fpRect{0.0f, 100.0f, 100.0f, 50.0f}));
			EXPECT_EQ(items[5]->screenRect, (fpRect{200.0f, 300.0f, 100.0f, 50.0f}));
			EXPECT_EQ(items[5]->alignment, 2);
			ASSERT_TRUE(items[5]->boundsShape);
			EXPECT_EQ(items[5]->boundsShape->points.size(), 4u);
		}

		TEST_F(MenuBuildTest, AFactoryThatGivesNoWidgetLeavesAPanel)
		{
			// Replaced before MakeMenu, because the menu has its children as soon as it is
			// constructed.
			MenuTools::WidgetFactories()["label"] = [](MenuComponents&, MenuItem*, const MenuProperties&,
														 const SpriteRef&) { return std::shared_ptr<MenuItem>(); };
			const std::shared_ptr<Menu> menu = MakeMenu(WidgetSet);
			ASSERT_EQ(menu->children.size(), 7u);
			EXPECT_NE(dynamic_cast<const Panel*>(menu->children[1].get()), nullptr);
		}
	}
}
