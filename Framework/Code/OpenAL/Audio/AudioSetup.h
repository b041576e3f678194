#pragma once

#include <AL/alc.h>

#include <functional>
#include <memory>

namespace vek
{
	class IMusicPlayer;
	class ISoundPlayer;
	struct UpdateContext;

	// The program's audio, started once: the audio definitions ("Audio/
	// sounds.xml", then every "Audio/sounds_*.xml" in byte order of their
	// names), one OpenAL device and context, the sound player and two music
	// players, each over a streaming driver of its own. With "Audio.Disabled"
	// set or no device to open, the players are silent ones and every call on
	// them still succeeds. A device that refuses a context is fatal: FATAL
	// "Failed to create OpenAL context." throws FatalError.
	//
	// Returns the sound player; the two slots receive the music players.
	std::shared_ptr<ISoundPlayer> InitAudio(std::shared_ptr<IMusicPlayer>& musicPlayer,
		std::shared_ptr<IMusicPlayer>& secondMusicPlayer);
	// Once per system update: the sound player, then the first and the second
	// music player.
	void UpdateAudio(UpdateContext& update);
	// After the system let go of its players: waits for the sound player's
	// sample loading on the worker, releases the players and closes OpenAL.
	// The context is destroyed only once the sound player and both music
	// drivers are gone; while another holder keeps one alive it logs ERROR
	// and leaves the context open, as its OpenAL objects still live in it.
	void ShutdownAudio();

	// The device and context calls of the set-up, so that tests can stand in
	// for devices that do not exist or fail.
	struct AlcCalls
	{
		std::function<ALCdevice*(const ALCchar* name)> openDevice;
		std::function<ALCboolean(ALCdevice* device)> closeDevice;
		std::function<ALCcontext*(ALCdevice* device, const ALCint* attributes)> createContext;
		std::function<void(ALCcontext* context)> destroyContext;
		std::function<ALCboolean(ALCcontext* context)> makeContextCurrent;
		std::function<ALCboolean(ALCdevice* device, const ALCchar* extension)> isExtensionPresent;
		std::function<const ALCchar*(ALCdevice* device, ALCenum what)> getString;
	};

	// OpenAL's own functions.
	AlcCalls OpenALCalls();
	// The calls the next InitAudio and ShutdownAudio make.
	void SetAlcCalls(AlcCalls calls);
}
