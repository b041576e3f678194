/*
 * Loads the shipped bundle's language table and then, for each language in it, the text file it
 * names, on the calling thread. After a load the handler must report that file's name and hold a
 * name and a description text for all the languages of the table. A log capture runs from the
 * start, so a problem reported anywhere on the way fails the test at the end.
 */
#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace vek
{
	namespace
	{
		// Every language of the bundle loads cleanly and names itself and every
		// other language.
		TEST(BundleLanguages, EveryDefinedLanguageLoadsItsNames)
		{
			test::LogCapture log;
			test::TempFolder save;
			Thread::Init();
			WorkQueues::Create();
			FileHandler::Initialize(VEK_BUNDLE_DIR, save.String());
			DefinitionTable<LanguageDefinition> languages("LanguageDefinitions", "Language", "File",
				"Definitions/languages.xml", 0);
			languages.Load("Definitions/languages.xml");
			ASSERT_GE(languages.Size(), 2u);
			ASSERT_NE(languages.Find(InternString("en")), nullptr);

			bool oneWithoutSpaces = false;
			{
				// The handler lives in its own block so that it is gone before WorkQueues::Destroy
				// takes away the main-thread queue it was given.
				LocalizationHandler handler(languages);
				handler.folder = "Language";
				for (const LanguageDefinition& language : languages)
				{
					ASSERT_TRUE(handler.LoadLanguage(language.File, {}, *WorkQueues::GetMainThreadQueue())) << language.File;
					EXPECT_EQ(handler.GetLanguage(), language.File);
					oneWithoutSpaces = oneWithoutSpaces || !handler.UsesSpaceWordWrap();
					std::string text;
					for (const LanguageDefinition& named : languages)
					{
						EXPECT_TRUE(handler.TryGetString(named.LocalizedNameId.c_str(), text)) << language.File;
						EXPECT_TRUE(handler.TryGetString(named.LocalizedDescriptionId.c_str(), text)) << language.File;
					}
				}
			}
			EXPECT_TRUE(oneWithoutSpaces) << "a language that breaks lines anywhere";
			EXPECT_TRUE(log.Problems().empty()) << ::testing::PrintToString(log.Problems());
			WorkQueues::Destroy();
		}
	}
}
