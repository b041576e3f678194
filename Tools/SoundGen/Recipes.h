#pragma once

#include "Synth.h"

#include <istream>
#include <string>
#include <vector>

// The two readable texts our synthesizer renders: recipes of sound effects
// and scores of music. Both are plain text, one statement a line, words
// separated by blanks; a '#' followed by a blank begins a comment to the end
// of the line (a '#' before a note or degree is a sharp).
//
// A voice is a wave and options, in any order:
//
//     <wave>              sine, triangle, square, saw or noise
//     at <s>              start, seconds from the start of the sound
//     gate <s>            how long it is held before its release
//     pitch <f> [<f>]     frequency, and the one it glides to; a number in
//                         Hz or a note name (A4 = 440 Hz, C#3, Bb2)
//     glide <s>           how long the glide takes (else the whole voice)
//     vibrato <hz> <cents>
//     adsr <a> <d> <s> <r>   attack, decay and release in seconds, sustain 0-1
//     gain <dB>           level
//     pan <p>             -1 left to 1 right
//     lowpass <hz> [<hz>] [q <q>]   resonant low-pass, swept to the second
//     highpass <hz> [<hz>] [q <q>]  cutoff over the voice's length
//     unison <n> <cents>  n copies detuned over the cents, spread in stereo
//     transpose <st>      semitones (a layer an octave up: 12)
//     repeat <n> <s> [<dB>] [<ratio>]   n copies, each the seconds later,
//                         the dB quieter and the ratio higher in pitch
//     seed <n>            the noise's start
//
// A recipe of sound effects:
//
//     sound <file> <seconds> [stereo] [bits 8] [peak <dB>] [room <size> <mix>] [loop]
//     voice <voice>
//     voice <voice>
//
// The voices that follow a sound line are layered into it; the sound is then
// put through the room when it has one, faded out over its last 10 ms and
// scaled to its peak (-3 dBFS unless given). The file's extension, ".wav" or
// ".ogg", picks the format. A sound that loops (an ambience the game repeats)
// is not faded out: what sounds past its end, release and room included, is
// folded back onto its start, as a piece of music's is.
//
// A score of music:
//
//     tempo <beats a minute>     beats <a bar>     steps <a beat>
//     key <root note> <mode>     major, minor, dorian, phrygian, lydian,
//                                mixolydian or harmonic (minor)
//     room <size> <mix>          loudness <dB RMS>
//     instrument <name> [legato <share>] <voice>   (again to layer another)
//     section <name>
//     <instrument> <steps...>
//     form <section> <section> ...
//
// A track line gives one word a grid step: a note name, a degree of the key
// (1 is the root note, 8 the octave; ' raises it an octave, ',' lowers it, a
// leading b or # flattens or sharpens it), chord notes joined by '+', '.' a
// rest, '-' holding the note before, 'x' a hit at the instrument's own pitch
// ('X' accented, 'o' a ghost); '!' after a note accents it, '?' softens it.
// '|' marks bars and counts for nothing. An instrument may take several lines
// in a section: they follow one another. The tracks of a section must be
// equally long. The piece is the form played once and loops: what sounds past
// its end, release and room included, is folded back onto its start.
namespace vek::Synth
{
	// A note name or a frequency in Hz.
	bool ParseFrequency(const std::string& word, double& frequency);

	// A voice as a line gives it: the voice, and how it is transposed and
	// repeated ("transpose", "repeat").
	struct VoiceSpec
	{
		Voice voice;
		double transpose = 0.0;
		int repeat = 1;
		// Seconds between repeats, dB each repeat is quieter, pitch ratio
		// each repeat is higher.
		double every = 0.0;
		double fall = 0.0;
		double step = 1.0;
	};

	struct CueRecipe
	{
		std::string file;
		double seconds = 0.1;
		int channels = 1;
		int bits = 16;
		double peak = -3.0;
		double roomSize = 0.0;
		double roomMix = 0.0;
		bool loop = false;
		std::vector<VoiceSpec> voices;
	};

	// All recipes of the text; false with "line <n>: <reason>" at the first
	// fault.
	bool ReadCueRecipes(std::istream& in, std::vector<CueRecipe>& recipes, std::string& error);
	Buffer RenderCue(const CueRecipe& recipe);

	struct Instrument
	{
		std::string name;
		double legato = 0.9;
		std::vector<VoiceSpec> layers;
	};

	// One word of a track: the notes it starts (in Hz; none for a rest or a
	// hold), how many steps it lasts, its gain in dB.
	struct Step
	{
		std::vector<double> frequencies;
		bool hit = false;
		bool hold = false;
		int length = 1;
		double gain = 0.0;
	};

	struct Section
	{
		std::string name;
		int steps = 0;
		// By instrument, in the order of the instruments.
		std::vector<std::vector<Step>> tracks;
	};

	struct Score
	{
		double tempo = 100.0;
		int beats = 4;
		int steps = 4;
		double root = 220.0;
		std::vector<int> scale;
		double roomSize = 0.0;
		double roomMix = 0.0;
		double loudness = -20.0;
		std::vector<Instrument> instruments;
		std::vector<Section> sections;
		std::vector<int> form;

		double StepSeconds() const { return 60.0 / tempo / steps; }
		double Seconds() const;
	};

	bool ReadScore(std::istream& in, Score& score, std::string& error);
	// The piece as a seamless loop, at the score's loudness, peaks rounded off
	// below -1.5 dBFS.
	Buffer RenderScore(const Score& score);
}
