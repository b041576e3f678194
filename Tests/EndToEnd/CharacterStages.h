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
	// the size of the first) with none of the other's within a pixel of the
	// same place: an edge drawn half a pixel further on does not count.
	int BandChanges(const Screenshot& a, const WindowRect& ra, const Screenshot& b, const WindowRect& rb,
		const HueBand& band);

	// The digger's jacket, helmet and lamp: warm colours that neither the
	// sky nor the hills show.
	extern const HueBand DiggerWarmth;

	// Where it stands in the level, the player walks right for a moment: of
	// its pictures 0.2 s apart on the characters' clock, each cut at a box
	// around the player (helmet to knees), a pair holds its warm colours in
	// places that changed (the arm swings, the body bobs, the head nods),
	// and far more than the same cut one box behind it, where only the
	// scenery moves. Leaves the driver failed otherwise.
	void WatchThePlayerWalk(ProgramDriver& d);
}
