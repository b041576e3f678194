#pragma once

#include "Common/Shared/Rect.h"
#include "ProgramDriver.h"

#include <optional>

// What the characters show in the running program: the pictures are cut at
// the place where a character stands in the world and judged by colours that
// only it shows there, since the scenery behind a walking figure scrolls.
namespace vek::test
{
	// The window rectangle that a world rectangle of the played level lands
	// on, as the level's camera placed its view; none outside a level. Main
	// thread.
	std::optional<WindowRect> WorldToWindow(const fpRect& world);

	// Pixels bright and coloured enough whose hue lies within `width`
	// degrees of `hue`.
	struct HueBand
	{
		float hue = 0.0f;
		float width = 0.0f;
		float saturation = 0.5f;
		float value = 0.35f;
	};
	int PixelsInBand(const Screenshot& shot, const WindowRect& r, const HueBand& band);
	// The pixels in the band in one of the two rectangles (placed alike,
	// the size of the first) and not at the same place in the other.
	int BandChanges(const Screenshot& a, const WindowRect& ra, const Screenshot& b, const WindowRect& rb,
		const HueBand& band);

	// The digger's jacket, helmet and lamp: warm colours that neither the
	// sky nor the hills show.
	extern const HueBand DiggerWarmth;

	// Where it stands in the level, the player walks right for a moment: two
	// pictures 0.2 s apart (twelve updates), each cut at a box around the
	// player's feet, hold its warm colours in places that changed (the arm
	// swings, the body bobs), far more than the same cut one box ahead of it,
	// where only the scenery moves. Leaves the driver failed otherwise.
	void WatchThePlayerWalk(ProgramDriver& d);
}
