/*
 * Checks the setting definitions in the shipped bundle against what the framework expects of them.
 * The first test loads them alone and looks at keys, types and first-run values; the second also
 * writes a settings.xml into a temporary save folder, loads it over the definitions and saves
 * again. The order matters in both: the file handler is mounted first, then the definitions are
 * declared, and stored values come last because they are checked against the declared types and
 * bounds.
 */
#include "Common/Engine/Data/SettingsHandler.h"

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
		// The definition files the game ships, read as start-up reads them.
		TEST(BundleSettings, DeclareEverySettingTheFrameworkReads)
		{
			test::LogCapture log;
			test::TempFolder save;
			FileHandler::Initialize(VEK_BUNDLE_DIR, save.String());
			SettingsHandler settings;
			settings.LoadSettingDefinitions();
			// One such line is logged for each definition file read, so two files must have been
			// found.
			EXPECT_EQ(log.CountContaining("INFO: Loaded "), 2u);
			EXPECT_FALSE(log.Contains("WARNING") || log.Contains("ERROR")) << ::testing::PrintToString(log.Lines());

			// Every key the frame loop, the window, input and the language read,
			// with the type the reader expects of it.
			struct Case
			{
				const char* key;
				Variant::Type type;
			};
			const Case cases[] = {
				{"System.MaxFramesPerSecond", Variant::TypeFloat},
				{"System.MinFramesPerSecond", Variant::TypeFloat},
				{"System.UpdatesPerSecond", Variant::TypeFloat},
				{"System.BusyWait", Variant::TypeInt},
				{"Screen.Fullscreen", Variant::TypeInt},
				{"Screen.FullscreenSize", Variant::TypeString},
				{"Screen.Display", Variant::TypeInt},
				{"Screen.WindowSize", Variant::TypeVector2},
				{"Screen.Borderless", Variant::TypeInt},
				{"Screen.WindowResizable", Variant::TypeInt},
				{"Screen.VSync", Variant::TypeInt},
				{"Screen.Brightness", Variant::TypeFloat},
				{"Screen.DisablePostProcess", Variant::TypeInt},
				{"Screen.KeepMouseInsideFullscreen", Variant::TypeInt},
				{"Screen.KeepMouseInsideWindowed", Variant::TypeInt},
				{"Screen.SafeAreaScale", Variant::TypeFloat},
				{"Screen.CustomScale", Variant::TypeFloat},
				{"Input.RumbleFactor", Variant::TypeFloat},
				{"Input.VirtualButtonSensitivity", Variant::TypeFloat},
				{"Input.VirtualButtonSensitivityHard", Variant::TypeFloat},
				{"Language.Custom", Variant::TypeString},
				{"Language.Fallback", Variant::TypeString},
				{"Game.LostFocusPause", Variant::TypeInt},
			};
			// An undeclared key gives a Variant without a value, so a misspelt key is told apart
			// from a wrong type. On/off settings are expected as TypeInt because a bool definition
			// is held as the integer 0 or 1.
			for (const Case& c : cases)
			{
				const Variant value = settings.GetValue(c.key);
				EXPECT_TRUE(value.HasValue()) << c.key << " is not declared";
				EXPECT_EQ(value.GetType(), c.type) << c.key;
			}

			// What a first run starts with.
			EXPECT_FLOAT_EQ(settings.GetFloat("System.UpdatesPerSecond"), 60.0f);
			EXPECT_FALSE(settings.GetBool("Screen.Fullscreen"));
			EXPECT_EQ(settings.GetString("Screen.FullscreenSize"), "desktop");
			EXPECT_EQ(settings.GetVector2("Screen.WindowSize"), (fpVector2{1280, 720}));
			EXPECT_EQ(settings.GetInt("Screen.VSync"), 1);
			EXPECT_FLOAT_EQ(settings.GetFloat("Screen.Brightness"), 0.5f);
			EXPECT_EQ(settings.GetString("Language.Fallback"), "en");
			// Menus start without a margin and unscaled.
			EXPECT_EQ(settings.GetFloat("Screen.SafeAreaScale"), 0.0f);
			EXPECT_EQ(settings.GetFloat("Screen.CustomScale"), 1.0f);
			// Only the order of the two is fixed, not their values, so the shipped numbers can be
			// tuned.
			EXPECT_LT(settings.GetFloat("Input.VirtualButtonSensitivity"),
				settings.GetFloat("Input.VirtualButtonSensitivityHard"));
		}

		// A stored value the shipped definitions do not allow is not used: a
		// "Screen.Brightness" of nan drew a black window and was saved again.
		TEST(BundleSettings, StoredValuesTheDefinitionsDoNotAllowArePutRightAndSaved)
		{
			struct Case
			{
				const char* key;
				const char* stored;
				const char* used; // as saved; null when the stored value stands
			};
			// A number out of range goes to the nearest bound: brightness -2 becomes 0 and 5
			// becomes 1. A value that is not finite is not moved to a bound, so nan, inf and -inf
			// all take the default 0.5.
			const Case cases[] = {
				{"Screen.Brightness", "nan", "0.5"},
				{"Screen.Brightness", "inf", "0.5"},
				{"Screen.Brightness", "-inf", "0.5"},
				{"Screen.Brightness", "-2", "0"},
				{"Screen.Brightness", "5", "1"},
				{"Screen.Brightness", "0.25", nullptr},
				{"Screen.SafeAreaScale", "0.75", "0.5"},
				{"Visualizer.ResolutionScale", "0.1", "0.5"},
				{"Input.RumbleFactor", "1.5", "1"},
				{"Session.CurrentProfile", "7", "2"},
				{"Session.CurrentProfile", "-1", "0"},
				{"Screen.Fullscreen", "5", "1"},
				{"Screen.WindowSize", "16385;720", nullptr}, // the window holds it to the display
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
				test::LogCapture log;
				test::TempFolder save;
				// The stored file has to be in the save folder before Load, and each case gets a
				// new folder so that no earlier value remains.
				save.Write("settings.xml", std::string("<?xml version=\"1.0\"?>\n<Settings><Setting Key=\"") + c.key +
					"\" Value=\"" + c.stored + "\"/></Settings>");
				FileHandler::Initialize(VEK_BUNDLE_DIR, save.String());
				SettingsHandler settings;
				settings.LoadSettingDefinitions();
				settings.Load();

				const std::string named = std::string("WARNING: Stored setting ") + c.key + " = '" + c.stored + "'";
				EXPECT_EQ(log.CountContaining("WARNING"), c.used ? 1u : 0u) << ::testing::PrintToString(log.Lines());
				EXPECT_EQ(log.CountContaining(named), c.used ? 1u : 0u);
				// A corrected value marks the settings dirty, which makes Save write it. With
				// nothing corrected Save still returns true but leaves the file alone, so the text
				// read back below is the one stored above.
				EXPECT_EQ(settings.IsDirty(), c.used != nullptr);
				ASSERT_TRUE(settings.Save());
				const std::string saved = save.Read("settings.xml");
				const std::string element = std::string("<Setting Key=\"") + c.key + "\" Value=\"" + (c.used ? c.used : c.stored);
				EXPECT_NE(saved.find(element), std::string::npos) << saved;
			}
		}
	}
}
