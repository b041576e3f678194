/*
 * Turns recipe and score text into sample buffers in two separate stages: a reader checks the text
 * and fills plain structs, then a renderer expands these into single voices and mixes them. Both
 * formats share the word splitter, the number and pitch parsers, the voice reader and Expand,
 * which applies transposition and repeats. The renderers do no checking of their own, so they
 * depend on the ranges the readers enforce. For a score, the reader must also count each section's
 * steps before the length can be computed, because the buffer size and the start of every section
 * come from those counts.
 */
#include "Recipes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace vek::Synth
{
	namespace
	{
		using Words = std::vector<std::string>;

		// A '#' followed by a blank (or ending the line) begins a comment; one
		// before a note is a sharp.
		Words Split(const std::string& line)
		{
			// In "pitch C#3 # lead" the first '#' has a 3 behind it and is stepped over, the
			// second has a blank and ends the text. Without a comment, end is npos and substr
			// takes the whole line.
			std::size_t end = 0;
			while ((end = line.find('#', end)) != std::string::npos)
			{
				if (end + 1 == line.size() || std::isspace(static_cast<unsigned char>(line[end + 1])))
					break;
				++end;
			}
			std::istringstream in(line.substr(0, end));
			Words words;
			std::string word;
			while (in >> word)
				words.push_back(word);
			return words;
		}

		// Leaves the value as it was when the word is not a number.
		bool ParseNumber(const std::string& word, double& value)
		{
			// strtod converts nothing from an empty word yet leaves end on the terminator, so
			// without this test it would pass as 0.
			if (word.empty())
				return false;
			char* end = nullptr;
			const double read = std::strtod(word.c_str(), &end);
			// The number must fill the whole word, so "3x" fails, and "inf" or "nan" is refused,
			// which lets later range checks rely on ordinary comparisons.
			if (*end != '\0' || !std::isfinite(read))
				return false;
			value = read;
			return true;
		}

		bool IsNumber(const std::string& word)
		{
			double value = 0.0;
			return ParseNumber(word, value);
		}

		// Semitones of a note name from A4 ("C#3", "Bb2", "E-1"); false for
		// another word.
		bool ParseNoteName(const std::string& word, double& semitones)
		{
			// Octave numbers change at C, so C to G lie below the A of the same octave and only B
			// lies above it.
			static const int Letters[] = {0, 2, -9, -7, -5, -4, -2}; // A B C D E F G from A
			if (word.size() < 2 || word[0] < 'A' || word[0] > 'G')
				return false;
			// "C#3" gives -9, plus 1 for the sharp, minus 12 for the octave: -20 semitones, about
			// 138.6 Hz. "Bb2" gives 2 - 1 - 24 = -23, about 116.5 Hz.
			double value = Letters[word[0] - 'A'];
			std::size_t at = 1;
			if (word[at] == '#' || word[at] == 'b')
				value += word[at++] == '#' ? 1 : -1;
			char* end = nullptr;
			const long octave = std::strtol(word.c_str() + at, &end, 10);
			// The test on at catches a name without an octave, such as "C#", where strtol would
			// read nothing and still stop at the terminator.
			if (at == word.size() || *end != '\0' || octave < -1 || octave > 9)
				return false;
			semitones = value + 12.0 * double(octave - 4);
			return true;
		}

		double FromA4(double semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }

		// Reads "<number>" into the value and moves on; false (with the reason)
		// when there is none.
		struct Reader
		{
			// Words and error are references, so both must outlive the Reader; at is the next word
			// to be read and moves only past words that were accepted.
			const Words& words;
			std::size_t at;
			std::string& error;

			bool More() const { return at < words.size(); }
			bool Number(double& value, const char* what)
			{
				if (at < words.size() && ParseNumber(words[at], value))
				{
					++at;
					return true;
				}
				error = std::string("expected ") + what;
				return false;
			}
			bool Frequency(double& value, const char* what)
			{
				if (at < words.size() && ParseFrequency(words[at], value))
				{
					++at;
					return true;
				}
				error = std::string("expected ") + what + " (Hz or a note name)";
				return false;
			}
			// Sets no error, since a missing value is allowed here; value then keeps the default
			// the caller put in it.
			bool Optional(double& value)
			{
				if (at < words.size() && ParseNumber(words[at], value))
				{
					++at;
					return true;
				}
				return false;
			}
		};

		// Reads "<from> [<to>] [q <resonance>]" in that fixed order and leaves the reader on the
		// next option.
		bool ReadSweep(Reader& read, FilterSweep& sweep)
		{
			if (!read.Number(sweep.from, "a cutoff in Hz"))
				return false;
			// A single cutoff makes both ends equal, so the filter stands still; the optional
			// second number then replaces only the end.
			sweep.to = sweep.from;
			read.Optional(sweep.to);
			if (read.More() && read.words[read.at] == "q")
			{
				++read.at;
				if (!read.Number(sweep.resonance, "a resonance after q"))
					return false;
			}
			if (sweep.from <= 0.0 || sweep.to <= 0.0 || sweep.resonance <= 0.0)
			{
				read.error = "a filter's cutoffs and resonance must be above 0";
				return false;
			}
			return true;
		}

		// Parses from word at to the end of the line, so a voice must be the last thing on it.
		// Errors are left without a line number; the callers add that.
		bool ReadVoice(const Words& words, std::size_t at, VoiceSpec& layer, std::string& error)
		{
			if (at >= words.size() || !ParseWave(words[at], layer.voice.wave))
			{
				error = "a voice begins with its wave: sine, triangle, square, saw or noise";
				return false;
			}
			Reader read{words, at + 1, error};
			Voice& voice = layer.voice;
			while (read.More())
			{
				const std::string& option = words[read.at++];
				bool ok = true;
				if (option == "at")
					ok = read.Number(voice.start, "a start in seconds");
				else if (option == "gate")
					ok = read.Number(voice.gate, "a gate in seconds");
				else if (option == "pitch")
				{
					ok = read.Frequency(voice.frequency, "a pitch");
					// One pitch means no glide, so the end follows the start. A second word is
					// taken only if it reads as a pitch; otherwise it is left to be read as the
					// next option.
					voice.endFrequency = voice.frequency;
					if (ok && read.More() && ParseFrequency(words[read.at], voice.endFrequency))
						++read.at;
				}
				else if (option == "glide")
					ok = read.Number(voice.glide, "a glide in seconds");
				else if (option == "vibrato")
					ok = read.Number(voice.vibratoRate, "a vibrato rate in Hz") &&
						read.Number(voice.vibratoCents, "a vibrato depth in cents");
				else if (option == "adsr")
					ok = read.Number(voice.envelope.attack, "an attack") && read.Number(voice.envelope.decay, "a decay") &&
						read.Number(voice.envelope.sustain, "a sustain") && read.Number(voice.envelope.release, "a release");
				else if (option == "gain")
				{
					double decibels = 0.0;
					ok = read.Number(decibels, "a gain in dB");
					voice.level = DecibelsToGain(decibels);
				}
				else if (option == "pan")
					ok = read.Number(voice.pan, "a pan from -1 to 1");
				else if (option == "lowpass")
					ok = ReadSweep(read, voice.lowPass);
				else if (option == "highpass")
					ok = ReadSweep(read, voice.highPass);
				else if (option == "unison")
				{
					double copies = 1.0;
					ok = read.Number(copies, "a number of copies") && read.Number(voice.detuneCents, "a detune in cents");
					voice.unison = static_cast<int>(copies);
					if (ok && (copies < 1.0 || copies > 8.0 || copies != std::floor(copies)))
					{
						error = "unison takes 1 to 8 copies";
						ok = false;
					}
				}
				else if (option == "transpose")
					ok = read.Number(layer.transpose, "semitones");
				else if (option == "repeat")
				{
					double count = 1.0;
					ok = read.Number(count, "a number of repeats") && read.Number(layer.every, "seconds between repeats");
					// These two are told apart by position alone: a pitch ratio can be given only
					// after a dB fall. "repeat 3 0.1 6 1.5" means 3 copies, 0.1 s apart, each 6 dB
					// quieter and 1.5 times higher.
					read.Optional(layer.fall);
					read.Optional(layer.step);
					layer.repeat = static_cast<int>(count);
					if (ok && (count < 1.0 || count > 64.0 || count != std::floor(count)))
					{
						error = "repeat takes 1 to 64 copies";
						ok = false;
					}
				}
				else if (option == "seed")
				{
					double seed = 0.0;
					ok = read.Number(seed, "a seed");
					voice.seed = static_cast<std::uint32_t>(seed);
				}
				else
				{
					error = "unknown voice option " + option;
					ok = false;
				}
				if (!ok)
					return false;
			}
			// Checked once after all options, so their order doesn't matter and defaults are
			// covered as well. RenderScore divides by the voice's frequency and needs it above 0.
			const Envelope& envelope = voice.envelope;
			if (voice.gate < 0.0 || envelope.attack < 0.0 || envelope.decay < 0.0 || envelope.release < 0.0 ||
				envelope.sustain < 0.0 || envelope.sustain > 1.0 || voice.frequency <= 0.0 || voice.endFrequency <= 0.0)
			{
				error = "a voice's times must not be negative, its sustain 0 to 1 and its pitches above 0";
				return false;
			}
			return true;
		}

		// The voices the layer makes at the start, with the gain and pitch
		// ratio given, repeats included.
		void Expand(const VoiceSpec& layer, double start, double gain, double ratio, std::uint32_t seed,
			std::vector<Voice>& out)
		{
			// Twelve semitones double the ratio, so a transpose of 12 turns 220 Hz into 440 Hz.
			const double transposed = ratio * std::pow(2.0, layer.transpose / 12.0);
			for (int i = 0; i < layer.repeat; ++i)
			{
				// Each copy starts from the layer's own voice, so the factors below are not
				// compounded from turn to turn. With "repeat 3 0.1 6 1.5" the copies start at 0,
				// 0.1 and 0.2 s, at 0, -6 and -12 dB and at 1, 1.5 and 2.25 times the pitch.
				Voice voice = layer.voice;
				const double step = std::pow(layer.step, i);
				// Added rather than assigned, because the voice's own "at" is an offset from the
				// start of the sound or note.
				voice.start += start + i * layer.every;
				voice.frequency *= transposed * step;
				voice.endFrequency *= transposed * step;
				voice.level *= DecibelsToGain(gain - i * layer.fall);
				// Mixes the layer's seed, the caller's and the copy's number, so the repeats of
				// one layer get different seeds. Unsigned arithmetic simply wraps round here.
				voice.seed = voice.seed * 31u + seed * 977u + static_cast<std::uint32_t>(i);
				out.push_back(voice);
			}
		}

		std::string AtLine(int line, const std::string& error) { return "line " + std::to_string(line) + ": " + error; }
	}

	bool ParseFrequency(const std::string& word, double& frequency)
	{
		double semitones = 0.0;
		// Note names are tried first; anything else must be a plain number above 0, taken as Hz.
		if (ParseNoteName(word, semitones))
		{
			frequency = FromA4(semitones);
			return true;
		}
		return ParseNumber(word, frequency) && frequency > 0.0;
	}

	// Appends to recipes without clearing it. A voice line belongs to the latest sound line, so
	// the order of lines carries the structure.
	bool ReadCueRecipes(std::istream& in, std::vector<CueRecipe>& recipes, std::string& error)
	{
		std::string line;
		int number = 0;
		while (std::getline(in, line))
		{
			++number;
			const Words words = Split(line);
			if (words.empty())
				continue;
			if (words[0] == "sound")
			{
				CueRecipe recipe;
				Reader read{words, 1, error};
				if (!read.More())
				{
					error = AtLine(number, "a sound needs its file and length");
					return false;
				}
				recipe.file = words[read.at++];
				// The length test wants at least one character before the extension; a name that
				// is too short yields an empty extension and is refused below.
				const std::string extension = recipe.file.size() > 4 ? recipe.file.substr(recipe.file.size() - 4) : "";
				bool ok = read.Number(recipe.seconds, "a length in seconds");
				if (ok && extension != ".wav" && extension != ".ogg")
				{
					error = "the file must end in .wav or .ogg";
					ok = false;
				}
				while (ok && read.More())
				{
					const std::string& option = words[read.at++];
					double bits = 16.0;
					if (option == "stereo")
						recipe.channels = 2;
					else if (option == "bits")
					{
						ok = read.Number(bits, "8 or 16 bits");
						recipe.bits = static_cast<int>(bits);
						if (ok && bits != 8.0 && bits != 16.0)
						{
							error = "bits must be 8 or 16";
							ok = false;
						}
					}
					else if (option == "peak")
						ok = read.Number(recipe.peak, "a peak in dBFS");
					else if (option == "room")
						ok = read.Number(recipe.roomSize, "a room size") && read.Number(recipe.roomMix, "a room mix");
					else if (option == "loop")
						recipe.loop = true;
					else
					{
						error = "unknown sound option " + option;
						ok = false;
					}
				}
				// Checked after the options, because peak may come anywhere among them.
				if (ok && (recipe.seconds <= 0.0 || recipe.seconds > 30.0 || recipe.peak > -1.0))
				{
					error = "a sound lasts up to 30 seconds and peaks at -1 dBFS at most";
					ok = false;
				}
				if (!ok)
				{
					// The helpers and checks above leave a bare reason; the line number is put in
					// front once, here.
					error = AtLine(number, error);
					return false;
				}
				recipes.push_back(recipe);
			}
			else if (words[0] == "voice")
			{
				VoiceSpec layer;
				if (recipes.empty())
				{
					error = AtLine(number, "a voice before any sound");
					return false;
				}
				if (!ReadVoice(words, 1, layer, error))
				{
					error = AtLine(number, error);
					return false;
				}
				recipes.back().voices.push_back(layer);
			}
			else
			{
				error = AtLine(number, "expected sound or voice, not " + words[0]);
				return false;
			}
		}
		// Can be checked only after the last line, as voices follow their sound. No single line is
		// at fault, so the message names the file instead.
		for (const CueRecipe& recipe : recipes)
			if (recipe.voices.empty())
			{
				error = recipe.file + " has no voice";
				return false;
			}
		return true;
	}

	Buffer RenderCue(const CueRecipe& recipe)
	{
		// The length is fixed by the recipe, not by its voices; rounding gives the nearest whole
		// number of samples.
		Buffer buffer(static_cast<std::size_t>(std::llround(recipe.seconds * SampleRate)));
		std::uint32_t seed = 1;
		for (const VoiceSpec& layer : recipe.voices)
		{
			std::vector<Voice> voices;
			// Each layer passes another seed, so two noise layers written alike still start from
			// different seeds.
			Expand(layer, 0.0, 0.0, 1.0, seed++, voices);
			for (const Voice& voice : voices)
				Render(voice, buffer, recipe.loop);
		}
		Finish(buffer, recipe.roomSize, recipe.roomMix, recipe.loop);
		// A loop runs on into its start; a one-shot must not end on a click.
		if (!recipe.loop)
			FadeOut(buffer, 0.01);
		// Measured after the room and the fade, since both can change the loudest sample. Silence
		// has a peak of 0 and is left unscaled, which avoids a division by zero.
		const double peak = Peak(buffer);
		if (peak > 0.0)
			Scale(buffer, DecibelsToGain(recipe.peak) / peak);
		return buffer;
	}

	// Counts a section as often as the form names it. At tempo 120 with 4 steps a beat a step
	// lasts 0.125 s, so sections of 64, 32 and 64 steps make 160 steps or 20 s. Valid only once
	// each section's steps are set.
	double Score::Seconds() const
	{
		int total = 0;
		for (const int section : form)
			total += sections[static_cast<std::size_t>(section)].steps;
		return total * StepSeconds();
	}

	namespace
	{
		bool SetScale(const std::string& mode, std::vector<int>& scale)
		{
			// Semitones above the root. Each mode must have exactly seven entries, because
			// ParseTrackNote finds octaves by dividing the degree by 7.
			static const std::map<std::string, std::vector<int>> Modes = {
				{"major", {0, 2, 4, 5, 7, 9, 11}},
				{"minor", {0, 2, 3, 5, 7, 8, 10}},
				{"dorian", {0, 2, 3, 5, 7, 9, 10}},
				{"phrygian", {0, 1, 3, 5, 7, 8, 10}},
				{"lydian", {0, 2, 4, 6, 7, 9, 11}},
				{"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
				{"harmonic", {0, 2, 3, 5, 7, 8, 11}},
			};
			const auto found = Modes.find(mode);
			if (found == Modes.end())
				return false;
			scale = found->second;
			return true;
		}

		// One note of a track word: a note name or a degree of the key.
		bool ParseTrackNote(const Score& score, std::string word, double& frequency)
		{
			// ParseFrequency also accepts bare numbers as Hz, so they are excluded here: "5" must
			// mean the fifth degree, not 5 Hz.
			if (ParseFrequency(word, frequency) && !IsNumber(word))
				return true;
			int shift = 0;
			// Octave marks are stripped from the end and may be repeated; after that a single
			// accidental is taken from the front. A lower-case b cannot clash with a note name,
			// which begins with a capital.
			while (!word.empty() && (word.back() == '\'' || word.back() == ','))
			{
				shift += word.back() == '\'' ? 12 : -12;
				word.pop_back();
			}
			if (!word.empty() && (word[0] == 'b' || word[0] == '#'))
			{
				shift += word[0] == '#' ? 1 : -1;
				word.erase(0, 1);
			}
			char* end = nullptr;
			const long degree = std::strtol(word.c_str(), &end, 10);
			if (word.empty() || *end != '\0' || degree < 1 || degree > 15 || score.scale.empty())
				return false;
			const long index = degree - 1;
			// In a major key "b3'" gives 4 + 0 + 12 - 1 = 15 semitones, and degree 10 has index 9,
			// so 4 + 12 = 16.
			const int semitones = score.scale[static_cast<std::size_t>(index % 7)] + 12 * int(index / 7) + shift;
			// Degrees become Hz while the line is read, so a key statement affects only the track
			// lines after it.
			frequency = score.root * std::pow(2.0, semitones / 12.0);
			return true;
		}

		// Every word except '|' that is accepted adds exactly one Step, which keeps a step's index
		// in the track equal to its place on the grid.
		bool ParseTrackWord(const Score& score, const std::string& word, std::vector<Step>& track, std::string& error)
		{
			if (word == "|")
				return true;
			if (word == "-")
			{
				// The hold lengthens the note it follows, across earlier holds.
				std::size_t i = track.size();
				// Afterwards i - 1 is the index of the step being held. It must sound: a hold
				// after a rest, or at the start of a section's track, is an error.
				while (i > 0 && track[i - 1].hold)
					--i;
				if (i == 0 || (track[i - 1].frequencies.empty() && !track[i - 1].hit))
				{
					error = "a hold '-' that follows no note";
					return false;
				}
				Step held;
				held.hold = true;
				// The placeholder has no notes and no hit, so it renders nothing but still takes
				// up its grid step.
				held.length = 0;
				track.push_back(held);
				// Recomputed at each hold: for "1 - -" the first hold makes the note 2 steps long,
				// the second 3.
				track[i - 1].length = int(track.size() - (i - 1));
				return true;
			}
			// A default Step has no notes and no hit, which is just what a rest is.
			Step step;
			if (word == ".")
			{
				track.push_back(step);
				return true;
			}
			if (word == "x" || word == "X" || word == "o")
			{
				step.hit = true;
				step.gain = word == "X" ? 4.0 : word == "o" ? -8.0 : 0.0;
				track.push_back(step);
				return true;
			}
			std::string notes = word;
			// The mark applies to the whole word, so a chord is accented as one. A lone '!' leaves
			// no notes and is refused below.
			if (notes.back() == '!' || notes.back() == '?')
			{
				step.gain = notes.back() == '!' ? 4.0 : -6.0;
				notes.pop_back();
			}
			std::istringstream list(notes);
			std::string note;
			// An empty note between two '+' signs fails in ParseTrackNote, so "1++3" is an error.
			while (std::getline(list, note, '+'))
			{
				double frequency = 0.0;
				if (!ParseTrackNote(score, note, frequency))
				{
					error = "not a note, a degree, '.', '-', 'x', 'X' or 'o': " + word;
					return false;
				}
				step.frequencies.push_back(frequency);
			}
			if (step.frequencies.empty())
			{
				error = "not a note: " + word;
				return false;
			}
			track.push_back(step);
			return true;
		}
	}

	// Reads from top to bottom in one pass: instruments must come before sections, and a section
	// before any form that names it. Step counts and total length are worked out after the last
	// line.
	bool ReadScore(std::istream& in, Score& score, std::string& error)
	{
		score = Score();
		// A new Score has an empty scale, which ParseTrackNote rejects; this lets degrees work
		// without a key statement.
		SetScale("major", score.scale);
		std::string line;
		int number = 0;
		// Points into score.sections, whose elements may move when it grows, so it is set anew
		// after each push_back.
		Section* section = nullptr;
		const auto fail = [&](const std::string& reason) {
			// The reason may be error itself; AtLine builds a new string before the assignment, so
			// that is fine.
			error = AtLine(number, reason);
			return false;
		};
		const auto findInstrument = [&](const std::string& name) {
			for (std::size_t i = 0; i < score.instruments.size(); ++i)
				if (score.instruments[i].name == name)
					return static_cast<int>(i);
			return -1;
		};
		while (std::getline(in, line))
		{
			++number;
			const Words words = Split(line);
			if (words.empty())
				continue;
			const std::string& head = words[0];
			Reader read{words, 1, error};
			if (head == "tempo" || head == "beats" || head == "steps" || head == "loudness")
			{
				double value = 0.0;
				if (!read.Number(value, "a number") || words.size() != 2)
					return fail(head + " takes one number");
				// Taken before the range check because a loudness in dB is normally negative.
				if (head == "loudness")
					score.loudness = value;
				else if (value <= 0.0 || value > 400.0)
					return fail(head + " must be above 0");
				else if (head == "tempo")
					score.tempo = value;
				else if (head == "beats")
					score.beats = static_cast<int>(value);
				else
					score.steps = static_cast<int>(value);
			}
			else if (head == "key")
			{
				// The root must be a note name: ParseFrequency would take a number as Hz, so
				// IsNumber rules it out.
				if (words.size() != 3 || !ParseFrequency(words[1], score.root) || IsNumber(words[1]) ||
					!SetScale(words[2], score.scale))
					return fail("key takes a root note and a mode: major, minor, dorian, phrygian, lydian, mixolydian or "
								"harmonic");
			}
			else if (head == "room")
			{
				if (!read.Number(score.roomSize, "a room size") || !read.Number(score.roomMix, "a room mix"))
					return fail(error);
			}
			else if (head == "instrument")
			{
				// A section sizes its tracks by the number of instruments when it begins; an
				// instrument added later would index past their end.
				if (section != nullptr)
					return fail("instruments come before the sections");
				if (words.size() < 3)
					return fail("an instrument needs its name and a voice");
				Instrument made;
				made.name = words[1];
				std::size_t at = 2;
				// In "instrument lead legato 0.8 saw" the share is word 3 and the voice begins at
				// word 4; without legato the voice begins at word 2.
				if (words[at] == "legato")
				{
					read.at = 3;
					if (!read.Number(made.legato, "a legato share"))
						return fail(error);
					at = 4;
				}
				VoiceSpec layer;
				if (!ReadVoice(words, at, layer, error))
					return fail(error);
				// A known name adds a layer to that instrument, and the legato of its first line
				// stays in force.
				const int existing = findInstrument(made.name);
				if (existing >= 0)
					score.instruments[static_cast<std::size_t>(existing)].layers.push_back(layer);
				else
				{
					made.layers.push_back(layer);
					score.instruments.push_back(made);
				}
			}
			else if (head == "section")
			{
				if (words.size() != 2)
					return fail("a section takes a name");
				for (const Section& other : score.sections)
					if (other.name == words[1])
						return fail("a second section " + words[1]);
				score.sections.push_back(Section{words[1], 0, {}});
				section = &score.sections.back();
				// One track for each instrument, at the same index; instruments that the section
				// doesn't use keep an empty one.
				section->tracks.resize(score.instruments.size());
			}
			else if (head == "form")
			{
				for (std::size_t i = 1; i < words.size(); ++i)
				{
					int found = -1;
					for (std::size_t s = 0; s < score.sections.size(); ++s)
						if (score.sections[s].name == words[i])
							found = static_cast<int>(s);
					if (found < 0)
						return fail("no section " + words[i]);
					// Stored as an index, which stays valid when sections grows. Several form
					// lines add up, and a section may be named repeatedly.
					score.form.push_back(found);
				}
			}
			else
			{
				const int instrument = findInstrument(head);
				if (instrument < 0)
					return fail("no instrument or statement " + head);
				if (section == nullptr)
					return fail("a track outside a section");
				// The track is kept for the whole section, so another line for the instrument
				// continues it, and may even begin with a hold.
				std::vector<Step>& track = section->tracks[static_cast<std::size_t>(instrument)];
				for (std::size_t i = 1; i < words.size(); ++i)
					if (!ParseTrackWord(score, words[i], track, error))
						return fail(error);
			}
		}
		if (score.form.empty())
		{
			error = "the score has no form";
			return false;
		}
		for (Section& each : score.sections)
		{
			each.steps = 0;
			for (std::size_t t = 0; t < each.tracks.size(); ++t)
			{
				const int steps = static_cast<int>(each.tracks[t].size());
				// Empty tracks are skipped; the first one with steps sets the section's length and
				// the others must match it.
				if (steps != 0 && each.steps != 0 && steps != each.steps)
				{
					error = "in section " + each.name + " the track " + score.instruments[t].name + " has " +
						std::to_string(steps) + " steps, the one before it " + std::to_string(each.steps);
					return false;
				}
				if (steps != 0)
					each.steps = steps;
			}
			// Applies to sections the form never names, too.
			if (each.steps == 0)
			{
				error = "section " + each.name + " is empty";
				return false;
			}
		}
		// Must follow the loop above, which fills in the steps that Seconds adds up.
		const double seconds = score.Seconds();
		if (seconds < 1.0 || seconds > 300.0)
		{
			error = "a piece lasts 1 to 300 seconds, not " + std::to_string(seconds);
			return false;
		}
		return true;
	}

	// Expects a score that ReadScore has accepted: the indices in form, the track order and the
	// step counts are used unchecked.
	Buffer RenderScore(const Score& score)
	{
		const double stepSeconds = score.StepSeconds();
		Buffer buffer(static_cast<std::size_t>(std::llround(score.Seconds() * SampleRate)));
		// The grid step at which the current section begins, counted from the start of the piece.
		// Starts are computed from this whole number, so rounding errors don't build up over a
		// long piece.
		int at = 0;
		std::uint32_t event = 0;
		for (const int index : score.form)
		{
			const Section& section = score.sections[static_cast<std::size_t>(index)];
			for (std::size_t t = 0; t < section.tracks.size(); ++t)
			{
				const Instrument& instrument = score.instruments[t];
				const std::vector<Step>& track = section.tracks[t];
				for (std::size_t s = 0; s < track.size(); ++s)
				{
					const Step& step = track[s];
					const double start = (at + int(s)) * stepSeconds;
					std::vector<Voice> voices;
					for (const VoiceSpec& layer : instrument.layers)
					{
						// A hit plays the layer as written, with its own pitch and gate. Rests and
						// holds pass both this and the loop below without adding a voice.
						if (step.hit)
							Expand(layer, start, step.gain, 1.0, ++event, voices);
						for (const double frequency : step.frequencies)
						{
							// A layer gliding from 440 to 220 Hz has the ratio 0.5, so a note at
							// 330 Hz glides to 165 Hz.
							VoiceSpec note = layer;
							// A note sets the pitch; a layer's own glide keeps its
							// ratio from there.
							note.voice.endFrequency = frequency * layer.voice.endFrequency / layer.voice.frequency;
							note.voice.frequency = frequency;
							// The gate covers the held steps, shortened by the legato share: 2
							// steps of 0.125 s at 0.9 give 0.225 s. The envelope's release comes
							// after it.
							note.voice.gate = step.length * stepSeconds * instrument.legato;
							Expand(note, start, step.gain, 1.0, ++event, voices);
						}
					}
					for (const Voice& voice : voices)
						Render(voice, buffer, true);
				}
			}
			// Advances by the section's length rather than a track's, as tracks may be empty.
			at += section.steps;
		}
		Finish(buffer, score.roomSize, score.roomMix, true);
		// Loudness is measured on the finished mix, room included; a silent piece is left as it
		// is, since its RMS of 0 can't be divided by.
		const double rms = Rms(buffer);
		if (rms > 0.0)
			Scale(buffer, DecibelsToGain(score.loudness) / rms);
		// Comes last because its two levels are absolute, and the scaling above can push peaks
		// past them.
		Limit(buffer, DecibelsToGain(-6.0), DecibelsToGain(-1.5));
		return buffer;
	}
}
