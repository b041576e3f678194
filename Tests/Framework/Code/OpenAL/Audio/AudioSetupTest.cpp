/*
 * Checks how audio is set up and shut down: which device names are tried, what is logged, when
 * silent players take over and when the OpenAL context goes away. The fixture writes a small sound
 * bundle, registers the settings and installs the global instances; Start() then calls
 * InitAudio(), which returns the sound player and fills in both music players. Some tests swap the
 * ALC functions for counting ones through SetAlcCalls(), while others run real OpenAL on a null or
 * wave backend. The normal end is Release() followed by ShutdownAudio(), because a player still
 * held keeps OpenAL open.
 */
#include "OpenAL/Audio/AudioSetup.h"

#include "Common/Audio/IMusicPlayer.h"
#include "Common/Audio/ISoundPlayer.h"
#include "Common/Audio/Playback/AudioDefinition.h"
#include "Common/Audio/Playback/MusicCues.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/System/SystemEvents.h"
#include "Common/Thread/WorkQueues.h"
#include "Framework/Code/OpenAL/Audio/OpenALTestDevice.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/SoundFixtures.h"
#include "Support/TempFolder.h"
#include "Support/ThreadTestSupport.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		// The set-up over a temporary bundle, with the settings it reads.
		class AudioSetupTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				for (const char* name : {"MusicVolume", "SoundVolume"})
					settings_.Register(name, "", Variant(1.0f), SettingsHandler::Temporary, SettingsHandler::Internal);
				settings_.Register("Game.LostFocusPause", "", Variant(true), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				settings_.Register("Audio.Disabled", "", Variant(false), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				settings_.Register("Audio.OutputDevice", "", Variant(std::string()), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				SettingsHandler::SetInstance(&settings_);
				SystemEvents::SetInstance(&events_);
				// The definitions are static and would otherwise carry over from the test before.
				AudioDefinition::ResetForTests();
				test::WriteTone(root_, "Bundle/Audio/Sounds/beep.wav", 0.2);
				root_.Write("Bundle/Audio/sounds.xml", R"(<Sounds><Groups><G><Name>g</Name>
					<MaxSimultaneousSounds>2</MaxSimultaneousSounds><SoundsAreInterruptible>1</SoundsAreInterruptible></G>
					</Groups><AudioCues><C Name="beep" Group="g"/></AudioCues></Sounds>)");
				Mount(root_.String() + "/Bundle");
			}

			void TearDown() override
			{
				// Shuts down while the test's own ALC calls are still installed, so anything
				// opened through them is closed through them. Many tests have shut down already,
				// so a repeated call has to be harmless.
				ShutdownAudio();
				// The counting calls capture the fixture and must not stay installed after it is
				// gone.
				SetAlcCalls(OpenALCalls());
				WorkQueues::Destroy();
				AudioDefinition::ResetForTests();
				// The instances are members of the fixture, so the global pointers are cleared
				// before they are destroyed.
				SystemEvents::SetInstance(nullptr);
				SettingsHandler::SetInstance(nullptr);
			}

			void Mount(const std::string& bundle) { FileHandler::Initialize(bundle, root_.String() + "/Save"); }

			void Start()
			{
				sound_ = InitAudio(music_, secondMusic_);
				// All three players must exist even when no device opens: silence comes from
				// silent players, not from null pointers.
				ASSERT_TRUE(sound_ && music_ && secondMusic_);
			}

			// The players as the system lets go of them.
			void Release()
			{
				sound_.reset();
				music_.reset();
				secondMusic_.reset();
			}

			// OpenAL Soft's null backend for the devices the set-up opens.
			bool UseBackend(const char* backend)
			{
				// Tries out the backend and closes the device again, so that the set-up can open
				// its own. The object is kept because the wave test reads the output through it.
				device_ = std::make_unique<test::OpenALTestDevice>(backend);
				const bool usable = device_->IsUsable();
				device_->Close();
				return usable;
			}

			// Every call succeeds, no device opens, and each is counted.
			AlcCalls CountingCalls()
			{
				AlcCalls calls;
				calls.openDevice = [this](const ALCchar* name) -> ALCdevice* {
					// A null name asks for the default device and is recorded as an empty string.
					// Opens go into this list and not into the call counter, so a test for no
					// calls at all checks both.
					opened_.push_back(name ? name : "");
					return nullptr;
				};
				calls.closeDevice = [this](ALCdevice*) -> ALCboolean { return ++calls_, ALC_TRUE; };
				calls.createContext = [this](ALCdevice*, const ALCint*) -> ALCcontext* { return ++calls_, nullptr; };
				calls.destroyContext = [this](ALCcontext*) { ++calls_; };
				calls.makeContextCurrent = [this](ALCcontext*) -> ALCboolean { return ++calls_, ALC_TRUE; };
				calls.isExtensionPresent = [this](ALCdevice*, const ALCchar*) -> ALCboolean { return ++calls_, ALC_TRUE; };
				calls.getString = [this](ALCdevice*, ALCenum what) -> const ALCchar* {
					++calls_;
					switch (what)
					{
					case ALC_DEFAULT_ALL_DEVICES_SPECIFIER:
						return "Speakers";
					case ALC_ALL_DEVICES_SPECIFIER:
						// ALC returns a device list as strings separated by null characters and
						// ended by an empty one. The written null and the literal's own terminator
						// together form that end.
						return "Speakers\0Headphones\0";
					case ALC_DEFAULT_DEVICE_SPECIFIER:
						// A null answer must add no name to the devices tried.
						return nullptr;
					default:
						return "Line out\0";
					}
				};
				return calls;
			}

			test::TempFolder root_;
			test::LogCapture log_;
			SettingsHandler settings_;
			SystemEvents events_;
			std::unique_ptr<test::OpenALTestDevice> device_;
			std::vector<std::string> opened_;
			int calls_ = 0;
			// Declared last, so players still held at the end are destroyed before the settings,
			// events and log above.
			std::shared_ptr<ISoundPlayer> sound_;
			std::shared_ptr<IMusicPlayer> music_;
			std::shared_ptr<IMusicPlayer> secondMusic_;
		};

		// The cue "beep" is defined in the fixture's bundle, so a result of 0 from Play() is not
		// due to an unknown name. The music is switched and updated before the check, to give a
		// real player the chance to start.
		bool Silent(ISoundPlayer& sound, IMusicPlayer& music)
		{
			UpdateContext update;
			update.timeStep = 0.1f;
			music.Switch("anything", 1, 0.0f);
			UpdateAudio(update);
			return sound.Play("beep", 0, {}, 1.0f, 1.0f, 0) == 0 && !music.IsPlaying();
		}
	}

	TEST_F(AudioSetupTest, DisabledAudioMakesNoOpenALCallAndPlaysSilently)
	{
		SetAlcCalls(CountingCalls());
		settings_.Set("Audio.Disabled", Variant(true));
		Start();
		EXPECT_TRUE(opened_.empty());
		EXPECT_EQ(calls_, 0);
		EXPECT_FALSE(log_.Contains("OpenAL"));
		EXPECT_TRUE(Silent(*sound_, *music_));
		EXPECT_TRUE(Silent(*sound_, *secondMusic_));
		Release();
		ShutdownAudio();
		EXPECT_EQ(calls_, 0);
	}

	TEST_F(AudioSetupTest, NoDeviceWarnsForEachNameAndPlaysSilently)
	{
		SetAlcCalls(CountingCalls());
		settings_.Set("Audio.OutputDevice", Variant(std::string("Studio")));
		Start();
		// The configured name comes first, then the default, then the names that getString lists.
		// "Speakers" appears twice, as the default of all devices and as the first entry in their
		// list: repeats are not removed.
		EXPECT_EQ(opened_, (std::vector<std::string>{"Studio", "", "Speakers", "Speakers", "Headphones", "Line out"}));
		EXPECT_EQ(log_.Problems(), (std::vector<std::string>{"WARNING: Failed to open OpenAL device: Studio\n",
			"WARNING: Failed to open OpenAL device: Default\n", "WARNING: Failed to open OpenAL device: Speakers\n",
			"WARNING: Failed to open OpenAL device: Speakers\n", "WARNING: Failed to open OpenAL device: Headphones\n",
			"WARNING: Failed to open OpenAL device: Line out\n", "ERROR: Could not open any OpenAL device.\n"}));
		EXPECT_TRUE(Silent(*sound_, *music_));
		Release();
		// Looking for device names has already counted some calls, so shutdown is compared with
		// this number instead of zero.
		const int before = calls_;
		ShutdownAudio();
		EXPECT_EQ(calls_, before);
	}

	TEST_F(AudioSetupTest, ADeviceWithoutAContextIsFatal)
	{
		// Its address serves as a non-null device handle that is never dereferenced. Being static,
		// it can be used by a lambda without captures.
		static int fakeDevice = 0;
		AlcCalls calls = CountingCalls();
		int closed = 0;
		calls.openDevice = [](const ALCchar*) { return reinterpret_cast<ALCdevice*>(&fakeDevice); };
		calls.closeDevice = [&closed](ALCdevice*) -> ALCboolean { return ++closed, ALC_TRUE; };
		SetAlcCalls(calls);
		// The context call taken over from CountingCalls() returns null. The device that did open
		// must be closed exactly once before the exception leaves.
		EXPECT_THROW(InitAudio(music_, secondMusic_), FatalError);
		EXPECT_TRUE(log_.Contains("Failed to create OpenAL context."));
		EXPECT_EQ(closed, 1);
	}

	TEST_F(AudioSetupTest, AnOutputDeviceThatDoesNotExistFallsBackToTheDefault)
	{
		if (!UseBackend("null"))
			GTEST_SKIP() << "OpenAL opened another backend: it reads its configuration once per process";
		settings_.Set("Audio.OutputDevice", Variant(std::string("No such device")));
		Start();
		EXPECT_EQ(log_.Problems(), (std::vector<std::string>{"WARNING: Failed to open OpenAL device: No such device\n"}));
		EXPECT_TRUE(log_.Contains("INFO: Sucessfully opened OpenAL device: Default"));
		// A current context shows that a real device was opened and that the set-up did not fall
		// back to silence.
		EXPECT_NE(alcGetCurrentContext(), nullptr);
		Release();
		ShutdownAudio();
		EXPECT_EQ(alcGetCurrentContext(), nullptr);
		EXPECT_TRUE(log_.Problems().size() == 1);
	}

	TEST_F(AudioSetupTest, FurtherDefinitionFilesLoadAfterTheMainOneInNameOrder)
	{
		const char* cue = R"(<Sounds><AudioCues><C Name="%" Group="g" File="beep"/></AudioCues></Sounds>)";
		// Written out of order, so the sorted result can't come from the order of creation.
		for (const char* name : {"b", "a", "c"})
		{
			std::string text = cue;
			text.replace(text.find('%'), 1, std::string("from_") + name);
			root_.Write(std::string("Bundle/Audio/sounds_") + name + ".xml", text);
		}
		// Lacks the "sounds_" prefix, so its cue must not appear in the list below.
		root_.Write("Bundle/Audio/other.xml", R"(<Sounds><AudioCues><C Name="other" Group="g"/></AudioCues></Sounds>)");
		Mount(root_.String() + "/Bundle");
		// The definitions are loaded even when audio is disabled, so this test needs no device.
		settings_.Set("Audio.Disabled", Variant(true));
		Start();
		std::vector<std::string> names;
		for (const AudioCue& loaded : AudioDefinition::GetCues())
			names.push_back(loaded.name.c_str());
		EXPECT_EQ(names, (std::vector<std::string>{"beep", "from_a", "from_b", "from_c"}));
	}

	TEST_F(AudioSetupTest, ShutdownWithASampleLoadQueuedClosesOpenAL)
	{
		if (!UseBackend("null"))
			GTEST_SKIP() << "OpenAL opened another backend: it reads its configuration once per process";
		WorkQueues::Create();
		Start();
		test::Signal release;
		ThreadedWorkQueue& worker = *WorkQueues::GetThreadedQueue();
		// Keeps the worker busy, so the load job behind it is still queued when audio shuts down.
		// That queued job must not keep the player alive.
		worker.Enqueue([&release] { release.WaitFor(); });
		worker.Enqueue(MakeLoadGroupJob(sound_, ""));
		Release();
		ShutdownAudio();
		EXPECT_EQ(alcGetCurrentContext(), nullptr);
		// The worker must be let go before the queues are destroyed, and both must happen before
		// the signal it refers to leaves scope.
		release.Set();
		WorkQueues::Destroy();
		EXPECT_TRUE(log_.Problems().empty());
	}

	TEST_F(AudioSetupTest, ShutdownWaitsForARunningSampleLoad)
	{
		if (!UseBackend("null"))
			GTEST_SKIP() << "OpenAL opened another backend: it reads its configuration once per process";
		WorkQueues::Create();
		Start();
		test::Signal started;
		std::atomic<bool> loaded = false;
		WorkQueues::GetThreadedQueue()->Enqueue([weak = std::weak_ptr<ISoundPlayer>(sound_), &started, &loaded] {
			// Takes a strong reference before signalling, so the player is certain to be in use
			// when the test releases its own. The sleep then gives ShutdownAudio() time to begin
			// while the load is still pending.
			const std::shared_ptr<ISoundPlayer> held = weak.lock();
			started.Set();
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
			held->LoadGroup("");
			// Set before the strong reference goes at the end of the job, so a shutdown that waits
			// for the player to be gone finds this true.
			loaded = true;
		});
		ASSERT_TRUE(started.WaitFor());
		Release();
		ShutdownAudio();
		EXPECT_TRUE(loaded);
		EXPECT_EQ(alcGetCurrentContext(), nullptr);
		EXPECT_TRUE(log_.Problems().empty());
	}

	TEST_F(AudioSetupTest, APlayerStillHeldKeepsOpenALOpenUntilItIsGone)
	{
		if (!UseBackend("null"))
			GTEST_SKIP() << "OpenAL opened another backend: it reads its configuration once per process";
		Start();
		std::shared_ptr<ISoundPlayer> kept = sound_;
		Release();
		ShutdownAudio();
		// Shutdown reports the held player once and leaves the context in place. Calling it again
		// after the last reference has gone finishes the job.
		EXPECT_EQ(log_.Problems().size(), 1u);
		EXPECT_NE(alcGetCurrentContext(), nullptr);
		kept.reset();
		ShutdownAudio();
		EXPECT_EQ(alcGetCurrentContext(), nullptr);
	}

#ifdef VEK_BUILT_BUNDLE_DIR
	TEST_F(AudioSetupTest, TheBundlesMusicReachesTheDevice)
	{
		if (!UseBackend("wave"))
			GTEST_SKIP() << "OpenAL opened another backend: it reads its configuration once per process";
		Mount(VEK_BUILT_BUNDLE_DIR);
		Start();
		for (const std::string& name : AudioDefinition::GetMusicNames())
			EXPECT_NE(ResolveMusicCue(name), "") << name;
		music_->Switch("menu_theme", 1, 0.0f);
		UpdateContext update;
		// The step roughly matches the 16 ms sleep, so the music's time keeps pace with the real
		// time in which the device plays.
		update.timeStep = 1.0f / 60.0f;
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
		while (std::chrono::steady_clock::now() < end)
		{
			UpdateAudio(update);
			std::this_thread::sleep_for(std::chrono::milliseconds(16));
		}
		EXPECT_TRUE(music_->IsPlaying());
		Release();
		ShutdownAudio();
		// Read only after shutdown, once the device has stopped writing its output.
		const std::vector<std::int16_t> samples = device_->ReadWave();
		// About a second was played, so half of Rate leaves room for a slow start. It also
		// guarantees that the iterator below points at a sample.
		ASSERT_GT(samples.size(), std::size_t(test::OpenALTestDevice::Rate / 2));
		// Compares magnitudes, since the loudest sample may be negative. An int can hold 32768,
		// the magnitude of the lowest 16-bit value.
		const auto loudest = std::max_element(samples.begin(), samples.end(),
			[](std::int16_t a, std::int16_t b) { return std::abs(int(a)) < std::abs(int(b)); });
		EXPECT_GT(std::abs(int(*loudest)), 1000);
		EXPECT_TRUE(log_.Problems().empty());
	}
#endif
}
