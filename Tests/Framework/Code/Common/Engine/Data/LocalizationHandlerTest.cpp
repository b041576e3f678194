/*
 * Exercises loading, looking up and switching of language texts against small tab-separated files
 * written into a temporary bundle. A test writes its files, calls Start to define the languages,
 * mount the bundle and build the handler, then loads a language either directly or through the
 * worker. Texts are read back with Text, and messages through the captured log, which Start
 * empties. Results of a load arrive on a queue the caller names, so tests pump that queue to
 * receive them. Settings and environment variables feed the choice of language in SelectLanguage.
 */
#include "Common/Engine/Data/LocalizationHandler.h"

#include "Common/Definitions/LanguageDefinition.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Shared/Format.h"
#include "Common/Thread/Thread.h"
#include "Common/Thread/WorkQueues.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "Support/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vek::test
{
	namespace
	{
		// The language variables of the process, set for one test and put back.
		class LanguageEnvironment
		{
		public:
			static constexpr const char* Names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

			LanguageEnvironment()
			{
				for (const char* name : Names)
				{
					if (const char* value = std::getenv(name))
						saved_[name] = value;
					// Cleared for each test, so that a language set on the developer's machine
					// cannot steer SelectLanguage.
					unsetenv(name);
				}
			}
			~LanguageEnvironment()
			{
				// A name absent from saved_ was not set before, so it is removed again rather than
				// set to an empty text.
				for (const char* name : Names)
				{
					const auto found = saved_.find(name);
					if (found != saved_.end())
						setenv(name, found->second.c_str(), 1);
					else
						unsetenv(name);
				}
			}

		private:
			std::map<std::string, std::string> saved_;
		};

		// A handler over a bundle of the test's own, with its own language
		// table and settings, on the main thread of a program with its queues.
		class LocalizationHandlerTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				Thread::Init();
				WorkQueues::Create();
				using S = SettingsHandler;
				settings_.Register("Language.Custom", "", Variant(""), S::Persistent, S::Public);
				settings_.Register("Language.Fallback", "", Variant("en"), S::Persistent, S::Internal);
				SettingsHandler::SetInstance(&settings_);
			}

			void TearDown() override
			{
				// The handler goes first, while the queues and the settings instance still exist.
				// Destroying it here also matters because LanguageFileLines calls TearDown and
				// SetUp in the middle of a test.
				handler_.reset();
				WorkQueues::Destroy();
				SettingsHandler::SetInstance(nullptr);
				// The switches are static and would otherwise carry over into the next test.
				LocalizationHandler::LanguageLongestSwitch = false;
				LocalizationHandler::LanguageShortestSwitch = false;
			}

			void Write(const std::string& path, const std::string& content) { root_.Write("Bundle/" + path, content); }

			// Defines the languages (file base names), mounts what was written
			// and makes the handler.
			LocalizationHandler& Start(const std::vector<std::string>& languages = {"en"})
			{
				std::string records;
				for (const std::string& language : languages)
					records += "<Language><File>" + language + "</File></Language>";
				// Everything has to be on disk before Initialize, because the bundle's files are
				// listed when it is mounted.
				Write("Definitions/languages.xml", "<LanguageDefinitions>" + records + "</LanguageDefinitions>");
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				table_.Load("Definitions/languages.xml");
				handler_ = std::make_unique<LocalizationHandler>(table_);
				handler_->folder = "Language";
				// Drops the messages of mounting and of reading the table, so that tests compare
				// only what the handler reports.
				log_.Sink().Clear();
				return *handler_;
			}

			// Gives nullopt for an unknown key, so a test can tell it from a key whose text is
			// empty.
			std::optional<std::string> Text(const char* key)
			{
				std::string text;
				if (!handler_->TryGetString(key, text))
					return std::nullopt;
				return text;
			}

			static void Pump() { WorkQueues::GetMainThreadQueue()->Pump(); }

			LogCapture log_;
			TempFolder root_;
			SettingsHandler settings_;
			LanguageEnvironment environment_;
			DefinitionTable<LanguageDefinition> table_{
				"LanguageDefinitions", "Language", "File", "Definitions/languages.xml", 0};
			std::unique_ptr<LocalizationHandler> handler_;
		};

		TEST_F(LocalizationHandlerTest, LanguageFileLines)
		{
			struct Case
			{
				const char* what;
				std::string file;
				const char* key;
				std::optional<std::string> expected;
				std::vector<std::string> problems;
			};
			const std::string tokens = ": invalid number of tokens. Make sure there are exactly two tabs and 3 strings of text per line.\n";
			// A second line with a known key replaces its text once and silently, and a third is
			// refused: k goes from x to y, and z is reported. Row numbers start at 1 and count
			// skipped lines too: an empty line, a comment and another empty line are rows 1 to 3,
			// so the bad line after them is row 4.
			const Case cases[] = {
				{"key, text and note", "k\ttext\tnote\n", "k", "text", {}},
				{"runs of tabs are one separator", "k\t\t\ttext\r\n", "k", "text", {}},
				{"a note after two tabs becomes the text", "k\t\tnote", "k", "note", {}},
				{"trailing tab and spaces", "k\ttext\t  \n", "k", "text", {}},
				{"three texts for one key keep the second", "k\tx\nk\ty\nk\tz\n", "k", "y",
					{"ERROR: Bad line \"k\tz\", row 3: key already registered.\n"}},
				{"quoted text", "k\t\"say \"\"hi\"\"\\nnow\"tail", "k", "say \"hi\"\nnow", {}},
				{"empty quoted text", "k\t\"\"", "k", "", {}},
				{"lone quote field", "k\t\"", "k", "", {}},
				{"backslash before another letter stays", "k\ta\\tb", "k", "a\\tb", {}},
				{"stray quote", "k\ta\"b", "k", "a\"b",
					{"WARNING: Stray \" in \"a\"b\"; quotes must be in encapsulated strings and doubled\n"}},
				{"comment with tabs", "#k\tx\tnote\nk\ty", "k", "y", {}},
				{"spaces then # is no comment", "  # note\nk\tv", "k", "v", {"ERROR: Bad line \"  # note\", row 1" + tokens}},
				{"key and one tab", "k\t\n", "k", std::nullopt, {"ERROR: Bad line \"k\", row 1" + tokens}},
				{"four fields", "k\ta\tb\tc", "k", std::nullopt, {"ERROR: Bad line \"k\ta\tb\tc\", row 1" + tokens}},
				{"rows count empty and comment lines", "\n#c\r\n\r\nbad\n", "bad", std::nullopt,
					{"ERROR: Bad line \"bad\", row 4" + tokens}},
				{"a byte-order mark stays in the first key", "\xEF\xBB\xBFk\tv\n", "k", std::nullopt, {}},
				{"the marked key", "\xEF\xBB\xBFk\tv\n", "\xEF\xBB\xBFk", "v", {}},
			};
			for (const Case& c : cases)
			{
				// Each case needs a new handler: a second load of en on the same one would be
				// skipped as already current.
				TearDown();
				SetUp();
				Write("Language/en.csv", c.file);
				LocalizationHandler& handler = Start();
				ASSERT_TRUE(handler.LoadLanguage("en", {}, *WorkQueues::GetMainThreadQueue())) << c.what;
				EXPECT_EQ(Text(c.key), c.expected) << c.what;
				EXPECT_EQ(log_.Problems(), c.problems) << c.what;
			}
		}

		TEST_F(LocalizationHandlerTest, ExtraFilesReplaceTextsInByteOrderOfTheirPaths)
		{
			Write("Language/en.csv", "k\t1\nmain\tm\n");
			Write("Language/en_b.csv", "k\t3\n");
			// Capital B sorts before small a and b in byte order, so this file comes first. Its
			// first line turns k from 1 into 2, its second is refused as a repeat within one file,
			// and en_b.csv then sets k to 3.
			Write("Language/en_B.csv", "k\t2\nk\t2b\n");
			Write("Language/en_a.csv", "");
			Write("Language/de_x.csv", "k\tother\n");
			LocalizationHandler& handler = Start();
			ASSERT_TRUE(handler.LoadLanguage("en", {}, *WorkQueues::GetMainThreadQueue()));
			// en_B, then en_a (empty), then en_b: each file replaces a key once.
			EXPECT_EQ(Text("k"), "3");
			EXPECT_EQ(Text("main"), "m");
			EXPECT_EQ(log_.Problems(), (std::vector<std::string>{"ERROR: Bad line \"k\t2b\", row 2: key already registered.\n",
										   "ERROR: Language/en_a.csv has no data\n"}));
		}

		TEST_F(LocalizationHandlerTest, MissingMainFileStillLoadsTheExtraFiles)
		{
			Write("Language/en_menus.csv", "k\tv\n");
			LocalizationHandler& handler = Start();
			// A main file that is not there is reported as an error, yet the load still succeeds
			// with the extra file's text.
			EXPECT_TRUE(handler.LoadLanguage("en", {}, *WorkQueues::GetMainThreadQueue()));
			EXPECT_EQ(handler.GetLanguage(), "en");
			EXPECT_EQ(Text("k"), "v");
			EXPECT_EQ(log_.Problems(), (std::vector<std::string>{"ERROR: Language/en.csv has no data\n"}));
		}

		TEST_F(LocalizationHandlerTest, LookupsBeforeAnyLoadGiveThePlaceholder)
		{
			LocalizationHandler& handler = Start();
			EXPECT_EQ(handler.GetString("title"), "!MISSING LINE!");
			EXPECT_EQ(log_.Problems(), (std::vector<std::string>{"WARNING: Missing line \"title\"!\n"}));
			EXPECT_EQ(handler.GetLanguage(), "");
			EXPECT_TRUE(handler.UsesSpaceWordWrap());
		}

		TEST_F(LocalizationHandlerTest, FormatsReadTheirLinesThroughTheHandler)
		{
			Write("Language/en.csv", "greeting\tHello %1%!\n");
			LocalizationHandler& handler = Start();
			handler.LoadLanguage("en", {}, *WorkQueues::GetMainThreadQueue());
			// A live handler is registered as the source for Format::FromLine and is withdrawn
			// when destroyed, so no dangling pointer is left.
			EXPECT_EQ(GetLineLookup(), &handler);
			EXPECT_EQ((Format::FromLine("greeting") % "you").str(), "Hello you!");
			handler_.reset();
			EXPECT_EQ(GetLineLookup(), nullptr);
		}

		TEST_F(LocalizationHandlerTest, RegionFallsBackToTheLanguageFamily)
		{
			Write("Language/pt.csv", "k\tv\n");
			LocalizationHandler& handler = Start({"pt", "pt-BR"});
			EXPECT_TRUE(handler.LoadLanguage("pt-BR", {}, *WorkQueues::GetMainThreadQueue()));
			EXPECT_EQ(handler.GetLanguage(), "pt");
			const std::vector<std::string> lines = log_.Lines();
			// Gives the line's index, or the number of lines when it is absent. The last check
			// below rules out the absent case for the success line, and the two before it then do
			// so for the others.
			const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
			EXPECT_LT(at("INFO: - Failure.\n"), at("INFO: Try language family: pt\n")) << ::testing::PrintToString(lines);
			EXPECT_LT(at("INFO: Try language family: pt\n"), at("INFO: - Success (uses space word wrap? 1)\n"));
			EXPECT_LT(at("INFO: - Success (uses space word wrap? 1)\n"), static_cast<std::ptrdiff_t>(lines.size()));
		}

		TEST_F(LocalizationHandlerTest, TheCurrentLanguageIsNotLoadedAgain)
		{
			Write("Language/en.csv", "k\tv\n");
			LocalizationHandler& handler = Start();
			int fired = 0;
			EventConnection connection = handler.languageChanged.Connect([&] { ++fired; });
			ASSERT_TRUE(handler.LoadLanguage("en", {}, *WorkQueues::GetMainThreadQueue()));
			EXPECT_EQ(fired, 1);
			// The file changes on disk after the load, so a second reading would show up as the
			// new text.
			Write("Language/en.csv", "k\tchanged\n");
			std::vector<bool> results;
			PumpedWorkQueue results_queue;
			EXPECT_TRUE(handler.LoadLanguage("en", [&](bool loaded) { results.push_back(loaded); }, results_queue));
			EXPECT_TRUE(results.empty()) << "queued, not called";
			results_queue.Pump();
			EXPECT_EQ(results, std::vector<bool>{true});
			EXPECT_EQ(fired, 1);
			EXPECT_EQ(Text("k"), "v");
			EXPECT_TRUE(log_.Contains("INFO: Language already set: \"en\""));
		}

		TEST_F(LocalizationHandlerTest, FailedLoadKeepsTheLinesAndReportsFalse)
		{
			Write("Language/en.csv", "k\tv\n");
			LocalizationHandler& handler = Start({"en", "fr"});
			handler.LoadLanguage("en", {}, *WorkQueues::GetMainThreadQueue());
			std::vector<bool> results;
			PumpedWorkQueue results_queue;
			// fr is defined in the table but has no file; the failed try must not disturb the
			// texts already in use.
			EXPECT_FALSE(handler.LoadLanguage("fr", [&](bool loaded) { results.push_back(loaded); }, results_queue));
			results_queue.Pump();
			EXPECT_EQ(results, std::vector<bool>{false});
			EXPECT_EQ(handler.GetLanguage(), "en");
			EXPECT_EQ(Text("k"), "v");
		}

		TEST_F(LocalizationHandlerTest, LanguagesWithoutSpacesBreakAnywhere)
		{
			// zh-Hans and zh-Hant differ although they share a family, so the full name decides,
			// not the part before the hyphen.
			const struct
			{
				const char* language;
				bool spaces;
			} cases[] = {{"ja", false}, {"zh-Hans", false}, {"zh-Hant", true}, {"en", true}, {"de", true}};
			for (const auto& c : cases)
				Write(std::string("Language/") + c.language + ".csv", "k\tv\n");
			// Only en is defined here, yet the loads below succeed: LoadLanguage goes by the file
			// name, not by the language table.
			LocalizationHandler& handler = Start();
			for (const auto& c : cases)
			{
				ASSERT_TRUE(handler.LoadLanguage(c.language, {}, *WorkQueues::GetMainThreadQueue()));
				EXPECT_EQ(handler.UsesSpaceWordWrap(), c.spaces) << c.language;
			}
		}

		TEST_F(LocalizationHandlerTest, SwitchLoadsOnTheWorkerAndAppliesOnTheMainThread)
		{
			Write("Language/en.csv", "k\tenglish\n");
			Write("Language/ja.csv", "k\tnihongo\n");
			LocalizationHandler& handler = Start({"en", "ja"});
			handler.LoadLanguage("en", {}, *WorkQueues::GetMainThreadQueue());

			std::vector<std::thread::id> changedOn;
			EventConnection connection = handler.languageChanged.Connect([&] { changedOn.push_back(std::this_thread::get_id()); });
			PumpedWorkQueue results_queue;
			std::vector<bool> results;
			handler.SetRequestedLanguage("ja");
			handler.LoadLanguageAsync([&](bool loaded) { results.push_back(loaded); }, results_queue);

			// The worker hands the exchange to the main thread, which makes the
			// new lines current only when it pumps.
			ASSERT_TRUE(WaitUntil([] { return WorkQueues::GetMainThreadQueue()->HasPendingWork(); }));
			// Between the worker's reading and the pump the old language stays in use, so a reader
			// on this thread does not see the new name with the old texts.
			EXPECT_EQ(handler.GetLanguage(), "en");
			EXPECT_EQ(Text("k"), "english");
			Pump();
			EXPECT_EQ(handler.GetLanguage(), "ja");
			EXPECT_FALSE(handler.UsesSpaceWordWrap());
			EXPECT_EQ(Text("k"), "nihongo");
			EXPECT_EQ(changedOn, std::vector<std::thread::id>{std::this_thread::get_id()});
			EXPECT_TRUE(results.empty());
			// Pumping the main queue applies the change but only posts the result, which waits for
			// the caller's own queue.
			results_queue.Pump();
			EXPECT_EQ(results, std::vector<bool>{true});
		}

		TEST_F(LocalizationHandlerTest, SelectionTriesCustomThenUserThenFallback)
		{
			Write("Language/en.csv", "k\tenglish\n");
			Write("Language/de.csv", "k\tdeutsch\n");
			Write("Language/fr.csv", "k\tfrancais\n");

			struct Case
			{
				const char* what;
				const char* custom;
				const char* lang;
				const char* expected;
				const char* warning;
			};
			// Region and encoding are cut off the user's language: de_AT.UTF-8 has no entry of its
			// own and ends at de. sv_SE matches nothing in the table and the locale C names no
			// language, so both end at the fallback en.
			const Case cases[] = {
				{"custom", "fr", "de_DE.UTF-8", "fr", nullptr},
				{"unknown custom", "xx", "de_DE.UTF-8", "de",
					"WARNING: Custom language not in language definition, using default instead. Language.Custom=xx\n"},
				{"user language family", "", "de_AT.UTF-8", "de", nullptr},
				{"undefined user language", "", "sv_SE", "en", nullptr},
				{"no user language", "", "C", "en", nullptr},
			};
			for (const Case& c : cases)
			{
				settings_.Set("Language.Custom", Variant(c.custom));
				setenv("LANG", c.lang, 1);
				LocalizationHandler& handler = Start({"en", "de", "fr"});
				handler.SelectLanguage();
				EXPECT_EQ(handler.GetLanguage(), c.expected) << c.what;
				if (c.warning)
					EXPECT_EQ(log_.Problems(), std::vector<std::string>{c.warning}) << c.what;
				else
					EXPECT_TRUE(log_.Problems().empty()) << c.what << ::testing::PrintToString(log_.Problems());
			}
		}

		TEST_F(LocalizationHandlerTest, NothingToLoadIsFatal)
		{
			struct Case
			{
				const char* fallback;
				const char* warning;
			};
			// The plain en passes the name check but has no file in the language folder, so it
			// fails without a warning of its own. The other names hold a path separator and are
			// ignored, even though files wait at two of those places.
			const Case cases[] = {
				{"en", nullptr},
				{"../Definitions/en", "WARNING: Language.Fallback is not a plain language name, ignored: ../Definitions/en\n"},
				{"/tmp/en", "WARNING: Language.Fallback is not a plain language name, ignored: /tmp/en\n"},
				{"Sub\\en", "WARNING: Language.Fallback is not a plain language name, ignored: Sub\\en\n"},
			};
			// Files that only a path out of the language folder would reach.
			Write("Definitions/en.csv", "k\tv\n");
			Write("Language/Sub/en.csv", "k\tv\n");
			for (const Case& c : cases)
			{
				settings_.Set("Language.Fallback", Variant(c.fallback));
				// de is defined but has no file either, so the user's language cannot rescue the
				// selection.
				setenv("LANG", "de_DE", 1);
				LocalizationHandler& handler = Start({"en", "de"});
				try
				{
					handler.SelectLanguage();
					ADD_FAILURE() << c.fallback << ": no FatalError";
				}
				catch (const FatalError& error)
				{
					EXPECT_STREQ(error.what(), "Default language file not present.\n") << c.fallback;
				}
				EXPECT_EQ(handler.GetLanguage(), "") << c.fallback;
				if (c.warning)
				{
					EXPECT_EQ(log_.CountContaining(c.warning), 1u) << c.fallback << ::testing::PrintToString(log_.Lines());
				}
			}
		}

		TEST_F(LocalizationHandlerTest, DebugSwitchesMergeEveryLanguageByLength)
		{
			// Lengths are counted in code points: for k, medium has 6, the German text 12 and the
			// Japanese 2. Counted in bytes the Japanese text would have 6 and tie with medium, so
			// the shortest-text check below tells the two ways apart.
			Write("Language/en.csv", "k\tmedium\nshort\tab\n");
			Write("Language/de.csv", "k\tlongest text\nshort\t\"\"\n");
			Write("Language/ja.csv", "k\t\xE6\x97\xA5\xE6\x9C\xAC\n");  // two code points in six bytes
			LocalizationHandler& handler = Start({"en", "de", "ja"});
			LocalizationHandler::LanguageLongestSwitch = true;
			ASSERT_TRUE(handler.LoadLanguage("en", {}, *WorkQueues::GetMainThreadQueue()));
			EXPECT_EQ(Text("k"), "longest text");
			EXPECT_EQ(Text("short"), "ab");

			LocalizationHandler::LanguageLongestSwitch = false;
			LocalizationHandler::LanguageShortestSwitch = true;
			// Another name is needed here, because en is current and would not be loaded again.
			ASSERT_TRUE(handler.LoadLanguage("de", {}, *WorkQueues::GetMainThreadQueue()));
			EXPECT_EQ(handler.GetLanguage(), "de");
			EXPECT_EQ(Text("k"), "\xE6\x97\xA5\xE6\x9C\xAC");
			EXPECT_EQ(Text("short"), "ab") << "an empty text never wins";
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}
	}
}
