#pragma once

#include "SoundMatcher.h"
#include "Support/ProgramScreen.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vek::test
{
	// Which buttons drive each action, as a controls file binds them: the
	// driver presses what a new player would find on their keyboard and pad.
	class ControlBindings
	{
	public:
		// The lines "action = Button, Button" of the file; comments, the
		// version and the sensitivities are left out. Empty without the file.
		static ControlBindings Read(const std::filesystem::path& file);

		// The action's first key and first pad button; none when it binds none.
		std::optional<SDL_Scancode> Key(const std::string& action) const;
		std::optional<SDL_GameControllerButton> PadButton(const std::string& action) const;

		std::map<std::string, std::vector<std::string>> buttons;
	};

	// One place on the way through the game: what shows that the program has
	// got there, read on the main thread at an update, and what its picture
	// must show once it has ("" when it does, else what is wrong).
	struct Stage
	{
		std::string name;
		std::function<bool()> reached;
		std::function<std::string(const Screenshot&)> look;
	};

	// The program run as its entry runs it, on the calling (main) thread, in a
	// work folder of its own with a copy of the bundle the build assembled, an
	// empty save folder and OpenAL Soft writing a wave file; a script on a
	// thread of its own drives it as a player would, with key events pushed
	// into SDL and a virtual game pad, and reads it through probes that the
	// main thread runs at its next update. Nothing the driver does writes game
	// state.
	//
	// Every wait has a limit: a stage that never comes fails naming it, the
	// window's last picture is written as "last.png", the program is asked to
	// quit and the log's tail is printed once it has. The work folder is removed
	// after a run without failures and kept (its path printed) otherwise. The
	// program's services are process-wide: one driver per process.
	class ProgramDriver
	{
	public:
		struct Options
		{
			// Bundle folders (relative) left out of the copy.
			std::vector<std::string> leftOut;
			std::chrono::seconds stageLimit{150};
			// The folder that holds the program's save folder (its documents
			// folder), used as it is and kept after the run, so that a later
			// process goes on from what this one saved; empty: one inside the
			// work folder, removed with it.
			std::filesystem::path documents;
		};

		explicit ProgramDriver(Options options);
		~ProgramDriver();
		ProgramDriver(const ProgramDriver&) = delete;
		ProgramDriver& operator=(const ProgramDriver&) = delete;

		// The whole program's life with the script alongside; after the script
		// the pad is detached and the program told to quit. The program's exit
		// code.
		int Run(const std::function<void(ProgramDriver&)>& script);

		// The script's side.
		// The read on the main thread at its next update; none when the
		// program ended or the limit passed first.
		template<class T>
		std::optional<T> Probe(const std::function<T()>& read,
			std::chrono::steady_clock::duration limit = std::chrono::seconds(60))
		{
			auto result = std::make_shared<std::optional<T>>();
			if (!Post([read, result] { *result = read(); }, limit))
				return std::nullopt;
			return *result;
		}
		// Runs the read on the main thread at every update, before the game's
		// own step, for as long as the returned handle is kept: what lasts
		// only a moment is seen while the script walks or waits. What it
		// notes is read back with a probe.
		[[nodiscard]] std::shared_ptr<const void> Watch(std::function<void()> read);
		// Runs the check on the main thread at every update for as long as
		// the returned handle is kept, for what must not happen while the
		// script plays on (the player's death). The first time it says what
		// went wrong ("" while all is well), the run fails with that as the
		// stage's failure, and every probe, wait and press after returns
		// false: the script winds down, the failures of the stages it leaves
		// unfinished not reported over the cause.
		[[nodiscard]] std::shared_ptr<const void> FailWhen(const std::string& stage, std::function<std::string()> check);
		// Probes once per update until the stage is reached and its picture
		// passes, the window given the focus again whenever it lost it; false
		// after a failure that names the stage.
		bool Reach(const Stage& stage);
		// A stage's failure with the program's state kept for a look.
		void Fail(const std::string& stage, const std::string& message);
		// Presses and releases the action's first key, or its first pad
		// button, each held until the program has read it and over two
		// updates more.
		bool Press(const std::string& action);
		bool PressPad(const std::string& action);
		// The action's first pad button down (or up) until the program read it.
		bool HoldPad(const std::string& action, bool down);
		// The action's first key down (or up) until the program took it in:
		// for an action that only a key or a stick binds, such as the run.
		bool HoldKey(const std::string& action, bool down);
		// Waits until that many more updates have run.
		bool WaitUpdates(std::int64_t count);

		// With VEK_END_TO_END_TIMES naming a file (the measuring script's
		// runs), each reached stage and each mark appends a line "<label>
		// TAB <seconds since the program started>" to it; otherwise nothing.
		// Either way the wave file's mark is kept for WaveAt.
		void Mark(const std::string& label);
		// With VEK_END_TO_END_TIMES naming a file, appends the line to it.
		static void Note(const std::string& line);
		// The picture the stage was judged by, kept for a person to look at
		// when VEK_END_TO_END_PICTURES names a folder; with it set, the
		// stages whose picture nothing judges are read back and kept too
		// when VEK_END_TO_END_PICTURES_OF names them (separated by ';').
		void KeepStagePicture(const std::string& stage);
		static bool PictureWanted(const std::string& stage);
		static bool Measuring();

		// What the program played, as the wave file holds it (mono, 16-bit,
		// WaveRate frames a second). A mark is a frame of it.
		static constexpr int WaveRate = 22050;
		// The frames the wave file holds now: where the program is in it.
		std::int64_t WaveMark() const;
		// The wave file's mark at the last Mark of that label (every reached
		// stage's name is one); none before.
		std::optional<std::int64_t> WaveAt(const std::string& label) const;
		// Fails, naming the sound, unless the bundle's sound of that name
		// sounds in the recording after the mark (and before the other, when
		// given): a cue, heard once the event before the call has been mixed,
		// or a piece of music, over MusicSpan after the mark without an end.
		bool ExpectSound(std::int64_t after, const std::string& name, std::optional<std::int64_t> before = std::nullopt);
		// The book's search for the sound over [begin, end) of the recording,
		// its score and the threshold it is held to written to the output:
		// how close a run's checks come to their thresholds shows there.
		SoundSearch FindSound(
			const WaveRecording& wave, std::int64_t begin, std::int64_t end, const std::string& name) const;
		// Until the wave file holds that many frames; a failure that names
		// what waited when the recording stops short.
		bool WaitForRecording(std::int64_t frames, const std::string& what);
		static constexpr double MusicSpan = 6.0;

		// The virtual pad, null before the start and after the script; main
		// thread only (a stage's condition reads it).
		const VirtualPad* Pad() const { return pad_.get(); }
		const ControlBindings& Bindings() const { return bindings_; }
		const std::filesystem::path& Work() const { return work_; }
		// The bundle's cues and music, read before the program starts.
		const SoundBook& Sounds() const { return sounds_; }
		std::filesystem::path Bundle() const { return work_ / "Bundle"; }
		std::filesystem::path WaveFile() const { return work_ / "out.wav"; }
		// "log.txt" of the save folder, once the program wrote it.
		std::filesystem::path LogFile() const;
		// The documents folder the program was given.
		std::filesystem::path Documents() const;
		// The last picture a stage read.
		Screenshot LastScreenshot();
		// Runs the look on the main thread over the picture that the judged
		// stage before the last one passed with, and fails unless it finds
		// something wrong there: a look that passes any picture of the game
		// shows nothing. False when the program ended first.
		bool ExpectUnlikeTheStageBefore(
			const std::string& stage, const std::function<std::string(const Screenshot&)>& look);
		bool Failed() const { return failed_; }

		// Presses the action's key for a choice that ends the program (its
		// exit): true once the program has ended, within the stage limit.
		bool PressToQuit(const std::string& action);
		// Presses and releases that key, whatever the controls bind to it,
		// as Press does: a key the player bound in the options, or one that
		// must no longer do what it did.
		bool PressKey(SDL_Scancode key);

		// The mouse moved to a window pixel, as a player's mouse moves it:
		// its motion pushed into SDL until the program took it in.
		bool MoveMouse(int x, int y);
		// The left button clicked where the mouse is, press and release
		// pushed together as a quick click gives them, until the program
		// took both in.
		bool Click();

	private:
		bool Post(const std::function<void()>& job, std::chrono::steady_clock::duration limit);
		// True once a FailWhen check tripped, its failure reported at the
		// first call on the script's side. Called without lock_ held.
		bool Alarmed();
		// At every update on the main thread, before the game's own step.
		void Serve();
		bool PushKey(SDL_Scancode scancode, bool down);
		// Until the main loop has taken in what was pressed, then two updates.
		bool WaitPumped(const std::function<bool()>& pumped);
		// Until the program's window has the input focus.
		bool Focus();
		// Main thread: true when the window has the focus, else asks for it.
		static bool KeepFocus();
		void Finish();

		Options options_;
		std::filesystem::path work_;
		ControlBindings bindings_;
		std::unique_ptr<VirtualPad> pad_;

		std::mutex lock_;
		std::condition_variable changed_;
		std::deque<std::function<void()>> probes_;  // guarded by lock_
		// The probes that the main thread runs now; its own.
		std::deque<std::function<void()>> serving_;
		std::vector<std::weak_ptr<const std::function<void()>>> watches_;  // guarded by lock_
		// The watches that the main thread runs now; its own, kept from
		// update to update like the batch.
		std::vector<std::shared_ptr<const std::function<void()>>> watching_;
		std::int64_t updates_ = 0;                  // guarded by lock_
		bool ended_ = false;                        // guarded by lock_
		// What a FailWhen check found, and its stage; empty while none did.
		std::string alarm_;                         // guarded by lock_
		std::string alarmStage_;                    // guarded by lock_
		// The script's own: the alarm reported; probes let through after it
		// (its report's, the finish's).
		bool alarmReported_ = false;
		bool alarmBypass_ = false;
		Screenshot lastShot_;                       // guarded by lock_
		// The pictures the last two stages with a look passed with.
		Screenshot judged_;                         // guarded by lock_
		Screenshot judgedBefore_;                   // guarded by lock_
		int keptPictures_ = 0;
		bool failed_ = false;
		std::chrono::steady_clock::time_point start_;
		std::map<std::string, std::int64_t> waveAt_;
		SoundBook sounds_;
		std::string soundsError_;
	};
}
