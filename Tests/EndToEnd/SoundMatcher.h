#pragma once

#include "WaveRecording.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Finds a known sound (a cue's sample, a piece of music) in a recording of
// the program by the shape of its spectrum over time. Both are brought down
// to about 11 kHz and cut into short overlapping windows, each window into
// bands a semitone wide (a frequency bin wide at the bottom), and the bands'
// magnitudes of the sound are compared with the recording's by normalised
// correlation.
//
// The program mixes what it plays and changes how loud it is (the volume
// settings, a cue's volume range, distance, music fades): the correlation
// does not see loudness, and each band's steady level over the compared
// stretch (a drone, an ambience, a held chord of the music) is taken out
// before comparing. Only the bands the sound itself fills are compared, so
// what else sounds in other bands does not count against it. A cue may be
// played at any pitch of its pitch range: it is looked for at steps across
// the range. A piece of music loops and may be heard from any point of it:
// stretches of the recording are looked for in the whole piece, across its
// seam, and the piece must also match better than every other piece by its
// whole sound, its steady parts (a drone, a pad) too. The windows of a
// stretch far louder over the piece's bands than most of it hold another
// sound over the music (a cue near the player) and are left out of the
// comparison, so that a quiet piece is heard between the cues.
//
// A cue is weighed by the bands where it stands out of the music: a band
// that the bundle's music fills strongly (a bass, a chord) against the cue's
// own strength there counts for less, so that a broad noise (a whoosh, a
// thud) is heard by the bands where the music leaves it room. And a cue is
// found by a score of its own, learned from the book: above the best it
// scores in every other sound of the book heard alone (each other cue, a
// stretch of each piece of music), so that a cue that resembles another
// must match more closely than one that resembles nothing.
namespace vek::test
{
	struct SoundFeatures;

	// A sound as the program may play it: its frames at its rate, the
	// channels mixed down to one (the recording is mono), and the pitch range
	// of a cue's sample.
	struct KnownSample
	{
		int rate = 0;
		std::vector<float> samples;
		float pitchMin = 1.0f;
		float pitchMax = 1.0f;
	};

	struct SoundSearch
	{
		bool found = false;
		// The best correlation (1 for the sound alone and unchanged) and
		// where it was: for a cue, the recording's frame where the cue's first
		// frame sounds; for music, the first frame of the stretch that matched.
		double score = 0.0;
		std::int64_t at = 0;
		// The pitch the cue matched best at.
		double pitch = 1.0;
		// The least score that counts as this sound found.
		double threshold = 0.0;
		// Why nothing could be looked at (an unknown name, a stretch shorter
		// than the sound, an unreadable recording).
		std::string error;
	};

	// A cue counts as found at the best score it reaches in any other sound
	// of the book and this much more, and never below the floor (for what
	// the book does not know).
	constexpr double CueMargin = 0.1;
	constexpr double CueFloor = 0.6;
	// The least correlation that counts as a piece of music found.
	constexpr double MusicMatch = 0.45;
	// Another piece whose changes match at least this share of the found
	// piece's score must also sound less like the stretch as a whole.
	constexpr double MusicDoubt = 0.5;

	class SoundBook
	{
	public:
		SoundBook();
		~SoundBook();
		SoundBook(SoundBook&&) noexcept;
		SoundBook& operator=(SoundBook&&) noexcept;

		// A cue plays one of its samples; each added is one of them.
		void AddCue(const std::string& name, KnownSample sample);
		// A piece of music, which loops.
		void AddMusic(const std::string& name, KnownSample piece);
		bool Has(const std::string& name) const;
		bool IsMusic(const std::string& name) const;
		std::vector<std::string> Names() const;
		// The sound's first sample (its piece, for music); null for a name
		// not in the book.
		const KnownSample* Sample(const std::string& name) const;

		// Whether the sound of that name sounds within [begin, end) of the
		// recording: a cue whole inside it, a piece of music over a part of
		// it (half the stretch, at most MusicStretch, at least an eighth of
		// that).
		SoundSearch Find(const WaveRecording& wave, std::int64_t begin, std::int64_t end,
			const std::string& name) const;
		// Each of the sounds, over one analysis of the stretch.
		std::vector<SoundSearch> Find(const WaveRecording& wave, std::int64_t begin, std::int64_t end,
			const std::vector<std::string>& names) const;

		static constexpr double MusicStretch = 4.0;

		// The least score that counts as the cue found in a recording at that
		// rate (0 for a name that is no cue of the book), learned once from
		// the book as it is at the first search: add every sound before.
		double Threshold(const std::string& name, int rate) const;

	private:
		struct Sound;
		struct Analysed;
		struct Impostor;
		const Analysed& AnalysedAt(const Sound& sound, std::size_t sample, double pitch, int rate) const;
		// Each band's mean power over the book's music at the rate.
		const std::vector<double>& MusicPower(int rate) const;
		const std::vector<Impostor>& Impostors(int rate) const;
		SoundSearch FindCue(const WaveRecording& wave, std::int64_t begin, std::int64_t end, const Sound& sound,
			const SoundFeatures& recording, std::int64_t from) const;
		SoundSearch FindMusic(const WaveRecording& wave, std::int64_t begin, std::int64_t end, const std::string& name,
			const SoundFeatures& stretch) const;

		std::map<std::string, Sound> sounds_;
		// The analyses made so far, by sound, sample, pitch and rate: a
		// search may come from the script's thread and later from the main one.
		mutable std::unique_ptr<std::mutex> lock_;
		mutable std::map<std::string, std::unique_ptr<Analysed>> analysed_;
		// What is learned from the whole book, by rate: the music's power,
		// every sound alone, and each cue's threshold (by name and rate).
		mutable std::unique_ptr<std::mutex> musicLock_;
		mutable std::map<int, std::vector<double>> musicPower_;
		mutable std::unique_ptr<std::mutex> learnLock_;
		mutable std::map<int, std::unique_ptr<std::vector<Impostor>>> impostors_;
		mutable std::map<std::pair<std::string, int>, double> thresholds_;
	};

	// Every cue and piece of music of the bundle in the folder, decoded with
	// the program's own sound-file readers: the cues of "Audio/sounds.xml"
	// (and "Audio/sounds_*.xml") with their samples and pitch ranges, and the
	// music cues' pieces of "Audio/Music". It mounts the bundle (with the save
	// folder given) and loads the audio definitions for the while, then
	// empties them again, so a program started afterwards loads its own. A
	// cue whose sample file is missing is left out; why the definitions
	// could not be read goes to error.
	SoundBook ReadBundleSounds(const std::filesystem::path& bundle, const std::filesystem::path& saveFolder,
		std::string& error);
	// One sound file of the bundle in the folder, by its path there, decoded
	// as the book's are: a piece a cutscene plays beside the music, say. None
	// when it cannot be read.
	std::optional<KnownSample> ReadBundleSample(const std::filesystem::path& bundle,
		const std::filesystem::path& saveFolder, const std::string& file);
}
