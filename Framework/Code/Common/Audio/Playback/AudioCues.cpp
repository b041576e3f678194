/*
 * Chooses the sample that plays for a cue name. The constructor indexes the loaded cues by name
 * and gives each a deck of its sample indices at equal weight; PickSample looks the name up and
 * chooses by the cue's method. The table points into the definition store's cue list, so that list
 * must be complete before this is built and must not grow afterwards.
 */
#include "Common/Audio/Playback/AudioCues.h"

#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/StringHash.h"

namespace vek
{
	void RandomDeck::Add(std::int32_t value, float weight)
	{
		entries_.emplace_back(value, weight);
		totalWeight_ += weight;
		remainingWeight_ += weight;
	}

	std::int32_t RandomDeck::Draw(Random& random)
	{
		if (entries_.empty())
			return 0;
		if (drawn_ >= entries_.size())
		{
			drawn_ = 0;
			remainingWeight_ = totalWeight_;
		}
		// Undrawn weights 1, 1 and 2 with a unit value of 0.6 give the target 2.4; the running
		// sums 1, 2, 4 reach it at the third entry.
		const float target = remainingWeight_ * random.NextUnit();
		float sum = 0.0f;
		std::size_t chosen = entries_.size();
		for (std::size_t i = drawn_; i < entries_.size(); ++i)
		{
			sum += entries_[i].second;
			if (sum >= target)
			{
				chosen = i;
				break;
			}
		}
		if (chosen == entries_.size())
		{
			// Only rounding can leave the target unreached.
			VEK_LOG_ERROR("Chosen entry not found in random deck");
			chosen = 0;
		}
		const std::int32_t value = entries_[chosen].first;
		remainingWeight_ -= entries_[chosen].second;
		// Keeps the drawn entries in front, where the search no longer looks.
		if (chosen != drawn_)
			std::swap(entries_[chosen], entries_[drawn_]);
		++drawn_;
		return value;
	}

	AudioCues::AudioCues()
	{
		for (const AudioCue& cue : AudioDefinition::GetCues())
		{
			Entry entry;
			entry.cue = &cue;
			for (std::size_t i = 0; i < cue.samples.size(); ++i)
				entry.deck.Add(static_cast<std::int32_t>(i), 1.0f);
			// The first cue of a name keeps it.
			cues_.Insert(cue.name, std::move(entry));
		}
	}

	const AudioSample* AudioCues::PickSample(std::string_view name)
	{
		const auto found = cues_.find(name, HashRange(name.data(), name.size()));
		if (found == cues_.end())
		{
			VEK_LOG_ERROR("Tried to play missing audio cue \"" << name << "\".");
			return nullptr;
		}
		Entry& entry = found->second;
		const std::vector<AudioSample>& samples = entry.cue->samples;
		if (samples.empty())
			return nullptr;
		Random* random = GetGlobalRandom();
		// The first sample plays when there is no global generator.
		std::size_t index = 0;
		if (entry.cue->selectionMethod == SampleSelectionRandom)
			index = random ? static_cast<std::size_t>(random->NextInt(static_cast<std::int32_t>(samples.size()))) : 0;
		else if (entry.cue->selectionMethod == SampleSelectionShuffle)
			index = random ? static_cast<std::size_t>(entry.deck.Draw(*random)) : 0;
		return &samples[index];
	}
}
