/*
 * Feeds sprite set files, whole, cut short, inconsistent or randomly changed, to the binary reader
 * and checks the definitions and log lines that come out. Tests describe a set in XML, which a
 * writer turns into bytes in a temporary folder; Load then mounts that folder and reads it.
 * Loading also links instances to the definitions they name, counts descendants and turns labels
 * into frame ranges and sound events. Damage is mostly logged or passed over with the readable
 * part kept, while too little shape data throws. One test writes its bytes by hand to pin the
 * layout apart from the writer.
 */
#include "Common/Graphics/SpriteSet.h"

#include "Common/Shared/Log.h"
#include "Posix/Engine/FileHandler.h"

#include "Fuzz/SpriteSetFuzzReaders.h"
#include "Support/ByteMutator.h"
#include "Support/RecordingLogSink.h"
#include "Support/SpriteSetWriter.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::HasSubstr;

		class SpriteSetTest : public ::testing::Test
		{
		protected:
			// Writes Bundle/<folder>/spriteset.dat from the definitions.
			std::string Write(const std::string& definitions, const std::string& attributes = "FrameRate=\"10\"",
				const std::string& folder = "Sprites/Test")
			{
				// The returned string holds the bytes of the file, which tests use to cut it at a
				// chosen place or to change it.
				return test::WriteSpriteSet(root_, "Bundle/" + folder, test::SpriteSetXml(definitions, attributes));
			}

			void Mount()
			{
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				// Cleared after mounting, so that a test sees the reader's messages and none from
				// the mount. For the same reason the log must be read before the next Load.
				log_.Sink().Clear();
			}

			std::shared_ptr<SpriteSet> Load(const std::string& folder = "Sprites/Test")
			{
				Mount();
				return SpriteSet::Load(folder, nullptr);
			}

			static std::vector<std::pair<std::uint32_t, std::string>> Labels(const SpriteDefinition& definition)
			{
				std::vector<std::pair<std::uint32_t, std::string>> labels;
				// Follows the order of the map, so the expected lists are written by rising frame.
				// The names become plain strings to compare by text.
				for (const auto& [frame, name] : definition.labelsByFrame)
					labels.emplace_back(frame, name.c_str());
				return labels;
			}

			static std::pair<std::int32_t, std::int32_t> Range(const SpriteDefinition& definition, const char* label)
			{
				const auto found = definition.labelRanges.find(InternString(label));
				// -100 stands for a label without a range. It cannot be -1, because -1 to -1 is
				// what the label bottom_screen really gets.
				if (found == definition.labelRanges.end())
					return {-100, -100};
				return {found->second.start, found->second.end};
			}

			test::LogCapture log_;
			test::TempFolder root_;
		};

		TEST_F(SpriteSetTest, ReadsTheRecordLayoutByteForByte)
		{
			// One definition with one instance with one keyframe, and one shape,
			// written out by hand so that the tool and the reader cannot agree
			// on a wrong layout.
			std::string bytes;
			const auto u8 = [&](std::uint32_t v) { bytes.push_back(static_cast<char>(v)); };
			// Numbers are stored low byte first: 0x0102 becomes 02 01.
			const auto u16 = [&](std::uint32_t v) { u8(v & 0xFF); u8(v >> 8); };
			const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
			// The float's bits are copied unchanged into an integer, which then goes out in the
			// same byte order.
			const auto f32 = [&](float f) { std::uint32_t v; std::memcpy(&v, &f, 4); u32(v); };
			// Text is a 16-bit length followed by the characters, with no closing zero.
			const auto str = [&](const std::string& s) { u16(static_cast<std::uint32_t>(s.size())); bytes += s; };
			// 33 bytes: two frames, five floats for offset, scale and rotation, four 16-bit colour
			// values and a last byte the reader passes over. Its 0xEE makes that byte easy to find
			// again below.
			const auto keyframe = [&](std::uint32_t first, std::uint32_t last) {
				u16(first); u16(last); f32(1.5f); f32(-2.5f); f32(2.0f); f32(3.0f); f32(0.25f);
				u16(10); u16(20); u16(30); u16(40); u8(0xEE);
			};
			// The header: four bytes the reader skips, two free values, the frame rate, a 16-bit
			// count of definitions, and 32-bit totals of instances and keyframes over the whole
			// file. Those totals must agree with the records.
			u32(0xDEADBEEF); u32(7); u32(8); u32(24); u16(1); u32(1); u32(1);
			u32(99); str("def"); str("img"); f32(-4.0f); f32(-6.0f); u32(12); u32(1); u32(2); u32(3);
			// Three 16-bit counts, each 1 here, for the instance, the label and the shape that
			// follow in this order.
			u16(1); u16(1); u16(1);
			str("inst"); str("other"); u32(5); f32(10.0f); f32(20.0f); f32(0.5f); f32(2.0f); f32(-1.0f); u32(2); u32(9);
			// The colour is four floats here, unlike the 16-bit values in a keyframe. After it
			// come the enabled byte and the number of keyframes.
			f32(0.1f); f32(0.2f); f32(0.3f); f32(0.4f); u8(0); u16(1);
			keyframe(3, 4);
			u32(6); str("mid");
			// The 4 counts single floats and not x and y pairs. The shape's keyframe comes before
			// those floats.
			str("bounds"); u8(3); u16(1); u16(4); keyframe(0, 11); f32(1.0f); f32(2.0f); f32(3.0f); f32(4.0f);

			SpriteSet set;
			set.Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "hand.dat");
			// The instance names a definition that these bytes do not hold, yet nothing is logged:
			// Parse reads the records, and an unknown name is reported when a set goes through
			// Load.
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());

			EXPECT_EQ(set.GetHeaderValue1(), 7u);
			EXPECT_EQ(set.GetHeaderValue2(), 8u);
			EXPECT_EQ(set.GetFrameRate(), 24u);
			ASSERT_EQ(set.GetDefinitions().size(), 1u);
			const SpriteDefinition& d = set.GetDefinitions()[0];
			EXPECT_EQ(d.id, 99u);
			EXPECT_EQ(d.name, "def");
			EXPECT_EQ(d.imageName, "img");
			EXPECT_EQ(d.imageOffset.x, -4.0f);
			EXPECT_EQ(d.imageOffset.y, -6.0f);
			EXPECT_EQ(d.frameCount, 12u);
			// Puts three fields into one number, 1 + 20 + 300 = 321, so swapping two of them would
			// change it.
			EXPECT_EQ(d.extra1 + d.extra2 * 10 + d.extra3 * 100, 321u);
			ASSERT_EQ(d.instanceCount, 1u);
			const SpriteInstance& i = d.instances[0];
			EXPECT_EQ(i.name, "inst");
			EXPECT_EQ(i.definitionName, "other");
			EXPECT_EQ(i.layerValue, 5u);
			EXPECT_EQ(i.position.x, 10.0f);
			EXPECT_EQ(i.position.y, 20.0f);
			EXPECT_EQ(i.rotation, 0.5f);
			EXPECT_EQ(i.scale.x, 2.0f);
			EXPECT_EQ(i.scale.y, -1.0f);
			EXPECT_EQ(i.firstFrame, 2u);
			EXPECT_EQ(i.lastFrame, 9u);
			EXPECT_EQ(i.color.r, 0.1f);
			EXPECT_EQ(i.color.a, 0.4f);
			EXPECT_FALSE(i.enabled);
			ASSERT_EQ(i.keyframeCount, 1u);
			const SpriteKeyframe& k = i.keyframes[0];
			EXPECT_EQ(k.firstFrame, 3u);
			EXPECT_EQ(k.lastFrame, 4u);
			EXPECT_EQ(k.offset.x, 1.5f);
			EXPECT_EQ(k.offset.y, -2.5f);
			EXPECT_EQ(k.scale.x, 2.0f);
			EXPECT_EQ(k.scale.y, 3.0f);
			EXPECT_EQ(k.rotation, 0.25f);
			EXPECT_EQ(k.color[0], 10u);
			EXPECT_EQ(k.color[3], 40u);
			EXPECT_EQ(Labels(d), (std::vector<std::pair<std::uint32_t, std::string>>{{6, "mid"}}));
			ASSERT_EQ(d.shapes.size(), 1u);
			EXPECT_EQ(d.shapes[0]->name, "bounds");
			EXPECT_EQ(d.shapes[0]->kind, 3u);
			ASSERT_EQ(d.shapes[0]->keyframes.size(), 1u);
			EXPECT_EQ(d.shapes[0]->keyframes[0].lastFrame, 11u);
			EXPECT_EQ(d.shapes[0]->points, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));

			// The tool writes the same bytes from the description.
			const std::string written = test::WriteSpriteSet(root_, "tool",
				test::SpriteSetXml(R"(<Definition Id="99" Name="def" Image="img" OffsetX="-4" OffsetY="-6"
					FrameCount="12" Extra1="1" Extra2="2" Extra3="3">
					<Instance Name="inst" Definition="other" Layer="5" X="10" Y="20" Rotation="0.5" ScaleX="2"
						ScaleY="-1" FirstFrame="2" LastFrame="9" R="0.1" G="0.2" B="0.3" A="0.4" Enabled="0">
						<Keyframe First="3" Last="4" X="1.5" Y="-2.5" ScaleX="2" ScaleY="3" Rotation="0.25"
							R="10" G="20" B="30" A="40"/>
					</Instance>
					<Label Frame="6" Name="mid"/>
					<Shape Name="bounds" Kind="3"><Keyframe First="0" Last="11" X="1.5" Y="-2.5" ScaleX="2"
						ScaleY="3" Rotation="0.25" R="10" G="20" B="30" A="40"/><Points>1 2 3 4</Points></Shape>
				</Definition>)",
					R"(HeaderValue1="7" HeaderValue2="8" FrameRate="24")"));
			// Byte 0 to 3 are skipped by the reader and the reserved keyframe
			// byte too: only those may differ.
			ASSERT_EQ(written.size(), bytes.size());
			std::string expected = bytes;
			// The writer puts zeros where the hand-made header has its marker.
			expected.replace(0, 4, std::string(4, '\0'));
			// Replaces each 0xEE in the file, which is right as long as no other field contains
			// that byte. A new value in the layout above has to keep to this.
			for (std::size_t at = expected.find('\xEE'); at != std::string::npos; at = expected.find('\xEE', at))
				expected[at] = '\0';
			EXPECT_EQ(written, expected);
		}

		TEST_F(SpriteSetTest, LabelRangesBottomScreenAndSoundEvents)
		{
			Write(R"(<Definition Name="ranges" FrameCount="20">
					<Label Frame="0" Name="a"/><Label Frame="5" Name="bottom_screen"/><Label Frame="10" Name="b"/>
				</Definition>
				<Definition Name="sounds" FrameCount="20">
					<Label Frame="7" Name="sound:step"/><Label Frame="9" Name="loud sound:bang"/>
				</Definition>
				<Definition Name="plain"/>)");
			const std::shared_ptr<SpriteSet> set = Load();
			ASSERT_EQ(set->GetDefinitions().size(), 3u);

			const SpriteDefinition& ranges = set->GetDefinitions()[0];
			// A range ends one frame before the next label. The label bottom_screen at frame 5
			// does not count as one, so a runs up to b at 10 and ends at 9.
			EXPECT_EQ(Range(ranges, "a"), std::make_pair(0, 9));
			// The last label runs to the end of the definition: 20 frames, so frame 19.
			EXPECT_EQ(Range(ranges, "b"), std::make_pair(10, 19));
			// The label loses its frame 5 for -1. As an unsigned key that is 4294967295, which
			// puts it last in the list below.
			EXPECT_EQ(Range(ranges, "bottom_screen"), std::make_pair(-1, -1));
			EXPECT_EQ(Labels(ranges), (std::vector<std::pair<std::uint32_t, std::string>>{
										  {0, "a"}, {10, "b"}, {4294967295u, "bottom_screen"}}));
			EXPECT_TRUE(ranges.frameEvents.empty());

			const SpriteDefinition& sounds = set->GetDefinitions()[1];
			// The name must begin with the prefix sound: to become an event. In the second label
			// the prefix stands in the middle, so it stays an ordinary label; the event's name is
			// what follows the prefix.
			ASSERT_EQ(sounds.frameEvents.size(), 1u);
			EXPECT_EQ(sounds.frameEvents[0].frame, 7u);
			EXPECT_STREQ(sounds.frameEvents[0].name.c_str(), "step");

			const SpriteDefinition& plain = set->GetDefinitions()[2];
			EXPECT_TRUE(plain.labelsByFrame.empty());
			EXPECT_TRUE(plain.labelRanges.empty());
			EXPECT_TRUE(plain.frameEvents.empty());
			EXPECT_TRUE(log_.Problems().empty());
		}

		TEST_F(SpriteSetTest, DuplicateLabelFrameLogsOnceAndTheSecondNameWins)
		{
			Write(R"(<Definition Name="d" FrameCount="8">
					<Label Frame="3" Name="first"/><Label Frame="3" Name="second"/>
				</Definition>)");
			const std::shared_ptr<SpriteSet> set = Load();
			// The list is compared whole, so the clash must give one message, and it names the
			// later label.
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"ERROR: Duplicate key for label: second\n"});
			EXPECT_EQ(Labels(set->GetDefinitions()[0]),
				(std::vector<std::pair<std::uint32_t, std::string>>{{3, "second"}}));
			// The second label takes over the frame and the range as well: from 3 to the last of 8
			// frames, 7.
			EXPECT_EQ(Range(set->GetDefinitions()[0], "second"), std::make_pair(3, 7));
		}

		TEST_F(SpriteSetTest, FileCutInsideTheThirdDefinitionKeepsWhatWasReadSilently)
		{
			const std::string two = R"(<Definition Name="one" Image="i1" FrameCount="4">
					<Instance Name="x" Definition="two" LastFrame="3"><Keyframe Last="3"/></Instance>
				</Definition>
				<Definition Name="two" FrameCount="2"/>)";
			// Written just for its length: the same file without the third definition shows where
			// that definition's record begins.
			const std::string shortFile = Write(two, "FrameRate=\"10\"", "Sprites/Short");
			const std::string full = Write(two + R"(<Definition Id="3" Name="third_def" Image="i3" FrameCount="9"/>)");
			// The cut below must fall inside the third record, otherwise nothing would be missing.
			ASSERT_GT(full.size(), shortFile.size() + 10);
			// The third definition's id, its name's length and four of its nine characters.
			root_.Write("Bundle/Sprites/Test/spriteset.dat", full.substr(0, shortFile.size() + 10));

			const std::shared_ptr<SpriteSet> set = Load();
			ASSERT_EQ(set->GetDefinitions().size(), 3u);
			// The two whole definitions are still linked with each other after the early end.
			EXPECT_EQ(set->GetDefinitions()[0].instances[0].definition, &set->GetDefinitions()[1]);
			const SpriteDefinition& third = set->GetDefinitions()[2];
			EXPECT_EQ(third.id, 3u);
			// The length of 9 was read in full but the characters were not, so the name has its
			// full size in zeros and none of the four characters that are there.
			EXPECT_EQ(third.name, std::string(9, '\0'));
			EXPECT_EQ(third.imageName, "");
			// Fields beyond the end of the file read as zero, so the definition is harmless to
			// later steps: no frames and no instances.
			EXPECT_EQ(third.frameCount, 0u);
			EXPECT_EQ(third.instanceCount, 0u);
			// Checks every line and not just the problems: a file that ends early must leave no
			// message at all.
			EXPECT_TRUE(log_.Lines().empty()) << ::testing::PrintToString(log_.Lines());

			// Shorter than the four bytes the reader skips: nothing at all.
			root_.Write("Bundle/Sprites/Test/spriteset.dat", "abc");
			// Three bytes end inside the part the reader skips, so even the count of definitions
			// is not read and the set comes out empty.
			EXPECT_TRUE(Load()->GetDefinitions().empty());
		}

		TEST_F(SpriteSetTest, UnknownAndSelfContainingDefinitionsAreLoggedAndSkipped)
		{
			Write(R"(<Definition Name="_root">
					<Instance Name="spook" Definition="ghost"/>
					<Instance Name="a1" Definition="a"/><Instance Name="a2" Definition="a"/>
				</Definition>
				<Definition Name="a">
					<Instance Name="b1" Definition="b"/><Instance Name="b2" Definition="b"/>
					<Instance Name="b3" Definition="b"/>
				</Definition>
				<Definition Name="b"><Instance Name="back" Definition="c"/></Definition>
				<Definition Name="c"><Instance Name="loop" Definition="b"/></Definition>
				<Definition Name="self"><Instance Name="mirror" Definition="self"/></Definition>)");
			const std::shared_ptr<SpriteSet> set = Load();
			const std::vector<std::string> problems = log_.Problems();
			// The definitions b and c show each other. The circle is cut at the link that closes
			// it, the instance loop in c, while the link from b to c stays. Each bad link is
			// reported once, although a shows b three times and the root shows a twice.
			EXPECT_EQ(problems,
				(std::vector<std::string>{
					"ERROR: Error when initializing SpriteSet, definition ghost not found. Referenced by spook\n",
					"ERROR: Error when initializing SpriteSet, definition b contains itself. Referenced by loop\n",
					"ERROR: Error when initializing SpriteSet, definition self contains itself. Referenced by mirror\n"}));

			const auto& definitions = set->GetDefinitions();
			EXPECT_EQ(set->GetRoot().definition, &definitions[0]);
			EXPECT_EQ(set->GetRoot().name, "_root");
			// The instance itself stays in the list with a null definition, so code walking the
			// instances must test for that.
			EXPECT_EQ(definitions[0].instances[0].definition, nullptr);
			EXPECT_EQ(definitions[3].instances[0].definition, nullptr);
			EXPECT_EQ(definitions[4].instances[0].definition, nullptr);
			// c has no resolved instance left, b shows one c, a three b, the root two a.
			EXPECT_EQ(definitions[3].descendantCount, 0);
			EXPECT_EQ(definitions[2].descendantCount, 1);
			// An instance counts itself and what is below it: b has 1, so a has 3 * (1 + 1) = 6,
			// and the root 2 * (1 + 6) = 14. The unresolved instances add nothing.
			EXPECT_EQ(definitions[1].descendantCount, 6);
			EXPECT_EQ(definitions[0].descendantCount, 14);
			EXPECT_EQ(definitions[4].descendantCount, 0);
			EXPECT_EQ(set->FindDefinition("b"), &definitions[2]);
			EXPECT_EQ(set->FindDefinition("nothing"), nullptr);
		}

		TEST_F(SpriteSetTest, HeaderTotalsThatDisagreeWithTheRecordsAreADamagedFile)
		{
			// Two instances and three keyframes in all, which are the true totals the cases below
			// contradict.
			const std::string definitions = R"(<Definition Name="leaf"/>
				<Definition Name="one">
					<Instance Name="x" Definition="leaf"><Keyframe/><Keyframe/></Instance>
					<Instance Name="y" Definition="leaf"><Keyframe/></Instance>
				</Definition>)";
			struct Case
			{
				const char* totals;
				const char* message;
				// With room for one instance the second definition keeps none of its two. When the
				// keyframes run out at y, both instances stay.
				std::uint32_t instances;  // kept of the second definition
			};
			// Totals below the truth are caught at the record that goes past them. Totals that are
			// too large show only at the end, when the records are counted, and by then everything
			// has been read.
			const Case cases[] = {
				{R"(InstanceTotal="1")", "more instances than the header's total of 1, in definition one", 0},
				{R"(KeyframeTotal="2")", "more keyframes than the header's total of 2, in instance y", 2},
				{R"(InstanceTotal="4294967295" KeyframeTotal="4294967295")",
					"the header counts 4294967295 instances and 4294967295 keyframes, the file holds 2 and 3", 2},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.totals);
				// The attribute replaces the total the writer would put into the header, while the
				// records stay correct.
				Write(definitions, std::string("FrameRate=\"10\" ") + c.totals);
				const std::shared_ptr<SpriteSet> set = Load();
				const std::vector<std::string> problems = log_.Problems();
				ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
				EXPECT_THAT(problems[0], HasSubstr("Damaged sprite set Sprites/Test/spriteset.dat: "));
				EXPECT_THAT(problems[0], HasSubstr(c.message));
				// Damage does not shorten the list of definitions: both are there in each case.
				ASSERT_EQ(set->GetDefinitions().size(), 2u);
				EXPECT_EQ(set->GetDefinitions()[1].instanceCount, c.instances);
			}
		}

		TEST_F(SpriteSetTest, ShapeWithOnePointValueIsFatal)
		{
			// One value cannot make a point, which needs x and y. Unlike the damage tested above,
			// this is thrown to the caller and not logged.
			Write(R"(<Definition Name="d"><Shape Name="bounds" Kind="3"><Keyframe/><Points>5</Points></Shape>
				</Definition>)");
			try
			{
				Load();
				// Reached only if Load returns, so a missing exception fails the test.
				ADD_FAILURE() << "no FatalError";
			}
			catch (const FatalError& error)
			{
				EXPECT_STREQ(error.what(), "Not enough SpriteShape data\n");
			}
		}

		TEST_F(SpriteSetTest, ExistsOnlyWithTheSpriteSetFile)
		{
			// The folder is there and holds an atlas list, which is not enough to make it a sprite
			// set.
			root_.Write("Bundle/Sprites/Test/atlas.lst", "atlases:\npage\n");
			Mount();
			EXPECT_FALSE(SpriteSet::Exists("Sprites/Test"));
			Write(R"(<Definition Name="d"/>)");
			Mount();
			EXPECT_TRUE(SpriteSet::Exists("Sprites/Test"));
		}

		TEST_F(SpriteSetTest, TreesTooDeepToBuildAreCutAtTheDefinitionThatExceedsThem)
		{
			// A chain of definitions, each showing the next, one level deeper
			// than sprites may nest.
			std::string chain;
			// The limit is 256 levels, so this makes 257 links: d0 shows d1 and so on, down to
			// d257.
			const int levels = SpriteSet::MaxTreeDepth + 1;
			for (int i = 0; i < levels; ++i)
				chain += "<Definition Name=\"d" + std::to_string(i) + "\"><Instance Name=\"i" + std::to_string(i) +
					"\" Definition=\"d" + std::to_string(i + 1) + "\"/></Definition>";
			// The last definition shows nothing. It has to exist, or the last link would be
			// reported as unknown and the log would hold two messages.
			chain += "<Definition Name=\"d" + std::to_string(levels) + "\"/>";
			Write(chain);
			const std::shared_ptr<SpriteSet> set = Load();
			ASSERT_EQ(log_.Problems().size(), 1u) << ::testing::PrintToString(log_.Problems());
			EXPECT_THAT(log_.Problems()[0], HasSubstr("definition d0 is too large (257 sprites, 257 levels)"));
			// The chain is cut at the top, at the link of the one definition that goes past the
			// limit, and everything below stays linked.
			EXPECT_EQ(set->GetDefinitions()[0].instances[0].definition, nullptr);
			EXPECT_EQ(set->GetDefinitions()[0].descendantCount, 0);
			// One level further down the tree has exactly 256 levels, which is still allowed.
			EXPECT_EQ(set->GetDefinitions()[1].descendantCount, 256);
		}

		TEST_F(SpriteSetTest, MutatedFilesNeverReadOutsideTheirBytes)
		{
			// Holds each kind of record, so that a change can hit instances, keyframes, labels of
			// both special kinds, shapes or the counts in front of them.
			const std::string valid = Write(R"(<Definition Name="_root" FrameCount="9">
					<Instance Name="a" Definition="part" LastFrame="8"><Keyframe Last="4"/><Keyframe First="5" Last="8"/>
					</Instance>
					<Instance Name="b" Definition="part" LastFrame="8"><Keyframe Last="8"/></Instance>
					<Label Frame="0" Name="intro"/><Label Frame="4" Name="sound:click"/>
					<Shape Name="bounds" Kind="3"><Keyframe Last="8"/><Points>0 0 4 4</Points></Shape>
				</Definition>
				<Definition Name="part" Image="img"><Label Frame="0" Name="bottom_screen"/></Definition>)");
			// The unchanged file must read as two definitions, since the count of whole files
			// below is measured against that.
			ASSERT_EQ(fuzz::ReadSpriteSet(reinterpret_cast<const std::uint8_t*>(valid.data()), valid.size()).definitions, 2u);

			test::ByteMutator mutate(20261215);
			int whole = 0;
			for (int run = 0; run < 3000; ++run)
			{
				// Each run starts again from the valid file. Changes that piled up would soon
				// leave nothing the reader gets far into.
				std::string bytes = valid;
				mutate.Mutate(bytes);
				// The result of a single run is not judged: a fatal error or fewer definitions is
				// a proper answer to damaged bytes.
				const fuzz::SpriteSetReadResult result =
					fuzz::ReadSpriteSet(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
				// The condition adds 1 for each run that read both definitions without a fatal
				// error. More than 300 of the 3000 runs must do so, or the test would mostly
				// exercise early exits.
				whole += !result.fatal && result.definitions == 2;
			}
			// Enough mutations leave both definitions in place to reach the runs.
			EXPECT_GT(whole, 300);
		}
	}
}
