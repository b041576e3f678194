#pragma once

#include "Common/Shared/StringPool.h"

namespace vek
{
	struct UpdateContext;

	// Cross-fades the music and ambience of the level's environment. The
	// in-game state owns one and lends it to each game object. Its calls are
	// virtual and change nothing until the fader is written, so that tests can
	// put a recording stand-in in its place.
	class EnvironmentFader
	{
	public:
		EnvironmentFader() = default;
		virtual ~EnvironmentFader() = default;
		EnvironmentFader(const EnvironmentFader&) = delete;
		EnvironmentFader& operator=(const EnvironmentFader&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// A negative fade time takes the constants' default.
		virtual void SetPendingEnvironment(mapped_const_string_ref /*name*/, bool /*flag*/, float /*fadeTime*/,
			bool /*further*/)
		{}
		virtual void SetPaused(bool /*paused*/) {}
		// An empty cue clears it.
		virtual void SetMusicCue(mapped_const_string_ref /*cue*/) {}
		virtual void SetNoLightCue(mapped_const_string_ref /*cue*/) {}
		virtual void SetAlarmCue(mapped_const_string_ref /*cue*/) {}
		virtual void SetNoLight(bool /*noLight*/) {}
		virtual void SetAlarm(bool /*alarm*/) {}
		// Back to the empty environment, pending transitions dropped.
		virtual void Reset() {}

		// Set by a reset; cleared when a level is entered.
		bool resetMark = false;
		// Multiplies the volume of everything the fader plays: 1 normal, 0
		// while a scripted transmission blanks the screen.
		float ambienceLevel = 1.0f;
	};
}
