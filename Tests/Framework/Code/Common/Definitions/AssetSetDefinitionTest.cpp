/*
 * Checks how asset sets are read from XML: the entries in each set, the folder flag, the
 * persistence level and what a set takes over from its template. A fixture writes the records to a
 * temporary bundle, points the file handler at it and parses them into one table. The tests then
 * compare entries as plain tuples of type, name and folder flag, so order and content are checked
 * together.
 */
#include "Common/Definitions/AssetSetDefinition.h"

#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace vek
{
	namespace
	{
		using Entries = std::vector<std::tuple<std::string, std::string, bool>>;

		struct AssetSetTable
		{
			DefinitionTable<AssetSetDefinition> table{"AssetSets", "AssetSet", "@Name", "Definitions/assetsets.xml", 0};

			explicit AssetSetTable(const std::string& items)
			{
				root.Write("Bundle/Definitions/assetsets.xml", "<AssetSets>" + items + "</AssetSets>");
				// Needed before ParseFile, which names the file only relative to the bundle
				// folder.
				FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
				table.ParseFile("Definitions/assetsets.xml");
			}

			const AssetSetDefinition& Get(const char* name) const { return table.Get(InternString(name)); }

			// Copies the entries in order; the type is the child's element name and the name is
			// its text.
			Entries EntriesOf(const char* name) const
			{
				Entries result;
				for (const AssetSetDefinition::Entry& entry : Get(name).entries)
					result.emplace_back(entry.type, entry.name, entry.folder);
				return result;
			}

			test::TempFolder root;
		};

		TEST(AssetSetDefinition, FolderIsTrueOnlyForAFirstCharacterOfOneOrT)
		{
			struct Case
			{
				const char* attribute;
				bool folder;
			};
			// Leading spaces are skipped and case doesn't matter for the T, while "yes", an empty
			// value and a missing attribute all give false.
			const Case cases[] = {
				{R"(Folder="True")", true},
				{R"(Folder="  1")", true},
				{R"(Folder="t")", true},
				{R"(Folder="yes")", false},
				{R"(Folder="0")", false},
				{R"(Folder="")", false},
				{"", false},
			};
			std::string items = R"(<AssetSet Name="cases">)";
			// One element per row, all in a single set, so entry i belongs to row i.
			for (const Case& c : cases)
				items += std::string("<SpriteSet ") + c.attribute + ">Sprites/x</SpriteSet>";
			items += "</AssetSet>";
			test::LogCapture log;
			const AssetSetTable sets(items);

			const std::vector<AssetSetDefinition::Entry>& entries = sets.Get("cases").entries;
			// Stops on a mismatch, since the loop uses the same index for both lists.
			ASSERT_EQ(entries.size(), std::size(cases));
			for (std::size_t i = 0; i < entries.size(); ++i)
				EXPECT_EQ(entries[i].folder, cases[i].folder) << cases[i].attribute;
		}

		TEST(AssetSetDefinition, EveryChildElementIsOneEntryInFileOrder)
		{
			const AssetSetTable sets(R"(
				<AssetSet Name="menus" Persistence="state">
					<SpriteSet Folder="true">Sprites/Menus</SpriteSet>
					<!-- a note, not an entry -->
					<Font>Fonts/title</Font>
					<Texture><![CDATA[menu_background]]></Texture>
					<Font/>
				</AssetSet>
				<AssetSet Name="plain"/>)");

			// The note is skipped, CDATA reads as ordinary text, and the empty Font still makes an
			// entry with an empty name: four in all.
			EXPECT_EQ(sets.EntriesOf("menus"), (Entries{{"SpriteSet", "Sprites/Menus", true}, {"Font", "Fonts/title", false},
											   {"Texture", "menu_background", false}, {"Font", "", false}}));
			// "state" reads as 1; a set without the attribute has 0.
			EXPECT_EQ(sets.Get("menus").persistence, 1);
			EXPECT_TRUE(sets.EntriesOf("plain").empty());
			EXPECT_EQ(sets.Get("plain").persistence, 0);
		}

		TEST(AssetSetDefinition, InheritedSetListsTheBaseEntriesFirstAndKeepsItsLevel)
		{
			const AssetSetTable sets(R"(
				<AssetSet Name="common" Persistence="forever"><Font>Fonts/body</Font></AssetSet>
				<AssetSet Name="shop" Template="common"><Font>Fonts/prices</Font></AssetSet>
				<AssetSet Name="cutscene" Template="common" Persistence="level"/>
				<AssetSet Name="odd" Persistence="Forever"/>)");

			EXPECT_EQ(sets.EntriesOf("shop"), (Entries{{"Font", "Fonts/body", false}, {"Font", "Fonts/prices", false}}));
			// Level 2 comes from "forever" in the base set.
			EXPECT_EQ(sets.Get("shop").persistence, 2);
			// An explicit "level" replaces the inherited 2 with 0.
			EXPECT_EQ(sets.Get("cutscene").persistence, 0);
			// The capital F keeps the word from matching, so the level is 0 and not 2.
			EXPECT_EQ(sets.Get("odd").persistence, 0);
		}
	}
}
