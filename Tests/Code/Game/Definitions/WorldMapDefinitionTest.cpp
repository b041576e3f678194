/*
 * Checks how world maps and their item sets are read from XML, above all what happens when a
 * definition is laid over a template. Short helpers wrap a fragment in its root element, parse it
 * over a start record and look up entries by name. The tests show that each part inherits in its
 * own way: level areas merge by name, navigation overrides are replaced as a whole, map items are
 * rebuilt one by one, and the crosshair keeps the fields that are not given.
 */
#include "Game/Definitions/WorldMapDefinition.h"
#include "Game/Definitions/WorldMapItemsDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		// With no start given, the fragment is read over a default map. Passing an earlier result
		// makes that one the template.
		WorldMapDefinition ReadMap(const std::string& content, const WorldMapDefinition& start = {})
		{
			return test::ParseDefinitionOver(start, "<WorldMap Name=\"m\">" + content + "</WorldMap>");
		}

		// Crosshair and name tag given, so that only what a test adds is logged.
		const char* const Complete = "<Crosshair/><TeleporterNameTag/>";

		WorldMapItemsDefinition ReadItems(const std::string& content, const WorldMapItemsDefinition& start = {})
		{
			return test::ParseDefinitionOver(start, "<WorldMapItems Name=\"i\">" + content + "</WorldMapItems>");
		}

		// Null tells an area that is not there from one at (0, 0). The pointer leads into the map,
		// so the map has to outlive it.
		const iVector2* Area(const WorldMapDefinition& map, const char* level)
		{
			const auto found = map.levelAreas.find(InternString(level));
			return found == map.levelAreas.end() ? nullptr : &found->second;
		}

		// Flattens the moves into pairs that can be compared at once, in their stored order. An
		// unknown teleporter and one without moves both give an empty list.
		std::vector<std::pair<iVector2, std::string>> Overrides(const WorldMapDefinition& map, const char* teleporter)
		{
			std::vector<std::pair<iVector2, std::string>> result;
			const auto found = map.navigationOverrides.find(InternString(teleporter));
			if (found != map.navigationOverrides.end())
				for (const WorldMapDefinition::NavigationOverride& move : found->second)
					result.emplace_back(move.direction, move.toTeleporter.ToStdString());
			return result;
		}

		// An unknown name fails the test but still returns a valid, empty item, since a reference
		// has to lead somewhere. Otherwise the result refers into the given definition and lives
		// only as long as that does.
		const WorldMapItemsDefinition::MapItem& Item(const WorldMapItemsDefinition& items, const char* name)
		{
			static const WorldMapItemsDefinition::MapItem none;
			const auto found = items.items.find(InternString(name));
			EXPECT_TRUE(found != items.items.end()) << name;
			return found != items.items.end() ? found->second : none;
		}

		TEST(WorldMapDefinition, LevelAreasAddToTheTemplatesAndTheLaterOfOneNameWins)
		{
			const WorldMapDefinition base = ReadMap(
				"<LevelArea Name=\"cave\"><TilePosition>1;2</TilePosition></LevelArea>"
				"<LevelArea Name=\"mine\"><TilePosition>3, 4</TilePosition></LevelArea><Zoom>2</Zoom>");
			// mine is in the template and pit appears twice here; both times the later entry takes
			// the place of the earlier. With cave inherited and void new, four names are left. The
			// positions also show that semicolon, comma and blank all separate the two numbers.
			const WorldMapDefinition map = ReadMap(
				"<LevelArea Name=\"mine\"><TilePosition>5 -6</TilePosition></LevelArea>"
				"<LevelArea Name=\"pit\"><TilePosition>7;8</TilePosition></LevelArea>"
				"<LevelArea Name=\"pit\"><TilePosition>9;10</TilePosition></LevelArea>"
				"<LevelArea Name=\"void\"/>",
				base);
			EXPECT_EQ(map.levelAreas.size(), 4u);
			EXPECT_EQ(*Area(map, "cave"), (iVector2{1, 2}));
			EXPECT_EQ(*Area(map, "mine"), (iVector2{5, -6}));
			EXPECT_EQ(*Area(map, "pit"), (iVector2{9, 10}));
			// An area without a position is still entered, at (0, 0), while a name never mentioned
			// is not found at all.
			EXPECT_EQ(*Area(map, "void"), (iVector2{0, 0}));
			EXPECT_EQ(Area(map, "sky"), nullptr);
			// The second map gives no zoom, so the 2 comes from the template; without a template
			// it is 1.
			EXPECT_FLOAT_EQ(map.zoom, 2.0f);
			EXPECT_FLOAT_EQ(ReadMap("").zoom, 1.0f);
		}

		TEST(WorldMapDefinition, NavigationOverridesArePresentToReplaceAndAbsentToKeep)
		{
			const WorldMapDefinition base = ReadMap(
				"<TeleportNavigationOverrides><Teleporter Name=\"a\">"
				"<Override Direction=\"1;0\" ToTeleporter=\"b\"/><Override Direction=\"1;0\" ToTeleporter=\"c\"/>"
				"</Teleporter></TeleportNavigationOverrides>");
			using Moves = std::vector<std::pair<iVector2, std::string>>;
			// Two moves in the same direction are both kept, in the order of the XML.
			EXPECT_EQ(Overrides(base, "a"), (Moves{{{1, 0}, "b"}, {{1, 0}, "c"}}));

			EXPECT_EQ(Overrides(ReadMap("<Zoom>3</Zoom>", base), "a"), (Moves{{{1, 0}, "b"}, {{1, 0}, "c"}}));

			// The presence of the element drops the template's whole table, not just the
			// teleporters named again. The teleporter without a name is passed over, which leaves
			// d as the only entry.
			const WorldMapDefinition replaced = ReadMap(
				"<TeleportNavigationOverrides><Teleporter><Override Direction=\"0;1\" ToTeleporter=\"x\"/></Teleporter>"
				"<Teleporter Name=\"d\"><Override ToTeleporter=\"e\"/><Override Direction=\"0;-1\"/></Teleporter>"
				"</TeleportNavigationOverrides>",
				base);
			EXPECT_EQ(replaced.navigationOverrides.size(), 1u);
			EXPECT_TRUE(Overrides(replaced, "a").empty());
			// A missing direction reads as (0, 0) and a missing target as the empty name; neither
			// drops the move.
			EXPECT_EQ(Overrides(replaced, "d"), (Moves{{{0, 0}, "e"}, {{0, -1}, ""}}));

			// An empty element is therefore the way to clear inherited overrides.
			EXPECT_TRUE(ReadMap("<TeleportNavigationOverrides/>", base).navigationOverrides.empty());
		}

		TEST(WorldMapItemsDefinition, AMapItemIsBuiltFromScratchAndReplacesItsNamesake)
		{
			const WorldMapItemsDefinition base = ReadItems(std::string(Complete) +
				"<MapItem Name=\"door_icon\"><Texture Name=\"default\" File=\"door.png\"/>"
				"<Texture Name=\"cave\" File=\"cave.png\"/><Origin>0.1;0.2</Origin><Hover Origin=\"0.3;0.4\" Scale=\"2\"/>"
				"</MapItem><MapItem Name=\"backdrop\"><Texture Name=\"default\" File=\"back.png\"/></MapItem>");
			const WorldMapItemsDefinition::MapItem& door = Item(base, "door_icon");
			EXPECT_EQ(door.textures.size(), 2u);
			EXPECT_EQ(door.origin, (fpVector2{0.1f, 0.2f}));
			EXPECT_EQ(door.hoverOrigin, (fpVector2{0.3f, 0.4f}));
			EXPECT_FLOAT_EQ(door.hoverScale, 2.0f);

			// The item is given again with textures only, to see whether its old origin, hover
			// values and textures shine through.
			const WorldMapItemsDefinition items = ReadItems(std::string(Complete) +
				"<MapItem Name=\"door_icon\"><Texture Name=\"done\" File=\"a.png\"/>"
				"<Texture Name=\"done\" File=\"b.png\"/></MapItem>",
				base);
			const WorldMapItemsDefinition::MapItem& replaced = Item(items, "door_icon");
			// Both textures of the template's item are gone, and the two named "done" fall
			// together into one, where the later file wins.
			ASSERT_EQ(replaced.textures.size(), 1u);
			EXPECT_STREQ(items.GetItemTexture("door_icon", "done").c_str(), "b.png");
			EXPECT_EQ(replaced.origin, (fpVector2{0.5f, 0.5f}));
			EXPECT_EQ(replaced.hoverOrigin, (fpVector2{0.0f, 0.0f}));
			EXPECT_FLOAT_EQ(replaced.hoverScale, 1.0f);
			// An item that is not named again comes over from the template untouched.
			EXPECT_STREQ(items.GetItemTexture("backdrop", "default").c_str(), "back.png");
		}

		TEST(WorldMapItemsDefinition, EmptyOriginAndHoverElementsGiveTheirOwnAnchors)
		{
			struct Case
			{
				const char* content;
				fpVector2 origin;
				fpVector2 hoverOrigin;
			};
			// Three states give three results: without a Hover element the hover origin is (0, 0),
			// with one that lacks the attribute it is (0.5, 0.5), and an empty attribute reads as
			// (0, 0) again. An Origin element that is absent means the centre, but an empty one
			// means (0, 0).
			const Case cases[] = {
				{"", {0.5f, 0.5f}, {0.0f, 0.0f}},
				{"<Hover/>", {0.5f, 0.5f}, {0.5f, 0.5f}},
				{"<Origin/><Hover Origin=\"\"/>", {0.0f, 0.0f}, {0.0f, 0.0f}},
				{"<Origin> 0.25 0.75</Origin><Hover Origin=\"1;1\"/>", {0.25f, 0.75f}, {1.0f, 1.0f}},
			};
			for (const Case& c : cases)
			{
				const WorldMapItemsDefinition items =
					ReadItems(std::string(Complete) + "<MapItem Name=\"x\">" + c.content + "</MapItem>");
				const WorldMapItemsDefinition::MapItem& item = Item(items, "x");
				EXPECT_EQ(item.origin, c.origin) << c.content;
				EXPECT_EQ(item.hoverOrigin, c.hoverOrigin) << c.content;
				EXPECT_FLOAT_EQ(item.hoverScale, 1.0f) << c.content;
			}
		}

		TEST(WorldMapItemsDefinition, ReadsTheCrosshairAndNameTagAndWarnsWhenEitherIsMissing)
		{
			test::LogCapture log;
			const WorldMapItemsDefinition items = ReadItems(
				"<Crosshair><CornerTexture>corner</CornerTexture><ArrowTexture>arrow</ArrowTexture><Size>64</Size>"
				"<Move Origin=\"0.1;0.2\"/><Hover Origin=\"0.3;0.4\" ScaleAmount=\"0.5\" Cue=\"click\"/></Crosshair>"
				"<TeleporterNameTag><FrameTexture>frame</FrameTexture><Inset>1;2;3;4</Inset>"
				"<TextColor>1;0.5;0;1</TextColor></TeleporterNameTag>");
			EXPECT_TRUE(log.Problems().empty());
			const WorldMapItemsDefinition::Crosshair& crosshair = items.crosshair;
			EXPECT_STREQ(crosshair.cornerTexture.c_str(), "corner");
			EXPECT_STREQ(crosshair.arrowTexture.c_str(), "arrow");
			EXPECT_FLOAT_EQ(crosshair.size, 64.0f);
			EXPECT_EQ(crosshair.moveOrigin, (fpVector2{0.1f, 0.2f}));
			EXPECT_EQ(crosshair.hoverOrigin, (fpVector2{0.3f, 0.4f}));
			EXPECT_FLOAT_EQ(crosshair.hoverScaleAmount, 0.5f);
			EXPECT_STREQ(crosshair.hoverCue.c_str(), "click");
			EXPECT_STREQ(items.teleporterNameTag.frameTexture.c_str(), "frame");
			EXPECT_EQ(items.teleporterNameTag.inset, (fpRect{1, 2, 3, 4}));
			EXPECT_EQ(items.teleporterNameTag.textColor, (Color4{1, 0.5f, 0, 1}));

			// A crosshair given in part changes only what it names: the size becomes 32, while cue
			// and move origin stay as in the template.
			const WorldMapItemsDefinition partial = ReadItems("<Crosshair><Size>32</Size></Crosshair>", items);
			EXPECT_FLOAT_EQ(partial.crosshair.size, 32.0f);
			EXPECT_STREQ(partial.crosshair.hoverCue.c_str(), "click");
			EXPECT_EQ(partial.crosshair.moveOrigin, (fpVector2{0.1f, 0.2f}));

			// The partial definition above has no name tag element, so its warning must be cleared
			// before the exact comparison below.
			log.Sink().Clear();
			// The warnings depend on the elements in this XML, not on the resulting values: both
			// are logged although the template supplies crosshair and name tag.
			const WorldMapItemsDefinition bare = ReadItems("", items);
			EXPECT_EQ(log.Problems(), (std::vector<std::string>{"WARNING: Crosshair definition for worldmap is missing!\n",
										  "WARNING: Teleporter name tag definition for worldmap is missing!\n"}));
			EXPECT_STREQ(bare.crosshair.cornerTexture.c_str(), "corner");
			EXPECT_STREQ(bare.teleporterNameTag.frameTexture.c_str(), "frame");
		}

		TEST(WorldMapItemsDefinition, AMissingTextureWarnsAndGivesTheEmptyName)
		{
			const WorldMapItemsDefinition items = ReadItems(
				std::string(Complete) + "<MapItem Name=\"door_icon\"><Texture Name=\"default\" File=\"door.png\"/></MapItem>");
			// Started after parsing, so that only messages from the lookups are compared.
			test::LogCapture log;
			EXPECT_STREQ(items.GetItemTexture("door_icon", "default").c_str(), "door.png");
			EXPECT_TRUE(log.Problems().empty());
			// An unknown texture of a known item and an unknown item end the same way, with a
			// warning that names both parts and an empty name.
			EXPECT_TRUE(items.GetItemTexture("door_icon", "done").empty());
			EXPECT_TRUE(items.GetItemTexture("vignette", "default").empty());
			EXPECT_EQ(log.Problems(),
				(std::vector<std::string>{
					"WARNING: Could not find world map item texture for item 'door_icon', texture 'done'\n",
					"WARNING: Could not find world map item texture for item 'vignette', texture 'default'\n"}));
		}
	}
}
