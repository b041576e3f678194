/*
 * Brings the program's audio up, advances it and takes it down, around one state object that the
 * functions here share. Start-up loads the definitions first, because the sound player lays out
 * its voices from their groups; then it looks for a device and builds either OpenAL-backed or
 * silent players. Shutdown runs the other way: it gives up its own references, waits for loading,
 * and closes OpenAL only when the weak pointers show that nobody else holds an OpenAL object's
 * owner. Device and context calls go through a replaceable table, while the al calls are made
 * directly.
 */
#include "OpenAL/Audio/AudioSetup.h"

#include "Common/Audio/IMusicDriver.h"
#include "Common/Audio/ISoundPlayer.h"
#include "Common/Audio/Playback/AudioDefinition.h"
#include "Common/Audio/Playback/MusicPlayer.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Common/Thread/WorkQueues.h"
#include "OpenAL/Audio/OALMusicDriver.h"
#include "OpenAL/Audio/OALSoundPlayer.h"
#include "Posix/Engine/FileHandler.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr const char* AudioRoot = "Audio";

		struct AudioState
		{
			// Filled from the start, so InitAudio works without a call to SetAlcCalls.
			AlcCalls calls = OpenALCalls();
			std::shared_ptr<ISoundPlayer> soundPlayer;
			std::shared_ptr<MusicPlayer> musicPlayer;
			std::shared_ptr<MusicPlayer> secondMusicPlayer;
			// What must be gone before the context goes: their OpenAL objects
			// live in it.
			std::weak_ptr<ISoundPlayer> openALSoundPlayer;
			std::weak_ptr<IMusicDriver> drivers[2];
			ALCdevice* device = nullptr;
			ALCcontext* context = nullptr;
		};

		// Built on first use, so SetAlcCalls can run before InitAudio and still reach the state it
		// will use.
		AudioState& State()
		{
			static AudioState state;
			return state;
		}

		void LoadDefinitions()
		{
			AudioDefinition::Load(JoinPath(AudioRoot, "sounds.xml"));
			std::vector<std::string> overrides;
			// The underscore in the pattern keeps the base file, loaded above, from being found a
			// second time.
			FileHandler::FindFiles(FileHandler::RootPath::Bundle, overrides, AudioRoot, "sounds_*.xml", true);
			// The file handler lists in no fixed order: sorted, the overrides
			// come out the same on every machine.
			std::sort(overrides.begin(), overrides.end());
			for (const std::string& path : overrides)
				AudioDefinition::Load(path);
		}

		// Leaves its result in state.device, null after a failure, so callers can go on to the
		// next name. A null name asks OpenAL for its default device.
		bool OpenDevice(AudioState& state, const char* name)
		{
			state.device = state.calls.openDevice(name);
			const char* shown = name ? name : "Default";
			if (state.device)
				VEK_LOG_INFO("Sucessfully opened OpenAL device: " << shown);
			else
				VEK_LOG_WARNING("Failed to open OpenAL device: " << shown);
			return state.device != nullptr;
		}

		// The default name for the specifier, then each name of its list (names
		// ended by an empty one), until one opens.
		void OpenFromList(AudioState& state, ALCenum defaultName, ALCenum list)
		{
			// ChooseDevice runs the two lists one after the other without looking at the result. A
			// device opened from the first must not be overwritten by the second, or its handle
			// would be lost.
			if (state.device)
				return;
			if (const ALCchar* name = state.calls.getString(nullptr, defaultName))
			{
				if (OpenDevice(state, name))
					return;
			}
			// The list is one block of strings, each with its own terminator. With "Out" and "USB"
			// the steps go to offsets 0, 4 and 8, where the empty name ends the loop; a null list
			// is skipped.
			const ALCchar* names = state.calls.getString(nullptr, list);
			for (; names && *names; names += std::char_traits<char>::length(names) + 1)
			{
				if (OpenDevice(state, names))
					return;
			}
		}

		// Goes from the most specific wish to the least: the configured device, the default, then
		// whatever the lists name. A configured device that is unplugged therefore costs a
		// warning, not the sound.
		void ChooseDevice(AudioState& state, const std::string& setting)
		{
			if (!setting.empty() && OpenDevice(state, setting.c_str()))
				return;
			if (OpenDevice(state, nullptr))
				return;
			// These two specifiers belong to the extension, so they are only asked for where it is
			// present.
			if (state.calls.isExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
				OpenFromList(state, ALC_DEFAULT_ALL_DEVICES_SPECIFIER, ALC_ALL_DEVICES_SPECIFIER);
			OpenFromList(state, ALC_DEFAULT_DEVICE_SPECIFIER, ALC_DEVICE_SPECIFIER);
		}

		// False means silent players, and state.device is then null, which ShutdownAudio reads as
		// nothing to close.
		bool StartOpenAL(AudioState& state)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			if (settings && settings->GetBool("Audio.Disabled"))
				return false;
			ChooseDevice(state, settings ? settings->GetString("Audio.OutputDevice") : std::string());
			if (!state.device)
			{
				VEK_LOG_ERROR("Could not open any OpenAL device.");
				return false;
			}
			state.context = state.calls.createContext(state.device, nullptr);
			if (!state.context)
			{
				// Closed and cleared before the fatal log, which throws: a later ShutdownAudio
				// then finds no device.
				state.calls.closeDevice(state.device);
				state.device = nullptr;
				VEK_LOG_FATAL("Failed to create OpenAL context.");
			}
			state.calls.makeContextCurrent(state.context);
			// Reading the error also clears it, so later checks don't see one left from the
			// set-up.
			alGetError();
			// OpenAL attenuates nothing: volumes by distance are the sound
			// spaces' business.
			alDistanceModel(AL_NONE);
			return true;
		}

		// A running sample load holds the sound player until it ends; a queued
		// one holds it weakly and will do nothing.
		void WaitForSampleLoading(const std::weak_ptr<ISoundPlayer>& player)
		{
			while (!player.expired())
			{
				// Without a running worker or pending work nothing here can release the player any
				// more, so waiting longer could hang the shutdown. The caller's own check then
				// decides whether OpenAL may close.
				const ThreadedWorkQueue* worker = WorkQueues::GetThreadedQueue();
				if (!worker || !worker->IsWorkerRunning() || !worker->HasPendingWork())
					return;
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
	}

	std::shared_ptr<ISoundPlayer> InitAudio(std::shared_ptr<IMusicPlayer>& musicPlayer,
		std::shared_ptr<IMusicPlayer>& secondMusicPlayer)
	{
		AudioState& state = State();
		LoadDefinitions();
		if (StartOpenAL(state))
		{
			auto soundPlayer = std::make_shared<OALSoundPlayer>(AudioRoot);
			// A separate step after construction, because Init calls shared_from_this, which needs
			// the shared pointer to exist already.
			soundPlayer->Init();
			state.soundPlayer = soundPlayer;
			state.openALSoundPlayer = soundPlayer;
			auto first = std::make_shared<OALMusicDriver>(AudioRoot);
			auto second = std::make_shared<OALMusicDriver>(AudioRoot);
			state.drivers[0] = first;
			state.drivers[1] = second;
			state.musicPlayer = std::make_shared<MusicPlayer>(first);
			state.secondMusicPlayer = std::make_shared<MusicPlayer>(second);
		}
		else
		{
			state.soundPlayer = std::make_shared<NullSoundPlayer>();
			state.musicPlayer = std::make_shared<MusicPlayer>(std::make_shared<NullMusicDriver>());
			state.secondMusicPlayer = std::make_shared<MusicPlayer>(std::make_shared<NullMusicDriver>());
		}
		state.musicPlayer->Initialize();
		state.secondMusicPlayer->Initialize();
		musicPlayer = state.musicPlayer;
		secondMusicPlayer = state.secondMusicPlayer;
		return state.soundPlayer;
	}

	void UpdateAudio(UpdateContext& update)
	{
		AudioState& state = State();
		if (state.soundPlayer)
			state.soundPlayer->Update(update);
		if (state.musicPlayer)
			state.musicPlayer->Update(update.timeStep);
		if (state.secondMusicPlayer)
			state.secondMusicPlayer->Update(update.timeStep);
	}

	void ShutdownAudio()
	{
		AudioState& state = State();
		// Own references go first; while they stand, the weak pointers below could never expire.
		state.soundPlayer.reset();
		state.musicPlayer.reset();
		state.secondMusicPlayer.reset();
		WaitForSampleLoading(state.openALSoundPlayer);
		if (!state.device)
			return;
		if (!state.openALSoundPlayer.expired() || !state.drivers[0].expired() || !state.drivers[1].expired())
		{
			VEK_LOG_ERROR("Audio shutdown: a sound player or music driver is still held; OpenAL stays open.");
			return;
		}
		// The order matters: the context is made non-current before it is destroyed, and a device
		// can only be closed once it has no context left.
		state.calls.makeContextCurrent(nullptr);
		state.calls.destroyContext(state.context);
		state.context = nullptr;
		state.calls.closeDevice(state.device);
		state.device = nullptr;
	}

	AlcCalls OpenALCalls()
	{
		AlcCalls calls;
		calls.openDevice = [](const ALCchar* name) { return alcOpenDevice(name); };
		calls.closeDevice = [](ALCdevice* device) { return alcCloseDevice(device); };
		calls.createContext = [](ALCdevice* device, const ALCint* attributes) {
			return alcCreateContext(device, attributes);
		};
		calls.destroyContext = [](ALCcontext* context) { alcDestroyContext(context); };
		calls.makeContextCurrent = [](ALCcontext* context) { return alcMakeContextCurrent(context); };
		calls.isExtensionPresent = [](ALCdevice* device, const ALCchar* extension) {
			return alcIsExtensionPresent(device, extension);
		};
		calls.getString = [](ALCdevice* device, ALCenum what) { return alcGetString(device, what); };
		return calls;
	}

	// Replaces the whole table, so every entry that will be used must be set: calling an empty
	// std::function throws. A swap between InitAudio and ShutdownAudio means the new calls close
	// what the old ones opened.
	void SetAlcCalls(AlcCalls calls) { State().calls = std::move(calls); }
}
