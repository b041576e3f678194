/*
 * Checks how achievement counters and achievements are read from XML definitions: the parsing of
 * single words, defaults, template inheritance and the links between the two kinds of record. The
 * inline tests hand XML fragments to a fixture, which writes them to a temporary bundle, points
 * the file handler there and parses the one file into two tables. The file handler is set up
 * through a static call, so whichever setup ran last decides where a relative path leads. One test
 * reads the built bundle instead and checks the records against each other rather than against
 * fixed values.
 */
#include "Common/Definitions/AchievementCounterTrackSpanHelper.h"
#include "Common/Definitions/AchievementDefinition.h"

#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		// Tables of our own over one file, so that the program's tables stay
		// untouched for the test that loads them.
		struct AchievementTables
		{
			// Both tables name the same file and root element; only the element name, Counter or
			// Achievement, separates their records.
			DefinitionTable<AchievementCounterDefinition> counters{
				"AchievementDefinitions", "Counter", "@Name", "Definitions/achievements.xml", 0};
			DefinitionTable<AchievementDefinition> achievements{
				"AchievementDefinitions", "Achievement", "@Name", "Definitions/achievements.xml", 0};

			explicit AchievementTables(const std::string& items)
			{
				// The root element is added here, so a test passes only the records. The file goes
				// below Bundle because that folder is handed to the file handler next, and the
				// tables ask for the path relative to it.
				root.Write("Bundle/Definitions/achievements.xml",
					"<AchievementDefinitions>" + items + "</AchievementDefinitions>");
				// Has to come before both ParseFile calls, which give only a relative path.
				FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
				counters.ParseFile("Definitions/achievements.xml");
				achievements.ParseFile("Definitions/achievements.xml");
			}

			// Flattens the counter targets of one achievement into name and number pairs, keeping
			// their order, so that a test can compare the whole list with a literal and a wrong
			// order fails as well.
			std::vector<std::pair<std::string, int32_t>> Requirements(const char* name) const
			{
				std::vector<std::pair<std::string, int32_t>> result;
				for (const AchievementDefinition::CounterTarget& requirement :
					achievements.Get(InternString(name)).counters)
					result.emplace_back(requirement.counter.ToStdString(), requirement.target);
				return result;
			}

			// Declared after the tables yet ready for use in the constructor body, since all
			// members are built before the body runs. The folder lives as long as the fixture.
			test::TempFolder root;
		};

		using Requirements = std::vector<std::pair<std::string, int32_t>>;

		TEST(AchievementCounterTrackSpan, ReadsTheFiveSpansExactlyAndProfileForAnythingElse)
		{
			struct Case
			{
				const char* text;
				AchievementCounterTrackSpan expected;
				bool warns;
			};
			// The last three rows show that neither case nor a leading space is forgiven. The
			// fallback is Profile, so "Global" ends up with a different span than "global".
			const Case cases[] = {
				{"global", AchievementCounterTrackSpan::Global, false},
				{"profile", AchievementCounterTrackSpan::Profile, false},
				{"encounter", AchievementCounterTrackSpan::Encounter, false},
				{"character", AchievementCounterTrackSpan::Character, false},
				{"attack", AchievementCounterTrackSpan::Attack, false},
				{"Global", AchievementCounterTrackSpan::Profile, true},
				{" global", AchievementCounterTrackSpan::Profile, true},
				{"", AchievementCounterTrackSpan::Profile, true},
			};
			for (const Case& c : cases)
			{
				// A fresh capture for each row, so the counts below belong to one parse alone.
				test::LogCapture log;
				EXPECT_EQ(ParseAchievementCounterTrackSpan(c.text), c.expected) << '"' << c.text << '"';
				// The closing newline pins the whole rejected text: for " global" the line must
				// end right after it, and for the empty text right after the colon and space.
				EXPECT_EQ(log.CountContaining(std::string("WARNING: Invalid AchievementCounter TrackSpan: ") + c.text + "\n"),
					c.warns ? 1u : 0u)
					<< '"' << c.text << '"';
				EXPECT_EQ(log.Lines().size(), c.warns ? 1u : 0u);
			}
		}

		TEST(AchievementCounterOp, ReadsAddAndMaxExactlyAndAddForAnythingElse)
		{
			struct Case
			{
				const char* text;
				AchievementCounterOp expected;
				bool warns;
			};
			// "maximum" starts with a valid word and is still refused, so the whole text has to
			// match and not just its beginning.
			const Case cases[] = {
				{"add", AchievementCounterOp::Add, false},
				{"max", AchievementCounterOp::Max, false},
				{"Max", AchievementCounterOp::Add, true},
				{"maximum", AchievementCounterOp::Add, true},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				EXPECT_EQ(ParseAchievementCounterOp(c.text), c.expected) << c.text;
				EXPECT_EQ(log.CountContaining(std::string("WARNING: Invalid AchievementCounter Op: ") + c.text + "\n"),
					c.warns ? 1u : 0u)
					<< c.text;
			}
		}

		TEST(AchievementCounterDefinition, ChildrenOverrideTheDefaultsAndMissingOnesKeepTheBase)
		{
			test::LogCapture log;
			const AchievementTables tables(R"(
				<Counter Name="ore_mined"/>
				<Counter Name="best_depth"><TrackSpan>profile</TrackSpan><Op>max</Op><MaxValue>5000</MaxValue></Counter>
				<Counter Name="deeper" Template="best_depth"><TrackSpan>encounter</TrackSpan></Counter>
				<Counter Name="typo"><TrackSpan>Global</TrackSpan><Op>sum</Op></Counter>)");

			// With no children at all the span is Global, the operation Add and the limit the
			// largest int32_t.
			const AchievementCounterDefinition& plain = tables.counters.Get(InternString("ore_mined"));
			EXPECT_EQ(plain.trackSpan, AchievementCounterTrackSpan::Global);
			EXPECT_EQ(plain.op, AchievementCounterOp::Add);
			EXPECT_EQ(plain.maxValue, std::numeric_limits<int32_t>::max());

			const AchievementCounterDefinition& depth = tables.counters.Get(InternString("best_depth"));
			EXPECT_EQ(depth.trackSpan, AchievementCounterTrackSpan::Profile);
			EXPECT_EQ(depth.op, AchievementCounterOp::Max);
			EXPECT_EQ(depth.maxValue, 5000);

			// Only the span is given here; Max and 5000 come from best_depth through Template.
			const AchievementCounterDefinition& deeper = tables.counters.Get(InternString("deeper"));
			EXPECT_EQ(deeper.trackSpan, AchievementCounterTrackSpan::Encounter);
			EXPECT_EQ(deeper.op, AchievementCounterOp::Max);
			EXPECT_EQ(deeper.maxValue, 5000);

			// A word that can't be read is not treated like a missing one: without TrackSpan the
			// counter would stay Global, but the misspelt "Global" turns it into Profile. For Op
			// both ways lead to Add.
			const AchievementCounterDefinition& typo = tables.counters.Get(InternString("typo"));
			EXPECT_EQ(typo.trackSpan, AchievementCounterTrackSpan::Profile);
			EXPECT_EQ(typo.op, AchievementCounterOp::Add);
			EXPECT_TRUE(log.Contains("WARNING: Invalid AchievementCounter TrackSpan: Global\n"));
			EXPECT_TRUE(log.Contains("WARNING: Invalid AchievementCounter Op: sum\n"));
		}

		TEST(AchievementDefinition, RequirementsInFileOrderWithTargetOneByDefault)
		{
			const AchievementTables tables(R"(
				<Achievement Name="first_ore"><Counters><Counter>ore_mined</Counter></Counters></Achievement>
				<Achievement Name="merchant">
					<PsId>7</PsId><Hidden> true</Hidden>
					<Counters><Counter Target="100">items_sold</Counter><Counter Target="3">shops_visited</Counter></Counters>
				</Achievement>
				<Achievement Name="nothing"><Counters/></Achievement>)");

			// The Counter element has no Target attribute, which counts as 1.
			EXPECT_EQ(tables.Requirements("first_ore"), (Requirements{{"ore_mined", 1}}));
			EXPECT_EQ(tables.Requirements("merchant"), (Requirements{{"items_sold", 100}, {"shops_visited", 3}}));
			EXPECT_TRUE(tables.Requirements("nothing").empty());

			const AchievementDefinition& plain = tables.achievements.Get(InternString("first_ore"));
			EXPECT_EQ(plain.psId, -1);
			EXPECT_FALSE(plain.hidden);
			// Hidden is written with a leading space in the XML and still reads as true, unlike
			// the span words, where a leading space makes the text invalid.
			const AchievementDefinition& merchant = tables.achievements.Get(InternString("merchant"));
			EXPECT_EQ(merchant.psId, 7);
			EXPECT_TRUE(merchant.hidden);
		}

		TEST(AchievementDefinition, DerivedRecordAppendsToTheBaseRequirementsUnlessItDropsThem)
		{
			const AchievementTables tables(R"(
				<Achievement Name="base" Abstract="true"><PsId>3</PsId><Counters><Counter Target="2">a</Counter></Counters></Achievement>
				<Achievement Name="more" Template="base"><Counters><Counter>b</Counter></Counters></Achievement>
				<Achievement Name="fresh" Template="base"><Counters Inherit="false"><Counter>c</Counter></Counters></Achievement>
				<Achievement Name="same" Template="base"/>)");

			// The inherited requirement comes first with its own target, then the new one: a with
			// 2, b with 1.
			EXPECT_EQ(tables.Requirements("more"), (Requirements{{"a", 2}, {"b", 1}}));
			EXPECT_EQ(tables.Requirements("fresh"), (Requirements{{"c", 1}}));
			// Without a Counters element the base list stays as it is, and PsId 3 is inherited
			// along with it.
			EXPECT_EQ(tables.Requirements("same"), (Requirements{{"a", 2}}));
			EXPECT_EQ(tables.achievements.Get(InternString("same")).psId, 3);
		}

		// What the build scrambled from our source reads back through the
		// definition loader, and every counter an achievement waits for exists.
		TEST(ShippedAchievements, ReadCleanlyAndNameOnlyDefinedCounters)
		{
			// Created before the tables parse, so that the check at the end sees whatever both
			// loads logged.
			test::LogCapture log;
			const test::TempFolder save;
			FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, save.String());
			DefinitionTable<AchievementCounterDefinition> counters{
				"AchievementDefinitions", "Counter", "@Name", "Definitions/achievements.dat", 0};
			DefinitionTable<AchievementDefinition> achievements{
				"AchievementDefinitions", "Achievement", "@Name", "Definitions/achievements.dat", 0};
			counters.ParseFile("Definitions/achievements.dat");
			achievements.ParseFile("Definitions/achievements.dat");

			// Lower bounds, so that records can be added freely while an empty or barely read file
			// still fails; with no achievements the loop below would pass without checking
			// anything.
			EXPECT_GE(counters.Size(), 5u);
			EXPECT_GE(achievements.Size(), 5u);
			// Some wait for no counter: the game unlocks them outright.
			std::size_t counted = 0;
			for (const AchievementDefinition& achievement : achievements)
			{
				// Counts the achievements that have at least one requirement, to prove afterwards
				// that the inner loop had something to check.
				counted += achievement.counters.empty() ? 0 : 1;
				for (const AchievementDefinition::CounterTarget& requirement : achievement.counters)
				{
					const AchievementCounterDefinition* counter = counters.Find(requirement.counter);
					// Must stop the test, because the counter is dereferenced for its limit two
					// lines on.
					ASSERT_NE(counter, nullptr) << achievement.name << " needs " << requirement.counter;
					EXPECT_GT(requirement.target, 0) << achievement.name;
					// A target may equal the counter's limit but not exceed it: with a maxValue of
					// 5000, 5000 passes and 5001 fails.
					EXPECT_LE(requirement.target, counter->maxValue) << achievement.name;
				}
			}
			EXPECT_GE(counted, 5u);
			EXPECT_EQ(log.CountContaining("WARNING") + log.CountContaining("ERROR"), 0u)
				<< ::testing::PrintToString(log.Lines());
		}

		TEST(AchievementDefinition, CounterAndAchievementMayShareANameInTheirOwnTables)
		{
			const AchievementTables tables(R"(
				<Counter Name="boss_defeated"><TrackSpan>profile</TrackSpan></Counter>
				<Achievement Name="boss_defeated"><Counters><Counter>boss_defeated</Counter></Counters></Achievement>)");

			// One record, although the file holds two Counter elements: the one nested in the
			// achievement is a requirement and adds nothing to the counter table.
			EXPECT_EQ(tables.counters.Size(), 1u);
			EXPECT_EQ(tables.achievements.Size(), 1u);
			EXPECT_EQ(tables.counters.Get(InternString("boss_defeated")).trackSpan, AchievementCounterTrackSpan::Profile);
			EXPECT_EQ(tables.Requirements("boss_defeated"), (Requirements{{"boss_defeated", 1}}));
		}
	}
}
