#pragma once

#include "Common/Audio/Playback/AudioDefinition.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vek
{
	class Random;

	// Weighted drawing without replacement: every entry is drawn once, in a
	// random order, before a new cycle begins.
	class RandomDeck
	{
	public:
		void Add(std::int32_t value, float weight);
		// The value of an entry not yet drawn in this cycle; 0 from an empty deck.
		std::int32_t Draw(Random& random);

	private:
		// The first drawn_ entries are the ones drawn in this cycle.
		std::vector<std::pair<std::int32_t, float>> entries_;
		std::uint32_t drawn_ = 0;
		float totalWeight_ = 0.0f;
		float remainingWeight_ = 0.0f;
	};

	// The cue table a sound player builds from the audio definitions loaded so
	// far: it chooses a sample each time a cue plays. With duplicate cue names
	// the first loaded cue is the one that plays.
	class AudioCues
	{
	public:
		AudioCues();

		// A sample of the cue by its selection method; null for a cue without
		// samples and, with ERROR "Tried to play missing audio cue "<name>".",
		// for a name no cue has. Allocates nothing.
		const AudioSample* PickSample(std::string_view name);

	private:
		struct Entry
		{
			const AudioCue* cue = nullptr;
			RandomDeck deck;
		};

		// Compares a stored name with another pooled name or with a plain text.
		struct NameEqual
		{
			bool operator()(const mapped_const_string_ref& stored, const mapped_const_string_ref& probe) const
			{
				return stored == probe;
			}
			bool operator()(const mapped_const_string_ref& stored, std::string_view probe) const
			{
				return std::string_view(stored.c_str()) == probe;
			}
		};

		HashMapRH<mapped_const_string_ref, Entry, RHHash<mapped_const_string_ref>, NameEqual> cues_;
	};
}
