/*
 * Checks how language records take values from their template and how child elements are matched
 * by name. Load writes the given records to a temporary bundle and fills the fixture's own table,
 * and Get then looks a language up by its File value.
 */
#include "Common/Definitions/LanguageDefinition.h"

#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		class LanguageDefinitionTest : public ::testing::Test
		{
		protected:
			// Call before Get: it writes the file, points FileHandler at the temporary folder and
			// only then loads.
			const DefinitionTable<LanguageDefinition>& Load(const std::string& records)
			{
				root_.Write("Bundle/Definitions/languages.xml", "<LanguageDefinitions>" + records + "</LanguageDefinitions>");
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				table_.Load("Definitions/languages.xml");
				return table_;
			}

			const LanguageDefinition& Get(const char* name) { return table_.Get(InternString(name)); }

			test::LogCapture log_;
			test::TempFolder root_;
			// The key is "File" without an @, so a record is named by its child element and not by
			// an attribute.
			DefinitionTable<LanguageDefinition> table_{
				"LanguageDefinitions", "Language", "File", "Definitions/languages.xml", 0};
		};

		// The record that the tests build on. It has to stand before the records that refer to
		// "en".
		constexpr const char* BaseLanguage = R"(
			<Language>
				<File>en</File>
				<LocalizedNameId>language_en</LocalizedNameId>
				<LocalizedDescriptionId>language_en_description</LocalizedDescriptionId>
				<FlagImage>UI/Flags/en</FlagImage>
			</Language>)";

		TEST_F(LanguageDefinitionTest, TemplateGivesWhatTheChildLeavesOut)
		{
			// British replaces the name and inherits the rest. American gives two empty elements,
			// which are treated differently for a key and an image.
			Load(std::string(BaseLanguage) + R"(
				<Language Template="en"><File>en-GB</File><LocalizedNameId>language_en_gb</LocalizedNameId></Language>
				<Language Template="en"><File>en-US</File><LocalizedNameId/><FlagImage></FlagImage></Language>)");

			const LanguageDefinition& british = Get("en-GB");
			EXPECT_EQ(british.File, "en-GB");
			EXPECT_STREQ(british.LocalizedNameId.c_str(), "language_en_gb");
			EXPECT_STREQ(british.LocalizedDescriptionId.c_str(), "language_en_description");
			EXPECT_EQ(british.FlagImage, "UI/Flags/en");

			// An empty key element clears the key; an empty image keeps the template's.
			const LanguageDefinition& american = Get("en-US");
			EXPECT_STREQ(american.LocalizedNameId.c_str(), "");
			EXPECT_EQ(american.FlagImage, "UI/Flags/en");
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}

		TEST_F(LanguageDefinitionTest, ElementNamesMatchCaseSensitively)
		{
			// Had the lowercase elements been accepted, File would read "de" and the flag
			// "UI/Flags/de".
			Load(std::string(BaseLanguage) + R"(
				<Language Override="true"><File>en</File><file>de</file><flagimage>UI/Flags/de</flagimage></Language>)");
			const LanguageDefinition& english = Get("en");
			EXPECT_EQ(english.File, "en");
			EXPECT_EQ(english.FlagImage, "UI/Flags/en");
		}
	}
}
