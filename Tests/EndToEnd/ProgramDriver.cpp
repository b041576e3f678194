#include "ProgramDriver.h"

#include "Common/Input/ButtonEnum.h"
#include "Common/System/Core/System.h"
#include "Common/System/Core/SystemHooks.h"
#include "Desktop/System/Application.h"
#include "Desktop/System/GameWindow.h"
#include "Desktop/System/SDLInput.h"
#include "Game/GameHooks.h"
#include "Support/GLTestContext.h"
#include "VekPaths.h"
#include "WaveRecording.h"

#include <cctype>
#include <cstdio>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace vek::test
{
	namespace fs = std::filesystem;

	namespace
	{
		std::string Trim(const std::string& text)
		{
			const std::size_t first = text.find_first_not_of(" \t\r");
			if (first == std::string::npos)
				return {};
			return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
		}

		// The last lines of a text file.
		std::string Tail(const fs::path& file, std::size_t lines)
		{
			std::ifstream in(file);
			std::deque<std::string> kept;
			for (std::string line; std::getline(in, line);)
			{
				kept.push_back(line);
				if (kept.size() > lines)
					kept.pop_front();
			}
			std::string text;
			for (const std::string& line : kept)
				text += line + "\n";
			return text;
		}

		// A slow frame runs several updates between two pumps of SDL's events,
		// and a change of the pad made in one of them would reach the game
		// only after the rest: the later, the slower the build or the busier
		// the machine. The pad's button events go to the input layer at once
		// instead, which hands them to the game at the next update, as with
		// one update a frame. A pad that comes or goes first is left to the
		// pump, which opens it before its buttons count.
		void HandOverPadButtons()
		{
			SDL_JoystickUpdate();
			if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED) != 0 ||
				SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMAPPED) != 0)
				return;
			SDL_Event events[16];
			for (int count = 0;
				 (count = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP)) > 0;)
				for (int i = 0; i < count; ++i)
					GetSDLInput().HandleEvent(events[i]);
		}
	}

	ControlBindings ControlBindings::Read(const fs::path& file)
	{
		ControlBindings bindings;
		std::ifstream in(file);
		for (std::string line; std::getline(in, line);)
		{
			line = Trim(line);
			const std::size_t equals = line.find('=');
			if (line.empty() || line[0] == '#' || equals == std::string::npos || line.rfind("Sensitivity:", 0) == 0)
				continue;
			const std::string action = Trim(line.substr(0, equals));
			if (action == "Version")
				continue;
			std::vector<std::string>& names = bindings.buttons[action];
			std::stringstream list(line.substr(equals + 1));
			for (std::string name; std::getline(list, name, ',');)
			{
				if (!Trim(name).empty())
					names.push_back(Trim(name));
			}
		}
		return bindings;
	}

	std::optional<SDL_Scancode> ControlBindings::Key(const std::string& action) const
	{
		const auto found = buttons.find(action);
		if (found == buttons.end())
			return std::nullopt;
		for (const std::string& name : found->second)
		{
			const std::int32_t scancode = SDLInput::GetScancodeForButton(ButtonFromName(name));
			if (name.rfind("Key.", 0) == 0 && scancode != SDLInput::NoScancode)
				return static_cast<SDL_Scancode>(scancode);
		}
		return std::nullopt;
	}

	std::optional<SDL_GameControllerButton> ControlBindings::PadButton(const std::string& action) const
	{
		const auto found = buttons.find(action);
		if (found == buttons.end())
			return std::nullopt;
		for (const std::string& name : found->second)
		{
			const ButtonEnum button = ButtonFromName(name);
			// SDL's buttons from A to the right of the pad are ours from
			// "Gamepad.A", in the same order.
			for (int sdl = SDL_CONTROLLER_BUTTON_A; sdl <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++sdl)
			{
				if (SDLInput::GetButtonForControllerButton(sdl) == button)
					return static_cast<SDL_GameControllerButton>(sdl);
			}
		}
		return std::nullopt;
	}

	ProgramDriver::ProgramDriver(Options options) : options_(std::move(options))
	{
		std::string pattern = (fs::temp_directory_path() / "vek-end-to-end-XXXXXX").string();
		if (mkdtemp(pattern.data()) == nullptr)
			throw std::runtime_error("no work folder under " + fs::temp_directory_path().string());
		work_ = pattern;
		fs::copy(VEK_BUILT_BUNDLE_DIR, Bundle(), fs::copy_options::recursive);
		for (const std::string& folder : options_.leftOut)
			fs::remove_all(Bundle() / folder);
		bindings_ = ControlBindings::Read(Bundle() / "Controls" / "default_controls.cfg");
		// The testers' keys, which a build with the debug tools reads from the
		// bundle alone; the player's bindings win where both name an action.
		for (auto& [action, buttons] : ControlBindings::Read(Bundle() / "Controls" / "debug_controls.cfg").buttons)
			bindings_.buttons.emplace(action, std::move(buttons));
		// What the recording is searched for, read with the program's own
		// readers before it starts (it mounts the bundle again itself).
		sounds_ = ReadBundleSounds(Bundle(), work_ / "SoundBook", soundsError_);

		// The mixer writes what it plays into a file instead of a device.
		// One channel of 16-bit samples at a low rate keeps the file small and
		// its tones easy to read back.
		std::ofstream(work_ / "alsoft.conf")
			<< "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\nfrequency = " << WaveRate
			<< "\n[wave]\nfile = " << WaveFile().string() << "\n";
		fs::current_path(work_);
		setenv("XDG_DOCUMENTS_DIR", Documents().c_str(), 1);
		setenv("ALSOFT_CONF", (work_ / "alsoft.conf").c_str(), 1);
		setenv("ALSOFT_LOGLEVEL", "0", 1);
		// Tests run side by side on one display, where another test's window
		// may hold the focus: the pad still reaches this one.
		setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
		// A fatal error goes to standard error and the log instead of a box
		// that would wait for a click no one gives.
		setenv("VEK_ERRORS_TO_STDERR", "1", 1);
		// Brings in the GL test support's leak suppressions for what the
		// drivers keep at exit.
		if (GLTestContext::LeakSuppressions() == nullptr)
			throw std::runtime_error("no leak suppressions");
	}

	ProgramDriver::~ProgramDriver()
	{
		std::error_code ignored;
		fs::current_path(fs::temp_directory_path(), ignored);
		if (failed_ || ::testing::Test::HasFailure())
			std::cout << "The run's files are kept in " << work_.string() << "\n";
		else
			fs::remove_all(work_, ignored);
	}

	int ProgramDriver::Run(const std::function<void(ProgramDriver&)>& script)
	{
		// The game's hooks as the entry installs them, with the driver's probes
		// served first in each of the game's updates.
		InstallGameHooks();
		GameHooks hooks = MakeGameHooks();
		hooks.updateGame = [this, update = hooks.updateGame] {
			Serve();
			if (update)
				update();
		};
		System::SetGameHooks(hooks);

		start_ = std::chrono::steady_clock::now();
		std::thread driver([this, &script] {
			const std::optional<bool> started = Probe<bool>([this] {
				// The GL driver keeps memory after the window's context is gone
				// and is then unloaded, which leaves the leak checker blind to
				// whose it is: it stays loaded, and that memory reachable.
				const std::string module = GLTestContext::LoadedDriverPath();
				if (!module.empty())
					dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
				pad_ = std::make_unique<VirtualPad>();
				return pad_->Joystick() != nullptr;
			});
			if (!started.value_or(false))
				Fail("the start", pad_ ? "no virtual pad: " + pad_->Error() : "the program never updated");
			else
				script(*this);
			Finish();
		});
		const char* argv[] = {"vek"};
		const int code = RunApplication(1, argv);
		{
			std::lock_guard<std::mutex> guard(lock_);
			ended_ = true;
		}
		changed_.notify_all();
		driver.join();
		// The log is complete once the program has closed it.
		const fs::path log = LogFile();
		if (failed_ && !log.empty())
			std::cout << "The end of " << log.string() << ":\n" << Tail(log, 40);
		if (pad_)
		{
			// SDL has shut down and closed it with everything else.
			pad_->Abandon();
			pad_.reset();
		}
		return code;
	}

	void ProgramDriver::Finish()
	{
		// The program is let go of as after any run, also after an alarm.
		alarmBypass_ = true;
		const std::optional<bool> asked = Probe<bool>(
			[this] {
				pad_.reset();
				SDL_Event quit{};
				quit.type = SDL_QUIT;
				return SDL_PushEvent(&quit) == 1;
			},
			std::chrono::seconds(20));
		if (asked.value_or(false))
			return;
		// A program that no longer updates (halted, or stuck in a screen that
		// serves no probes) still pumps its events; SDL's queue takes events
		// from any thread, and refuses them once SDL has shut down.
		SDL_Event quit{};
		quit.type = SDL_QUIT;
		SDL_PushEvent(&quit);
	}

	bool ProgramDriver::Post(const std::function<void()>& job, std::chrono::steady_clock::duration limit)
	{
		if (Alarmed())
			return false;
		auto done = std::make_shared<bool>(false);
		std::unique_lock<std::mutex> lock(lock_);
		if (ended_)
			return false;
		probes_.push_back([this, job, done] {
			try
			{
				job();
			}
			catch (const std::exception& error)
			{
				ADD_FAILURE() << "a probe threw: " << error.what();
			}
			{
				std::lock_guard<std::mutex> guard(lock_);
				*done = true;
			}
			changed_.notify_all();
		});
		changed_.wait_for(lock, limit, [&] { return *done || ended_; });
		return *done;
	}

	void ProgramDriver::Serve()
	{
		// The batch is kept from update to update, as a new deque allocates
		// when it is made: a measured frame counts the program's allocations
		// alone.
		{
			std::lock_guard<std::mutex> guard(lock_);
			++updates_;
			serving_.swap(probes_);
			for (const std::weak_ptr<const std::function<void()>>& watch : watches_)
				if (std::shared_ptr<const std::function<void()>> live = watch.lock())
					watching_.push_back(std::move(live));
			std::erase_if(watches_, [](const auto& watch) { return watch.expired(); });
		}
		changed_.notify_all();
		// The watches first: a probe served in the same update reads what
		// they noted of it.
		for (const std::shared_ptr<const std::function<void()>>& read : watching_)
		{
			try
			{
				(*read)();
			}
			catch (const std::exception& error)
			{
				ADD_FAILURE() << "a watch threw: " << error.what();
			}
		}
		watching_.clear();
		for (const std::function<void()>& job : serving_)
			job();
		serving_.clear();
	}

	std::shared_ptr<const void> ProgramDriver::Watch(std::function<void()> read)
	{
		auto held = std::make_shared<const std::function<void()>>(std::move(read));
		std::lock_guard<std::mutex> guard(lock_);
		watches_.push_back(held);
		return held;
	}

	std::shared_ptr<const void> ProgramDriver::FailWhen(const std::string& stage, std::function<std::string()> check)
	{
		return Watch([this, stage, check = std::move(check)] {
			{
				std::lock_guard<std::mutex> guard(lock_);
				if (!alarm_.empty())
					return;
			}
			std::string wrong = check();
			if (wrong.empty())
				return;
			{
				std::lock_guard<std::mutex> guard(lock_);
				alarm_ = std::move(wrong);
				alarmStage_ = stage;
			}
			changed_.notify_all();
		});
	}

	bool ProgramDriver::Alarmed()
	{
		// The report's own probe, and the finish's, go through.
		if (alarmBypass_)
			return false;
		std::string stage;
		std::string message;
		{
			std::lock_guard<std::mutex> guard(lock_);
			if (alarm_.empty())
				return false;
			stage = alarmStage_;
			message = alarm_;
		}
		if (!alarmReported_)
		{
			alarmReported_ = true;
			alarmBypass_ = true;
			Fail(stage, message);
			alarmBypass_ = false;
		}
		return true;
	}

	bool ProgramDriver::WaitUpdates(std::int64_t count)
	{
		if (Alarmed())
			return false;
		bool reached = false;
		{
			std::unique_lock<std::mutex> lock(lock_);
			const std::int64_t until = updates_ + count;
			changed_.wait_for(lock, options_.stageLimit, [&] { return updates_ >= until || ended_ || !alarm_.empty(); });
			reached = updates_ >= until;
		}
		return !Alarmed() && reached;
	}

	bool ProgramDriver::Reach(const Stage& stage)
	{
		const auto shared = std::make_shared<Stage>(stage);
		const auto deadline = std::chrono::steady_clock::now() + options_.stageLimit;
		// A person looking at the kept pictures may want some stages' whose
		// picture nothing judges, named in VEK_END_TO_END_PICTURES_OF. Only
		// those: reading the window back takes a while, and a stage reached
		// while a direction is held would let the player walk on meanwhile.
		const bool keepEvery = std::getenv("VEK_END_TO_END_PICTURES") != nullptr && PictureWanted(stage.name);
		std::string last = "its condition never held";
		while (std::chrono::steady_clock::now() < deadline)
		{
			if (Alarmed())
				return false;
			const std::optional<std::optional<std::string>> verdict = Probe<std::optional<std::string>>(
				[this, shared, keepEvery]() -> std::optional<std::string> {
					KeepFocus();
					if (!shared->reached())
						return std::nullopt;
					if (!shared->look)
					{
						if (keepEvery)
						{
							Screenshot shot = ReadBackScreen();
							std::lock_guard<std::mutex> guard(lock_);
							lastShot_ = std::move(shot);
						}
						return std::string();
					}
					Screenshot shot = ReadBackScreen();
					std::string wrong = shared->look(shot);
					std::lock_guard<std::mutex> guard(lock_);
					if (wrong.empty())
					{
						judgedBefore_ = std::move(judged_);
						judged_ = shot;
					}
					lastShot_ = std::move(shot);
					return wrong;
				},
				deadline - std::chrono::steady_clock::now());
			if (!verdict)
			{
				std::lock_guard<std::mutex> guard(lock_);
				if (ended_)
				{
					last = "the program ended first";
					break;
				}
				continue;
			}
			if (*verdict && (*verdict)->empty())
			{
				Mark(stage.name);
				if (stage.look || keepEvery)
					KeepStagePicture(stage.name);
				return true;
			}
			if (*verdict)
				last = **verdict;
		}
		Fail(stage.name, "not reached within " + std::to_string(options_.stageLimit.count()) + " s: " + last);
		return false;
	}

	void ProgramDriver::Fail(const std::string& stage, const std::string& message)
	{
		failed_ = true;
		// After an alarm, what the script left unfinished failed for its sake.
		if (alarmReported_ && !alarmBypass_)
			return;
		std::ostringstream report;
		report << "stage \"" << stage << "\": " << message;
		// The window as it is now, when the program still updates; else the
		// last picture a stage read.
		Screenshot shot = Probe<Screenshot>(ReadBackScreen, std::chrono::seconds(10)).value_or(Screenshot{});
		if (shot.Empty())
			shot = LastScreenshot();
		if (!shot.Empty())
		{
			const fs::path picture = work_ / "last.png";
			std::ofstream(picture, std::ios::binary) << shot.EncodePng();
			report << "\nthe last picture: " << picture.string();
		}
		ADD_FAILURE() << report.str();
	}

	bool ProgramDriver::PushKey(SDL_Scancode scancode, bool down)
	{
		SDL_Event event{};
		event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
		event.key.keysym.scancode = scancode;
		event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
		return SDL_PushEvent(&event) == 1;
	}

	bool ProgramDriver::WaitPumped(const std::function<bool()>& pumped)
	{
		// Several updates may run in one pass of the main loop, between two
		// pumps of SDL's events: a press must last until the program took it
		// in, or it may come and go unseen.
		const auto deadline = std::chrono::steady_clock::now() + options_.stageLimit;
		while (!pumped())
		{
			if (std::chrono::steady_clock::now() > deadline || !WaitUpdates(1))
				return false;
		}
		return WaitUpdates(2);
	}

	bool ProgramDriver::Press(const std::string& action)
	{
		const std::optional<SDL_Scancode> key = bindings_.Key(action);
		if (!key)
		{
			Fail(action, "the controls bind no key to it");
			return false;
		}
		if (!PressKey(*key))
		{
			Fail(action, "the program did not take the key");
			return false;
		}
		return true;
	}

	bool ProgramDriver::PressKey(SDL_Scancode key)
	{
		for (const bool down : {true, false})
		{
			const Uint32 type = down ? SDL_KEYDOWN : SDL_KEYUP;
			if (!PushKey(key, down) ||
				!WaitPumped([type] { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type) == 0; }))
				return false;
		}
		return true;
	}

	bool ProgramDriver::HoldKey(const std::string& action, bool down)
	{
		const std::optional<SDL_Scancode> key = bindings_.Key(action);
		if (!key)
		{
			Fail(action, "the controls bind no key to it");
			return false;
		}
		if (down && !Focus())
			return false;
		const Uint32 type = down ? SDL_KEYDOWN : SDL_KEYUP;
		if (!PushKey(*key, down) ||
			!WaitPumped([type] { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type) == 0; }))
		{
			Fail(action, "the program did not take the key");
			return false;
		}
		return true;
	}

	bool ProgramDriver::PressPad(const std::string& action)
	{
		return HoldPad(action, true) && HoldPad(action, false);
	}

	bool ProgramDriver::HoldPad(const std::string& action, bool down)
	{
		const std::optional<SDL_GameControllerButton> button = bindings_.PadButton(action);
		if (!button)
		{
			Fail(action, "the controls bind no pad button to it");
			return false;
		}
		if (down && !Focus())
			return false;
		// The pad's state changes on the main thread, which reads it.
		const std::optional<bool> set = Probe<bool>([this, button, down] {
			if (pad_ == nullptr || !pad_->SetButton(*button, down))
				return false;
			HandOverPadButtons();
			return true;
		});
		const auto seen = [this, button, down] {
			return Probe<bool>([this, button, down] {
				return pad_ != nullptr && (SDL_JoystickGetButton(pad_->Joystick(), *button) != 0) == down;
			}).value_or(false);
		};
		if (!set.value_or(false) || !WaitPumped(seen))
		{
			Fail(action, "the program did not take the pad's button");
			return false;
		}
		return true;
	}

	bool ProgramDriver::Measuring()
	{
		return std::getenv("VEK_END_TO_END_TIMES") != nullptr;
	}

	bool ProgramDriver::PictureWanted(const std::string& stage)
	{
		const char* names = std::getenv("VEK_END_TO_END_PICTURES_OF");
		if (names == nullptr)
			return false;
		std::istringstream list(names);
		for (std::string name; std::getline(list, name, ';');)
			if (name == stage)
				return true;
		return false;
	}

	void ProgramDriver::KeepStagePicture(const std::string& stage)
	{
		// For a person to look at: the picture each stage was judged by, in
		// the folder VEK_END_TO_END_PICTURES names, numbered in their order.
		const char* folder = std::getenv("VEK_END_TO_END_PICTURES");
		if (folder == nullptr)
			return;
		Screenshot shot;
		{
			std::lock_guard<std::mutex> guard(lock_);
			shot = lastShot_;
		}
		if (shot.Empty())
			return;
		std::string name = stage;
		for (char& c : name)
			if (!std::isalnum(static_cast<unsigned char>(c)))
				c = '_';
		// Room for any int, so the number is never cut short.
		char number[12];
		std::snprintf(number, sizeof number, "%03d", ++keptPictures_);
		std::error_code error;
		fs::create_directories(folder, error);
		std::ofstream(fs::path(folder) / (std::string(number) + "_" + name + ".png"), std::ios::binary)
			<< shot.EncodePng();
	}

	void ProgramDriver::Mark(const std::string& label)
	{
		waveAt_[label] = WaveMark();
		if (!Measuring())
			return;
		const std::chrono::duration<double> since = std::chrono::steady_clock::now() - start_;
		Note(label + "\t" + std::to_string(since.count()));
	}

	void ProgramDriver::Note(const std::string& line)
	{
		if (const char* file = std::getenv("VEK_END_TO_END_TIMES"))
			std::ofstream(file, std::ios::app) << line << "\n";
	}

	std::int64_t ProgramDriver::WaveMark() const
	{
		return RecordedFrames(WaveFile());
	}

	std::optional<std::int64_t> ProgramDriver::WaveAt(const std::string& label) const
	{
		const auto found = waveAt_.find(label);
		return found != waveAt_.end() ? std::optional<std::int64_t>(found->second) : std::nullopt;
	}

	bool ProgramDriver::WaitForRecording(std::int64_t frames, const std::string& what)
	{
		// The mixer writes in real time: the time the recording still lacks,
		// and a stage's limit over it.
		const auto deadline = std::chrono::steady_clock::now() + options_.stageLimit +
			std::chrono::seconds(std::max<std::int64_t>(frames - WaveMark(), 0) / WaveRate);
		while (WaveMark() < frames)
		{
			const double at = double(WaveMark()) / WaveRate;
			if (!WaitUpdates(6) || std::chrono::steady_clock::now() > deadline)
			{
				Fail(what,
					"the recording stopped at " + std::to_string(at) + " s, short of " +
						std::to_string(double(frames) / WaveRate) + " s");
				return false;
			}
		}
		return true;
	}

	bool ProgramDriver::ExpectSound(std::int64_t after, const std::string& name, std::optional<std::int64_t> before)
	{
		const std::string what = "the sound \"" + name + "\"";
		if (!soundsError_.empty() || !sounds_.Has(name))
		{
			Fail(what, soundsError_.empty() ? "the bundle has no sound of that name" : soundsError_);
			return false;
		}
		const bool music = sounds_.IsMusic(name);
		// A cue was played before the call: half a second more has it mixed
		// and written.
		const std::int64_t end = before ? *before
			: music                     ? after + static_cast<std::int64_t>(MusicSpan * WaveRate)
										: WaveMark() + WaveRate / 2;
		// The matcher looks a little beyond the stretch's end, at the silence
		// that follows a cue.
		if (!WaitForRecording(end + WaveRate / 5, what))
			return false;
		const WaveRecording wave = ReadWave(WaveFile());
		if (wave.error.empty() && wave.rate != WaveRate)
		{
			Fail(what, "the wave file is recorded at " + std::to_string(wave.rate) + " frames a second");
			return false;
		}
		const SoundSearch search = FindSound(wave, after, end, name);
		if (search.found)
			return true;
		std::ostringstream message;
		message << "it is not in the recording from " << double(after) / WaveRate << " s to " << double(end) / WaveRate
				<< " s";
		if (!search.error.empty())
			message << ": " << search.error;
		else
			message << " (the best match " << search.score << " at " << double(search.at) / WaveRate << " s, "
					<< search.threshold << " needed)";
		Fail(what, message.str());
		return false;
	}

	SoundSearch ProgramDriver::FindSound(
		const WaveRecording& wave, std::int64_t begin, std::int64_t end, const std::string& name) const
	{
		const SoundSearch search = sounds_.Find(wave, begin, end, name);
		std::ostringstream line;
		line << "[ sound    ] " << name << (search.found ? " found" : " not found") << " from "
			 << double(begin) / WaveRate << " s to " << double(end) / WaveRate << " s: " << search.score << " against "
			 << search.threshold << " (" << std::showpos << search.score - search.threshold << std::noshowpos << ")";
		if (!search.error.empty())
			line << ": " << search.error;
		std::cout << line.str() << std::endl;
		return search;
	}

	bool ProgramDriver::KeepFocus()
	{
		// As a player clicks back into the window: the program reads its pads
		// and runs its game only while it has the focus, which another
		// program's window on the display may have taken.
		if (GetSDLInput().IsFocused())
			return true;
		SDL_RaiseWindow(GetGameWindow().window);
		SDL_SetWindowInputFocus(GetGameWindow().window);
		return false;
	}

	bool ProgramDriver::Focus()
	{
		return Reach({"the window's focus", [] { return KeepFocus(); }, nullptr});
	}

	fs::path ProgramDriver::LogFile() const
	{
		std::error_code error;
		for (fs::recursive_directory_iterator it(Documents(), error), end; !error && it != end; it.increment(error))
		{
			if (it->path().filename() == "log.txt")
				return it->path();
		}
		return {};
	}

	Screenshot ProgramDriver::LastScreenshot()
	{
		std::lock_guard<std::mutex> guard(lock_);
		return lastShot_;
	}

	bool ProgramDriver::ExpectUnlikeTheStageBefore(
		const std::string& stage, const std::function<std::string(const Screenshot&)>& look)
	{
		const std::optional<std::string> verdict = Probe<std::string>([this, look] {
			Screenshot before;
			{
				std::lock_guard<std::mutex> guard(lock_);
				before = judgedBefore_;
			}
			return before.Empty() ? std::string("no picture judged before") : look(before);
		});
		if (!verdict)
			return false;
		EXPECT_NE(*verdict, "") << "the picture of the stage judged before \"" << stage << "\" passes its look too";
		return true;
	}

	fs::path ProgramDriver::Documents() const
	{
		return options_.documents.empty() ? work_ / "Documents" : options_.documents;
	}

	bool ProgramDriver::PressToQuit(const std::string& action)
	{
		const std::optional<SDL_Scancode> key = bindings_.Key(action);
		if (!key)
		{
			Fail(action, "the controls bind no key to it");
			return false;
		}
		// Held until the program ends: its last update may come before the key
		// is read, and SDL refuses the release once it has shut down.
		if (!PushKey(*key, true))
		{
			Fail(action, "the program did not take the key");
			return false;
		}
		const auto deadline = std::chrono::steady_clock::now() + options_.stageLimit;
		while (WaitUpdates(1))
		{
			if (std::chrono::steady_clock::now() > deadline)
			{
				Fail(action, "the program did not end within " + std::to_string(options_.stageLimit.count()) + " s");
				return false;
			}
		}
		{
			std::lock_guard<std::mutex> guard(lock_);
			if (ended_)
				return true;
		}
		Fail(action, "the program stopped updating without ending");
		return false;
	}

	bool ProgramDriver::MoveMouse(int x, int y)
	{
		SDL_Event event{};
		event.type = SDL_MOUSEMOTION;
		event.motion.x = x;
		event.motion.y = y;
		if (!Focus() || SDL_PushEvent(&event) != 1 ||
			!WaitPumped([] { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 0; }))
		{
			Fail("the mouse moved", "the program did not take its motion");
			return false;
		}
		return true;
	}

	bool ProgramDriver::Click()
	{
		SDL_Event event{};
		event.button.button = SDL_BUTTON_LEFT;
		event.button.clicks = 1;
		for (const bool down : {true, false})
		{
			event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
			event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
			if (SDL_PushEvent(&event) != 1)
			{
				Fail("the mouse clicked", "SDL refused the button's event");
				return false;
			}
		}
		if (!WaitPumped([] {
				return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP) == 0;
			}))
		{
			Fail("the mouse clicked", "the program did not take the click");
			return false;
		}
		return true;
	}
}
