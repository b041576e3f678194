#include "SoundMatcher.h"

#include "Common/Audio/Playback/AudioDefinition.h"
#include "Common/Audio/Playback/MusicCues.h"
#include "Common/Audio/Playback/SoundFile.h"
#include "Common/Shared/Path.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace vek::test
{
	// Band magnitudes, one row a window.
	struct SoundFeatures
	{
		int bands = 0;
		std::vector<float> values;

		std::int64_t Rows() const { return bands > 0 ? std::int64_t(values.size()) / bands : 0; }
		const float* Row(std::int64_t row) const { return values.data() + row * bands; }
	};

	namespace
	{
		using Features = SoundFeatures;
		constexpr double Pi = 3.14159265358979323846;
		// The rate the analysis runs at, near enough: what tells the sounds
		// apart lies below 9 kHz, and every frame less is time saved.
		constexpr double AnalysisRate = 22050.0;
		// An analysis window's length, long enough to tell tones 5% apart
		// and the low notes of a bass; an eighth of it from one to the next.
		constexpr double WindowSeconds = 0.093;
		// Low enough for a bass note or a drone under the music.
		constexpr double LowestBand = 35.0;
		constexpr double HighestBand = 9000.0;
		// The silence a cue is compared with around itself, so that its start
		// and end count as much as its sound.
		constexpr double PadSeconds = 0.1;
		// A band counts as the sound's own when it reaches this share of the
		// sound's strongest band's magnitude at some time; the bands that
		// near one of its own are compared too, so that a sound beside it
		// (a tone a few percent higher) counts against it.
		constexpr double SupportShare = 0.1;
		constexpr int SupportReach = 3;
		// Music is compared over windows this many times longer.
		constexpr int MusicPool = 4;
		// The rows of music a band's median is taken over, about 0.4 s.
		constexpr int SteadyRows = 9;
		// A row of the recording this many times the power of the compared
		// stretch's median row, over the piece's bands, is another sound
		// over the music, not the music.
		constexpr double LoudRowPower = 4.0;
		// The pitch steps across a cue's pitch range.
		constexpr double PitchStep = 0.02;
		// How much louder the music may sound, against the files' own levels,
		// than a cue heard with it (a cue far off, the sounds turned down):
		// where the music's power in a band passes the cue's own at that
		// level, the band tells little of the cue. A band's values are scaled
		// by the cue's share of the power there raised to this exponent (its
		// power, so, by the share's square root): the bands the music fills
		// count for less, never for nothing, so that a cue is not told by a
		// few bands alone, which other sounds pass through too.
		constexpr double MusicOverCue = 1.6;
		constexpr double ShareExponent = 0.25;
		// The other sounds a cue's threshold is learned from: each cue with
		// this much silence around it, and this long a stretch of each piece.
		constexpr double ImpostorPad = 0.3;
		constexpr double ImpostorMusicSeconds = 16.0;

		// How the recording of one rate is analysed.
		struct Grid
		{
			// Recording frames a frame of the analysis.
			int decimation = 1;
			double rate = 0.0;
			// The window's frames and the step between windows.
			int size = 0;
			int hop = 0;
			// Each frequency bin's band; -1 for none.
			std::vector<int> bandOf;
			int bands = 0;
			std::vector<double> window;
			std::vector<double> cosines;
			std::vector<double> sines;
			std::vector<int> reversed;
		};

		Grid MakeGrid(int recordingRate)
		{
			Grid grid;
			grid.decimation = std::max(1, static_cast<int>(std::lround(recordingRate / AnalysisRate)));
			grid.rate = double(recordingRate) / grid.decimation;
			grid.size = 16;
			while (grid.size * 2 <= grid.rate * WindowSeconds * 1.5)
				grid.size *= 2;
			grid.hop = grid.size / 8;
			const double binHz = grid.rate / grid.size;
			const double highest = std::min(HighestBand, 0.45 * grid.rate);
			const double semitone = std::pow(2.0, 1.0 / 12.0);
			grid.bandOf.assign(static_cast<std::size_t>(grid.size / 2), -1);
			double lower = 0.0;
			for (int bin = 1; bin < grid.size / 2; ++bin)
			{
				const double frequency = bin * binHz;
				if (frequency < LowestBand || frequency > highest)
					continue;
				if (grid.bands == 0 || frequency >= lower * semitone)
				{
					++grid.bands;
					lower = frequency;
				}
				grid.bandOf[static_cast<std::size_t>(bin)] = grid.bands - 1;
			}
			for (int i = 0; i < grid.size; ++i)
			{
				grid.window.push_back(0.5 - 0.5 * std::cos(2.0 * Pi * i / grid.size));
				grid.cosines.push_back(std::cos(2.0 * Pi * i / grid.size));
				grid.sines.push_back(-std::sin(2.0 * Pi * i / grid.size));
			}
			int bits = 0;
			while ((1 << bits) < grid.size)
				++bits;
			for (int i = 0; i < grid.size; ++i)
			{
				int reversed = 0;
				for (int b = 0; b < bits; ++b)
					reversed |= ((i >> b) & 1) << (bits - 1 - b);
				grid.reversed.push_back(reversed);
			}
			return grid;
		}

		// In place, radix 2, the grid's size.
		void Transform(const Grid& grid, std::vector<double>& re, std::vector<double>& im)
		{
			const int n = grid.size;
			for (int i = 0; i < n; ++i)
			{
				const int j = grid.reversed[static_cast<std::size_t>(i)];
				if (j > i)
				{
					std::swap(re[static_cast<std::size_t>(i)], re[static_cast<std::size_t>(j)]);
					std::swap(im[static_cast<std::size_t>(i)], im[static_cast<std::size_t>(j)]);
				}
			}
			for (int length = 2; length <= n; length *= 2)
			{
				const int half = length / 2;
				const int stride = n / length;
				for (int start = 0; start < n; start += length)
					for (int k = 0; k < half; ++k)
					{
						const auto t = static_cast<std::size_t>(k * stride);
						const auto a = static_cast<std::size_t>(start + k);
						const auto b = a + static_cast<std::size_t>(half);
						const double xr = re[b] * grid.cosines[t] - im[b] * grid.sines[t];
						const double xi = re[b] * grid.sines[t] + im[b] * grid.cosines[t];
						re[b] = re[a] - xr;
						im[b] = im[a] - xi;
						re[a] += xr;
						im[a] += xi;
					}
			}
		}

		// The signal at its frames 0, step, 2 step and on, kept below 0.45 of
		// the new rate so that nothing above folds down into the bands:
		// windowed-sinc interpolation from a table of phases.
		std::vector<float> Resample(const float* in, std::size_t count, double step)
		{
			if (count == 0 || step <= 0.0)
				return {};
			if (std::fabs(step - 1.0) < 1e-9)
				return std::vector<float>(in, in + count);
			const double scale = std::max(step, 1.0);
			const double cutoff = 0.45 / scale;
			const int half = static_cast<int>(std::ceil(6.0 * scale));
			constexpr int Phases = 32;
			const int taps = 2 * half;
			std::vector<float> table(static_cast<std::size_t>(Phases * taps));
			for (int phase = 0; phase < Phases; ++phase)
				for (int k = 0; k < taps; ++k)
				{
					const double distance = double(k - half + 1) - double(phase) / Phases;
					const double x = 2.0 * cutoff * distance;
					const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(Pi * x) / (Pi * x);
					const double window = 0.5 + 0.5 * std::cos(Pi * distance / half);
					table[static_cast<std::size_t>(phase * taps + k)] = static_cast<float>(2.0 * cutoff * sinc * window);
				}
			const auto outCount = static_cast<std::size_t>(double(count - 1) / step) + 1;
			std::vector<float> out(outCount);
			const auto last = static_cast<std::int64_t>(count) - 1;
			for (std::size_t j = 0; j < outCount; ++j)
			{
				const double position = double(j) * step;
				auto centre = static_cast<std::int64_t>(std::floor(position));
				int phase = static_cast<int>(std::lround((position - double(centre)) * Phases));
				if (phase == Phases)
				{
					phase = 0;
					++centre;
				}
				const float* weights = table.data() + phase * taps;
				const std::int64_t first = centre - half + 1;
				float sum = 0.0f;
				for (std::int64_t k = std::max<std::int64_t>(0, -first); k < taps && first + k <= last; ++k)
					sum += in[first + k] * weights[k];
				out[j] = sum;
			}
			return out;
		}

		// The signal at the grid's rate.
		Features Analyse(const Grid& grid, const std::vector<float>& signal)
		{
			Features features;
			features.bands = grid.bands;
			const auto size = static_cast<std::size_t>(grid.size);
			if (signal.size() < size)
				return features;
			const std::size_t rows = (signal.size() - size) / static_cast<std::size_t>(grid.hop) + 1;
			features.values.resize(rows * static_cast<std::size_t>(grid.bands));
			std::vector<double> re(size);
			std::vector<double> im(size);
			std::vector<double> power(static_cast<std::size_t>(grid.bands));
			for (std::size_t row = 0; row < rows; ++row)
			{
				const float* at = signal.data() + row * static_cast<std::size_t>(grid.hop);
				for (std::size_t i = 0; i < size; ++i)
				{
					re[i] = at[i] * grid.window[i];
					im[i] = 0.0;
				}
				Transform(grid, re, im);
				std::fill(power.begin(), power.end(), 0.0);
				for (std::size_t bin = 1; bin < size / 2; ++bin)
				{
					const int band = grid.bandOf[bin];
					if (band >= 0)
						power[static_cast<std::size_t>(band)] += re[bin] * re[bin] + im[bin] * im[bin];
				}
				float* out = features.values.data() + row * static_cast<std::size_t>(grid.bands);
				for (std::size_t band = 0; band < power.size(); ++band)
					out[band] = static_cast<float>(std::sqrt(power[band]));
			}
			return features;
		}

		// Each group of that many rows as their mean.
		Features Pool(const Features& features, int count)
		{
			Features pooled;
			pooled.bands = features.bands;
			const std::int64_t rows = features.Rows() / count;
			pooled.values.assign(static_cast<std::size_t>(rows * features.bands), 0.0f);
			for (std::int64_t row = 0; row < rows * count; ++row)
				for (int band = 0; band < features.bands; ++band)
					pooled.values[static_cast<std::size_t>((row / count) * features.bands + band)] +=
						features.Row(row)[band] / float(count);
			return pooled;
		}

		// Each band's median over the rows around each row: what holds for
		// longer than half of SteadyRows, the music's notes, chords and
		// bass, without what is over sooner, a cue's click, thud or whoosh
		// (and the music's own drum hits), which would otherwise count
		// against the music wherever the player digs or fights.
		Features Steady(const Features& features)
		{
			const int reach = SteadyRows / 2;
			Features steady;
			steady.bands = features.bands;
			steady.values.resize(features.values.size());
			const std::int64_t rows = features.Rows();
			std::vector<float> around;
			for (int band = 0; band < features.bands; ++band)
				for (std::int64_t row = 0; row < rows; ++row)
				{
					around.clear();
					for (std::int64_t near = std::max<std::int64_t>(row - reach, 0);
						 near <= std::min<std::int64_t>(row + reach, rows - 1); ++near)
						around.push_back(features.Row(near)[band]);
					const auto middle = around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2);
					std::nth_element(around.begin(), middle, around.end());
					steady.values[static_cast<std::size_t>(row * features.bands + band)] = *middle;
				}
			return steady;
		}

		// The bands where the sound reaches SupportShare of its strongest.
		// A piece of music's by each band's mean over the piece instead: the
		// bands it fills, not those a drum hit reaches for a moment, so that
		// what else plays above or below it (birds at dawn) does not count.
		std::vector<int> Support(const Features& features, bool byMean = false)
		{
			std::vector<float> strongest(static_cast<std::size_t>(features.bands), 0.0f);
			for (std::int64_t row = 0; row < features.Rows(); ++row)
				for (int band = 0; band < features.bands; ++band)
				{
					float& strength = strongest[static_cast<std::size_t>(band)];
					const float value = features.Row(row)[band];
					strength = byMean ? strength + value / float(features.Rows()) : std::max(strength, value);
				}
			const float top = strongest.empty() ? 0.0f : *std::max_element(strongest.begin(), strongest.end());
			std::vector<int> support;
			for (int band = 0; band < features.bands; ++band)
			{
				bool near = false;
				for (int other = std::max(band - SupportReach, 0);
					 other <= std::min(band + SupportReach, features.bands - 1); ++other)
					near = near || (top > 0.0f && strongest[static_cast<std::size_t>(other)] >= SupportShare * top);
				if (near)
					support.push_back(band);
			}
			return support;
		}

		// The rows [first, first + count) on the bands, each band less its
		// mean over them unless not to centre, and their norm.
		std::vector<double> Centred(const Features& features, std::int64_t first, std::int64_t count,
			const std::vector<int>& bands, double& norm, bool centre = true)
		{
			const std::size_t width = bands.size();
			std::vector<double> centred(static_cast<std::size_t>(count) * width);
			norm = 0.0;
			for (std::size_t s = 0; s < width; ++s)
			{
				double mean = 0.0;
				for (std::int64_t t = 0; t < count; ++t)
					mean += features.Row(first + t)[bands[s]];
				mean = centre ? mean / double(count) : 0.0;
				for (std::int64_t t = 0; t < count; ++t)
				{
					const double value = features.Row(first + t)[bands[s]] - mean;
					centred[static_cast<std::size_t>(t) * width + s] = value;
					norm += value * value;
				}
			}
			norm = std::sqrt(norm);
			return centred;
		}

		std::string Seconds(double seconds)
		{
			char text[32];
			std::snprintf(text, sizeof text, "%.2f s", seconds);
			return text;
		}

		std::string Stretch(const WaveRecording& wave, std::int64_t begin, std::int64_t end)
		{
			return "the recording from " + Seconds(wave.Seconds(begin)) + " to " +
				Seconds(wave.Seconds(std::max(begin, end)));
		}

		// The recording's frames [from, to) analysed.
		Features AnalyseRecording(const Grid& grid, const WaveRecording& wave, std::int64_t from, std::int64_t to)
		{
			if (to <= from)
				return Features{grid.bands, {}};
			return Analyse(grid, Resample(wave.samples.data() + from, static_cast<std::size_t>(to - from),
									 double(grid.decimation)));
		}

		// The recording's frames [begin, end) in music's rows, each band's
		// median taken over the recording around each row, beyond the
		// stretch too where it runs on: as the piece's own are, across its
		// seam, so that the rows at a short stretch's ends compare alike.
		Features SteadyStretch(const Grid& grid, const WaveRecording& wave, std::int64_t begin, std::int64_t end)
		{
			const std::int64_t rowFrames = std::int64_t(grid.hop) * MusicPool * grid.decimation;
			const std::int64_t margin = (SteadyRows / 2) * rowFrames;
			const std::int64_t from = std::max<std::int64_t>(begin - margin, 0);
			const std::int64_t to = std::min(end + margin, wave.Frames());
			const Features around = Steady(Pool(AnalyseRecording(grid, wave, from, to), MusicPool));
			// As many rows as the stretch alone gives.
			const std::int64_t frames = end > begin ? (end - begin - 1) / grid.decimation + 1 : 0;
			const std::int64_t inside = frames >= grid.size ? ((frames - grid.size) / grid.hop + 1) / MusicPool : 0;
			const std::int64_t skip = (begin - from + rowFrames - 1) / rowFrames;
			Features steady;
			steady.bands = around.bands;
			const std::int64_t rows = std::min(inside, std::max<std::int64_t>(around.Rows() - skip, 0));
			steady.values.assign(around.values.begin() + static_cast<std::ptrdiff_t>(skip * around.bands),
				around.values.begin() + static_cast<std::ptrdiff_t>((skip + rows) * around.bands));
			return steady;
		}

		// The sample as the program plays it at that pitch, at the grid's rate.
		std::vector<float> AtPitch(const Grid& grid, const KnownSample& sample, double pitch)
		{
			return Resample(sample.samples.data(), sample.samples.size(), pitch * sample.rate / grid.rate);
		}
	}

	struct SoundBook::Sound
	{
		bool music = false;
		std::vector<KnownSample> samples;
	};

	struct SoundBook::Analysed
	{
		Grid grid;
		Features features;
		std::vector<int> support;
		// A cue: its padded rows centred over the support, and their norm.
		std::vector<double> centred;
		double norm = 0.0;
		// The same, each window less its mean over the bands too.
		std::vector<double> shape;
		double shapeNorm = 0.0;
		// Per support band, its weight against the music (see ShareExponent):
		// both the cue's values above and the recording's are scaled by it.
		std::vector<double> weights;
		// A cue's own frames at the grid's rate, without the padding.
		std::int64_t length = 0;
		// Music: the rows of one pass of the piece (the features run on
		// across the seam), and per support band the sums of the rows and of
		// their squares before each row.
		std::int64_t pieceRows = 0;
		std::vector<double> sums;
		std::vector<double> squares;
	};

	struct SoundBook::Impostor
	{
		std::string name;
		WaveRecording wave;
		Features features;
	};

	SoundBook::SoundBook()
		: lock_(std::make_unique<std::mutex>()), musicLock_(std::make_unique<std::mutex>()),
		  learnLock_(std::make_unique<std::mutex>())
	{
	}
	SoundBook::~SoundBook() = default;
	SoundBook::SoundBook(SoundBook&&) noexcept = default;
	SoundBook& SoundBook::operator=(SoundBook&&) noexcept = default;

	void SoundBook::AddCue(const std::string& name, KnownSample sample)
	{
		sounds_[name].samples.push_back(std::move(sample));
	}

	void SoundBook::AddMusic(const std::string& name, KnownSample piece)
	{
		Sound& sound = sounds_[name];
		sound.music = true;
		sound.samples = {std::move(piece)};
	}

	bool SoundBook::Has(const std::string& name) const { return sounds_.count(name) != 0; }

	bool SoundBook::IsMusic(const std::string& name) const
	{
		const auto found = sounds_.find(name);
		return found != sounds_.end() && found->second.music;
	}

	std::vector<std::string> SoundBook::Names() const
	{
		std::vector<std::string> names;
		for (const auto& [name, sound] : sounds_)
			names.push_back(name);
		return names;
	}

	const KnownSample* SoundBook::Sample(const std::string& name) const
	{
		const auto found = sounds_.find(name);
		return found != sounds_.end() && !found->second.samples.empty() ? &found->second.samples.front() : nullptr;
	}

	const SoundBook::Analysed& SoundBook::AnalysedAt(
		const Sound& sound, std::size_t sample, double pitch, int rate) const
	{
		char key[64];
		std::snprintf(key, sizeof key, "%p %zu %.4f %d", static_cast<const void*>(&sound), sample, pitch, rate);
		static const std::vector<double> none;
		const std::vector<double>& music = sound.music ? none : MusicPower(rate);
		std::lock_guard<std::mutex> guard(*lock_);
		std::unique_ptr<Analysed>& slot = analysed_[key];
		if (slot)
			return *slot;
		slot = std::make_unique<Analysed>();
		Analysed& analysed = *slot;
		analysed.grid = MakeGrid(rate);
		const Grid& grid = analysed.grid;
		const std::vector<float> played = AtPitch(grid, sound.samples[sample], pitch);
		analysed.length = static_cast<std::int64_t>(played.size());
		if (!sound.music)
		{
			const auto pad = static_cast<std::size_t>(std::lround(PadSeconds * grid.rate));
			std::vector<float> padded(pad, 0.0f);
			padded.insert(padded.end(), played.begin(), played.end());
			padded.resize(padded.size() + pad + static_cast<std::size_t>(grid.size), 0.0f);
			analysed.features = Analyse(grid, padded);
			analysed.support = Support(analysed.features);
			analysed.centred =
				Centred(analysed.features, 0, analysed.features.Rows(), analysed.support, analysed.norm);
			const std::size_t width = analysed.support.size();
			const std::int64_t rows = analysed.features.Rows();
			analysed.weights.assign(width, 1.0);
			for (std::size_t s = 0; s < width && !music.empty(); ++s)
			{
				const int band = analysed.support[s];
				double own = 0.0;
				for (std::int64_t t = 0; t < rows; ++t)
					own += double(analysed.features.Row(t)[band]) * analysed.features.Row(t)[band] / double(rows);
				const double against = MusicOverCue * MusicOverCue * music[static_cast<std::size_t>(band)];
				analysed.weights[s] = own + against > 0.0 ? std::pow(own / (own + against), ShareExponent) : 0.0;
			}
			analysed.norm = 0.0;
			for (std::size_t cell = 0; cell < analysed.centred.size(); ++cell)
			{
				analysed.centred[cell] *= analysed.weights[cell % std::max<std::size_t>(width, 1)];
				analysed.norm += analysed.centred[cell] * analysed.centred[cell];
			}
			analysed.norm = std::sqrt(analysed.norm);
			analysed.shape = analysed.centred;
			analysed.shapeNorm = 0.0;
			for (std::size_t t = 0; width > 0 && t < analysed.shape.size() / width; ++t)
			{
				double mean = 0.0;
				for (std::size_t s = 0; s < width; ++s)
					mean += analysed.shape[t * width + s] / double(width);
				for (std::size_t s = 0; s < width; ++s)
				{
					double& cell = analysed.shape[t * width + s];
					cell -= mean;
					analysed.shapeNorm += cell * cell;
				}
			}
			analysed.shapeNorm = std::sqrt(analysed.shapeNorm);
			return analysed;
		}
		// The piece once and, after it, from its start again for as long as
		// the longest stretch compared.
		const std::int64_t rowFrames = std::int64_t(grid.hop) * MusicPool;
		const auto extra = static_cast<std::int64_t>(MusicStretch * grid.rate) + rowFrames + grid.size;
		std::vector<float> looped(played);
		for (std::int64_t i = 0; i < extra && !played.empty(); ++i)
			looped.push_back(played[static_cast<std::size_t>(i % std::int64_t(played.size()))]);
		analysed.features = Steady(Pool(Analyse(grid, looped), MusicPool));
		analysed.pieceRows = std::max<std::int64_t>(std::int64_t(played.size()) / rowFrames, 1);
		analysed.support = Support(analysed.features, true);
		const std::size_t width = analysed.support.size();
		const std::int64_t rows = analysed.features.Rows();
		analysed.sums.assign(static_cast<std::size_t>(rows + 1) * width, 0.0);
		analysed.squares.assign(analysed.sums.size(), 0.0);
		for (std::int64_t row = 0; row < rows; ++row)
			for (std::size_t s = 0; s < width; ++s)
			{
				const double value = analysed.features.Row(row)[analysed.support[s]];
				const auto at = static_cast<std::size_t>(row) * width + s;
				analysed.sums[at + width] = analysed.sums[at] + value;
				analysed.squares[at + width] = analysed.squares[at] + value * value;
			}
		return analysed;
	}

	SoundSearch SoundBook::Find(
		const WaveRecording& wave, std::int64_t begin, std::int64_t end, const std::string& name) const
	{
		return Find(wave, begin, end, std::vector<std::string>{name}).front();
	}

	std::vector<SoundSearch> SoundBook::Find(const WaveRecording& wave, std::int64_t begin, std::int64_t end,
		const std::vector<std::string>& names) const
	{
		begin = std::max<std::int64_t>(begin, 0);
		end = std::min(end, wave.Frames());
		const Grid grid = MakeGrid(wave.rate);
		// A cue's stretch with room around it for the padding and half a
		// step; music's as it is, in longer rows.
		const std::int64_t step = std::int64_t(grid.hop) * grid.decimation;
		const std::int64_t pad = std::lround(PadSeconds * grid.rate) * grid.decimation;
		const std::int64_t from = std::max<std::int64_t>(begin - pad - step, 0);
		std::optional<Features> around;
		std::optional<Features> pooled;
		std::vector<SoundSearch> searches;
		for (const std::string& name : names)
		{
			SoundSearch& search = searches.emplace_back();
			const auto found = sounds_.find(name);
			if (found == sounds_.end())
				search.error = "no sound of the bundle is called " + name;
			else if (!wave.error.empty())
				search.error = wave.error;
			else if (found->second.music)
			{
				if (!pooled)
					pooled = SteadyStretch(grid, wave, begin, end);
				search = FindMusic(wave, begin, end, name, *pooled);
			}
			else
			{
				if (!around)
					around = AnalyseRecording(grid, wave, from,
						std::min(end + pad + step + std::int64_t(grid.size) * grid.decimation, wave.Frames()));
				search = FindCue(wave, begin, end, found->second, *around, from);
				if (search.error.empty())
				{
					search.threshold = Threshold(name, wave.rate);
					search.found = search.score >= search.threshold;
				}
			}
		}
		return searches;
	}

	SoundSearch SoundBook::FindCue(const WaveRecording& wave, std::int64_t begin, std::int64_t end, const Sound& sound,
		const Features& recording, std::int64_t from) const
	{
		SoundSearch search;
		const Grid grid = MakeGrid(wave.rate);
		const std::int64_t step = std::int64_t(grid.hop) * grid.decimation;
		const std::int64_t pad = std::lround(PadSeconds * grid.rate) * grid.decimation;
		bool fitted = false;
		double shortest = 0.0;
		for (std::size_t i = 0; i < sound.samples.size(); ++i)
		{
			const KnownSample& sample = sound.samples[i];
			const double low = std::max(0.05, double(std::min(sample.pitchMin, sample.pitchMax)));
			const double high = std::max(low, double(std::max(sample.pitchMin, sample.pitchMax)));
			const int steps =
				high > low * 1.001 ? static_cast<int>(std::ceil(std::log(high / low) / std::log1p(PitchStep))) : 0;
			for (int k = 0; k <= steps; ++k)
			{
				const double pitch = steps == 0 ? low : low * std::pow(high / low, double(k) / steps);
				const Analysed& cue = AnalysedAt(sound, i, pitch, wave.rate);
				const std::int64_t length = cue.length * grid.decimation;
				shortest = shortest == 0.0 ? wave.Seconds(length) : std::min(shortest, wave.Seconds(length));
				const std::int64_t rows = cue.features.Rows();
				const std::size_t width = cue.support.size();
				if (width == 0 || cue.norm <= 0.0)
					continue;
				std::vector<double> rowSums;
				for (std::int64_t row = 0; row + rows <= recording.Rows(); ++row)
				{
					const std::int64_t onset = from + row * step + pad;
					if (onset < begin - step / 2 || onset + length > end + step / 2)
						continue;
					fitted = true;
					// Compared twice: each band less its mean over the
					// time (the envelope and the spectrum together), and
					// also each window less its mean over the bands (the
					// spectrum's shape alone, which a shared envelope
					// cannot pass for).
					double dot = 0.0;
					double shapeDot = 0.0;
					double variance = 0.0;
					double total = 0.0;
					std::fill(rowSums.begin(), rowSums.end(), 0.0);
					rowSums.resize(static_cast<std::size_t>(rows), 0.0);
					for (std::size_t s = 0; s < width; ++s)
					{
						double sum = 0.0;
						double squares = 0.0;
						for (std::int64_t t = 0; t < rows; ++t)
						{
							const double value = recording.Row(row + t)[cue.support[s]] * cue.weights[s];
							const auto cell = static_cast<std::size_t>(t) * width + s;
							dot += cue.centred[cell] * value;
							shapeDot += cue.shape[cell] * value;
							sum += value;
							squares += value * value;
							rowSums[static_cast<std::size_t>(t)] += value;
						}
						variance += squares - sum * sum / double(rows);
						total += sum;
					}
					// Less the windows' means as well.
					double shapeVariance = variance + total * total / (double(rows) * double(width));
					for (const double sum : rowSums)
						shapeVariance -= sum * sum / double(width);
					const double score = variance > 1e-12 && shapeVariance > 1e-12 && cue.shapeNorm > 0.0
						? std::min(dot / (cue.norm * std::sqrt(variance)),
							  shapeDot / (cue.shapeNorm * std::sqrt(shapeVariance)))
						: 0.0;
					if (score > search.score)
					{
						search.score = score;
						search.at = std::max(onset, std::int64_t(0));
						search.pitch = pitch;
					}
				}
			}
		}
		if (!fitted)
			search.error = Stretch(wave, begin, end) + " is shorter than the sound's " + Seconds(shortest);
		return search;
	}

	const std::vector<double>& SoundBook::MusicPower(int rate) const
	{
		std::lock_guard<std::mutex> guard(*musicLock_);
		const auto [slot, made] = musicPower_.try_emplace(rate);
		std::vector<double>& power = slot->second;
		if (!made)
			return power;
		const Grid grid = MakeGrid(rate);
		power.assign(static_cast<std::size_t>(grid.bands), 0.0);
		int pieces = 0;
		for (const auto& [name, sound] : sounds_)
		{
			if (!sound.music || sound.samples.empty())
				continue;
			const Features features = Analyse(grid, AtPitch(grid, sound.samples.front(), 1.0));
			const std::int64_t rows = features.Rows();
			if (rows == 0)
				continue;
			++pieces;
			for (std::int64_t row = 0; row < rows; ++row)
				for (int band = 0; band < grid.bands; ++band)
					power[static_cast<std::size_t>(band)] +=
						double(features.Row(row)[band]) * features.Row(row)[band] / double(rows);
		}
		if (pieces == 0)
			power.clear();
		for (double& band : power)
			band /= double(pieces);
		return power;
	}

	const std::vector<SoundBook::Impostor>& SoundBook::Impostors(int rate) const
	{
		// With learnLock_ held.
		std::unique_ptr<std::vector<Impostor>>& slot = impostors_[rate];
		if (slot)
			return *slot;
		slot = std::make_unique<std::vector<Impostor>>();
		const Grid grid = MakeGrid(rate);
		for (const auto& [name, sound] : sounds_)
			for (const KnownSample& sample : sound.samples)
			{
				if (sample.samples.empty() || sample.rate <= 0)
					continue;
				Impostor& other = slot->emplace_back();
				other.name = name;
				other.wave.rate = rate;
				other.wave.channels = 1;
				const double step = double(sample.rate) / rate;
				if (sound.music)
				{
					// A stretch of the piece from its start, round its seam
					// when it is shorter.
					const auto wanted = static_cast<std::size_t>(ImpostorMusicSeconds * sample.rate);
					std::vector<float> stretch;
					for (std::size_t i = 0; i < wanted; ++i)
						stretch.push_back(sample.samples[i % sample.samples.size()]);
					other.wave.samples = Resample(stretch.data(), stretch.size(), step);
				}
				else
				{
					const std::vector<float> played = Resample(sample.samples.data(), sample.samples.size(), step);
					const auto pad = static_cast<std::size_t>(ImpostorPad * rate);
					other.wave.samples.assign(pad, 0.0f);
					other.wave.samples.insert(other.wave.samples.end(), played.begin(), played.end());
					other.wave.samples.resize(other.wave.samples.size() + pad, 0.0f);
				}
				other.features = AnalyseRecording(grid, other.wave, 0, other.wave.Frames());
			}
		return *slot;
	}

	double SoundBook::Threshold(const std::string& name, int rate) const
	{
		const auto found = sounds_.find(name);
		if (found == sounds_.end() || found->second.music || rate <= 0)
			return 0.0;
		std::lock_guard<std::mutex> guard(*learnLock_);
		const auto key = std::make_pair(name, rate);
		if (const auto known = thresholds_.find(key); known != thresholds_.end())
			return known->second;
		double best = 0.0;
		for (const Impostor& other : Impostors(rate))
			if (other.name != name)
				best = std::max(best,
					FindCue(other.wave, 0, other.wave.Frames(), found->second, other.features, 0).score);
		return thresholds_[key] = std::max(CueFloor, best + CueMargin);
	}

	namespace
	{
		// The best correlation of the stretch's rows [first, first + count)
		// with the piece anywhere: each band less its mean over the rows
		// compared (centre), or as it is, its steady sound (a drone, a pad)
		// counted too. The rows far louder over the piece's bands than most
		// of the stretch are left out on both sides: a cue played over the
		// music (a ghost's wail, a blow) outlasts the steady median and
		// would otherwise outweigh a quiet piece, a drone most of all.
		double MatchPiece(const Features& stretch, std::int64_t first, std::int64_t count, const Features& piece,
			const std::vector<int>& support, std::int64_t pieceRows, const std::vector<double>& sums,
			const std::vector<double>& squares, bool centre)
		{
			if (support.empty())
				return 0.0;
			const std::size_t width = support.size();
			// The rows kept, as runs [begin, end) of the compared rows.
			std::vector<double> power(static_cast<std::size_t>(count), 0.0);
			for (std::int64_t t = 0; t < count; ++t)
				for (const int band : support)
					power[static_cast<std::size_t>(t)] +=
						double(stretch.Row(first + t)[band]) * stretch.Row(first + t)[band];
			std::vector<double> sorted(power);
			const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
			std::nth_element(sorted.begin(), middle, sorted.end());
			const double loud = LoudRowPower * *middle;
			std::vector<std::pair<std::int64_t, std::int64_t>> runs;
			std::int64_t kept = 0;
			for (std::int64_t t = 0; t < count; ++t)
				if (loud <= 0.0 || power[static_cast<std::size_t>(t)] <= loud)
				{
					if (runs.empty() || runs.back().second != t)
						runs.emplace_back(t, t);
					runs.back().second = t + 1;
					++kept;
				}
			if (kept < 2)
				return 0.0;
			// Each kept row less the band's mean over the kept rows.
			std::vector<double> centred(static_cast<std::size_t>(count) * width, 0.0);
			double norm = 0.0;
			for (std::size_t s = 0; s < width; ++s)
			{
				double mean = 0.0;
				for (const auto& [begin, end] : runs)
					for (std::int64_t t = begin; t < end; ++t)
						mean += stretch.Row(first + t)[support[s]];
				mean = centre ? mean / double(kept) : 0.0;
				for (const auto& [begin, end] : runs)
					for (std::int64_t t = begin; t < end; ++t)
					{
						const double value = stretch.Row(first + t)[support[s]] - mean;
						centred[static_cast<std::size_t>(t) * width + s] = value;
						norm += value * value;
					}
			}
			norm = std::sqrt(norm);
			if (norm <= 0.0)
				return 0.0;
			double best = 0.0;
			for (std::int64_t at = 0; at < pieceRows && at + count <= piece.Rows(); ++at)
			{
				double dot = 0.0;
				for (const auto& [begin, end] : runs)
					for (std::int64_t t = begin; t < end; ++t)
					{
						const float* row = piece.Row(at + t);
						const double* mine = centred.data() + static_cast<std::size_t>(t) * width;
						for (std::size_t s = 0; s < width; ++s)
							dot += mine[s] * row[support[s]];
					}
				double variance = 0.0;
				for (std::size_t s = 0; s < width; ++s)
				{
					double sum = 0.0;
					double square = 0.0;
					for (const auto& [begin, end] : runs)
					{
						const std::size_t low = static_cast<std::size_t>(at + begin) * width + s;
						const std::size_t high = static_cast<std::size_t>(at + end) * width + s;
						sum += sums[high] - sums[low];
						square += squares[high] - squares[low];
					}
					variance += square - (centre ? sum * sum / double(kept) : 0.0);
				}
				if (variance > 1e-12)
					best = std::max(best, dot / (norm * std::sqrt(variance)));
			}
			return best;
		}
	}

	SoundSearch SoundBook::FindMusic(const WaveRecording& wave, std::int64_t begin, std::int64_t end,
		const std::string& name, const Features& stretch) const
	{
		SoundSearch search;
		search.threshold = MusicMatch;
		const Grid grid = MakeGrid(wave.rate);
		const std::int64_t rowFrames = std::int64_t(grid.hop) * MusicPool * grid.decimation;
		const auto longest = static_cast<std::int64_t>(MusicStretch * wave.rate / double(rowFrames));
		// Half the stretch at a time, so that a short one where another
		// sound covers the music for a while still holds a part of it alone.
		const std::int64_t count = std::min(stretch.Rows(), std::clamp(stretch.Rows() / 2, longest / 8, longest));
		if (count < longest / 8)
		{
			search.error = Stretch(wave, begin, end) + " is shorter than " + Seconds(MusicStretch / 8) + " of music";
			return search;
		}
		const auto score = [&](const std::string& piece, std::int64_t first, bool centre) {
			const Analysed& its = AnalysedAt(sounds_.at(piece), 0, 1.0, wave.rate);
			return MatchPiece(
				stretch, first, count, its.features, its.support, its.pieceRows, its.sums, its.squares, centre);
		};
		std::vector<std::int64_t> firsts;
		for (std::int64_t first = 0; first + count <= stretch.Rows(); first += std::max<std::int64_t>(count / 2, 1))
			firsts.push_back(first);
		if (firsts.back() + count < stretch.Rows())
			firsts.push_back(stretch.Rows() - count);
		for (const std::int64_t first : firsts)
		{
			// The piece's changes over the stretch must be there, and it
			// must match better than any other piece both by them and by
			// its whole sound, steady parts too: two tunes may share a few
			// notes over a short stretch, hardly their drone or their
			// chords as well. A piece whose changes match less than half
			// as well shares no notes worth the doubt, and its whole sound
			// is not weighed: a steady hum or rush of the level under a
			// quiet tune may match one piece's drone as well as the tune's.
			const double mine = score(name, first, true);
			if (mine > search.score)
			{
				search.score = mine;
				search.at = begin + first * rowFrames;
			}
			if (mine < MusicMatch || search.found)
				continue;
			const double whole = score(name, first, false);
			bool best = true;
			for (const auto& [other, sound] : sounds_)
				if (best && sound.music && other != name)
				{
					const double theirs = score(other, first, true);
					best = theirs < mine && (theirs < mine * MusicDoubt || score(other, first, false) < whole);
				}
			if (best)
			{
				search.found = true;
				search.score = mine;
				search.at = begin + first * rowFrames;
			}
		}
		return search;
	}

	namespace
	{
		// The file mixed down to one channel; none when it cannot be read.
		std::optional<KnownSample> Decode(const std::string& path)
		{
			const std::shared_ptr<SoundFile> file = SoundFile::Create(path);
			if (!file || file->GetBlockAlign() <= 0)
				return std::nullopt;
			SharedByteArray bytes;
			const std::int32_t read = file->Read(file->GetSize(), false, bytes);
			const int channels = file->GetChannels();
			const int width = file->GetBytesPerSample();
			KnownSample sample;
			sample.rate = file->GetSampleRate();
			const std::int32_t frames = std::max(read, 0) / file->GetBlockAlign();
			sample.samples.resize(static_cast<std::size_t>(frames));
			for (std::int32_t frame = 0; frame < frames; ++frame)
			{
				float sum = 0.0f;
				for (int channel = 0; channel < channels; ++channel)
				{
					const unsigned char* at = bytes.get() + std::size_t(frame) * std::size_t(file->GetBlockAlign()) +
						std::size_t(channel * width);
					sum += width == 1 ? float(int(at[0]) - 128) / 128.0f
									  : float(static_cast<std::int16_t>(at[0] | at[1] << 8)) / 32768.0f;
				}
				sample.samples[static_cast<std::size_t>(frame)] = sum / float(channels);
			}
			return sample;
		}
	}

	std::optional<KnownSample> ReadBundleSample(const std::filesystem::path& bundle,
		const std::filesystem::path& saveFolder, const std::string& file)
	{
		FileHandler::Initialize(bundle.string(), saveFolder.string());
		return FileHandler::FileExists(FileHandler::RootPath::Bundle, file) ? Decode(file) : std::nullopt;
	}

	SoundBook ReadBundleSounds(const std::filesystem::path& bundle, const std::filesystem::path& saveFolder,
		std::string& error)
	{
		FileHandler::Initialize(bundle.string(), saveFolder.string());
		AudioDefinition::ResetForTests();
		error.clear();
		if (!AudioDefinition::Load("Audio/sounds.xml"))
			error = "the audio definitions of " + bundle.string() + " could not be read";
		std::vector<std::string> overrides;
		FileHandler::FindFiles(FileHandler::RootPath::Bundle, overrides, "Audio", "sounds_*.xml", true);
		std::sort(overrides.begin(), overrides.end());
		for (const std::string& path : overrides)
			if (!AudioDefinition::Load(path))
				error = "the audio definitions " + path + " could not be read";
		SoundBook book;
		for (const AudioCue& cue : AudioDefinition::GetCues())
			for (const AudioSample& sample : cue.samples)
			{
				const std::string path = SoundFile::ResolvePath(JoinPath("Audio/Sounds", sample.file));
				if (!FileHandler::FileExists(FileHandler::RootPath::Bundle, path))
					continue;
				if (std::optional<KnownSample> known = Decode(path))
				{
					known->pitchMin = sample.pitchMin;
					known->pitchMax = sample.pitchMax;
					book.AddCue(cue.name.c_str(), std::move(*known));
				}
			}
		for (const std::string& name : AudioDefinition::GetMusicNames())
		{
			const std::string path = ResolveMusicCue(name);
			if (path.empty())
				continue;
			if (std::optional<KnownSample> known = Decode(path))
				book.AddMusic(name, std::move(*known));
		}
		AudioDefinition::ResetForTests();
		return book;
	}
}
