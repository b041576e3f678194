/*
 * Sets up a working sound player for the tests: the constructor opens the device, and SetUp
 * installs the global objects, writes and mounts a bundle, loads its cue definitions and creates
 * the player. SetUp calls no LoadGroup, so a test does that itself before it plays a cue. TearDown
 * takes things down with the player first, since the player depends on the rest. The short helpers
 * pass calls on to the player with neutral defaults.
 */
#pragma once

#include "OpenAL/Audio/OALSoundPlayer.h"

#include "Common/Audio/Playback/AudioDefinition.h"
#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/Random.h"
#include "Common/System/SystemEvents.h"
#include "Framework/Code/OpenAL/Audio/OpenALTestDevice.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/SoundFixtures.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vek::test
{
	// An OpenAL sound player over a temporary bundle whose "Audio/sounds.xml"
	// has the groups and cues the tests play, with the settings, system events
	// and framework constants it listens to. Samples are loaded; Update steps.
	class SoundPlayerFixture : public ::testing::Test
	{
	public:
		// The device is opened here, before SetUp, which can then skip the test if another backend
		// is in place.
		explicit SoundPlayerFixture(const char* backend = "null") : device_(backend) {}

		void SetUp() override
		{
			// TearDown runs after a skip too; the player and the log are still empty then, and
			// resetting them does nothing.
			if (!device_.IsUsable())
				GTEST_SKIP() << "OpenAL opened another backend: it reads its configuration once per process";
			LoadConstantsOnce();
			log_ = std::make_unique<LogCapture>();
			settings_.Register("SoundVolume", "", Variant(1.0f), SettingsHandler::Temporary, SettingsHandler::Internal);
			settings_.Register("Game.LostFocusPause", "", Variant(true), SettingsHandler::Temporary,
				SettingsHandler::Internal);
			// The global instances point at members of this fixture, so TearDown has to clear them
			// before the fixture is destroyed.
			SettingsHandler::SetInstance(&settings_);
			SystemEvents::SetInstance(&events_);
			SetGlobalRandom(&random_);

			WriteTone(root_, "Bundle/Audio/Sounds/long.wav", 2.0);
			WriteTone(root_, "Bundle/Audio/Sounds/short.wav", 0.05);
			WriteTone(root_, "Bundle/Audio/Sounds/tone.ogg", 2.0, 441.0);
			// A cue without a File attribute plays the file of its own name. "fixed_long" and
			// "never" share the file of "long", and that of "absent" is never written here. At
			// pitch 0.5 the two seconds of "long" last four, long enough to still be playing when
			// a test checks it.
			root_.Write("Bundle/Audio/sounds.xml", R"(<Sounds><Groups>
				<G><Name>pair</Name><MaxSimultaneousSounds>2</MaxSimultaneousSounds><SoundsAreInterruptible>1</SoundsAreInterruptible></G>
				<G><Name>fixed</Name><MaxSimultaneousSounds>2</MaxSimultaneousSounds><SoundsAreInterruptible>0</SoundsAreInterruptible></G>
				<G><Name>none</Name><MaxSimultaneousSounds>0</MaxSimultaneousSounds><SoundsAreInterruptible>1</SoundsAreInterruptible></G>
				<G><Name>one</Name><MaxSimultaneousSounds>1</MaxSimultaneousSounds><SoundsAreInterruptible>1</SoundsAreInterruptible></G>
				</Groups><AudioCues>
				<C Name="long" Group="pair" Pitch="0.5"/>
				<C Name="fixed_long" Group="fixed" File="long"/>
				<C Name="never" Group="none" File="long"/>
				<C Name="short" Group="one" Volume="0.5"/>
				<C Name="tone" Group="one"/>
				<C Name="absent" Group="one" File="not_there"/>
				</AudioCues></Sounds>)");
			Mount();
			// The definitions outlive a single test, so they are cleared first; Load then reads
			// from the bundle mounted just above.
			AudioDefinition::ResetForTests();
			ASSERT_TRUE(AudioDefinition::Load("Audio/sounds.xml"));
			// Shared ownership lets a queued load job find out that the player has gone.
			player_ = std::make_shared<OALSoundPlayer>("Audio");
			player_->Init();
		}

		void TearDown() override
		{
			player_.reset();
			device_.Close();
			SetGlobalRandom(nullptr);
			SystemEvents::SetInstance(nullptr);
			SettingsHandler::SetInstance(nullptr);
			AudioDefinition::ResetForTests();
			log_.reset();
		}

		// Also called by tests that add files to the bundle after SetUp.
		void Mount() { FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save"); }

		void Update()
		{
			UpdateContext update;
			player_->Update(update);
		}

		// Returns the handle, or 0 if nothing was played. Volume and pitch default to 1, which
		// leaves the cue's own values unchanged.
		std::int32_t Play(const char* cue, std::int32_t loop = 0, float volume = 1.0f, float pitch = 1.0f)
		{
			return player_->Play(cue, loop, fpVector3{0.0f, 0.0f, 0.0f}, volume, pitch, 0);
		}

		float SourceFloat(std::int32_t handle, ALenum what) const
		{
			// Gain and pitch are not negative, so a failed query shows up as -1.
			ALfloat value = -1.0f;
			alGetSourcef(player_->GetSource(handle), what, &value);
			return value;
		}

		// The record "default" allows the focus pause; the program's table is
		// loaded once per process.
		static void LoadConstantsOnce()
		{
			// A function-local static is initialised once, so later tests skip the load.
			static const bool loaded = [] {
				LoadTableFromText(DefinitionTable<FrameworkConstants>::Instance(),
					R"(<FrameworkConstants><Settings Name="default"><AllowLostFocusPause>true</AllowLostFocusPause>
					</Settings></FrameworkConstants>)");
				return true;
			}();
			(void)loaded;
		}

		// Comes first among the members, so the context is still there when the player is
		// destroyed.
		OpenALTestDevice device_;
		TempFolder root_;
		std::unique_ptr<LogCapture> log_;
		SettingsHandler settings_;
		SystemEvents events_;
		// A fixed seed makes random choices the same in each run.
		Random random_{5};
		std::shared_ptr<OALSoundPlayer> player_;
	};
}
