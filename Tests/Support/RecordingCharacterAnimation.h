#pragma once

#include "Common/Graphics/CharacterAnimation.h"

#include <cstdint>
#include <map>
#include <vector>

namespace vek::test
{
	// An animation player that keeps every request in order and answers
	// whether a layer has finished from a table the test sets (a layer not in
	// it answers what the caller gives for an empty layer).
	class RecordingCharacterAnimation : public CharacterAnimation
	{
	public:
		enum Kind
		{
			Played,
			Modified,
			Stopped,
		};

		struct Request
		{
			Kind kind = Played;
			PlayParameters parameters;
			StopParameters stop;
			uint32_t flags = 0;
		};

		void Play(const PlayParameters& parameters) override { requests.push_back({Played, parameters, {}, 0}); }
		void Modify(const PlayParameters& parameters, uint32_t flags) override
		{
			requests.push_back({Modified, parameters, {}, flags});
		}
		void StopAnimation(const StopParameters& parameters, uint32_t flags) override
		{
			requests.push_back({Stopped, {}, parameters, flags});
		}
		bool IsLayerFinished(uint32_t layer, bool whenEmpty) const override
		{
			const auto found = finished.find(layer);
			return found == finished.end() ? whenEmpty : found->second;
		}

		std::vector<Request> requests;
		std::map<uint32_t, bool> finished;
	};
}
