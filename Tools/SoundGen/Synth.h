#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The building blocks of our synthesizer: band-limited oscillators and noise,
// envelopes, a resonant filter, a small room reverb, and the voice that joins
// them into one note. Everything runs at 44.1 kHz in double precision and is
// deterministic: the same voice renders the same samples every time, which the
// music relies on to loop.
namespace vek::Synth
{
	constexpr int SampleRate = 44100;

	enum class Wave
	{
		Sine,
		Triangle,
		Square,
		Saw,
		Noise,
	};

	// "sine", "triangle", "square", "saw" or "noise"; false for another word.
	bool ParseWave(const std::string& word, Wave& wave);

	// One oscillator; the square, the saw and the triangle are corrected by
	// polynomial band-limited steps (and ramps) at their corners, so that even
	// a high note does not fold back below the Nyquist frequency.
	class Oscillator
	{
	public:
		Oscillator(Wave wave, std::uint32_t seed, double phase = 0.0);
		// The next sample, -1 to 1, at the frequency in Hz.
		double Next(double frequency);

	private:
		Wave wave_;
		double phase_;
		std::uint32_t noise_;
	};

	// Attack, decay, sustain and release; the gate is how long the note is held
	// (the release starts there, or at the end of attack and decay when the gate
	// is shorter than both).
	struct Envelope
	{
		double attack = 0.002;
		double decay = 0.1;
		double sustain = 1.0;
		double release = 0.05;

		// The level, 0 to 1, at the time since the note began.
		double At(double time, double gate) const;
		// How long the note sounds in all.
		double Length(double gate) const;
	};

	enum class FilterMode
	{
		None,
		LowPass,
		HighPass,
	};

	// A state-variable filter in its trapezoidal (zero-delay) form, stable
	// however fast its cutoff moves; the resonance is the Q (0.707 is flat).
	class Filter
	{
	public:
		void Set(FilterMode mode, double cutoff, double resonance);
		double Process(double input);

	private:
		FilterMode mode_ = FilterMode::None;
		double a1_ = 0.0;
		double a2_ = 0.0;
		double a3_ = 0.0;
		double k_ = 1.0;
		double ic1_ = 0.0;
		double ic2_ = 0.0;
	};

	// A short stereo room: parallel damped comb filters into all-pass
	// diffusers, a little apart in the two channels. The size (0 to 1) sets
	// how long the tail lasts, the damping how dark it is.
	class Reverb
	{
	public:
		explicit Reverb(double size, double damping = 0.4);
		// Adds the room's answer to the frame, scaled by the mix.
		void Process(double& left, double& right, double mix);

	private:
		struct Delay
		{
			std::vector<double> line;
			std::size_t at = 0;
			double store = 0.0;
		};
		std::vector<Delay> combs_[2];
		std::vector<Delay> allPasses_[2];
		double feedback_;
		double damping_;
	};

	// A filter's cutoff from its start to its end over the note's length, on
	// a logarithmic scale.
	struct FilterSweep
	{
		FilterMode mode = FilterMode::None;
		double from = 1000.0;
		double to = 1000.0;
		double resonance = 0.707;
	};

	// One note of one sound: an oscillator shaped by its envelope and
	// filters, its pitch gliding from the start to the end frequency and
	// wavering with the vibrato, a few detuned copies spread across the
	// stereo field when it is a unison.
	struct Voice
	{
		Wave wave = Wave::Sine;
		// Seconds from the start of the sound.
		double start = 0.0;
		double gate = 0.1;
		double frequency = 440.0;
		double endFrequency = 440.0;
		// Seconds the glide to the end frequency takes; 0 for the whole note.
		double glide = 0.0;
		double vibratoRate = 0.0;
		// Vibrato depth in cents; it fades in over the first quarter second.
		double vibratoCents = 0.0;
		Envelope envelope;
		FilterSweep lowPass{FilterMode::LowPass, 0.0, 0.0, 0.707};
		FilterSweep highPass{FilterMode::HighPass, 0.0, 0.0, 0.707};
		// Linear gain and position (-1 left to 1 right).
		double level = 1.0;
		double pan = 0.0;
		int unison = 1;
		double detuneCents = 0.0;
		std::uint32_t seed = 1;

		// How long it sounds, release included.
		double Length() const { return envelope.Length(gate); }
	};

	// A stereo buffer of frames, left and right.
	struct Buffer
	{
		std::vector<double> left;
		std::vector<double> right;

		explicit Buffer(std::size_t frames = 0) : left(frames, 0.0), right(frames, 0.0) {}
		std::size_t Frames() const { return left.size(); }
	};

	// Adds the voice into the buffer; what would fall after its end is cut
	// off, unless wrap, which folds it back onto the start (a loop).
	void Render(const Voice& voice, Buffer& buffer, bool wrap = false);

	// The time-invariant finish of a mix: the room (size, mix; none at mix 0)
	// and a gentle low-pass at 16 kHz that keeps the top octave clean. For a
	// loop the filters run over it twice and keep the second pass, so that
	// its tail continues into its own start.
	void Finish(Buffer& buffer, double roomSize, double roomMix, bool loop);

	double Peak(const Buffer& buffer);
	double Rms(const Buffer& buffer);
	void Scale(Buffer& buffer, double gain);
	// Rounds peaks above the knee off smoothly towards the ceiling (linear
	// gains), sample by sample, so that a loop stays a loop.
	void Limit(Buffer& buffer, double knee, double ceiling);
	// Fades the last seconds out (the end of a one-shot sound, no click).
	void FadeOut(Buffer& buffer, double seconds);

	// Interleaved 16-bit samples, one or two channels (one is the mean).
	std::vector<std::int16_t> ToSamples(const Buffer& buffer, int channels);

	double DecibelsToGain(double decibels);
}
