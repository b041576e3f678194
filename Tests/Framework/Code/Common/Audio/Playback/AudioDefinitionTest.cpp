/*
 * Loads small sound definition files from a temporary bundle and checks what is kept, what is
 * refused and what is logged. AudioDefinition holds its groups, cues and music volumes globally
 * and adds to them with each load, so the fixture resets it around every test. Playback is tested
 * through an AudioCues table, which the tests create after loading and which picks samples by cue
 * name.
 */
#include "Common/Audio/Playback/AudioCues.h"
#include "Common/Audio/Playback/AudioDefinition.h"

#include "Common/Shared/Random.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vek
{
	namespace
	{
		// The group the cues below refer to; a cue naming a group that is not loaded makes the
		// load fail.
		constexpr const char* Groups = R"(<Groups><G><Name>ui</Name><MaxSimultaneousSounds>2</MaxSimultaneousSounds>
			<SoundsAreInterruptible>1</SoundsAreInterruptible></G></Groups>)";

		class AudioDefinitionTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				AudioDefinition::ResetForTests();
				SetGlobalRandom(&random_);
			}
			void TearDown() override
			{
				// The global pointer refers to a member of the fixture, so it is cleared before
				// that member is destroyed. The fixed seed makes the draws the same on each run.
				SetGlobalRandom(nullptr);
				AudioDefinition::ResetForTests();
			}

			// Writes the body as a file below the bundle folder and points the FileHandler there
			// before loading, since the definition is asked for by its path within the bundle.
			// Earlier loads within the test stay in effect.
			bool Load(const std::string& name, const std::string& body)
			{
				root_.Write("Bundle/Audio/" + name, "<Sounds>" + body + "</Sounds>");
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				return AudioDefinition::Load("Audio/" + name);
			}

			test::TempFolder root_;
			test::LogCapture log_;
			Random random_{7};
		};

		TEST_F(AudioDefinitionTest, MusicOnlyFileLogsBothCountsAndKeepsTheLastVolume)
		{
			// For music the later of two equal names wins, unlike cues, where the first one plays.
			// A name that was not declared plays at full volume.
			EXPECT_TRUE(Load("sounds.xml", R"(<MusicCues><M Name="theme" Volume="0.5"/><M Name="theme" Volume="0.25"/>
				</MusicCues>)"));
			EXPECT_TRUE(log_.Contains("INFO: Loaded 0 audio source groups."));
			EXPECT_TRUE(log_.Contains("INFO: Loaded 0 audio cue definitions in "));
			EXPECT_FLOAT_EQ(AudioDefinition::GetMusicVolume("theme"), 0.25f);
			EXPECT_FLOAT_EQ(AudioDefinition::GetMusicVolume("undeclared"), 1.0f);
		}

		TEST_F(AudioDefinitionTest, CuesGiveTheirSamplesFilesAndRanges)
		{
			// A cue without child elements gets one sample, named by File or else by the cue, with
			// a slash put after Dir if it lacks one. A cue with children gets just its Sample
			// elements, so "silent" ends up with none. Cue and sample volumes multiply: 0.5-1
			// times 2 gives 1 to 2. Reversed bounds are swapped, and the doubled dash still reads
			// as 0.8 to 1.2.
			ASSERT_TRUE(Load("sounds.xml", std::string(Groups) + R"(<AudioCues>
				<C Name="bare" Group="ui" Dir="Menus"/>
				<C Name="named" Group="ui" Dir="Menus/" File="other"/>
				<C Name="scaled" Group="ui" Volume="0.5-1"><Sample File="a" Volume="2"/><Ignored File="b"/></C>
				<C Name="reversed" Group="ui" Volume="1-0.5" Pitch="0.8--1.2"/>
				<C Name="silent" Group="ui"><Other/></C>
			</AudioCues>)"));
			const auto& cues = AudioDefinition::GetCues();
			ASSERT_EQ(cues.size(), 5u);
			EXPECT_EQ(cues[0].samples.at(0).file, "Menus/bare");
			EXPECT_EQ(cues[1].samples.at(0).file, "Menus/other");
			ASSERT_EQ(cues[2].samples.size(), 1u);
			EXPECT_FLOAT_EQ(cues[2].samples[0].volumeMin, 1.0f);
			EXPECT_FLOAT_EQ(cues[2].samples[0].volumeMax, 2.0f);
			EXPECT_FLOAT_EQ(cues[3].samples.at(0).volumeMin, 0.5f);
			EXPECT_FLOAT_EQ(cues[3].samples.at(0).volumeMax, 1.0f);
			EXPECT_FLOAT_EQ(cues[3].samples.at(0).pitchMin, 0.8f);
			EXPECT_FLOAT_EQ(cues[3].samples.at(0).pitchMax, 1.2f);
			EXPECT_TRUE(cues[4].samples.empty());

			AudioCues table;
			const std::size_t before = log_.Lines().size();
			// A known cue without samples is silent by design and logs nothing, while an unknown
			// name gives the same null but logs an error.
			EXPECT_EQ(table.PickSample("silent"), nullptr);
			EXPECT_EQ(log_.Lines().size(), before);
			const AudioSample* sample = table.PickSample("scaled");
			ASSERT_NE(sample, nullptr);
			const float volume = sample->RandomVolume();
			EXPECT_GE(volume, 1.0f);
			EXPECT_LE(volume, 2.0f);
			EXPECT_EQ(table.PickSample("missing"), nullptr);
			EXPECT_TRUE(log_.Contains("ERROR: Tried to play missing audio cue \"missing\"."));
		}

		TEST_F(AudioDefinitionTest, ShuffleDrawsEverySampleOncePerCycle)
		{
			ASSERT_TRUE(Load("sounds.xml", std::string(Groups) + R"(<AudioCues><C Name="deck" Group="ui"
				SampleSelectionMethod="shuffle"><Sample File="a"/><Sample File="b"/><Sample File="c"/></C></AudioCues>)"));
			AudioCues table;
			// Independent draws would give three different samples in just 6 of 27 cycles, so
			// twenty full cycles in a row rule them out. The table has to live across the cycles,
			// as it is what the draws go through.
			for (int cycle = 0; cycle < 20; ++cycle)
			{
				std::set<std::string> drawn;
				for (int i = 0; i < 3; ++i)
					drawn.insert(table.PickSample("deck")->file);
				EXPECT_EQ(drawn.size(), 3u) << "cycle " << cycle;
			}
		}

		TEST_F(AudioDefinitionTest, FirstOfDuplicateCueNamesPlays)
		{
			ASSERT_TRUE(Load("sounds.xml", std::string(Groups) + R"(<AudioCues><C Name="twice" Group="ui" File="first"/>
				<C Name="twice" Group="ui" File="second"/></AudioCues>)"));
			AudioCues table;
			EXPECT_EQ(table.PickSample("twice")->file, "first");
			// Both definitions stay in the list; it is the lookup by name that settles on the
			// first.
			EXPECT_EQ(AudioDefinition::GetCues().size(), 2u);
		}

		TEST_F(AudioDefinitionTest, LaterFilesUseEarlierGroupsAndStopAtWhatTheyCannotRead)
		{
			ASSERT_TRUE(Load("sounds.xml", Groups));
			struct Case
			{
				const char* body;
				bool loads;
				std::size_t cues;
				const char* error;
			};
			// A failed load keeps what it read before the fault: the third case leaves cue "a"
			// behind, and the second leaves group "more" although the repeated "ui" stops it
			// before its cues. The selection method is case-sensitive, so "Shuffle" is refused. A
			// bad number or a missing attribute logs an error; the other refusals expect no error
			// line.
			const Case cases[] = {
				{R"(<AudioCues><C Name="x" Group="ui"/></AudioCues>)", true, 1, nullptr},
				{R"(<Groups><G><Name>more</Name><MaxSimultaneousSounds>1</MaxSimultaneousSounds>
					<SoundsAreInterruptible>0</SoundsAreInterruptible></G><G><Name>ui</Name>
					<MaxSimultaneousSounds>1</MaxSimultaneousSounds><SoundsAreInterruptible>0</SoundsAreInterruptible>
					</G></Groups><AudioCues><C Name="unread" Group="ui"/></AudioCues>)", false, 0, nullptr},
				{R"(<AudioCues><C Name="a" Group="ui"/><C Name="b" Group="nowhere"/></AudioCues>)", false, 1, nullptr},
				{R"(<AudioCues><C Name="a" Group="ui" SampleSelectionMethod="Shuffle"/></AudioCues>)", false, 0, nullptr},
				{R"(<AudioCues><C Name="a" Group="ui" Volume="abc"/></AudioCues>)", false, 0,
					"ERROR: Could not load audio definitions: Not a number: 'abc'"},
				{R"(<AudioCues><C Group="ui"/></AudioCues>)", false, 0,
					"ERROR: Could not load audio definitions: Missing attribute: /Sounds/AudioCues/C/@Name"},
			};
			int file = 0;
			for (const Case& c : cases)
			{
				// Cues and log lines pile up over the cases, so each case is judged by what it
				// adds.
				const std::size_t cuesBefore = AudioDefinition::GetCues().size();
				const std::size_t errorsBefore = log_.Sink().Lines(LogHandler::LevelError).size();
				EXPECT_EQ(Load("sounds_" + std::to_string(++file) + ".xml", c.body), c.loads) << c.body;
				EXPECT_EQ(AudioDefinition::GetCues().size() - cuesBefore, c.cues) << c.body;
				const auto errors = log_.Sink().Lines(LogHandler::LevelError);
				if (c.error)
				{
					// Stops here if no line was added, because back() on an empty list is
					// undefined.
					ASSERT_EQ(errors.size(), errorsBefore + 1) << c.body;
					// Searching backwards from position 0 can match just at the start, so this
					// tests for a prefix and lets further text follow.
					EXPECT_EQ(errors.back().rfind(c.error, 0), 0u) << errors.back();
				}
				else
					EXPECT_EQ(errors.size(), errorsBefore) << c.body;
			}
			// "ui" came first and has index 0; "more" has 1, though the file that declared it
			// failed to load.
			EXPECT_EQ(AudioDefinition::GetGroupIndex("more"), 1);
			EXPECT_EQ(AudioDefinition::GetGroupIndex(""), -1);
			// This lookup must come before the log check below: the load that met the same unknown
			// group expected no error line, so the message comes from here.
			EXPECT_EQ(AudioDefinition::GetGroupIndex("nowhere"), -1);
			EXPECT_TRUE(log_.Contains("ERROR: Unknown sound group nowhere"));
		}
	}
}
