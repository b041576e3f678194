/*
 * Writes small textures.xml files into a temporary bundle, loads them through TextureDefinitions
 * and checks which rule a texture name finds, what the attributes turn into, and how a broken file
 * fails. Each load goes the same way: the file is written, FileHandler is initialized over the
 * folder, then Load reads the rules that Find and Count answer from. The rules and
 * DefaultTextureSampling are global state, so the fixture resets both after each test. A captured
 * log lets the tests check warnings along with the parsed values.
 */
#include "Common/Graphics/TextureDefinition.h"

#include "Posix/Engine/FileHandler.h"

#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class TextureDefinitionTest : public ::testing::Test
		{
		protected:
			// Both resets matter because the state outlives the fixture object: a rule or a
			// changed default left behind would leak into the next test in the same process.
			void TearDown() override
			{
				TextureDefinitions::Clear();
				DefaultTextureSampling = TextureSampling();
			}

			void LoadFile(const std::string& content)
			{
				root_.Write("Bundle/Definitions/textures.xml", content);
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				TextureDefinitions::Load();
			}

			void LoadRules(const std::string& elements)
			{
				LoadFile("<TextureDefinitions>" + elements + "</TextureDefinitions>");
			}

			// The patterns go into the XML as they are, without escaping, so a pattern with a
			// quote, an ampersand or a less-than sign would break the file rather than test the
			// matching.
			void LoadPatterns(const std::vector<std::string>& patterns)
			{
				std::string elements;
				for (const std::string& pattern : patterns)
					elements += "<Rule Pattern=\"" + pattern + "\" />";
				LoadRules(elements);
			}

			// The one rule of a file with that rule alone.
			const TextureDefinition& LoadOne(const std::string& attributes)
			{
				// Drops the entries of earlier loads, so that a caller looking at the log
				// afterwards sees only what this load wrote.
				log_.Sink().Clear();
				LoadRules("<Rule Pattern=\"x\" " + attributes + " />");
				const TextureDefinition* rule = TextureDefinitions::Find("x", 1);
				// A fatal ASSERT can't be used in a function that returns a value, so a missing
				// rule is thrown instead, which GoogleTest reports as a failed test. The caller
				// gets a reference to the stored rule, not a copy, and should be done with it
				// before the next load.
				if (rule == nullptr)
					throw std::runtime_error("the rule is missing");
				return *rule;
			}

			test::LogCapture log_;
			test::TempFolder root_;
		};

		// A trailing star makes a pattern a prefix; without it the whole name has to match. With
		// "ab*" and "abc", the name "abcd" finds "ab*", since the longer "abc" is exact and does
		// not cover it, while "abc" itself finds the exact rule.
		TEST_F(TextureDefinitionTest, LongestMatchingPrefixWinsAndExactPatternsMatchOnlyTheirName)
		{
			struct Case
			{
				std::vector<std::string> patterns;
				std::string name;
				const char* expected;  // the pattern of the rule found, or null
			};
			const Case cases[] = {
				{{"*", "Menus/*", "Menus/Title/logo"}, "Menus/Title/logo", "Menus/Title/logo"},
				{{"*", "Menus/*", "Menus/Title/logo"}, "Menus/Title/logo2", "Menus/*"},
				{{"*", "Menus/*", "Menus/Title/logo"}, "Menus/Other/x", "Menus/*"},
				{{"*", "Menus/*", "Menus/Title/logo"}, "Fonts/a", "*"},
				{{"*", "Menus/*", "Menus/Title/logo"}, "", "*"},
				// The file's order does not matter, only the length of the prefix.
				{{"Menus/Title/logo", "Menus/*", "*"}, "Menus/Title/logo", "Menus/Title/logo"},
				{{"ab*", "abc"}, "abcd", "ab*"},
				{{"ab*", "abc"}, "abc", "abc"},
				{{"ab*", "abc"}, "ab", "ab*"},
				{{"ab*", "abc"}, "a", nullptr},
				{{"Menus/*"}, "Menus", nullptr},
				{{"Menus/*"}, "Menus/", "Menus/*"},
				{{"Menus/*"}, "menus/x", nullptr},
				// A star inside a pattern is an ordinary character.
				{{"a*b"}, "a*b", "a*b"},
				{{"a*b"}, "axb", nullptr},
				// Prefixes of different lengths side by side.
				{{"UI/*", "UI/Big/*", "Fonts/*", "F/*"}, "UI/Big/x", "UI/Big/*"},
				{{"UI/*", "UI/Big/*", "Fonts/*", "F/*"}, "UI/Bi", "UI/*"},
				{{"UI/*", "UI/Big/*", "Fonts/*", "F/*"}, "Fonts/a", "Fonts/*"},
				{{"UI/*", "UI/Big/*", "Fonts/*", "F/*"}, "F/a", "F/*"},
				// Of two rules with one prefix the first in the file stands.
				{{"abc*", "abc"}, "abc", "abc*"},
				{{"abc*", "abc"}, "abcd", "abc*"},
				{{"abc", "abc*"}, "abc", "abc"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name + " with " + std::to_string(c.patterns.size()) + " rules, first " + c.patterns[0]);
				LoadPatterns(c.patterns);
				// Rules that share a prefix are still counted one by one: "abc*" and "abc" give 2,
				// although only the first of them can be found.
				EXPECT_EQ(TextureDefinitions::Count(), c.patterns.size());
				const TextureDefinition* rule = TextureDefinitions::Find(c.name.data(), c.name.size());
				if (c.expected == nullptr)
				{
					// The message is evaluated only when the check fails, that is when rule is not
					// null, so the dereference is never reached with a null pointer.
					EXPECT_EQ(rule, nullptr) << rule->pattern;
					continue;
				}
				// Has to be the fatal form, because the next line dereferences the pointer. A
				// failure here ends the whole test, not just this case.
				ASSERT_NE(rule, nullptr);
				EXPECT_EQ(rule->pattern, c.expected);
			}
		}

		// An Override element with its Platform is accepted but is not a rule. With no rules
		// loaded, a lookup gives null even for the empty name, which a "*" rule would have
		// matched.
		TEST_F(TextureDefinitionTest, FileWithoutRulesMatchesNothing)
		{
			LoadRules("<Override Platform=\"any\" />");
			EXPECT_EQ(TextureDefinitions::Count(), 0u);
			EXPECT_EQ(TextureDefinitions::Find("a", 1), nullptr);
			EXPECT_EQ(TextureDefinitions::Find("", 0), nullptr);
		}

		// Wrap sets both axes and WrapU or WrapV then replaces its own axis, so "repeat" with
		// WrapV "clamp" gives 1 and 0. An unknown wrap mode warns and leaves its axis at 0, while
		// an unknown VRamPref or an Atlas value such as "yes" is passed over silently. Ratios take
		// several separators: " 3 , 4 " is 3 / 4 = 0.75, and in "1 -2" the space separates and the
		// minus belongs to the divisor, giving -0.5.
		TEST_F(TextureDefinitionTest, AttributesSetSamplingScalesAndFlags)
		{
			struct Case
			{
				std::string attributes;
				std::int32_t filter;
				std::int32_t repeatU;
				std::int32_t repeatV;
				std::uint32_t flags;
				bool atlas;
				float scale;
				float atlasScale;
				const char* warning;  // the one problem logged, or null
			};
			const Case cases[] = {
				{"", 1, 0, 0, 0, false, 1.0f, 1.0f, nullptr},
				{"Atlas=\"1\" Wrap=\"repeat\"", 1, 0, 0, 0, true, 1.0f, 1.0f, nullptr},
				// The wrap attributes are not read for an atlas rule at all.
				{"Atlas=\"true\" Wrap=\"mirror\"", 1, 0, 0, 0, true, 1.0f, 1.0f, nullptr},
				{"Atlas=\"yes\"", 1, 0, 0, 0, false, 1.0f, 1.0f, nullptr},
				{"Wrap=\"repeat\" WrapV=\"clamp\"", 1, 1, 0, 0, false, 1.0f, 1.0f, nullptr},
				{"WrapU=\"repeat\"", 1, 1, 0, 0, false, 1.0f, 1.0f, nullptr},
				{"Wrap=\"repeat\" WrapU=\"mirror\"", 1, 0, 1, 0, false, 1.0f, 1.0f, "WARNING: Invalid wrap mode mirror\n"},
				{"Wrap=\"Repeat\"", 1, 0, 0, 0, false, 1.0f, 1.0f, "WARNING: Invalid wrap mode Repeat\n"},
				{"TexFilter=\"nearest\"", 0, 0, 0, 0, false, 1.0f, 1.0f, nullptr},
				{"TexFilter=\"linear\"", 1, 0, 0, 0, false, 1.0f, 1.0f, nullptr},
				{"TexFilter=\"Nearest\"", 1, 0, 0, 0, false, 1.0f, 1.0f, "WARNING: Invalid texture sampling Nearest\n"},
				{"UseVRam=\"1\" MT=\"T\"", 1, 0, 0, 8 | 256, false, 1.0f, 1.0f, nullptr},
				{"UseVRam=\"0\" MT=\"false\"", 1, 0, 0, 0, false, 1.0f, 1.0f, nullptr},
				{"VRamPref=\"A\"", 1, 0, 0, 32, false, 1.0f, 1.0f, nullptr},
				{"VRamPref=\"B\"", 1, 0, 0, 64, false, 1.0f, 1.0f, nullptr},
				{"VRamPref=\"C\"", 1, 0, 0, 0, false, 1.0f, 1.0f, nullptr},
				{"VRamPref=\"a\"", 1, 0, 0, 0, false, 1.0f, 1.0f, nullptr},
				{"Scale=\"2:1\"", 1, 0, 0, 0, false, 2.0f, 1.0f, nullptr},
				{"Scale=\"1:2\"", 1, 0, 0, 0, false, 0.5f, 1.0f, nullptr},
				{"Scale=\" 3 , 4 \"", 1, 0, 0, 0, false, 0.75f, 1.0f, nullptr},
				{"Scale=\"2\"", 1, 0, 0, 0, false, 2.0f, 1.0f, nullptr},
				{"Scale=\"2:0\"", 1, 0, 0, 0, false, 2.0f, 1.0f, nullptr},
				{"Scale=\"1 -2\"", 1, 0, 0, 0, false, -0.5f, 1.0f, nullptr},
				{"AtlasScale=\"1/2\"", 1, 0, 0, 0, false, 1.0f, 0.5f, nullptr},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.attributes);
				const TextureDefinition& rule = LoadOne(c.attributes);
				EXPECT_EQ(rule.sampling.filter, c.filter);
				EXPECT_EQ(rule.sampling.repeatU, c.repeatU);
				EXPECT_EQ(rule.sampling.repeatV, c.repeatV);
				EXPECT_EQ(rule.flags, c.flags);
				EXPECT_EQ(rule.atlas, c.atlas);
				EXPECT_FLOAT_EQ(rule.scale, c.scale);
				EXPECT_FLOAT_EQ(rule.atlasScale, c.atlasScale);
				// The whole list is compared, so a second, unexpected warning fails the case just
				// as a missing one does.
				if (c.warning == nullptr)
					EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
				else
					EXPECT_EQ(log_.Problems(), std::vector<std::string>{c.warning});
			}
		}

		TEST_F(TextureDefinitionTest, RulesAndTheDefaultRuleCarryTheDefaultSamplingOfTheirMaking)
		{
			// Set before the load, because a rule takes its copy of the defaults when it is made.
			// These three fields have no attribute in the rule below, so they can only come from
			// here.
			DefaultTextureSampling.mipmaps = 2;
			DefaultTextureSampling.lodBias = -0.5f;
			DefaultTextureSampling.maxLod = 1.0f;
			const TextureDefinition& rule = LoadOne("TexFilter=\"nearest\" Wrap=\"repeat\"");
			EXPECT_EQ(rule.sampling.mipmaps, 2);
			EXPECT_FLOAT_EQ(rule.sampling.lodBias, -0.5f);
			EXPECT_FLOAT_EQ(rule.sampling.maxLod, 1.0f);
			// A pattern without a star is its own prefix and is marked exact.
			EXPECT_EQ(rule.pattern, "x");
			EXPECT_EQ(rule.prefix, "x");
			EXPECT_TRUE(rule.exact);

			// Made directly, without a file, yet it starts from the same defaults. Its filter is
			// still 1, which shows that "nearest" on the loaded rule did not write back into the
			// shared default.
			const TextureDefinition defaultRule;
			EXPECT_EQ(defaultRule.sampling.mipmaps, 2);
			EXPECT_EQ(defaultRule.sampling.filter, 1);
			EXPECT_TRUE(defaultRule.pattern.empty());
			EXPECT_FALSE(defaultRule.exact);
			EXPECT_FALSE(defaultRule.atlas);
			EXPECT_EQ(defaultRule.flags, 0u);

			// A later change reaches only rules made after it.
			DefaultTextureSampling.mipmaps = 1;
			EXPECT_EQ(rule.sampling.mipmaps, 2);
		}

		// Covers malformed XML, a missing attribute on each element kind and a missing file. Each
		// must both throw FatalError and log an error with the same text.
		TEST_F(TextureDefinitionTest, BrokenFileLogsTheReasonAndEndsStartUp)
		{
			struct Case
			{
				std::optional<std::string> content;  // none: no file
				// Only the start of the reason; the message may go on after it, so the checks
				// below compare beginnings.
				const char* reason;
			};
			const Case cases[] = {
				{"<TextureDefinitions><Rule Pattern=\"*\"></TextureDefinitions>", "Could not parse 'Definitions/textures.xml'"},
				{"<TextureDefinitions><Rule Atlas=\"1\" /></TextureDefinitions>",
					"Missing attribute: /TextureDefinitions/Rule/@Pattern"},
				{"<TextureDefinitions><Rule Pattern=\"*\" /><Override /></TextureDefinitions>",
					"Missing attribute: /TextureDefinitions/Override/@Platform"},
				{std::nullopt, "Could not read file Definitions/textures.xml"},
			};
			const std::string prefix = "Could not load TextureDefinitions from file Definition/textures.xml, reason: ";
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.reason);
				// A folder per case, so that the last case, which writes no definitions, cannot
				// pick up the file of the case before it.
				test::TempFolder root;
				if (c.content)
					root.Write("Bundle/Definitions/textures.xml", *c.content);
				// Makes the Bundle folder exist in every case, so that in the last one the
				// definitions file alone is missing.
				root.Write("Bundle/Other/file.txt", "");
				FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
				log_.Sink().Clear();

				// Stays empty if Load does not throw, and then fails the comparison with the
				// expected prefix, so no separate check for the exception is needed.
				std::string fatal;
				try
				{
					TextureDefinitions::Load();
				}
				catch (const FatalError& error)
				{
					fatal = error.what();
				}
				// Searching backwards from position 0 can match only at the start, which makes
				// this a "starts with" test.
				EXPECT_EQ(fatal.rfind(prefix + c.reason, 0), 0u) << fatal;
				bool errorLogged = false;
				for (const auto& entry : log_.Sink().Entries())
				{
					if (entry.level == LogHandler::LevelError && entry.line.rfind("ERROR: " + prefix + c.reason, 0) == 0)
						errorLogged = true;
				}
				EXPECT_TRUE(errorLogged);
				// A failed load leaves no partial result: in the third case a valid "*" rule comes
				// before the broken Override, and it must not be found either.
				EXPECT_EQ(TextureDefinitions::Count(), 0u);
				EXPECT_EQ(TextureDefinitions::Find("a", 1), nullptr);
			}
		}

		// A zero or absent divisor is left out instead of dividing, so "3:0" is 3 and "1:0.0"
		// stays finite. Exponents are read too: "1.5e1:3" is 15 / 3 = 5.
		TEST(TextureRatioTest, LoneNumberOrZeroDivisorStandsForItself)
		{
			EXPECT_FLOAT_EQ(ParseTextureRatio("2"), 2.0f);
			EXPECT_FLOAT_EQ(ParseTextureRatio("2:"), 2.0f);
			EXPECT_FLOAT_EQ(ParseTextureRatio("3:0"), 3.0f);
			EXPECT_FLOAT_EQ(ParseTextureRatio(""), 0.0f);
			EXPECT_FLOAT_EQ(ParseTextureRatio("1.5e1:3"), 5.0f);
			EXPECT_TRUE(std::isfinite(ParseTextureRatio("1:0.0")));
		}
	}
}
