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
			EXPECT_LT(settings.GetFloat("Input.VirtualButtonSensitivity"),
				settings.GetFloat("Input.VirtualButtonSensitivityHard"));
		}
	}
}
