/*
 * Checks how a user's settings file is chosen, upgraded, parsed, edited and saved against the
 * default settings a program ships with. Tests write files into a temporary folder, point
 * FileHandler at its Bundle and Save subfolders, then compare the lines held in memory, the log
 * and the bytes on disk. FileHandler's two paths are shared state that outlives a test, so a test
 * mounts its own folders before it loads anything. The expectations lean on two asymmetries:
 * defaults end in an empty line that a saved copy loses when read back, and saving joins lines
 * with CRLF whatever the source used.
 */
#include "Common/Engine/ConfigFile.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;

		struct BundleFile
		{
			// Relative to the Bundle folder, so a defaults file needs its Controls/ prefix here.
			const char* path;
			const char* content;
		};

		// A bundle and a save folder below root, mounted once the files are written.
		void Mount(const test::TempFolder& root, const std::vector<BundleFile>& bundle,
			const std::optional<std::string>& user)
		{
			// Made even for an empty list, so that the case without defaults still mounts a bundle
			// folder that exists.
			fs::create_directories(root.Path() / "Bundle");
			for (const BundleFile& file : bundle)
				root.Write(std::string("Bundle/") + file.path, file.content);
			// An empty string still writes a file, of no length; only nullopt leaves the user copy
			// out. Load is tested with both.
			if (user)
				root.Write("Save/controls.cfg", *user);
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
		}

		// Gives nullopt for a missing file, so one comparison against an optional covers both
		// existence and content. Line endings are part of what is compared.
		std::optional<std::string> SavedFile(const test::TempFolder& root, const std::string& name = "controls.cfg")
		{
			if (!fs::exists(root.Path() / "Save" / name))
				return std::nullopt;
			return root.Read("Save/" + name);
		}

		class ConfigFileTest : public ::testing::Test
		{
		protected:
			test::LogCapture log_;
			test::TempFolder root_;
		};

		TEST_F(ConfigFileTest, LoadChoosesBetweenUserCopyAndDefaultsByVersion)
		{
			// One load: the files before it, then what it returns, logs and leaves on disk.
			struct Case
			{
				const char* what;
				std::vector<BundleFile> bundle;
				std::optional<std::string> user;  // nullopt: no user copy
				std::vector<std::string> lines;   // of the returned configuration
				// Matched as a fragment, so a row may leave out the level and the start of the
				// message.
				const char* logged;               // an INFO line the load gives
				std::optional<std::string> saved; // the save folder's file afterwards
			};
			// The rows pin the order of the version checks. A user major below the defaults' major
			// discards the copy (1.3 against 2.0). Otherwise a lower user minor upgrades it, even
			// from a higher major (2.1 against 1.5, as 1 < 5). Anything else keeps it (1.3 against
			// 1.2). A copy without a version counts as 0.0, so defaults 1.0 discard it while 0.1
			// upgrades it. With several defaults files, '.' sorts before '_', which puts
			// default_controls.cfg first and makes its 1.0 the version that counts, not 9.9.
			const Case cases[] = {
				{"same major, newer minor: the user's copy as read, not written",
					{{"Controls/default_controls.cfg", "version = 1.2\njump = 1\n"}}, "version = 1.3\njump = 7\n",
					{"version = 1.3", "jump = 7"}, "Loading config from controls.cfg", "version = 1.3\njump = 7\n"},
				{"older major: the defaults, the user's values lost",
					{{"Controls/default_controls.cfg", "version = 2.0\njump = 1\n"}}, "version = 1.3\njump = 7\n",
					{"version = 2.0", "jump = 1", ""}, "Detected major change in config file, version 1.3 to version 2.0",
					"version = 2.0\r\njump = 1\r\n"},
				{"newer major but older minor takes the minor upgrade",
					{{"Controls/default_controls.cfg", "version = 1.5\njump = 1\n"}}, "version = 2.1\njump = 7\n",
					{"version = 1.5", "jump = 7", ""},
					"Detected minor change in config file, upgrading version 2.1 to version 1.5",
					"version = 1.5\r\njump = 7\r\n"},
				{"minor upgrade: user values in the defaults' lines, a key the defaults lack dropped",
					{{"Controls/default_controls.cfg", "version = 1.2\r\n# keys\r\njump=1\r\nfire = A\r\n"}},
					"version = 1.1\njump = 2\nextra = 9\n", {"version = 1.2", "# keys", "jump = 2", "fire = A", ""},
					"upgrading version 1.1 to version 1.2", "version = 1.2\r\n# keys\r\njump = 2\r\nfire = A\r\n"},
				{"minor upgrade carries a user line that stands past the defaults' length",
					{{"Controls/default_controls.cfg", "version = 1.1\njump = 1\n"}},
					"version = 1.0\n# one\n# two\n# three\n\njump = 5\n", {"version = 1.1", "jump = 5", ""},
					"upgrading version 1.0 to version 1.1", "version = 1.1\r\njump = 5\r\n"},
				{"minor upgrade carries the first of two user lines of a key",
					{{"Controls/default_controls.cfg", "version = 1.1\njump = 1\n"}}, "version = 1.0\njump = 2\njump = 3\n",
					{"version = 1.1", "jump = 2", ""}, "upgrading version 1.0 to version 1.1", "version = 1.1\r\njump = 2\r\n"},
				{"minor upgrade carries an empty value",
					{{"Controls/default_controls.cfg", "version = 1.1\njump = Key.Space\n"}}, "version = 1.0\njump = \n",
					{"version = 1.1", "jump = ", ""}, "upgrading version 1.0 to version 1.1", "version = 1.1\r\njump = \r\n"},
				{"a = b=c is not a key line and is not carried",
					{{"Controls/default_controls.cfg", "version = 1.1\na = 1\n"}}, "version = 1.0\na = b=c\n",
					{"version = 1.1", "a = 1", ""}, "upgrading version 1.0 to version 1.1", "version = 1.1\r\na = 1\r\n"},
				{"no version line against a major version: discarded",
					{{"Controls/default_controls.cfg", "version = 1.0\njump = 1\n"}}, "jump = 7\n",
					{"version = 1.0", "jump = 1", ""}, "Detected major change in config file, version 0.0 to version 1.0",
					"version = 1.0\r\njump = 1\r\n"},
				{"no version line against 0.1: its values carried",
					{{"Controls/default_controls.cfg", "version = 0.1\njump = 1\n"}}, "jump = 7\n",
					{"version = 0.1", "jump = 7", ""}, "upgrading version 0.0 to version 0.1",
					"version = 0.1\r\njump = 7\r\n"},
				{"several defaults files in byte order, top folder and own base name only",
					{{"Controls/default_controls_extra.cfg", "version = 9.9\nextra = 1"},
						{"Controls/default_controls.cfg", "version = 1.0\njump = 1\n"},
						{"Controls/default_gamepads.cfg", "pad = 1\n"},
						{"Controls/Deeper/default_controls_deep.cfg", "deep = 1\n"}},
					std::nullopt, {"version = 1.0", "jump = 1", "", "version = 9.9", "extra = 1", ""},
					"Could not load config, reverting to default.",
					"version = 1.0\r\njump = 1\r\n\r\nversion = 9.9\r\nextra = 1\r\n"},
				{"an empty user copy counts as missing",
					{{"Controls/default_controls.cfg", "version = 1.0\n"}}, "", {"version = 1.0", ""},
					"Could not load config, reverting to default.", "version = 1.0\r\n"},
				{"no defaults: a readable user copy is kept", {}, "jump = 7", {"jump = 7"},
					"Loading config from controls.cfg", "jump = 7"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				test::TempFolder root;
				// The capture belongs to the fixture and spans the whole table; without clearing,
				// a message from an earlier row could satisfy this one.
				log_.Sink().Clear();
				Mount(root, c.bundle, c.user);
				const std::shared_ptr<ConfigFile> config = ConfigFile::Load("controls.cfg", "Controls");
				ASSERT_NE(config, nullptr);
				EXPECT_EQ(config->GetLines(), c.lines);
				// Expected in the rows without a usable user copy too, since the attempt is logged
				// before the fallback.
				EXPECT_TRUE(log_.Contains("INFO: Loading config from controls.cfg\n"));
				EXPECT_TRUE(log_.Contains(c.logged));
				// The endings tell a kept copy from a rewritten one: the first row's file still
				// has its bare \n, where a save would have left \r\n.
				EXPECT_EQ(SavedFile(root), c.saved);
			}
		}

		TEST_F(ConfigFileTest, KeyLinesHoldOneRunOfEqualsSignsAfterAKey)
		{
			struct Case
			{
				const char* line;
				bool isKeyLine;
				const char* key;
				const char* value;
			};
			// A run of signs is one separator, so "jump == Key.Space" splits, while "a = b=c" has
			// two runs and is refused. Whitespace, including \v, \f and \r, is trimmed at both
			// ends of key and value, but the space inside "Key.Space, Gamepad.A" stays. An empty
			// value is allowed, an empty key is not.
			const Case cases[] = {
				{"jump = Key.Space", true, "jump", "Key.Space"},
				{" \tjump\v=\fKey.Space, Gamepad.A \r", true, "jump", "Key.Space, Gamepad.A"},
				{"jump == Key.Space", true, "jump", "Key.Space"},
				{"jump = ", true, "jump", ""},
				{"jump =", true, "jump", ""},
				{"a = b=c", false, "", ""},
				{"a = b =", false, "", ""},
				{"= b", false, "", ""},
				{"  = b", false, "", ""},
				{"# no sign here", false, "", ""},
				{"", false, "", ""},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.line);
				// Seeded so that a row expecting an empty value passes only if the call really
				// stores one.
				std::string key = "unchanged";
				std::string value = "unchanged";
				ASSERT_EQ(SplitConfigLine(c.line, key, value), c.isKeyLine);
				if (c.isKeyLine)
				{
					EXPECT_EQ(key, c.key);
					EXPECT_EQ(value, c.value);
				}
			}
		}

		TEST_F(ConfigFileTest, VersionIsTwoIntegersOrZero)
		{
			struct Case
			{
				const char* text;
				std::pair<int, int> version;
			};
			// A run of dots separates like a single one, and the first version line wins. Anything
			// but two integers gives 0.0 as a whole, never a partial result: "1.x" is not 1.0. The
			// key is case-sensitive.
			const Case cases[] = {
				{"version = 1.2", {1, 2}},
				{"version = 1..2", {1, 2}},
				{"# c\nversion = 3.4\nversion = 5.6", {3, 4}},
				{"version = 1.2.3", {0, 0}},
				{"version = 1.x", {0, 0}},
				{"version = 7", {0, 0}},
				{"Version = 1.2", {0, 0}},
				{"jump = 1", {0, 0}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.text);
				root_.Write("Save/controls.cfg", c.text);
				// Mounted again for each row, after its text has replaced the previous row's file.
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				ConfigFile config("controls.cfg");
				ASSERT_TRUE(config.Read());
				EXPECT_EQ(config.GetVersion(), c.version);
			}
		}

		TEST_F(ConfigFileTest, KeyOperationsSkipTheVersionAndTouchOnlyTheFirstLineOfAKey)
		{
			Mount(root_, {}, "version = 1.0\n# comment\njump = 1\njump = 2\n");
			ConfigFile config("controls.cfg");
			ASSERT_TRUE(config.Read());
			std::string key;
			std::string value;
			EXPECT_FALSE(config.GetLine(0, value, key));
			EXPECT_FALSE(config.GetLine(1, value, key));
			EXPECT_FALSE(config.GetLine(4, value, key));
			ASSERT_TRUE(config.GetLine(2, value, key));
			EXPECT_EQ(key, "jump");
			// The key searched for is trimmed as well, and the result is the line's index, here
			// the first of the two jump lines.
			EXPECT_EQ(config.FindKey(" jump\t", value), 2);
			EXPECT_EQ(value, "1");
			EXPECT_EQ(config.FindKey("missing", value), -1);

			config.SetValue("jump", "Key.A");
			// Setting an absent key adds no line, as the unchanged count below shows.
			config.SetValue("missing", "Key.B");
			EXPECT_EQ(config.GetLines(),
				(std::vector<std::string>{"version = 1.0", "# comment", "jump = Key.A", "jump = 2"}));
		}

		TEST_F(ConfigFileTest, ActionSavedWithoutButtonsCanBeBoundAgain)
		{
			Mount(root_, {{"Controls/default_controls.cfg", "version = 1.0\njump = Key.Space\nfire = Key.F\n"}},
				std::nullopt);
			// With no user copy this load writes the defaults to the save folder; the later loads
			// find the same version there and keep the edited file.
			std::shared_ptr<ConfigFile> config = ConfigFile::Load("controls.cfg", "Controls");
			config->SetValue("jump", "");
			ASSERT_TRUE(config->Save());

			config = ConfigFile::Load("controls.cfg", "Controls");
			std::string value = "unchanged";
			ASSERT_EQ(config->FindKey("jump", value), 1);
			EXPECT_EQ(value, "");
			config->SetValue("jump", "Key.A");
			ASSERT_TRUE(config->Save());

			config = ConfigFile::Load("controls.cfg", "Controls");
			ASSERT_EQ(config->FindKey("jump", value), 1);
			EXPECT_EQ(value, "Key.A");
			// No final CRLF: the second load dropped the empty last line, so the save after it
			// joined three lines with two separators.
			EXPECT_EQ(SavedFile(root_), "version = 1.0\r\njump = Key.A\r\nfire = Key.F");
		}

		TEST_F(ConfigFileTest, SavedLinesReadBackWithoutTheEmptyLastLine)
		{
			Mount(root_, {{"Controls/default_controls.cfg", "version = 1.0\n\njump = 1\n"}}, std::nullopt);
			ConfigFile defaults("controls.cfg");
			defaults.LoadDefaults("Controls");
			// The final newline yields a fourth, empty line. Joining four lines takes three CRLFs,
			// which is how the saved text gets its line end back; the empty line in the middle
			// survives both ways.
			ASSERT_EQ(defaults.GetLines(), (std::vector<std::string>{"version = 1.0", "", "jump = 1", ""}));
			ASSERT_TRUE(defaults.Save());
			EXPECT_EQ(SavedFile(root_), "version = 1.0\r\n\r\njump = 1\r\n");

			ConfigFile reread("controls.cfg");
			ASSERT_TRUE(reread.Read());
			EXPECT_EQ(reread.GetLines(), (std::vector<std::string>{"version = 1.0", "", "jump = 1"}));
		}

		TEST_F(ConfigFileTest, FailedWriteStillReturnsTheDefaults)
		{
			// A file where the configuration's folder should be.
			root_.Write("Save/Blocked", "a file");
			Mount(root_, {{"Controls/default_controls.cfg", "version = 1.0\njump = 1\n"}}, std::nullopt);
			// The folder cannot be created over the file, so writing the defaults fails inside
			// Load, which must still hand back a usable configuration.
			const std::shared_ptr<ConfigFile> config = ConfigFile::Load("Blocked/controls.cfg", "Controls");
			ASSERT_NE(config, nullptr);
			EXPECT_EQ(config->GetLines(), (std::vector<std::string>{"version = 1.0", "jump = 1", ""}));
			// A failed write is reported by the return value, not by an exception.
			EXPECT_FALSE(config->Save());
		}

		TEST_F(ConfigFileTest, DefaultsFileThatVanishedIsFatal)
		{
			Mount(root_, {{"Controls/default_controls.cfg", "version = 1.0\n"}}, std::nullopt);
			// Removed only after mounting, so the bundle held the file when it was mounted. Its
			// loss has to throw rather than pass as a bundle without defaults.
			fs::remove(root_.Path() / "Bundle/Controls/default_controls.cfg");
			ConfigFile defaults("controls.cfg");
			EXPECT_THROW(defaults.LoadDefaults("Controls"), FatalError);
		}
	}
}
