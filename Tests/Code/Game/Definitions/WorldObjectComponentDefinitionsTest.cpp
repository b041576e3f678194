/*
 * Checks how the component records of world objects are filled from short XML snippets. A snippet
 * is parsed either into a record with default values or over an existing record that plays the
 * template, and the resulting fields are compared with literals. The recurring question is what an
 * absent element does compared with an empty one: the first keeps what the start record held, the
 * second counts as given. Where reports matter, a log capture opened before the parse collects the
 * problem lines, and these must match in text and order.
 */
#include "Game/Definitions/BlockerComponentDefinition.h"
#include "Game/Definitions/DoorComponentDefinition.h"
#include "Game/Definitions/EmbeddedComponentDefinition.h"
#include "Game/Definitions/GateComponentDefinition.h"
#include "Game/Definitions/InteractableComponentDefinition.h"
#include "Game/Definitions/PickupComponentDefinition.h"
#include "Game/Definitions/PodiumComponentDefinition.h"
#include "Game/Definitions/SandstormComponentDefinition.h"
#include "Game/Definitions/SecretAreaNotificationComponentDefinition.h"
#include "Game/Definitions/SpeakerComponentDefinition.h"
#include "Game/Definitions/VendorComponentDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Lines = std::vector<std::string>;

		TEST(InteractableComponentDefinitionTest, TutorialIndicatorAndSwitchModeWords)
		{
			// Without the element the indicator is the default "use"; an empty element is a value
			// of its own and gives an empty name.
			EXPECT_EQ(test::ParseDefinition<InteractableComponentDefinition>("<I/>").tutorialIndicator, InternString("use"));
			EXPECT_TRUE(test::ParseDefinition<InteractableComponentDefinition>("<I><TutorialIndicator/></I>")
							.tutorialIndicator.empty());

			using Mode = InteractableComponentDefinition::InteractableSwitchMode;
			// The start record holds Repeatable, which differs from the Flipflop that unreadable
			// text yields, so a kept value cannot be mistaken for a fallback.
			InteractableComponentDefinition repeatable;
			repeatable.switchMode = Mode::Repeatable;
			struct Case
			{
				const char* xml;
				Mode mode;
				Lines problems;
			};
			// Leading blanks are skipped, so " mute" reads as Mute. "once x" ends as Flipflop with
			// no report, while an unknown word such as "twice", or no word at all, ends as
			// Flipflop and logs the text it failed on. Only the first row, without the element,
			// keeps Repeatable.
			const std::vector<Case> cases = {
				{"<I/>", Mode::Repeatable, {}},
				{"<I><SwitchMode>once</SwitchMode></I>", Mode::Once, {}},
				{"<I><SwitchMode> mute</SwitchMode></I>", Mode::Mute, {}},
				{"<I><SwitchMode>once x</SwitchMode></I>", Mode::Flipflop, {}},
				{"<I><SwitchMode>twice</SwitchMode></I>", Mode::Flipflop, {"ERROR: Failed to parse enum: twice\n"}},
				{"<I><SwitchMode/></I>", Mode::Flipflop, {"ERROR: Failed to parse enum: \n"}},
			};
			for (const Case& c : cases)
			{
				// A new capture for each case keeps the problems of one row out of the comparison
				// of the next.
				test::LogCapture log;
				EXPECT_EQ(test::ParseDefinitionOver(repeatable, c.xml).switchMode, c.mode) << c.xml;
				EXPECT_EQ(log.Problems(), c.problems) << c.xml;
			}

			const auto lever = test::ParseDefinition<InteractableComponentDefinition>(R"(<I>
				<InteractionBounds>-10 -20 20 40</InteractionBounds><Action>zevivav_teleport</Action>
				<InteractOnHurt DamageType="fire">1</InteractOnHurt><TouchWobble Amount="2" Speed="3" IdleSway="0.5"/>
				<OnActivated Effect="spark"/><OnDeactivated Effect="fizzle"/><ResetTime>4</ResetTime></I>)");
			// The four numbers are read in order with x first and height last, so checking both
			// ends catches a shifted reading: -10 is x and 40 is the height.
			EXPECT_EQ(lever.interactionBounds.x, -10.0f);
			EXPECT_EQ(lever.interactionBounds.height, 40.0f);
			EXPECT_EQ(lever.action, InteractableComponentDefinition::InteractableAction::ZevivavTeleport);
			// One element fills two fields here: its text sets the flag and its DamageType
			// attribute sets the type.
			EXPECT_TRUE(lever.interactOnHurt);
			EXPECT_EQ(lever.interactOnHurtDamageType, InternString("fire"));
			EXPECT_EQ(lever.touchWobbleIdleSway, 0.5f);
			EXPECT_EQ(lever.onActivatedEffect, InternString("spark"));
			// The snippet has OnActivated and OnDeactivated but no OnActive. This field must stay
			// empty, which shows that the similar names are not mixed up.
			EXPECT_TRUE(lever.onActiveEffect.empty());
			EXPECT_EQ(lever.onDeactivatedEffect, InternString("fizzle"));
			EXPECT_EQ(lever.resetTime, 4.0f);
		}

		// The type is compared with the whole text, without trimming or folding case. That is
		// stricter than the switch mode above, which skips a leading blank.
		TEST(EmbeddedComponentDefinitionTest, SpecialTypeIsTheWholeTextExactly)
		{
			struct Case
			{
				const char* text;
				SpecialEmbeddedType type;
				bool warned;
			};
			// An empty text means None and is not a mistake. "placeholder " with a trailing blank
			// and "Resource" with a capital letter also give None, but each logs a warning.
			const std::vector<Case> cases = {
				{"", SpecialEmbeddedType::None, false},
				{"do_not_spawn", SpecialEmbeddedType::DoNotSpawn, false},
				{"placeholder", SpecialEmbeddedType::Placeholder, false},
				{"blocking_entity", SpecialEmbeddedType::BlockingEntity, false},
				{"resource", SpecialEmbeddedType::Resource, false},
				{"placeholder ", SpecialEmbeddedType::None, true},
				{"Resource", SpecialEmbeddedType::None, true},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				EXPECT_EQ(ParseSpecialEmbeddedType(c.text), c.type) << '"' << c.text << '"';
				// The warning repeats the text unchanged, so for "placeholder " the expected line
				// keeps the blank just before the newline.
				const Lines expected =
					c.warned ? Lines{std::string("WARNING: Invalid SpecialEmbeddedType: ") + c.text + "\n"} : Lines{};
				EXPECT_EQ(log.Problems(), expected) << '"' << c.text << '"';
			}
			// The start record has a type other than None, so that keeping it and resetting it can
			// be told apart. Without a SpecialType element Placeholder stays; with an empty one
			// the type goes back to None.
			EmbeddedComponentDefinition placeholder;
			placeholder.specialType = SpecialEmbeddedType::Placeholder;
			EXPECT_EQ(test::ParseDefinitionOver(placeholder, "<E/>").specialType, SpecialEmbeddedType::Placeholder);
			const auto embedded = test::ParseDefinitionOver(placeholder,
				"<E><SpecialType/><ExtraTileHealth>3</ExtraTileHealth><PlaceholderGroup>gems</PlaceholderGroup></E>");
			EXPECT_EQ(embedded.specialType, SpecialEmbeddedType::None);
			EXPECT_EQ(embedded.extraTileHealth, 3);
			EXPECT_EQ(embedded.placeholderGroup, InternString("gems"));
		}

		// Every zone case gets the same two valid timelines, "calm" and "storm", so the problems
		// logged there come from the zones alone. The points of "calm" are listed out of time
		// order, which must not cause a report.
		const char* const twoTimelines = R"(<Timelines>
			<Timeline Name="calm"><Point Time="4" Intensity="0.5"/><Point Time="1" Intensity="0.2"/></Timeline>
			<Timeline Name="storm"><Point Time="2" Intensity="1"/></Timeline></Timelines>)";

		// Wraps the shared timelines and the given zones in one root element. An empty argument
		// leaves the Zones element out altogether, which is one of the cases below.
		std::string Sandstorm(const std::string& zones) { return "<S>" + std::string(twoTimelines) + zones + "</S>"; }

		TEST(SandstormComponentDefinitionTest, ZonesAreCheckedAndKeptAsRead)
		{
			struct Case
			{
				const char* zones;
				Lines problems;
			};
			// A zone without Start begins at 0 and one without End stops at 1. Overlap is
			// accepted: the first row covers 0 to 0.6 and 0.5 to 1. The second row leaves 0.5 to
			// 0.6 uncovered and is reported. A single zone from 0.1 to 0.9 gives three warnings,
			// with the gap before the messages on the first and last zone. In the reversed row the
			// last zone reaches 1, so the message about the end is not logged.
			const std::vector<Case> cases = {
				{R"(<Zones><Zone Timeline="calm" End="0.6"/><Zone Timeline="storm" Start="0.5"/></Zones>)", {}},
				{R"(<Zones><Zone Timeline="calm" End="0.5"/><Zone Timeline="storm" Start="0.6"/></Zones>)",
					{"WARNING: There are gap(s) between sandstorm zones\n"}},
				{R"(<Zones><Zone Timeline="x"/></Zones>)",
					{"ERROR: Sandstorm definition does not contain a timeline called 'x'\n"}},
				{R"(<Zones><Zone Timeline="calm" Start="0.1" End="0.9"/></Zones>)",
					{"WARNING: There are gap(s) between sandstorm zones\n", "WARNING: First sandstorm zone must start at 0\n",
						"WARNING: Last sandstorm zone must end at 1\n"}},
				{R"(<Zones><Zone Timeline="calm" Start="0.7" End="0.3"/><Zone Timeline="calm" Start="0.3"/></Zones>)",
					{"WARNING: Sandstorm zone start is behind end. Clamping..\n",
						"WARNING: There are gap(s) between sandstorm zones\n",
						"WARNING: First sandstorm zone must start at 0\n"}},
				{"", {"ERROR: No zones defined for sandstorm\n"}},
				{"<Zones/>", {"ERROR: No zones defined for sandstorm\n"}},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				// The string built by Sandstorm is a temporary that lives until the end of this
				// full expression, so the pointer from c_str stays valid for the whole parse.
				const auto storm = test::ParseDefinition<SandstormComponentDefinition>(Sandstorm(c.zones).c_str());
				EXPECT_EQ(log.Problems(), c.problems) << c.zones;
			}

			test::LogCapture log;
			// This zone has two faults, an unknown timeline and a start behind its end, and it
			// must still be stored with the values as written. A reader of the record therefore
			// cannot count on start being below end or on the timeline being present.
			const auto storm = test::ParseDefinition<SandstormComponentDefinition>(Sandstorm(R"(<Zones>
				<Zone Timeline="x" Start="0.7" End="0.3"><Particle Add="0.1"/><Sound MidScale="2"/></Zone>
				</Zones>)").c_str());
			// Stops the test here if the size is wrong, because the next line takes a reference to
			// the first element.
			ASSERT_EQ(storm.zones.size(), 1u);
			const auto& zone = storm.zones[0];
			EXPECT_EQ(zone.timeline, InternString("x"));
			EXPECT_EQ(zone.start, 0.7f);
			EXPECT_EQ(zone.end, 0.3f);
			// Neither this scale nor those for particles, overlay and low sound appear in the
			// snippet. They default to 1, the neutral factor, whereas the attributes that are
			// given, Add 0.1 and MidScale 2, replace their defaults.
			EXPECT_EQ(zone.timelineScale, 1.0f);
			EXPECT_EQ(zone.particleAdd, 0.1f);
			EXPECT_EQ(zone.particleScale, 1.0f);
			EXPECT_EQ(zone.overlayScale, 1.0f);
			EXPECT_EQ(zone.lowScale, 1.0f);
			EXPECT_EQ(zone.midScale, 2.0f);
		}

		TEST(SandstormComponentDefinitionTest, TimelinesAreSortedAndTheLaterOfOneNameWins)
		{
			test::LogCapture log;
			// The name "t" is used twice. The second timeline replaces the first one whole, so the
			// point at time 9 must not show up among the points or in the duration. Its own points
			// come as 3, -1, 2 to prove the sorting.
			const auto storm = test::ParseDefinition<SandstormComponentDefinition>(R"(<S><Timelines>
				<Timeline Name="t"><Point Time="9"/></Timeline>
				<Timeline Name="t"><Point Time="3" Intensity="0.3"/><Point Time="-1" Intensity="1"/>
					<Point Time="2" Intensity="0.2"/></Timeline>
				<Timeline Name="early"><Point Time="-5"/></Timeline></Timelines>
				<Zones><Zone Timeline="t"/></Zones>
				<Area Size="1200 600" FadeBorder="100 0"/><Sound Low="wind_low" LowAdd="0.1"/></S>)");
			EXPECT_EQ(storm.timelines.size(), 2u);
			const auto& timeline = storm.timelines.find(InternString("t"))->second;
			// Each pair is time and intensity, in ascending order of time. A negative time is kept
			// as a point.
			const std::vector<SandstormComponentDefinition::Point> sorted{{-1.0f, 1.0f}, {2.0f, 0.2f}, {3.0f, 0.3f}};
			EXPECT_EQ(timeline.points, sorted);
			// The duration is the time of the last sorted point, here 3, and not the span from -1
			// to 3, which would be 4.
			EXPECT_EQ(timeline.duration, 3.0f);
			// The only point lies at -5, yet the duration is 0, so a timeline that ends before
			// time zero does not get a negative duration.
			EXPECT_EQ(storm.timelines.find(InternString("early"))->second.duration, 0.0f);
			// The extra parentheses are needed because the macro would otherwise take the comma
			// inside the braces as the end of its argument.
			EXPECT_EQ(storm.areaSize, (fpVector2{1200.0f, 600.0f}));
			EXPECT_EQ(storm.areaFadeBorder, (fpVector2{100.0f, 0.0f}));
			EXPECT_EQ(storm.soundLow, InternString("wind_low"));
			EXPECT_EQ(storm.soundLowAdd, 0.1f);
			EXPECT_TRUE(log.Problems().empty()) << testing::PrintToString(log.Problems());

			// Cleared so that the comparison below sees only what the second parse reports.
			log.Sink().Clear();
			// An empty Timelines element drops the timelines of the start record and is reported,
			// while the absent Zones element keeps the one zone. That zone still names "t", which
			// no longer exists, but no second error about an unknown timeline is logged.
			const auto empty = test::ParseDefinitionOver(storm, "<S><Timelines/></S>");
			EXPECT_TRUE(empty.timelines.empty());
			EXPECT_EQ(empty.zones.size(), 1u);
			EXPECT_EQ(log.Problems(), (Lines{"ERROR: No timelines defined for sandstorm\n"}));
		}

		TEST(BlockerComponentDefinitionTest, EntitiesByThemeWithADefault)
		{
			test::LogCapture log;
			// "ice" is listed twice and the later entity wins. The "lava" entry has no name, and
			// no entry lacks a theme, so there is no default to fall back on and one warning is
			// logged.
			const auto themed = test::ParseDefinition<BlockerComponentDefinition>(R"(<B><ThemedBlockerEntities>
				<Entity Name="rock_desert" Theme="desert"/><Entity Name="rock_ice" Theme="ice"/>
				<Entity Name="rock_ice2" Theme="ice"/><Entity Theme="lava"/></ThemedBlockerEntities>
				<UnblockMode>teleporter</UnblockMode><UnblockBanner Definition="banner" IsTeleporter="1"/></B>)");
			EXPECT_EQ(log.Problems(), (Lines{"WARNING: No default blocker entity in blocker definition\n"}));
			EXPECT_EQ(themed.GetEntity(InternString("ice")), InternString("rock_ice2"));
			EXPECT_EQ(themed.GetEntity(InternString("desert")), InternString("rock_desert"));
			// A theme whose entry has no name and a theme that is not listed look the same to the
			// caller: without a default both give an empty name.
			EXPECT_TRUE(themed.GetEntity(InternString("lava")).empty());
			EXPECT_TRUE(themed.GetEntity(InternString("forest")).empty());
			EXPECT_EQ(themed.unblockMode, BlockerComponentDefinition::UnblockModeEnum::Teleporter);
			EXPECT_EQ(themed.unblockBannerDefinition, InternString("banner"));
			EXPECT_TRUE(themed.unblockBannerIsTeleporter);

			log.Sink().Clear();
			// An entity without a Theme is the default. With one present no warning is logged, and
			// unlisted themes such as "forest" resolve to "rock".
			const auto withDefault = test::ParseDefinitionOver(themed, R"(<B><ThemedBlockerEntities>
				<Entity Name="rock"/><Entity Name="rock_lava" Theme="lava"/></ThemedBlockerEntities></B>)");
			EXPECT_TRUE(log.Problems().empty()) << testing::PrintToString(log.Problems());
			EXPECT_EQ(withDefault.GetEntity(InternString("forest")), InternString("rock"));
			// The start record had "rock_ice2" for this theme. Getting the default instead shows
			// that a new entity list replaces the inherited one and is not merged into it.
			EXPECT_EQ(withDefault.GetEntity(InternString("ice")), InternString("rock"));
			EXPECT_EQ(withDefault.GetEntity(InternString("lava")), InternString("rock_lava"));
		}

		TEST(SpeakerComponentDefinitionTest, DefaultsAndProhibitedStates)
		{
			// The same state is given twice and must be held once. The other fields are not in the
			// snippet, so the checks on them pin the default values.
			const auto speaker = test::ParseDefinition<SpeakerComponentDefinition>(
				R"(<S><ProhibitedTalkAnimationStates><State>Sleep</State><State>Sleep</State></ProhibitedTalkAnimationStates></S>)");
			EXPECT_TRUE(speaker.facePlayer);
			EXPECT_EQ(speaker.speakingStyle, InternString("default"));
			EXPECT_EQ(speaker.talkAnimationName, InternString("Talk"));
			EXPECT_EQ(speaker.talkAnimationBlendTimeIn, 0.15f);
			EXPECT_EQ(speaker.talkAnimationExtraTime, 0.3f);
			EXPECT_EQ(speaker.prohibitedTalkAnimationStates.size(), 1u);

			// Fields given here override the start record, even with zero: BlendTimeIn="0" must
			// give 0 and not fall back to 0.15.
			const auto child = test::ParseDefinitionOver(speaker, R"(<S><TalkAnimation Name="Chat" BlendTimeIn="0"/>
				<ProhibitedTalkAnimationStates><State>Dig</State></ProhibitedTalkAnimationStates>
				<FacePlayer>0</FacePlayer><SpeakingStyle>grumpy</SpeakingStyle></S>)");
			EXPECT_EQ(child.talkAnimationName, InternString("Chat"));
			EXPECT_EQ(child.talkAnimationBlendTimeIn, 0.0f);
			// The states add up across records, unlike the blocker entities above: "Sleep" from
			// the start record plus "Dig" makes two.
			EXPECT_EQ(child.prohibitedTalkAnimationStates.size(), 2u);
			EXPECT_FALSE(child.facePlayer);
			EXPECT_EQ(child.speakingStyle, InternString("grumpy"));
		}

		// These records have plain fields without checks or fallbacks worth a table, so one
		// snippet each is enough to tie the element names to the fields.
		TEST(WorldObjectComponentDefinitionsTest, SmallRecordsReadTheirFields)
		{
			const auto door = test::ParseDefinition<DoorComponentDefinition>(
				"<D><WalkTime>0.5</WalkTime><OnEnterCue>creak</OnEnterCue><HellCaveDoor>1</HellCaveDoor></D>");
			EXPECT_EQ(door.walkTime, 0.5f);
			EXPECT_EQ(door.onEnterCue, InternString("creak"));
			EXPECT_TRUE(door.hellCaveDoor);

			const auto gate = test::ParseDefinition<GateComponentDefinition>(R"(<G><OnClosing Cue="slam"/></G>)");
			// Only the closing cue is given; the opening cue has to stay empty, so a swap of the
			// two would fail here.
			EXPECT_TRUE(gate.onOpeningCue.empty());
			EXPECT_EQ(gate.onClosingCue, InternString("slam"));

			const auto pickup = test::ParseDefinition<PickupComponentDefinition>(R"(<P><Resource>gold</Resource>
				<HealPercentage>0.25</HealPercentage><UpgradeCogs>2</UpgradeCogs>
				<MaxRandomMovementInDegrees>45</MaxRandomMovementInDegrees><RequiredForLevelDone>1</RequiredForLevelDone></P>)");
			EXPECT_EQ(pickup.resource, InternString("gold"));
			// The fractions used in this test are exact in binary, so comparing floats with plain
			// equality is sound.
			EXPECT_EQ(pickup.healPercentage, 0.25f);
			EXPECT_EQ(pickup.upgradeCogs, 2);
			EXPECT_EQ(pickup.maxRandomMovementInDegrees, 45.0f);
			EXPECT_TRUE(pickup.requiredForLevelDone);

			const auto vendor = test::ParseDefinition<VendorComponentDefinition>(
				"<V><Pointer>shop</Pointer><TutorialIndicator>buy</TutorialIndicator></V>");
			EXPECT_EQ(vendor.pointer, InternString("shop"));
			EXPECT_EQ(vendor.tutorialIndicator, InternString("buy"));
		}

		// Pins that the value comes from a child element and from nowhere else. An attribute of
		// the same name is ignored without a report.
		TEST(PodiumComponentDefinitionTest, FrontEntityIsTheChildsTextOrTheTemplates)
		{
			PodiumComponentDefinition stand;
			stand.frontEntity = InternString("pd_template_front");
			struct Case
			{
				const char* xml;
				const char* front;
			};
			// Plain text and a CDATA section read alike. An empty element clears the name, whereas
			// an absent one leaves the name of the start record, as does the row that has only the
			// attribute.
			const Case cases[] = {
				{"<P><FrontEntity>pd_front</FrontEntity></P>", "pd_front"},
				{"<P><FrontEntity><![CDATA[pd_cdata]]></FrontEntity></P>", "pd_cdata"},
				{"<P><FrontEntity/></P>", ""},
				{"<P/>", "pd_template_front"},
				{"<P FrontEntity='pd_attribute'/>", "pd_template_front"},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				EXPECT_EQ(test::ParseDefinitionOver(stand, c.xml).frontEntity, InternString(c.front)) << c.xml;
				EXPECT_TRUE(log.Problems().empty()) << c.xml;
			}
		}

		TEST(SecretAreaNotificationComponentDefinitionTest, FirstChildOfEachNameByItsTextElseTheTemplate)
		{
			// The two start records have opposite values, so each row can start from the one whose
			// value differs from a given flag. A flag that was merely kept then shows up as wrong.
			SecretAreaNotificationComponentDefinition loud;
			loud.showBanner = true;
			loud.playSound = InternString("sa_template_cue");
			SecretAreaNotificationComponentDefinition quiet;
			struct Case
			{
				const char* xml;
				// A reference, not a copy: both start records are declared before the table and
				// have to outlive it.
				const SecretAreaNotificationComponentDefinition& start;
				bool showBanner;
				const char* playSound;
			};
			// The texts " t", "T" and "1" read as true. "yes" and an empty element read as false,
			// even over a start record that holds true, so unknown text is not the same as no
			// text. With two elements of one name the first decides: 1 then 0 gives true.
			// Attributes are ignored.
			const Case cases[] = {
				{"<S><ShowBanner> t</ShowBanner></S>", quiet, true, ""},
				{"<S><ShowBanner>T</ShowBanner></S>", quiet, true, ""},
				{"<S><ShowBanner>1</ShowBanner></S>", quiet, true, ""},
				{"<S><ShowBanner>yes</ShowBanner></S>", loud, false, "sa_template_cue"},
				{"<S><ShowBanner/></S>", loud, false, "sa_template_cue"},
				{"<S><ShowBanner>1</ShowBanner><ShowBanner>0</ShowBanner></S>", quiet, true, ""},
				{"<S><ShowBanner>0</ShowBanner><ShowBanner>1</ShowBanner></S>", loud, false, "sa_template_cue"},
				{"<S><PlaySound>sa_chime</PlaySound></S>", loud, true, "sa_chime"},
				{"<S><PlaySound/></S>", loud, true, ""},
				{"<S/>", loud, true, "sa_template_cue"},
				{"<S ShowBanner='1' PlaySound='sa_attribute'/>", quiet, false, ""},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const auto record = test::ParseDefinitionOver(c.start, c.xml);
				EXPECT_EQ(record.showBanner, c.showBanner) << c.xml;
				EXPECT_EQ(record.playSound, InternString(c.playSound)) << c.xml;
				EXPECT_TRUE(log.Problems().empty()) << c.xml;
			}
			// Interned: the same pooled string as any other copy of the name.
			EXPECT_EQ(test::ParseDefinition<SecretAreaNotificationComponentDefinition>(
						  "<S><PlaySound>sa_chime</PlaySound></S>")
						  .playSound.c_str(),
				InternString("sa_chime").c_str());
		}
	}
}
