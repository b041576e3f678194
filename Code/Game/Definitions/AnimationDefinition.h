#pragma once

#include "Common/Graphics/Character/CharacterAnimationModes.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Data/HFSMDefinition.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// One named state machine that animates a character: its inputs (the
	// movement, player, conversation and script code set and fire them by
	// name) and its states, each saying which animation to play, on which
	// channel and bones, how to fade into it and which state follows when it
	// ends. The input "start" is always a trigger: the animation simulation
	// fires it when it makes a new running machine. Read from an "Animation"
	// element; it never throws, bad words are logged as ERROR and read as 0.
	class AnimationDefinition : public DefinitionBase_AutoDecl<AnimationDefinition>
	{
	public:
		// What a state plays. Every field is read only from a present child
		// element of the State element (the five speed-modulation fields from
		// the attributes of "SpeedModulation").
		struct AnimationStateData
		{
			CharacterAnimationModes::PlaybackMode playbackMode = CharacterAnimationModes::OnceStop;
			// Entered when the animation on the state's channel has finished.
			mapped_const_string_ref nextState;
			// Empty plays the animation named like the state.
			mapped_const_string_ref animation;
			// Played when the character has no animation of the first name.
			mapped_const_string_ref fallbackAnimation;
			// Empty means the machine's defaultBones.
			mapped_const_string_ref bones;
			// Negative means the machine's defaultChannel.
			int32_t channel = -1;
			// Seconds; negative counts back from the end of the animation.
			float playbackTime = 0.0f;
			// Seconds; also the fade-out of removeAnimation.
			float fadeIn = 0.0f;
			MathTools::InterpolationMethodEnum fadeInMethod = MathTools::Linear;
			// From 0 up, the fade time of the next animation started after this
			// state, in place of that state's own fadeIn.
			float overrideNextFadeIn = -1.0f;
			float alpha = 1.0f;
			float timeScale = 1.0f;
			// A same non-empty tag on the state before, whose channel still
			// plays: swap the playing animation, or start at its position.
			mapped_const_string_ref swapTag;
			mapped_const_string_ref matchPlaybackTag;
			// Entering the state sets every input of the running machine false.
			bool clearInputs = false;
			// Entering the state removes its channel's animation instead.
			bool removeAnimation = false;
			// A transition to itself restarts the animation.
			bool allowRestart = false;
			// Playback is scaled by the body's speed, from minFactor at minSpeed
			// to maxFactor at maxSpeed, while maxSpeed is above 0.
			float minSpeed = 0.0f;
			float minFactor = 0.0f;
			float maxSpeed = 0.0f;
			float maxFactor = 0.0f;
			// The factor may be negated by the direction the body moves.
			bool allowReverse = false;

			void Parse(const pugi::xml_node& state);
		};

		HFSMDefinition<AnimationStateData> machine;
		int32_t defaultChannel = 0;
		mapped_const_string_ref defaultBones;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/animations.xml", load group 2.
	template<>
	DefinitionTable<AnimationDefinition>& DefinitionTable<AnimationDefinition>::Instance();
}
