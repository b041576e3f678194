/*
 * Covers the two kinds of file behind SettingsHandler: definition files in the bundle, which
 * declare keys with type, default, bounds and persistence, and the settings.xml in the save
 * folder, which overrides defaults. Tests build both in a temporary tree, load definitions or
 * register settings in code, then load, change and save. Declarations come before Load, since a
 * stored key that is not declared is skipped. The two sides fail differently: a faulty definition
 * throws FatalError, while a faulty stored file is logged and the values at hand stay in use. A
 * dirty flag links the steps, as Save writes only when it is set.
 */
#include "Common/Engine/Data/SettingsHandler.h"

#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;
		using S = SettingsHandler;

		// Binary mode keeps line ends as they are, so the result can be compared byte for byte. A
		// file that cannot be opened gives an empty string.
		std::string ReadWhole(const fs::path& path)
		{
			std::ifstream in(path, std::ios::binary);
			std::ostringstream text;
			text << in.rdbuf();
			return text.str();
		}

		// One definition element with all six attributes.
		std::string Definition(const std::string& key, const std::string& type, const std::string& defaultValue,
			const std::string& persistence = "persistent")
		{
			return "<Setting Key=\"" + key + "\" Description=\"d\" Type=\"" + type + "\" DefaultValue=\"" + defaultValue
				+ "\" Persistence=\"" + persistence + "\" Visibility=\"public\"/>";
		}

		// A bundle and a save folder in a temporary tree, mounted before each
		// test; files written into the bundle later are found as well.
		class SettingsFilesTest : public ::testing::Test
		{
		protected:
			SettingsFilesTest()
			{
				fs::create_directories(root_.Path() / "Bundle");
				fs::create_directories(root_.Path() / "Save");
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			}

			// The bundle was listed when the fixture mounted it, so the remap is what makes a file
			// written now known.
			void WriteDefinitions(const std::string& name, const std::string& settings)
			{
				root_.Write("Bundle/Definitions/" + name, "<Settings>" + settings + "</Settings>");
				FileHandler::RemapBundles();
			}

			// Needs no remap: the file lies in the save folder, not in the listed bundle.
			void WriteStored(const std::string& settings)
			{
				root_.Write("Save/settings.xml", "<?xml version=\"1.0\"?>\n<Settings>" + settings + "</Settings>");
			}

			fs::path StoredPath() const { return root_.Path() / "Save" / "settings.xml"; }
			std::string Stored() const { return ReadWhole(StoredPath()); }

			// One setting of each type, stored ones and others.
			void DeclareEachKind(SettingsHandler& settings) const
			{
				// Persistent and permanent settings are written by Save; the temporary and the
				// profile one are not, and Load passes over them even when the file names them.
				settings.Register("Count", "", Variant(int32_t(3)), S::Persistent, S::Public);
				settings.Register("Volume", "", Variant(0.64f), S::Persistent, S::Public);
				settings.Register("Name", "", Variant("player"), S::Permanent, S::Public);
				settings.Register("Size", "", Variant(fpVector2{1280, 720}), S::Persistent, S::Public);
				settings.Register("Colour", "", Variant(fpVector3{1, 2, 3}), S::Persistent, S::Public);
				settings.Register("Flag", "", Variant(int32_t(1)), S::Persistent, S::Public);
				settings.Register("Menus.EndGame", "", Variant(int32_t(0)), S::Temporary, S::Internal);
				settings.Register("Profile.Name", "", Variant(""), S::Profile, S::Internal);
			}

			test::LogCapture log_;
			test::TempFolder root_;
		};

		TEST_F(SettingsFilesTest, DefinitionsDeclareEachTypeFromItsDefaultText)
		{
			// Default texts are read leniently: blanks in front are skipped and what follows the
			// number is ignored, so " -42x" gives -42. Vector parts may be split by blanks, commas
			// or semicolons, as "1 -2;3.5" gives 1, -2 and 3.5. A float too large, 1e300, becomes
			// infinity. For a bool, true gives 1 while yes gives 0.
			WriteDefinitions("settings.xml",
				Definition("A.Int", "int", " -42x") + Definition("A.Float", "float", "  2.5e1")
					+ Definition("A.True", "bool", " true") + Definition("A.Yes", "bool", "yes")
					+ Definition("A.String", "string", "") + Definition("A.Vec2", "vec2", " 1, 2")
					+ Definition("A.Vec3", "vec3", "1 -2;3.5") + Definition("A.Huge", "float", "1e300")
					+ R"(<Setting Key="A.Double" Description="d" Type="double" Persistence="persistent" Visibility="public"/>)"
					+ Definition("A.Capital", "Int", "1")
					+ R"(<Other Key="A.Other" Description="d" Type="int" DefaultValue="1" Persistence="persistent" Visibility="public"/>)");
			SettingsHandler settings;
			settings.LoadDefinitions("Definitions/settings.xml");

			struct Case
			{
				const char* key;
				Variant expected;
			};
			const Case cases[] = {
				{"A.Int", Variant(int32_t(-42))},
				{"A.Float", Variant(25.0f)},
				{"A.True", Variant(int32_t(1))},
				{"A.Yes", Variant(int32_t(0))},
				{"A.String", Variant("")},
				{"A.Vec2", Variant(fpVector2{1, 2})},
				{"A.Vec3", Variant(fpVector3{1, -2, 3.5f})},
				{"A.Huge", Variant(std::numeric_limits<float>::infinity())},
			};
			for (const Case& c : cases)
				EXPECT_TRUE(settings.GetValue(c.key).GetStorage() == c.expected.GetStorage()) << c.key;
			// Unknown types (compared exactly) and other elements declare nothing,
			// silently.
			EXPECT_FALSE(settings.Exists("A.Double"));
			EXPECT_FALSE(settings.Exists("A.Capital"));
			EXPECT_FALSE(settings.Exists("A.Other"));
			// Eight of the eleven elements declare something; the other three are not counted.
			EXPECT_TRUE(log_.Contains("INFO: Loaded 8 setting definitions in "));
			EXPECT_EQ(log_.CountContaining("WARNING") + log_.CountContaining("ERROR"), 0u)
				<< ::testing::PrintToString(log_.Lines());
		}

		TEST_F(SettingsFilesTest, SecondDeclarationReplacesTheFirstAndCountsNothing)
		{
			SettingsHandler settings;
			settings.Register("MusicVolume", "code", Variant(0.64f), S::Persistent, S::Public);
			WriteDefinitions("settings.xml",
				Definition("MusicVolume", "float", "0.5", "temporary") + Definition("New.One", "int", "1"));
			// Read after settings.xml, so its string declaration replaces the integer one.
			WriteDefinitions("settings_platform.xml", Definition("New.One", "string", "platform"));

			settings.LoadSettingDefinitions();

			EXPECT_FLOAT_EQ(settings.GetFloat("MusicVolume"), 0.5f);
			// A change to a temporary setting does not set the dirty flag, which shows the
			// persistence now in force.
			settings.Set("MusicVolume", Variant(0.1f));
			EXPECT_FALSE(settings.IsDirty()) << "the file's persistence replaced the code's";
			EXPECT_EQ(settings.GetValue("New.One").GetType(), Variant::TypeString);
			// Only new keys are counted: settings.xml brings New.One but merely replaces
			// MusicVolume, giving 1, and the platform file replaces New.One, giving 0.
			EXPECT_TRUE(log_.Contains("INFO: Loaded 1 setting definitions in "));
			EXPECT_TRUE(log_.Contains("INFO: Loaded 0 setting definitions in "));
		}

		TEST_F(SettingsFilesTest, GameHookReplacesTheFrameworkDefinitionFiles)
		{
			WriteDefinitions("game_settings.xml", Definition("Game.Only", "int", "7"));
			std::vector<SettingsHandler*> called;
			// The hook is static and outlives this handler. It holds a reference to the local
			// vector, so it is taken off before the test ends; later tests then read the usual
			// files again.
			SettingsHandler::SetDefinitionsHook([&](SettingsHandler& settings) {
				called.push_back(&settings);
				settings.LoadDefinitions("Definitions/game_settings.xml");
			});
			SettingsHandler settings;
			settings.LoadSettingDefinitions();
			SettingsHandler::SetDefinitionsHook({});

			EXPECT_EQ(called, std::vector<SettingsHandler*>{&settings});
			EXPECT_EQ(settings.GetInt("Game.Only"), 7);
		}

		TEST_F(SettingsFilesTest, MissingAttributeIsFatalAndKeepsEarlierDeclarations)
		{
			const char* attributes[] = {"Key", "Description", "Type", "Persistence", "Visibility", "DefaultValue"};
			// Builds an element with five of the six attributes. The type is int where present, so
			// that the element counts as a known one and needs its default.
			for (const char* missing : attributes)
			{
				SCOPED_TRACE(missing);
				std::string element = "<Setting";
				for (const char* attribute : attributes)
				{
					if (std::string(attribute) != missing)
						element += std::string(" ") + attribute + "=\"" + (std::string(attribute) == "Type" ? "int" : "1")
							+ "\"";
				}
				element += "/>";
				WriteDefinitions("settings.xml", Definition("First", "int", "1") + element);
				log_.Sink().Clear();
				SettingsHandler settings;

				EXPECT_THROW(settings.LoadDefinitions("Definitions/settings.xml"), FatalError);
				// Declarations take effect one by one while the file is read, so an error further
				// down does not undo First.
				EXPECT_TRUE(settings.Exists("First"));
				EXPECT_TRUE(log_.Contains(std::string("FATAL: Could not read settings definition Definitions/settings.xml, "
													 "reason: Missing attribute: /Settings/Setting/@")
					+ missing + "\n"))
					<< ::testing::PrintToString(log_.Lines());
			}
			// An element of an unknown type needs no default.
			WriteDefinitions("settings.xml",
				R"(<Setting Key="Later" Description="" Type="color" Persistence="persistent" Visibility="public"/>)");
			SettingsHandler settings;
			EXPECT_NO_THROW(settings.LoadDefinitions("Definitions/settings.xml"));
		}

		TEST_F(SettingsFilesTest, TheDefinitionsBoundsHoldStoredNumbers)
		{
			const std::string attributes = R"( Description="d" Persistence="persistent" Visibility="public")";
			// Minimum and Maximum may each stand alone, and blanks before the number are accepted,
			// as in " 1".
			WriteDefinitions("settings.xml",
				R"(<Setting Key="B.Share" Type="float" DefaultValue="0.5" Minimum="0" Maximum="1")" + attributes + "/>"
					+ R"(<Setting Key="B.Count" Type="int" DefaultValue="3" Minimum=" 1")" + attributes + "/>"
					+ R"(<Setting Key="B.Size" Type="vec2" DefaultValue="4;4" Maximum="8")" + attributes + "/>"
					+ R"(<Setting Key="B.Odd" Type="float" DefaultValue="0" Minimum="-0.5" Maximum="0.5")" + attributes
					+ "/>" + Definition("B.Flag", "bool", "1") + Definition("B.Free", "float", "0"));
			SettingsHandler settings;
			settings.LoadDefinitions("Definitions/settings.xml");
			WriteStored(R"(<Setting Key="B.Share" Value="2"/><Setting Key="B.Count" Value="-5"/>
				<Setting Key="B.Size" Value="9;3"/><Setting Key="B.Odd" Value="-inf"/><Setting Key="B.Flag" Value="7"/>
				<Setting Key="B.Free" Value="-1e30"/>)");
			settings.Load();

			struct Case
			{
				const char* key;
				Variant used;
				const char* warning; // null: taken as stored
			};
			// Vectors are held to the bound part by part: 9;3 with a maximum of 8 becomes 8;3. An
			// infinite value takes the default, so -inf gives 0 and not the minimum -0.5. A bool
			// has the bounds 0 and 1 without naming them, and a float without bounds keeps even
			// -1e30.
			const Case cases[] = {
				{"B.Share", Variant(1.0f), "WARNING: Stored setting B.Share = '2' is not between 0 and 1; using 1\n"},
				{"B.Count", Variant(int32_t(1)), "WARNING: Stored setting B.Count = '-5' is not at least 1; using 1\n"},
				{"B.Size", Variant(fpVector2{8, 3}), "WARNING: Stored setting B.Size = '9;3' is not at most 8; using 8;3\n"},
				{"B.Odd", Variant(0.0f), "WARNING: Stored setting B.Odd = '-inf' is not a finite number; using 0\n"},
				{"B.Flag", Variant(int32_t(1)), "WARNING: Stored setting B.Flag = '7' is not between 0 and 1; using 1\n"},
				{"B.Free", Variant(-1e30f), nullptr},
			};
			for (const Case& c : cases)
			{
				EXPECT_TRUE(settings.GetValue(c.key).GetStorage() == c.used.GetStorage()) << c.key;
				if (c.warning)
				{
					EXPECT_EQ(log_.CountContaining(c.warning), 1u) << ::testing::PrintToString(log_.Lines());
				}
			}
			// Five of the six stored values are corrected; B.Free is the one left as stored.
			EXPECT_EQ(log_.CountContaining("WARNING"), 5u) << ::testing::PrintToString(log_.Lines());
			// What is used is what the next save writes.
			EXPECT_TRUE(settings.IsDirty());
			ASSERT_TRUE(settings.Save());
			EXPECT_NE(Stored().find(R"(<Setting Key="B.Size" Value="8;3" />)"), std::string::npos) << Stored();

			// A bound that is no number, or bounds the wrong way round, break the file.
			const char* broken[][2] = {{R"(Minimum="low")", "Bad attribute Minimum: 'low'"},
				{R"(Maximum="1x")", "Bad attribute Maximum: '1x'"}, {R"(Maximum="nan")", "Bad attribute Maximum: 'nan'"},
				{R"(Minimum="2" Maximum="1")", "Minimum above Maximum"}};
			for (const auto& [bounds, reason] : broken)
			{
				// Bounds are read more strictly than defaults: "1x" is refused here, while a
				// default of " -42x" is read as -42.
				WriteDefinitions("settings.xml",
					std::string(R"(<Setting Key="B.Bad" Type="float" DefaultValue="0" )") + bounds + attributes + "/>");
				log_.Sink().Clear();
				SettingsHandler other;
				EXPECT_THROW(other.LoadDefinitions("Definitions/settings.xml"), FatalError) << bounds;
				EXPECT_TRUE(log_.Contains(std::string("reason: ") + reason)) << ::testing::PrintToString(log_.Lines());
			}
		}

		TEST_F(SettingsFilesTest, MissingOrBrokenDefinitionFileIsFatal)
		{
			SettingsHandler settings;
			EXPECT_THROW(settings.LoadDefinitions("Definitions/settings.xml"), FatalError);
			// The file reader and the settings loader each log a line, the second with the first
			// one's reason inside it.
			EXPECT_TRUE(log_.Contains("FATAL: Could not read file Definitions/settings.xml"));
			EXPECT_TRUE(log_.Contains(
				"FATAL: Could not read settings definition Definitions/settings.xml, reason: Could not read file "
				"Definitions/settings.xml\n"));

			// The text breaks off inside a tag, so the file is found but cannot be parsed.
			root_.Write("Bundle/Definitions/broken.xml", "<Settings><Setting");
			FileHandler::RemapBundles();
			EXPECT_THROW(settings.LoadDefinitions("Definitions/broken.xml"), FatalError);
			EXPECT_TRUE(log_.Contains("FATAL: Could not read settings definition Definitions/broken.xml, reason: Could not parse"));
		}

		// The stored file, byte for byte: declaration, tab indentation, keys in
		// byte order (capitals before small letters), the XML writer's escapes
		// (it leaves '>' and '\'' in attribute values as they are), LF, no BOM,
		// and neither the temporary nor the profile setting.
		TEST_F(SettingsFilesTest, StoredFileMatchesTheGoldenFile)
		{
			SettingsHandler settings;
			DeclareEachKind(settings);
			settings.Register("alpha", "", Variant(int32_t(0)), S::Persistent, S::Public);
			settings.Set("Count", Variant(int32_t(-12)));
			settings.Set("Volume", Variant(0.125f));
			settings.Set("Name", Variant("Tom & \"Jerry\" <3> '"));
			settings.Set("Size", Variant(fpVector2{800, 600.5f}));
			// This one and the profile name are changed from their defaults, so their absence from
			// the file is due to their persistence and not to an unchanged value.
			settings.Set("Menus.EndGame", Variant(int32_t(1)));
			settings.Set("Profile.Name", Variant("someone"));

			ASSERT_TRUE(settings.Save());
			EXPECT_EQ(Stored(), ReadWhole(fs::path(VEK_TEST_DATA_DIR) / "Settings" / "stored_settings.xml"));
			EXPECT_FALSE(settings.IsDirty());
			EXPECT_TRUE(log_.Contains("INFO: Saved settings in "));
		}

		TEST_F(SettingsFilesTest, EveryAlternativeReadsBackAsWritten)
		{
			struct Case
			{
				const char* key;
				Variant value;
			};
			// The lowest int32_t is written as a subtraction because the literal 2147483648 does
			// not fit a 32-bit int. Each value differs from the default of its key, so a load that
			// did nothing would fail.
			const Case cases[] = {
				{"Count", Variant(int32_t(-2147483647 - 1))},
				{"Volume", Variant(1.5e-7f)},
				{"Volume", Variant(123456.0f)},
				{"Name", Variant(" spaced  & \"quoted\" <tag> \xC3\xA4\xE2\x82\xAC ")},
				{"Name", Variant("")},
				{"Name", Variant("two\nlines\tand\r")},
				{"Size", Variant(fpVector2{-0.25f, 1e6f})},
				{"Colour", Variant(fpVector3{0.5f, -1, 4096})},
				{"Flag", Variant(int32_t(0))},
				// More digits than six significant ones.
				{"Volume", Variant(1.0f / 3.0f)},
				{"Volume", Variant(std::numeric_limits<float>::max())},
				{"Volume", Variant(16777215.0f)},
				{"Size", Variant(fpVector2{0.1f, 2.0f / 3.0f})},
				{"Colour", Variant(fpVector3{1.0f / 7.0f, -1.2345678e-8f, 98765.43f})},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.key + (" = " + c.value.ToString()));
				{
					// The writing handler is gone before the reading one starts, so the file is
					// the only way the value can get across.
					SettingsHandler settings;
					DeclareEachKind(settings);
					settings.Set(c.key, c.value);
					ASSERT_TRUE(settings.Save());
				}
				SettingsHandler settings;
				DeclareEachKind(settings);
				settings.Load();
				// The floats must match exactly, with no tolerance; this is what the number of
				// stored digits is for.
				EXPECT_TRUE(settings.GetValue(c.key).GetStorage() == c.value.GetStorage()) << Stored();
				EXPECT_FALSE(settings.IsDirty());
			}
		}

		TEST_F(SettingsFilesTest, FloatsAreStoredInTheFewestDigitsThatReadBackExactly)
		{
			SettingsHandler settings;
			DeclareEachKind(settings);
			// Six digits, 0.333333, would read back as another float; eight are needed here, while
			// 0.1 needs only one.
			settings.Set("Volume", Variant(1.0f / 3.0f));
			settings.Set("Size", Variant(fpVector2{0.5f, 0.1f}));
			ASSERT_TRUE(settings.Save());
			EXPECT_NE(Stored().find(R"(<Setting Key="Volume" Value="0.33333334" />)"), std::string::npos) << Stored();
			EXPECT_NE(Stored().find(R"(<Setting Key="Size" Value="0.5;0.1" />)"), std::string::npos) << Stored();
			// The display text keeps its six digits.
			EXPECT_EQ(VariantToString(Variant(1.0f / 3.0f)), "0.333333");
		}

		TEST_F(SettingsFilesTest, LoadSkipsUnknownKeysUnstoredSettingsAndValuesThatDoNotParse)
		{
			SettingsHandler settings;
			DeclareEachKind(settings);
			// Differs from the default 3, so the test can tell a value left alone from one that
			// was reset.
			settings.Set("Count", Variant(int32_t(9)));
			ASSERT_TRUE(settings.IsDirty());
			// Stored numbers must parse to the end: "12abc" is skipped and Count stays 9, where a
			// default text would have given 12. Such skips are silent; only the unknown key is
			// reported, once for each time it occurs.
			WriteStored(R"(
				<Setting Key="Gone" Value="1"/>
				<Setting Key="Volume" Value="loud"/>
				<Setting Key="Count" Value="12abc"/>
				<Setting Key="Menus.EndGame" Value="1"/>
				<Setting Key="Profile.Name" Value="x"/>
				<Setting Key="Gone" Value="2"/>
				<Setting Key="Size" Value="3;4"/>)");

			settings.Load();

			EXPECT_EQ(log_.CountContaining("WARNING: Unknown stored setting: 'Gone'\n"), 2u);
			EXPECT_EQ(log_.CountContaining("WARNING"), 2u) << "nothing else is reported";
			EXPECT_FLOAT_EQ(settings.GetFloat("Volume"), 0.64f);
			EXPECT_EQ(settings.GetInt("Count"), 9);
			EXPECT_EQ(settings.GetInt("Menus.EndGame"), 0);
			EXPECT_EQ(settings.GetString("Profile.Name"), "");
			EXPECT_EQ(settings.GetVector2("Size"), (fpVector2{3, 4}));
			// A load that reaches the end clears the flag, even though Count was set to 9 before
			// and was not saved.
			EXPECT_FALSE(settings.IsDirty());
			EXPECT_TRUE(log_.Contains("INFO: Loaded stored settings in "));
		}

		TEST_F(SettingsFilesTest, LoadFiresTheChangeEventsOfStoredSettingsAfterUnlocking)
		{
			SettingsHandler settings;
			DeclareEachKind(settings);
			std::vector<std::string> heard;
			const EventConnection volume = settings.GetChangeEvent("Volume").Connect([&](const Variant& value) {
				// Runs after the lock is left: reading takes it again.
				heard.push_back("Volume " + settings.GetString("Volume") + " " + value.ToString());
			});
			const EventConnection count =
				settings.GetChangeEvent("Count").Connect([&](const Variant&) { heard.push_back("Count"); });
			// Connected only to prove silence: Load must not raise the handler-wide event.
			const EventConnection all = settings.OnSettingChanged.Connect(
				[&](const std::string& name, const Variant&, const Variant&) { heard.push_back("all " + name); });
			// 0.64 equals the default of Volume and 5 differs from that of Count, so both an
			// unchanged and a changed value are covered.
			WriteStored(R"(<Setting Key="Volume" Value="0.64"/><Setting Key="Count" Value="5"/>)");

			settings.Load();

			// The unchanged value fires too; the handler's event does not.
			EXPECT_EQ(heard, (std::vector<std::string>{"Volume 0.64 0.64", "Count"}));
		}

		TEST_F(SettingsFilesTest, ElementWithoutKeyOrValueEndsTheLoadKeepingWhatWasRead)
		{
			struct Case
			{
				const char* element;
				const char* reason;
			};
			const Case cases[] = {
				{R"(<Setting Value="4"/>)", "Missing attribute: /Settings/Setting/@Key"},
				{R"(<Setting Key="Count"/>)", "Missing attribute: /Settings/Setting/@Value"},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.element);
				log_.Sink().Clear();
				SettingsHandler settings;
				DeclareEachKind(settings);
				// Sets the dirty flag beforehand, so that the end of the test can show whether the
				// broken-off load touched it.
				settings.Set("Flag", Variant(int32_t(0)));
				int heard = 0;
				const EventConnection connection =
					settings.GetChangeEvent("Volume").Connect([&](const Variant&) { ++heard; });
				// The faulty element stands between two good ones: Volume before it is taken, Size
				// after it is not reached.
				WriteStored(std::string(R"(<Setting Key="Volume" Value="0.5"/>)") + c.element
					+ R"(<Setting Key="Size" Value="1;1"/>)");

				settings.Load();

				EXPECT_TRUE(log_.Contains(std::string("INFO: Could not load stored settings. (Reason: ") + c.reason + ")\n"))
					<< ::testing::PrintToString(log_.Lines());
				EXPECT_FLOAT_EQ(settings.GetFloat("Volume"), 0.5f);
				// The event for Volume still fires although the load broke off after it.
				EXPECT_EQ(heard, 1);
				EXPECT_EQ(settings.GetVector2("Size"), (fpVector2{1280, 720}));
				EXPECT_TRUE(settings.IsDirty()) << "the flag keeps its state";
			}
		}

		TEST_F(SettingsFilesTest, MissingOrBrokenStoredFileLeavesTheDefaults)
		{
			SettingsHandler settings;
			DeclareEachKind(settings);
			// Having no stored file is normal on a first start and gets an INFO line, not a
			// warning.
			settings.Load();
			EXPECT_TRUE(log_.Contains("INFO: Settings file not found.\n"));

			root_.Write("Save/settings.xml", "<Settings><Setting Key=");
			settings.Load();
			EXPECT_TRUE(log_.Contains("WARNING: Could not parse 'settings.xml': "));
			// The file that does not parse is also logged as not found, besides its own warning,
			// which makes two with the first load.
			EXPECT_EQ(log_.CountContaining("INFO: Settings file not found."), 2u);
			EXPECT_EQ(settings.GetInt("Count"), 3);
		}

		TEST_F(SettingsFilesTest, SavingTwiceWithoutAChangeWritesOnce)
		{
			SettingsHandler settings;
			DeclareEachKind(settings);
			// Registering does not count as a change, so there is nothing to write and Save still
			// reports success.
			EXPECT_TRUE(settings.Save());
			EXPECT_FALSE(fs::exists(StoredPath())) << "nothing changed since the start";

			settings.Set("Count", Variant(int32_t(4)));
			ASSERT_TRUE(settings.Save());
			ASSERT_TRUE(fs::exists(StoredPath()));
			// With the file removed, a second write would show by bringing it back.
			fs::remove(StoredPath());
			const std::size_t lines = log_.Lines().size();

			EXPECT_TRUE(settings.Save());
			EXPECT_FALSE(fs::exists(StoredPath()));
			EXPECT_EQ(log_.Lines().size(), lines) << "an unneeded save logs nothing";

			// A temporary change needs no save either.
			settings.Set("Menus.EndGame", Variant(int32_t(1)));
			EXPECT_TRUE(settings.Save());
			EXPECT_FALSE(fs::exists(StoredPath()));
		}

		TEST_F(SettingsFilesTest, FailedWriteKeepsTheChangesForTheNextSave)
		{
			SettingsHandler settings;
			DeclareEachKind(settings);
			settings.Set("Count", Variant(int32_t(4)));
			// A folder where the file should go: the write cannot succeed.
			fs::create_directories(StoredPath() / "in the way");

			// A failed write leaves the dirty flag set, so the change is not lost.
			EXPECT_FALSE(settings.Save());
			EXPECT_TRUE(log_.Contains("ERROR: Could not store settings!\n"));
			EXPECT_TRUE(settings.IsDirty());

			// No setting is changed again; the flag kept from the failed save is what makes this
			// one write.
			fs::remove_all(StoredPath());
			EXPECT_TRUE(settings.Save());
			EXPECT_NE(Stored().find(R"(<Setting Key="Count" Value="4" />)"), std::string::npos) << Stored();
		}
	}
}
