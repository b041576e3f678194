#pragma once

namespace vek
{
	// The bars above and below the main view that frame cutscenes. The HUD's
	// root holds one and switches it on and off; the status display reads
	// whether it is on. So far it keeps its state only: its easing and its
	// drawing come with the world presentation.
	class LetterboxVisualizer
	{
	public:
		// Seconds eased in, from 0 (no bars) up to the constants' ease time.
		float time = 0.0f;
		// Width over height of the picture left between the bars.
		float aspect = 1.0f;
		// The bars are wanted.
		bool on = false;
	};
}
