#pragma once

namespace vek
{
	// The front end's logo opacity: the menus set fadeOut to fade the logo
	// away, and the front end moves value towards it (1 is fully faded out).
	struct LogoFade
	{
		bool fadeOut = false;
		float value = 0.0f;
	};
}
