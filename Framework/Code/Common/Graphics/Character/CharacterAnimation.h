#pragma once

#include "Common/Shared/EnumTools.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <istream>
#include <vector>

namespace vek
{
	// The animation player of a rigid character: animations played on layers,
	// lower layers first, with fades between them. So far it is the interface
	// the game drives, whose calls do nothing and whose layers are always
	// finished; the playing itself comes with the rigid characters.
	class CharacterAnimation
	{
	public:
		// Files name them "OnceStop", "OnceRemove", "Loop" and "Stop".
		enum PlaybackMode : int32_t
		{
			// Plays once and holds its last frame.
			OnceStop = 0,
			// Plays once and then leaves its channel.
			OnceRemove = 1,
			Loop = 2,
			// Holds the frame it starts at.
			Stop = 3,
		};

		// What Modify changes of the records on a layer, and how StopAnimation
		// ends them.
		enum Flags : uint32_t
		{
			// StopAnimation fades out over the request's fade-out time.
			FadeOut = 4,
			// Modify sets the speed alone.
			ModifySpeed = 16,
			// Modify swaps the animation clip alone, keeping time and settings.
			ModifyAnimation = 512,
		};

		struct PlayParameters
		{
			uint32_t layer = 0;
			mapped_const_string_ref animation;
			// Played when the character has no animation of the first name.
			mapped_const_string_ref fallbackAnimation;
			PlaybackMode mode = OnceStop;
			MathTools::InterpolationMethodEnum fadeMethod = MathTools::SmoothStep;
			// Seconds; negative counts back from the end.
			float startTime = 0.0f;
			// Clock rate; negative plays backwards.
			float speed = 1.0f;
			float fadeInTime = 0.0f;
			float fadeOutTime = 0.0f;
			float weight = 1.0f;
			// Start at the time of what plays on the layer instead of startTime.
			bool matchTime = false;
			// The bones it drives; empty drives all of them.
			std::vector<mapped_const_string_ref> bones;
		};

		struct StopParameters
		{
			uint32_t layer = 0;
			float fadeOutTime = 0.0f;
		};

		CharacterAnimation() = default;
		virtual ~CharacterAnimation() = default;
		CharacterAnimation(const CharacterAnimation&) = delete;
		CharacterAnimation& operator=(const CharacterAnimation&) = delete;

		virtual void Play(const PlayParameters& /*parameters*/) {}
		// Changes what the flags select of the records on the request's layer.
		virtual void Modify(const PlayParameters& /*parameters*/, uint32_t /*flags*/) {}
		// Ends what plays on the request's layer (named apart from the Stop
		// play mode).
		virtual void StopAnimation(const StopParameters& /*parameters*/, uint32_t /*flags*/) {}
		// Whether the layer's animation has played out; a layer that plays
		// nothing answers whenEmpty.
		virtual bool IsLayerFinished(uint32_t /*layer*/, bool whenEmpty) const { return whenEmpty; }
	};

	const EnumNameTable& GetEnumNameTable(CharacterAnimation::PlaybackMode);
	std::istream& operator>>(std::istream& in, CharacterAnimation::PlaybackMode& value);
}
