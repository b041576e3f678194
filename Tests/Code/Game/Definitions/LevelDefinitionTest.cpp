/*
 * Checks how LevelDefinition turns XML into fields, which defaults and fallbacks apply, and what
 * gets logged. Most tests parse a fragment held in memory. Parsing twice into one object plays a
 * template followed by the level that derives from it, which shows whether an element appends,
 * replaces or leaves the old value. The last tests write files, mount them and load the real
 * tables, because the names in a level's environment list are checked against the environment
 * table, which therefore has to be loaded first.
 */
#include "Game/Definitions/LevelDefinition.h"

#include "Common/Shared/Log.h"
#include "Game/Definitions/EnvironmentDefinition.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Kind = LevelDefinition::EnvironmentKind;

		// A level with an asset set, so that only what the case itself logs is
		// logged.
		std::string LevelXml(const std::string& content)
		{
			// The content is pasted in as it is, so it has to be well-formed XML. An empty string
			// gives a level that has nothing but its asset set.
			return "<Level><AssetSet>rocks</AssetSet>" + content + "</Level>";
		}

		// The temporary string from LevelXml lives until the end of the full expression, so the
		// pointer from c_str() stays valid for the whole parse.
		LevelDefinition ParseLevel(const std::string& content)
		{
			return test::ParseDefinition<LevelDefinition>(LevelXml(content).c_str());
		}

		TEST(LevelDefinition, CameraClampTextJoinsEdgeNames)
		{
			// The names combine into a bit mask. Top is 1 and bottom 2, so vertical is 3; left and
			// right together make 12, the same as horizontal. "top; left|right" therefore gives 1
			// + 12 = 13, and "horizontal|bottom" gives 12 + 2 = 14. Semicolon, bar and white space
			// all separate names.
			struct Case
			{
				const char* element;
				// An absent element leaves the default 15, which is all edges, whereas an element
				// that is present but empty gives 0.
				uint32_t expected;
				// One error per unknown name. The valid names beside it still count:
				// "top;sideways" logs one error and yields 1. Names are case-sensitive, so "Top"
				// is unknown, and bare separators log nothing.
				std::size_t errors;
			} cases[] = {
				{"<CameraClamp>top; left|right</CameraClamp>", 13, 0},
				{"<CameraClamp>vertical</CameraClamp>", 3, 0},
				{"<CameraClamp>horizontal|\tbottom</CameraClamp>", 14, 0},
				{"<CameraClamp>all</CameraClamp>", 15, 0},
				{"<CameraClamp>none</CameraClamp>", 0, 0},
				{"<CameraClamp>Top</CameraClamp>", 0, 1},
				{"<CameraClamp>top;sideways</CameraClamp>", 1, 1},
				{"<CameraClamp>;|</CameraClamp>", 0, 0},
				{"<CameraClamp/>", 0, 0},
				{"", 15, 0},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.element);
				// A new capture for each case, so that errors from earlier cases aren't counted
				// again.
				test::LogCapture log;
				EXPECT_EQ(ParseLevel(c.element).cameraClamp, c.expected);
				EXPECT_EQ(log.Problems().size(), c.errors);
			}
			// The table above only counts errors. This extra parse pins the text, which quotes the
			// offending name.
			test::LogCapture log;
			ParseLevel("<CameraClamp>Top</CameraClamp>");
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"ERROR: Invalid CameraClamp: Top\n"});
		}

		TEST(LevelDefinition, DepthDirectionIsAlwaysAUnitVector)
		{
			// Input is scaled to length 1: "3 4" has length 5 and becomes 0.6, 0.8. A zero vector
			// has no direction to scale, so it ends as (0, 1), as do an absent element and text
			// that isn't a number. Space and comma both separate the components.
			struct Case
			{
				const char* element;
				float x;
				float y;
			} cases[] = {
				{"", 0.0f, 1.0f},
				{"<DepthDirection>0 0</DepthDirection>", 0.0f, 1.0f},
				{"<DepthDirection>0,0</DepthDirection>", 0.0f, 1.0f},
				{"<DepthDirection>3 4</DepthDirection>", 0.6f, 0.8f},
				{"<DepthDirection>-2 0</DepthDirection>", -1.0f, 0.0f},
				{"<DepthDirection>down</DepthDirection>", 0.0f, 1.0f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.element);
				const LevelDefinition level = ParseLevel(c.element);
				// Compared with a tolerance of a few units in the last place, since 0.6 and 0.8
				// have no exact float value.
				EXPECT_FLOAT_EQ(level.depthDirection.x, c.x);
				EXPECT_FLOAT_EQ(level.depthDirection.y, c.y);
			}
		}

		TEST(LevelDefinition, DeathSequenceIsTheExactWord)
		{
			// The comparison is case-sensitive and doesn't trim: a capital letter or one leading
			// space already turns the result to false.
			struct Case
			{
				const char* element;
				bool expected;
			} cases[] = {
				{"<DeathSequence>zevivav</DeathSequence>", true},
				{"<DeathSequence>Zevivav</DeathSequence>", false},
				{"<DeathSequence> zevivav</DeathSequence>", false},
				{"<DeathSequence/>", false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.element);
				EXPECT_EQ(ParseLevel(c.element).deathSequence, c.expected);
			}
			// Absent, a template's value stays.
			LevelDefinition level;
			// The first pass sets the flag in the role of the template, and the second pass,
			// without the element, must not reset it to false.
			test::ParseInto(level, LevelXml("<DeathSequence>zevivav</DeathSequence>").c_str());
			test::ParseInto(level, LevelXml("").c_str());
			EXPECT_TRUE(level.deathSequence);
		}

		TEST(LevelDefinition, BoolsHaveTheirDefaultsAndEachReadsItsOwnElement)
		{
			// Serves as the baseline: each later parse is compared with these defaults field by
			// field.
			const LevelDefinition plain = ParseLevel("");
			// Pointers to members, so one loop can go through the fields. Entry i belongs to
			// names[i] below, so a new flag has to be added to both arrays at the same position.
			const bool LevelDefinition::* fields[] = {&LevelDefinition::isSafeZone, &LevelDefinition::isDark,
				&LevelDefinition::isChallengeCave, &LevelDefinition::autoUnlockTeleporters,
				&LevelDefinition::hideNameInitially, &LevelDefinition::globalAlwaysUpdate,
				&LevelDefinition::saveOnImportantActions, &LevelDefinition::saveOnEnter,
				&LevelDefinition::hasPhysicalBounds, &LevelDefinition::noSecrets,
				&LevelDefinition::ignoredForAchievementCounter};
			// The loop bound comes from the other array, so a missing name here would lead to a
			// read past the end.
			const char* names[] = {"IsSafeZone", "IsDark", "IsChallengeCave", "AutoUnlockTeleporters",
				"HideNameInitially", "GlobalAlwaysUpdate", "SaveOnImportantActions", "SaveOnEnter", "HasPhysicalBounds",
				"NoSecrets", "IgnoredForAchievementCounter"};
			for (std::size_t i = 0; i < std::size(fields); ++i)
			{
				SCOPED_TRACE(names[i]);
				// These three flags default to true, the remaining eight to false.
				const bool expected = fields[i] == &LevelDefinition::isDark ||
					fields[i] == &LevelDefinition::saveOnEnter || fields[i] == &LevelDefinition::hasPhysicalBounds;
				EXPECT_EQ(plain.*fields[i], expected);
				// The element flips this field alone.
				std::string element = "<";
				// Writes the opposite of the default, for example false for IsDark. With the
				// default value written, an element that was ignored would look the same as one
				// that was read.
				element.append(names[i]).append(">").append(expected ? "false" : "true");
				element.append("</").append(names[i]).append(">");
				const LevelDefinition flipped = ParseLevel(element);
				// Goes over all the fields again, not just the one written, which catches two
				// fields that read the same element or an element that sets the wrong field.
				for (std::size_t j = 0; j < std::size(fields); ++j)
					EXPECT_EQ(flipped.*fields[j], i == j ? !(plain.*fields[j]) : plain.*fields[j]) << names[j];
			}
		}

		TEST(LevelDefinition, MissingAssetSetWarnsOnlyForConcreteLevels)
		{
			test::LogCapture log;
			LevelDefinition concrete;
			// The name is set by hand because the element has none, and the warning is expected to
			// quote it.
			concrete.name = InternString("lvt_no_assets");
			// Doesn't use LevelXml, which would add the very asset set whose absence is tested.
			test::ParseInto(concrete, "<Level/>");
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"WARNING: LevelDefinition lvt_no_assets is missing AssetSet.\n"});

			// Removes the first level's warning, so the check for an empty list applies to the
			// abstract level alone.
			log.Sink().Clear();
			LevelDefinition abstract;
			abstract.name = InternString("lvt_base");
			// Has to be set before parsing, since the warning is decided during the parse. An
			// abstract level may leave the asset set to those that derive from it.
			abstract.abstract = true;
			test::ParseInto(abstract, "<Level/>");
			EXPECT_TRUE(log.Problems().empty());
		}

		TEST(LevelDefinition, DisabledUpgradesAppendUnlessInheritIsFalse)
		{
			// Three passes into one object: the first two build up jetpack and drill, then
			// Inherit="false" discards both before lamp is added.
			LevelDefinition level;
			test::ParseInto(level, LevelXml("<DisabledUpgrades><Upgrade>jetpack</Upgrade></DisabledUpgrades>").c_str());
			test::ParseInto(level, LevelXml("<DisabledUpgrades><Upgrade>drill</Upgrade></DisabledUpgrades>").c_str());
			EXPECT_EQ(test::Texts(level.disabledUpgrades), (std::vector<std::string>{"jetpack", "drill"}));
			test::ParseInto(
				level, LevelXml(R"(<DisabledUpgrades Inherit="false"><Upgrade>lamp</Upgrade></DisabledUpgrades>)").c_str());
			EXPECT_EQ(test::Texts(level.disabledUpgrades), (std::vector<std::string>{"lamp"}));
		}

		TEST(LevelDefinition, SettingsReadTheirItems)
		{
			// The names are all different, so an item read into the wrong field shows up as a
			// mismatch.
			const LevelDefinition level = ParseLevel(R"(
				<Theme>ice</Theme><ForegroundFiller>rock</ForegroundFiller><BackgroundFiller>dirt</BackgroundFiller>
				<HiddenFiller>void</HiddenFiller><ResourceTable>ores</ResourceTable><ResourceGroup>deep</ResourceGroup>
				<OnDeathTeleport Level="town" Entity="bed"/>
				<DepthOffset>10</DepthOffset><DepthTierLength>500</DepthTierLength>
				<ResourceDensity Constant="0.1" Linear="0.02"/>
				<OverlayChange Environment="glow" SoundLoop="hum" Quake="rumble" SignalStart="s0" SignalEnd="s1"/>
				<Music Cue="theme" NoLightCue="dark" AlarmCue="siren"/>
				<StaticSolidMaterial>stone</StaticSolidMaterial>
				<Minimap OpenColor="0.1;0.2;0.3;1" FOWColor="0 0 0" BedrockHardness="7" DisableFOW="true"/>
				<Alarm Duration="30" DurationRandom="5" Cooldown="60" AutoActivationTime="90"
					AutoActivationTimeRandom="15"/>
				<DisplayNameStringId>level_ice</DisplayNameStringId><AreaName>north</AreaName>
				<AreaNameStringId>area_north</AreaNameStringId>)");
			// This one comes from the wrapper that LevelXml puts around the content.
			EXPECT_TRUE(level.assetSet.Equals("rocks"));
			EXPECT_TRUE(level.theme.Equals("ice"));
			EXPECT_TRUE(level.foregroundFiller.Equals("rock"));
			EXPECT_TRUE(level.backgroundFiller.Equals("dirt"));
			EXPECT_TRUE(level.hiddenFiller.Equals("void"));
			EXPECT_TRUE(level.resourceTable.Equals("ores"));
			EXPECT_TRUE(level.resourceGroup.Equals("deep"));
			EXPECT_TRUE(level.onDeathTeleportLevel.Equals("town"));
			EXPECT_TRUE(level.onDeathTeleportEntity.Equals("bed"));
			// Whole numbers of this size are exact in a float, so plain equality works. The
			// fractional densities below need the tolerant comparison.
			EXPECT_EQ(level.depthOffset, 10.0f);
			EXPECT_EQ(level.depthTierLength, 500.0f);
			EXPECT_FLOAT_EQ(level.resourceDensityConstant, 0.1f);
			EXPECT_FLOAT_EQ(level.resourceDensityLinear, 0.02f);
			EXPECT_TRUE(level.overlayChangeEnvironment.Equals("glow"));
			EXPECT_TRUE(level.overlayChangeSoundLoop.Equals("hum"));
			EXPECT_TRUE(level.overlayChangeQuake.Equals("rumble"));
			EXPECT_TRUE(level.overlayChangeSignalStart.Equals("s0"));
			EXPECT_TRUE(level.overlayChangeSignalEnd.Equals("s1"));
			EXPECT_TRUE(level.musicCue.Equals("theme"));
			EXPECT_TRUE(level.musicNoLightCue.Equals("dark"));
			EXPECT_TRUE(level.musicAlarmCue.Equals("siren"));
			EXPECT_TRUE(level.staticSolidMaterial.Equals("stone"));
			// Components may be separated by semicolons, as here, or by spaces, as in the next
			// color.
			EXPECT_EQ(level.minimapOpenColor, (Color4{0.1f, 0.2f, 0.3f, 1.0f}));
			// Only three components were given, and the missing alpha becomes 0, not 1.
			EXPECT_EQ(level.minimapFOWColor, (Color4{0.0f, 0.0f, 0.0f, 0.0f}));
			EXPECT_EQ(level.minimapBedrockHardness, 7);
			EXPECT_TRUE(level.minimapDisableFOW);
			EXPECT_EQ(level.alarmDuration, 30.0f);
			EXPECT_EQ(level.alarmDurationRandom, 5.0f);
			EXPECT_EQ(level.alarmCooldown, 60.0f);
			EXPECT_EQ(level.alarmAutoActivationTime, 90.0f);
			EXPECT_EQ(level.alarmAutoActivationTimeRandom, 15.0f);
			EXPECT_TRUE(level.displayNameStringId.Equals("level_ice"));
			EXPECT_TRUE(level.areaName.Equals("north"));
			EXPECT_TRUE(level.areaNameStringId.Equals("area_north"));
		}

		TEST(LevelDefinition, EnvironmentLookupsGiveTheFirstMatchOrMinusOne)
		{
			LevelDefinition level;
			// The list is filled directly, without parsing. "glow" appears at 1 and 2 and Normal
			// at 0 and 2, so a search that returned the last match would be noticed.
			level.environments = {{InternString("cave"), LevelDefinition::Normal},
				{InternString("glow"), LevelDefinition::Dark}, {InternString("glow"), LevelDefinition::Normal}};
			EXPECT_EQ(level.FindOverlayIndex("glow"), 1);
			EXPECT_EQ(level.FindOverlayIndex("cave"), 0);
			// Lookup by name is case-sensitive, and an empty name matches nothing in this list.
			EXPECT_EQ(level.FindOverlayIndex("Cave"), -1);
			EXPECT_EQ(level.FindOverlayIndex(""), -1);
			EXPECT_EQ(level.FindEnvironmentOfKind(LevelDefinition::Normal), 0);
			EXPECT_EQ(level.FindEnvironmentOfKind(LevelDefinition::Dark), 1);
			// No entry has this kind, so callers must check for -1 before they use the result as
			// an index.
			EXPECT_EQ(level.FindEnvironmentOfKind(LevelDefinition::Alarm), -1);
		}

		TEST(LevelDefinition, WithoutEnvironmentsTheDefaultsOrTheTemplatesStay)
		{
			// With no environments in the XML and none in the object, the level gets a normal and
			// a dark default entry.
			const LevelDefinition plain = ParseLevel("");
			ASSERT_EQ(plain.environments.size(), 2u);
			EXPECT_TRUE(plain.environments[0].name.Equals("default"));
			EXPECT_EQ(plain.environments[0].kind, LevelDefinition::Normal);
			EXPECT_TRUE(plain.environments[1].name.Equals("default_dark"));
			EXPECT_EQ(plain.environments[1].kind, LevelDefinition::Dark);

			LevelDefinition level;
			// A list that is already there counts as the template's: it stays as it is, and the
			// defaults are neither put in its place nor added to it.
			level.environments = {{InternString("lvt_own"), LevelDefinition::Alarm}};
			test::ParseInto(level, LevelXml("").c_str());
			ASSERT_EQ(level.environments.size(), 1u);
			EXPECT_TRUE(level.environments[0].name.Equals("lvt_own"));
		}

		TEST(LevelDefinition, PatchesReadTheirAttributesAndFallBacks)
		{
			test::LogCapture log;
			// The level's own Patchset child is the fallback for patches without that attribute.
			// The first patch shows the fallbacks, the second sets its attributes explicitly, and
			// the third has a zero direction.
			const LevelDefinition level = ParseLevel(R"(<Patchset>mines</Patchset><Patches>
				<Patch Name="room_a" Id=""/>
				<Patch Name="room_b" Id="x" Patchset="caves" AlignTo="x0" Side="e" Center="0.5" Offset="2;-3"
					TileHits="4" TileHitsMax="9" DepthOffset="50" ResourceDensity="2" DepthDirection="0 -5">
					<PlacedResource Name="gold"/>
					<PlacedResource Center="3" Count="4"/>
					<PlacedResource Name="ruby" Center="1.5" Range="6" Count="2" ClusterSize="3"/>
				</Patch>
				<Patch Name="room_c" DepthDirection="0 0"/>
				</Patches>)");
			ASSERT_EQ(level.patches.size(), 3u);
			const LevelDefinition::Patch& a = level.patches[0];
			EXPECT_TRUE(a.name.Equals("room_a"));
			// An empty Id is treated like a missing one and replaced by the patch's name.
			EXPECT_TRUE(a.id.Equals("room_a"));
			// Taken from the level, while the second patch overrides it with "caves".
			EXPECT_TRUE(a.patchset.Equals("mines"));
			EXPECT_TRUE(a.alignTo.empty());
			EXPECT_EQ(a.resourceDensity, 1.0f);
			EXPECT_EQ(a.depthDirection, (fpVector2{0.0f, 1.0f}));
			EXPECT_TRUE(a.placedResources.empty());

			const LevelDefinition::Patch& b = level.patches[1];
			EXPECT_TRUE(b.id.Equals("x"));
			EXPECT_TRUE(b.patchset.Equals("caves"));
			EXPECT_TRUE(b.alignTo.Equals("x0"));
			EXPECT_TRUE(b.side.Equals("e"));
			EXPECT_EQ(b.center, 0.5f);
			EXPECT_EQ(b.offset.x, 2);
			EXPECT_EQ(b.offset.y, -3);
			EXPECT_EQ(b.tileHits, 4);
			EXPECT_EQ(b.tileHitsMax, 9);
			EXPECT_EQ(b.depthOffset, 50.0f);
			EXPECT_EQ(b.resourceDensity, 2.0f);
			// Scaled to unit length like the level's own direction: (0, -5) becomes (0, -1).
			EXPECT_EQ(b.depthDirection, (fpVector2{0.0f, -1.0f}));
			// Three were written, but the one without a name is skipped. The others keep their
			// order, so "ruby" moves up to index 1.
			ASSERT_EQ(b.placedResources.size(), 2u);
			EXPECT_TRUE(b.placedResources[0].name.Equals("gold"));
			// With only a name given, a resource is placed once with a range of 0.
			EXPECT_EQ(b.placedResources[0].count, 1);
			EXPECT_EQ(b.placedResources[0].range, 0);
			const LevelDefinition::PlacedResource& ruby = b.placedResources[1];
			EXPECT_TRUE(ruby.name.Equals("ruby"));
			EXPECT_EQ(ruby.center, 1.5f);
			EXPECT_EQ(ruby.range, 6);
			EXPECT_EQ(ruby.count, 2);
			EXPECT_EQ(ruby.clusterSize, 3);
			// The nameless resource is the only problem in the whole level. Neither the empty Id
			// nor the zero direction is reported.
			EXPECT_EQ(log.Problems(), std::vector<std::string>{"WARNING: Missing PlaceEntry name.\n"});

			// A zero vector can't be scaled, so the patch ends up with (0, 1).
			EXPECT_EQ(level.patches[2].depthDirection, (fpVector2{0.0f, 1.0f}));
		}

		TEST(LevelDefinition, PatchesElementReplacesTheTemplatesPatches)
		{
			LevelDefinition level;
			// Unlike disabled upgrades, patches don't accumulate. The passes into this object go
			// through the cases in turn: filled, element absent, element with other content,
			// element empty.
			test::ParseInto(level, LevelXml(R"(<Patches><Patch Name="p1"/><Patch Name="p2"/></Patches>)").c_str());
			// No Patches element, so both earlier patches stay.
			test::ParseInto(level, LevelXml("").c_str());
			EXPECT_EQ(level.patches.size(), 2u);
			test::ParseInto(level, LevelXml(R"(<Patches><Patch Name="p3"/></Patches>)").c_str());
			ASSERT_EQ(level.patches.size(), 1u);
			EXPECT_TRUE(level.patches[0].name.Equals("p3"));
			// Without a patchset child the patches have none.
			EXPECT_TRUE(level.patches[0].patchset.empty());
			// An empty element still replaces the list, which is how a level gets rid of its
			// template's patches.
			test::ParseInto(level, LevelXml("<Patches/>").c_str());
			EXPECT_TRUE(level.patches.empty());
		}

		TEST(LevelDefinition, LayerFiltersAppendOneConditionPerChild)
		{
			test::LogCapture log;
			LevelDefinition level;
			// The element name of a filter doesn't matter: Rule works like Filter. The Disable
			// without attributes gives a condition with an empty quest and the status Locked.
			test::ParseInto(level, LevelXml(R"(<LayerFilters>
				<Filter Layer="bridge"><Enable Quest="q_bridge" Status="completed"/><Disable/></Filter>
				<Rule Layer="gate"><Disable Quest="q_gate" Status="in_progress"/></Rule>
				</LayerFilters>)").c_str());
			// A missing Status is accepted silently, in contrast to the empty one in the second
			// pass.
			EXPECT_TRUE(log.Problems().empty());
			// The second pass appends, so "door" lands at index 2 after the two filters of the
			// first.
			test::ParseInto(level, LevelXml(R"(<LayerFilters><Filter Layer="door">
				<Enable Quest="q_door" Status="done"/><Enable Quest="q_door" Status=""/><Other Status="unlocked"/>
				</Filter></LayerFilters>)").c_str());

			ASSERT_EQ(level.layerFilters.size(), 3u);
			const LayerFilter& bridge = level.layerFilters[0];
			EXPECT_TRUE(bridge.layer.Equals("bridge"));
			ASSERT_EQ(bridge.conditions.size(), 2u);
			EXPECT_TRUE(bridge.conditions[0].quest.Equals("q_bridge"));
			EXPECT_EQ(bridge.conditions[0].status, QuestCompletionStatus::Completed);
			EXPECT_TRUE(bridge.conditions[0].enable);
			EXPECT_TRUE(bridge.conditions[1].quest.empty());
			EXPECT_EQ(bridge.conditions[1].status, QuestCompletionStatus::Locked);
			EXPECT_FALSE(bridge.conditions[1].enable);
			EXPECT_TRUE(level.layerFilters[1].layer.Equals("gate"));
			// at() throws if the filter has no condition, where operator[] would be undefined, as
			// the size isn't asserted here.
			EXPECT_EQ(level.layerFilters[1].conditions.at(0).status, QuestCompletionStatus::InProgress);

			const LayerFilter& door = level.layerFilters[2];
			EXPECT_TRUE(door.layer.Equals("door"));
			ASSERT_EQ(door.conditions.size(), 3u);
			// A status that can't be parsed falls back to Locked, and the condition is kept
			// instead of being dropped.
			EXPECT_EQ(door.conditions[0].status, QuestCompletionStatus::Locked);
			EXPECT_EQ(door.conditions[1].status, QuestCompletionStatus::Locked);
			EXPECT_EQ(door.conditions[2].status, QuestCompletionStatus::Unlocked);
			// The child was called Other, and it disables just as Disable does.
			EXPECT_FALSE(door.conditions[2].enable);
			// One error for each unreadable status, in document order. Status="" is present and so
			// gets parsed and reported.
			EXPECT_EQ(log.Problems(),
				(std::vector<std::string>{"ERROR: Failed to parse enum: done\n", "ERROR: Failed to parse enum: \n"}));
		}

		TEST(LevelDefinition, LayerOverlaysAppendWithSpeedOneByDefault)
		{
			LevelDefinition level;
			test::ParseInto(level, LevelXml(R"(<LayerOverlays><Overlay Layer="crystals"/></LayerOverlays>)").c_str());
			// As with filters, the child's element name is free, and a second LayerOverlays
			// element adds to the first.
			test::ParseInto(level, LevelXml(R"(<LayerOverlays><Any Layer="lava" Speed="2.5"/></LayerOverlays>)").c_str());
			ASSERT_EQ(level.layerOverlays.size(), 2u);
			EXPECT_TRUE(level.layerOverlays[0].layer.Equals("crystals"));
			EXPECT_EQ(level.layerOverlays[0].speed, 1.0f);
			EXPECT_TRUE(level.layerOverlays[1].layer.Equals("lava"));
			EXPECT_EQ(level.layerOverlays[1].speed, 2.5f);
		}

		// The environments are read from their file before the levels, which
		// check their names against them. The tables are the program's own, so
		// every name here is this test's.
		class LevelTableTest : public ::testing::Test
		{
		protected:
			// Maps the temporary folder to the bundle, so that the tables' relative file names
			// lead to the files a test has written. Called after writing and before loading.
			void Mount()
			{
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				// From here on, Problems() reports only what loading the tables logs.
				log_.Sink().Clear();
			}

			test::LogCapture log_;
			test::TempFolder root_;
		};

		// A copy of an environment entry with plain text for its name, so the expected lists can
		// be written as literals.
		struct EntryText
		{
			std::string name;
			Kind kind;
			// Lets whole vectors be compared at once, which covers number, order, names and kinds.
			bool operator==(const EntryText&) const = default;
		};

		std::vector<EntryText> Entries(const LevelDefinition& level)
		{
			std::vector<EntryText> entries;
			for (const LevelDefinition::EnvironmentEntry& entry : level.environments)
				entries.push_back({entry.name.ToStdString(), entry.kind});
			return entries;
		}

		TEST_F(LevelTableTest, EnvironmentListsNameOnlyKnownEnvironmentsAndGainTheirVariants)
		{
			// Decides which variants exist: the cave has both a dark and an alarm version, the pit
			// only a dark one, and the glow none.
			root_.Write("Bundle/Definitions/environments.xml", R"(<EnvironmentDefinitions>
				<Environment Name="lvt_cave"/><Environment Name="lvt_cave_dark"/><Environment Name="lvt_cave_alarm"/>
				<Environment Name="lvt_pit"/><Environment Name="lvt_pit_dark"/><Environment Name="lvt_glow"/>
				</EnvironmentDefinitions>)");
			root_.Write("Bundle/Definitions/levels.xml", R"(<LevelDefinitions>
				<Level Name="lvt_cave_level"><AssetSet>a</AssetSet>
					<Environments><Entry>lvt_cave</Entry></Environments></Level>
				<Level Name="lvt_pit_level"><AssetSet>a</AssetSet>
					<Environments><Entry>lvt_missing</Entry><Entry>lvt_pit</Entry></Environments></Level>
				<Level Name="lvt_lost_level"><AssetSet>a</AssetSet>
					<Environments><Entry>lvt_missing</Entry><Entry>lvt_nowhere</Entry></Environments></Level>
				<Level Name="lvt_marked_level"><AssetSet>a</AssetSet><Environments>
					<Entry>lvt_cave</Entry><Entry Dark="true" Alarm="true">lvt_glow</Entry></Environments></Level>
				</LevelDefinitions>)");
			Mount();
			auto& environments = DefinitionTable<EnvironmentDefinition>::Instance();
			auto& levels = DefinitionTable<LevelDefinition>::Instance();
			environments.Load(environments.GetFileName());
			levels.Load(levels.GetFileName());
			// Unknown environment names are dropped without a warning or error, even though two of
			// the levels list them.
			EXPECT_TRUE(log_.Problems().empty());

			// A missing level is recorded as a failure, and the fallback definition is returned so
			// that the checks that follow don't dereference null.
			const auto find = [&levels](const char* name) -> const LevelDefinition& {
				const LevelDefinition* level = levels.Find(InternString(name));
				EXPECT_NE(level, nullptr) << name;
				return level ? *level : DefinitionTable<LevelDefinition>::GetFallback();
			};
			// The level lists the cave alone. The variants named with _dark and _alarm are
			// appended after it with the matching kind.
			EXPECT_EQ(Entries(find("lvt_cave_level")),
				(std::vector<EntryText>{{"lvt_cave", LevelDefinition::Normal}, {"lvt_cave_dark", LevelDefinition::Dark},
					{"lvt_cave_alarm", LevelDefinition::Alarm}}));
			// The unknown first name is removed before variants are looked up, so the pit counts
			// as the first entry. It has no alarm version, and so the level has no alarm entry.
			EXPECT_EQ(Entries(find("lvt_pit_level")),
				(std::vector<EntryText>{{"lvt_pit", LevelDefinition::Normal}, {"lvt_pit_dark", LevelDefinition::Dark}}));
			// A list in which no name is known ends up empty. The defaults are for levels that
			// have no list at all.
			EXPECT_TRUE(find("lvt_lost_level").environments.empty());
			// A dark entry of its own: only the alarm variant of the first is added.
			EXPECT_EQ(Entries(find("lvt_marked_level")),
				(std::vector<EntryText>{{"lvt_cave", LevelDefinition::Normal}, {"lvt_glow", LevelDefinition::Dark},
					{"lvt_cave_alarm", LevelDefinition::Alarm}}));
			EXPECT_EQ(find("lvt_cave_level").FindEnvironmentOfKind(LevelDefinition::Alarm), 2);
		}

		TEST_F(LevelTableTest, PatchWithoutNameEndsTheLoad)
		{
			// A patch without a name is fatal even when it has an Id, whereas a placed resource
			// without a name is only skipped with a warning.
			root_.Write("Bundle/Definitions/levels.xml", R"(<LevelDefinitions>
				<Level Name="lvt_broken"><AssetSet>a</AssetSet><Patches><Patch Id="p"/></Patches></Level>
				</LevelDefinitions>)");
			Mount();
			auto& levels = DefinitionTable<LevelDefinition>::Instance();
			// Shared by the exception check and both log checks. It names the level, the file and
			// the path of the missing attribute.
			const std::string reason = "Could not read Level definition 'lvt_broken' in file 'Definitions/levels.xml', "
									   "reason: Missing attribute: /LevelDefinitions/Level/Patches/Patch/@Name";
			try
			{
				levels.Load(levels.GetFileName());
				ADD_FAILURE() << "no FatalError";
			}
			catch (const FatalError& error)
			{
				// Searched for as a part of the message, so other text around the reason doesn't
				// matter. The full message is printed if the search fails.
				EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
			}
			// The same reason is logged at two levels, as a warning and as a fatal error. The
			// order of the two isn't checked.
			EXPECT_TRUE(log_.Contains("WARNING: " + reason + "\n"));
			EXPECT_TRUE(log_.Contains("FATAL: " + reason + "\n"));
		}
	}
}
