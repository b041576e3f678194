/*
 * Renders synthesizer notes into a stereo buffer and turns the mix into 16-bit samples. Render
 * sends an oscillator through two filters and an envelope and adds the result to the buffer, so
 * voices are layered by calling it again. Finish, Scale, Limit and FadeOut then change the buffer
 * in place, and ToSamples converts it at the end. Oscillators, filters and the reverb carry state
 * from one sample to the next, so each instance has to be stepped once per sample, in time order,
 * for a single signal.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace vek::Synth
{
	namespace
	{
		constexpr double Pi = 3.14159265358979323846;
		// Filters stop short of the Nyquist frequency, where their tangent
		// grows without bound.
		constexpr double HighestCutoff = 0.45 * SampleRate;
		// A voice's cutoffs and pitch are recomputed this often, in frames.
		constexpr std::size_t SweepStride = 16;

		// The residual of a band-limited step of height 2 at a wrap of the
		// phase, over one sample either side (dt is the phase step).
		double Blep(double t, double dt)
		{
			// Just after the wrap: runs from -1 at the wrap to 0 one sample later.
			if (t < dt)
			{
				t /= dt;
				return t + t - t * t - 1.0;
			}
			// Just before the wrap: rises from 0 to 1. With a dt of 0 neither branch is taken, so
			// nothing divides by it.
			if (t > 1.0 - dt)
			{
				t = (t - 1.0) / dt;
				return t * t + t + t + 1.0;
			}
			return 0.0;
		}

		// Its integral: the residual of a band-limited corner, where the slope
		// changes by 2 a sample.
		double Blamp(double t, double dt)
		{
			// The corner's residual is the same on both sides: 1/3 at the corner itself, falling
			// to 0 one sample away.
			if (t < dt)
			{
				t = t / dt - 1.0;
				return -t * t * t / 3.0;
			}
			if (t > 1.0 - dt)
			{
				t = (t - 1.0) / dt + 1.0;
				return t * t * t / 3.0;
			}
			return 0.0;
		}

		// The fractional part, for negative phases too: 1.25 becomes 0.25 and -0.25 becomes 0.75.
		double Wrap(double phase) { return phase - std::floor(phase); }

		// Scatters neighbouring seeds far apart. Every step can be undone, so different seeds
		// never give the same result; 0 stays 0.
		std::uint32_t Mix(std::uint32_t x)
		{
			x ^= x >> 16;
			x *= 0x7feb352du;
			x ^= x >> 15;
			x *= 0x846ca68bu;
			x ^= x >> 16;
			return x;
		}

		// Equal ratios in equal times: from 200 to 800 Hz the middle is 400. An end of 0 or less
		// means no sweep, and a share beyond 1 holds the end value. The start has to be above 0,
		// because the ratio divides by it.
		double SweepAt(double from, double to, double share)
		{
			if (to <= 0.0 || to == from)
				return from;
			return from * std::pow(to / from, std::clamp(share, 0.0, 1.0));
		}
	}

	// Leaves wave as it was when the word is unknown.
	bool ParseWave(const std::string& word, Wave& wave)
	{
		static const std::pair<const char*, Wave> Words[] = {{"sine", Wave::Sine}, {"triangle", Wave::Triangle},
			{"square", Wave::Square}, {"saw", Wave::Saw}, {"noise", Wave::Noise}};
		for (const auto& [name, value] : Words)
			if (word == name)
			{
				wave = value;
				return true;
			}
		return false;
	}

	// The lowest bit is forced on because the xorshift in Next would stay at 0 for ever if it
	// started there.
	Oscillator::Oscillator(Wave wave, std::uint32_t seed, double phase)
		: wave_(wave), phase_(Wrap(phase)), noise_(Mix(seed) | 1u)
	{
	}

	double Oscillator::Next(double frequency)
	{
		if (wave_ == Wave::Noise)
		{
			// A 32-bit xorshift, which never reaches 0 from a non-zero state; noise ignores the
			// frequency.
			noise_ ^= noise_ << 13;
			noise_ ^= noise_ >> 17;
			noise_ ^= noise_ << 5;
			return double(noise_) / 2147483648.0 - 1.0;
		}
		// The phase step in periods per sample, about 0.01 at 440 Hz. Capped at a half, the
		// Nyquist frequency, so that the two correction windows around a wrap do not overlap.
		const double dt = std::clamp(frequency / SampleRate, 0.0, 0.5);
		const double t = phase_;
		double value = 0.0;
		switch (wave_)
		{
		case Wave::Sine:
			value = std::sin(2.0 * Pi * t);
			break;
		case Wave::Saw:
			// The saw drops by 2 at the wrap, so the residual of a rising step is subtracted.
			value = 2.0 * t - 1.0 - Blep(t, dt);
			break;
		case Wave::Square:
			// Up at phase 0 and down at a half, hence one residual added and another, shifted by
			// half a period, subtracted.
			value = (t < 0.5 ? 1.0 : -1.0) + Blep(t, dt) - Blep(Wrap(t + 0.5), dt);
			break;
		// Blamp is made for a slope change of 2 a sample; a turn of 8 a period is 8 * dt a sample,
		// which gives the factor 4 * dt.
		case Wave::Triangle:
			// Lowest at phase 0, highest at a half: the slope turns by 8 a
			// period at both corners.
			value = 1.0 - 4.0 * std::abs(t - 0.5) + 4.0 * dt * (Blamp(t, dt) - Blamp(Wrap(t + 0.5), dt));
			break;
		case Wave::Noise:
			break;
		}
		phase_ = Wrap(phase_ + dt);
		return value;
	}

	double Envelope::At(double time, double gate) const
	{
		// The level while the note is held. The decay is quadratic: halfway down to a sustain of
		// 0.5 it is 0.5 + 0.5 * 0.25 = 0.625.
		const auto held = [this](double t) {
			if (t < attack)
				return attack > 0.0 ? t / attack : 1.0;
			t -= attack;
			if (t < decay)
			{
				const double left = 1.0 - t / decay;
				return sustain + (1.0 - sustain) * left * left;
			}
			return sustain;
		};
		// A gate of 0.05 with attack 0.002 and decay 0.1 releases at 0.102, so the release sets
		// out from the sustain level.
		const double releaseAt = std::max(gate, attack + decay);
		if (time < releaseAt)
			return held(time);
		const double from = held(releaseAt);
		const double into = time - releaseAt;
		// Also keeps a release of 0 out of the division below.
		if (release <= 0.0 || into >= release)
			return 0.0;
		const double left = 1.0 - into / release;
		return from * left * left;
	}

	// Must agree with At, which is 0 from this time on; Render takes its frame count from here.
	double Envelope::Length(double gate) const { return std::max(gate, attack + decay) + std::max(release, 0.0); }

	// Leaves the two integrator states alone, so Render can move the cutoff in mid-note without a
	// click. The cutoff is held between 10 Hz and HighestCutoff, and the resonance at 0.1 or more
	// because k_ is its inverse.
	void Filter::Set(FilterMode mode, double cutoff, double resonance)
	{
		mode_ = mode;
		const double g = std::tan(Pi * std::clamp(cutoff, 10.0, HighestCutoff) / SampleRate);
		k_ = 1.0 / std::max(resonance, 0.1);
		a1_ = 1.0 / (1.0 + g * (g + k_));
		a2_ = g * a1_;
		a3_ = g * a2_;
	}

	double Filter::Process(double input)
	{
		// A filter that was never set passes its input through; Render relies on this for voices
		// without a filter.
		if (mode_ == FilterMode::None)
			return input;
		// Solves both integrators for this sample at once: v1 is the band-pass and v2 the low-pass
		// output. The high-pass is what remains of the input after both are taken out.
		const double v3 = input - ic2_;
		const double v1 = a1_ * ic1_ + a2_ * v3;
		const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
		ic1_ = 2.0 * v1 - ic1_;
		ic2_ = 2.0 * v2 - ic2_;
		return mode_ == FilterMode::LowPass ? v2 : input - k_ * v1 - v2;
	}

	// The feedback runs from 0.7 to 0.98; it has to stay below 1 or the tail would never die away.
	Reverb::Reverb(double size, double damping)
		: feedback_(0.7 + 0.28 * std::clamp(size, 0.0, 1.0)), damping_(std::clamp(damping, 0.0, 0.95))
	{
		// Mutually prime lengths, so the echoes do not pile up on one period;
		// the right channel's are a little longer, which widens the room.
		static const std::size_t Combs[] = {1116, 1188, 1277, 1356, 1422, 1491};
		static const std::size_t AllPasses[] = {556, 441, 341, 225};
		constexpr std::size_t Spread = 23;
		// Side 1 is the right channel: its first comb is 1139 frames long against 1116 on the
		// left.
		for (int side = 0; side < 2; ++side)
		{
			for (const std::size_t length : Combs)
				combs_[side].push_back(Delay{std::vector<double>(length + side * Spread, 0.0)});
			for (const std::size_t length : AllPasses)
				allPasses_[side].push_back(Delay{std::vector<double>(length + side * Spread, 0.0)});
		}
	}

	void Reverb::Process(double& left, double& right, double mix)
	{
		// Taken before the loop, because the left value is already changed when the right side
		// runs. Small, since six combs add up and each feeds itself.
		const double input = (left + right) * 0.015;
		double* sides[2] = {&left, &right};
		for (int side = 0; side < 2; ++side)
		{
			double wet = 0.0;
			for (Delay& comb : combs_[side])
			{
				// Read before it is overwritten, so the delay is the line's full length.
				const double out = comb.line[comb.at];
				// A one-pole low-pass inside the feedback, so high frequencies lose more on every
				// round.
				comb.store = out * (1.0 - damping_) + comb.store * damping_;
				comb.line[comb.at] = input + comb.store * feedback_;
				comb.at = comb.at + 1 == comb.line.size() ? 0 : comb.at + 1;
				wet += out;
			}
			// In series, each all-pass taking the output of the one before.
			for (Delay& pass : allPasses_[side])
			{
				const double held = pass.line[pass.at];
				pass.line[pass.at] = wet + held * 0.5;
				pass.at = pass.at + 1 == pass.line.size() ? 0 : pass.at + 1;
				wet = held - wet;
			}
			*sides[side] += mix * wet;
		}
	}

	void Render(const Voice& voice, Buffer& buffer, bool wrap)
	{
		const std::size_t frames = buffer.Frames();
		// An empty buffer would make the wrap below divide by zero.
		if (frames == 0)
			return;
		const double length = voice.Length();
		const std::size_t count = static_cast<std::size_t>(std::ceil(length * SampleRate));
		const std::size_t first = static_cast<std::size_t>(std::llround(std::max(0.0, voice.start) * SampleRate));
		const int copies = std::max(voice.unison, 1);
		const double glide = voice.glide > 0.0 ? voice.glide : length;
		for (int copy = 0; copy < copies; ++copy)
		{
			// Copies spread evenly over the detune and across the field.
			const double spread = copies > 1 ? 2.0 * copy / (copies - 1) - 1.0 : 0.0;
			// Three copies have a spread of -1, 0 and 1; with detuneCents 12 the outer two lie 12
			// cents below and above the middle.
			const double ratio = std::pow(2.0, spread * voice.detuneCents / 1200.0);
			const double pan = std::clamp(voice.pan + 0.6 * spread, -1.0, 1.0);
			// A constant-power pan: in the centre both factors come to 1, hard left they are the
			// square root of 2 and 0.
			const double angle = (pan + 1.0) * Pi / 4.0;
			// Detuned copies add up in power rather than amplitude, so four of them play at half
			// level each.
			const double gain = voice.level / std::sqrt(double(copies));
			const double toLeft = gain * std::cos(angle) * std::sqrt(2.0);
			const double toRight = gain * std::sin(angle) * std::sqrt(2.0);
			const std::uint32_t seed = voice.seed * 7919u + static_cast<std::uint32_t>(copy);
			// Unison copies start at scattered phases, so that they do not reinforce each other at
			// the onset; a single voice starts at phase 0.
			Oscillator oscillator(voice.wave, seed, copies > 1 ? (Mix(seed) & 0xffff) / 65536.0 : 0.0);
			Filter lowPass;
			Filter highPass;
			double frequency = voice.frequency;
			for (std::size_t i = 0; i < count; ++i)
			{
				std::size_t at = first + i;
				if (at >= frames)
				{
					if (!wrap)
						break;
					// A modulo, not one subtraction, as a long note may go round several times: in
					// a loop of 1000 frames, frame 2300 lands on 300.
					at %= frames;
				}
				const double t = double(i) / SampleRate;
				// True for frame 0, so pitch and filters are set before the first sample.
				if (i % SweepStride == 0)
				{
					// Cutoffs and pitch move in steps of a third of a
					// millisecond, far too short to hear.
					const double share = t / length;
					frequency = SweepAt(voice.frequency, voice.endFrequency, t / glide) * ratio;
					if (voice.vibratoCents > 0.0)
					{
						// At 0.1 seconds a vibrato of 50 cents has reached 20.
						const double depth = voice.vibratoCents * std::min(1.0, t / 0.25);
						frequency *= std::pow(2.0, depth * std::sin(2.0 * Pi * voice.vibratoRate * t) / 1200.0);
					}
					if (voice.lowPass.from > 0.0)
						lowPass.Set(FilterMode::LowPass, SweepAt(voice.lowPass.from, voice.lowPass.to, share),
							voice.lowPass.resonance);
					if (voice.highPass.from > 0.0)
						highPass.Set(FilterMode::HighPass, SweepAt(voice.highPass.from, voice.highPass.to, share),
							voice.highPass.resonance);
				}
				const double value = highPass.Process(lowPass.Process(oscillator.Next(frequency))) *
					voice.envelope.At(t, voice.gate);
				buffer.left[at] += value * toLeft;
				buffer.right[at] += value * toRight;
			}
		}
	}

	void Finish(Buffer& buffer, double roomSize, double roomMix, bool loop)
	{
		const std::size_t frames = buffer.Frames();
		Reverb room(roomSize);
		// A sixth-order Butterworth low-pass, as three sections.
		static const double Resonances[] = {0.5176, 0.7071, 1.9319};
		// Three sections for each channel, all with their own state, cutting at 15 kHz.
		Filter top[2][3];
		for (auto& side : top)
			for (int i = 0; i < 3; ++i)
				side[i].Set(FilterMode::LowPass, 15000.0, Resonances[i]);
		// A loop's first pass only fills the room and the filters and leaves the buffer untouched,
		// so that the second reads the dry mix again with the tail already sounding.
		const int passes = loop ? 2 : 1;
		for (int pass = 0; pass < passes; ++pass)
		{
			const bool keep = pass + 1 == passes;
			for (std::size_t i = 0; i < frames; ++i)
			{
				double left = buffer.left[i];
				double right = buffer.right[i];
				if (roomMix > 0.0)
					room.Process(left, right, roomMix);
				for (int s = 0; s < 3; ++s)
				{
					left = top[0][s].Process(left);
					right = top[1][s].Process(right);
				}
				if (keep)
				{
					buffer.left[i] = left;
					buffer.right[i] = right;
				}
			}
		}
	}

	double Peak(const Buffer& buffer)
	{
		double peak = 0.0;
		for (std::size_t i = 0; i < buffer.Frames(); ++i)
			peak = std::max({peak, std::abs(buffer.left[i]), std::abs(buffer.right[i])});
		return peak;
	}

	// The mean runs over both channels, hence twice the frames.
	double Rms(const Buffer& buffer)
	{
		if (buffer.Frames() == 0)
			return 0.0;
		double sum = 0.0;
		for (std::size_t i = 0; i < buffer.Frames(); ++i)
			sum += buffer.left[i] * buffer.left[i] + buffer.right[i] * buffer.right[i];
		return std::sqrt(sum / (2.0 * double(buffer.Frames())));
	}

	void Scale(Buffer& buffer, double gain)
	{
		for (std::size_t i = 0; i < buffer.Frames(); ++i)
		{
			buffer.left[i] *= gain;
			buffer.right[i] *= gain;
		}
	}

	void Limit(Buffer& buffer, double knee, double ceiling)
	{
		const double room = ceiling - knee;
		const auto limit = [&](double x) {
			const double size = std::abs(x);
			if (size <= knee || room <= 0.0)
				return x;
			// The curve leaves the knee with slope 1, so no corner is heard. With knee 0.8 and
			// ceiling 1.0 a sample of 1.2 becomes 0.8 + 0.2 * tanh(2), about 0.993. A ceiling not
			// above the knee changes nothing.
			return std::copysign(knee + room * std::tanh((size - knee) / room), x);
		};
		for (std::size_t i = 0; i < buffer.Frames(); ++i)
		{
			buffer.left[i] = limit(buffer.left[i]);
			buffer.right[i] = limit(buffer.right[i]);
		}
	}

	void FadeOut(Buffer& buffer, double seconds)
	{
		const std::size_t frames = buffer.Frames();
		// Never more than the buffer holds, or the index counted back from the end would wrap.
		const std::size_t count = std::min(frames, static_cast<std::size_t>(seconds * SampleRate));
		for (std::size_t i = 0; i < count; ++i)
		{
			// Counted from the end: the last frame gets 0 and earlier ones rise towards 1.
			const double gain = double(i) / double(count);
			buffer.left[frames - 1 - i] *= gain;
			buffer.right[frames - 1 - i] *= gain;
		}
	}

	std::vector<std::int16_t> ToSamples(const Buffer& buffer, int channels)
	{
		std::vector<std::int16_t> samples;
		samples.reserve(buffer.Frames() * static_cast<std::size_t>(channels));
		const auto put = [&](double value) {
			samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0)));
		};
		for (std::size_t i = 0; i < buffer.Frames(); ++i)
		{
			// The mean rather than the sum, so two full channels do not clip.
			if (channels == 1)
				put(0.5 * (buffer.left[i] + buffer.right[i]));
			else
			{
				put(buffer.left[i]);
				put(buffer.right[i]);
			}
		}
		return samples;
	}

	// For amplitudes: -20 dB is 0.1 and 6 dB about 2.
	double DecibelsToGain(double decibels) { return std::pow(10.0, decibels / 20.0); }
}
