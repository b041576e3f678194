#pragma once

namespace vek
{
	// The HUD's button prompts, as far as the player's death needs them: the
	// death sets deathShown every update while its banner may be skipped, and
	// the prompts set skipRequested when the player confirms the skip. What
	// they draw comes with the HUD.
	struct ButtonsUI
	{
		bool deathShown = false;
		bool skipRequested = false;
	};
}
