/*
 * Draws five 16-pixel badges and writes them as PNG files into the bundle's minimap folder. Each
 * drawing function starts from the same rimmed disc, paints its symbol over it on the canvas and
 * finishes that into an image. The rim's colour is passed in, so that a marker's rim and symbol
 * can match.
 */
#include "MinimapMarkers.h"

#include "Image.h"
#include "Palette.h"
#include "Shapes.h"

namespace
{
	using namespace vek::texture_gen;
	using namespace vek::texture_gen::shapes;

	constexpr int Size = 16;
	// The centre falls on the border between pixels 7 and 8, so round shapes stay symmetric on the
	// even-sized canvas.
	constexpr float Middle = Size / 2.0f;

	// The disc every marker stands on, its symbol painted over it.
	Canvas Disc(Rgba rim)
	{
		// The order matters: the dark disc covers the coloured one except for a rim 7.5 - 6 = 1.5
		// pixels wide.
		Canvas c(Size, Size);
		c.Paint(Ellipse(Middle, Middle, 7.5f, 7.5f), rim, Detail);
		c.Paint(Ellipse(Middle, Middle, 6.0f, 6.0f), palette::PanelFill, Detail);
		return c;
	}

	Image Player()
	{
		Canvas c = Disc(palette::MapPlayerIcon);
		c.Paint(Ellipse(Middle, Middle, 3.5f, 3.5f), palette::MapPlayerIcon, Detail);
		return c.Finish();
	}

	Image Buddy()
	{
		Canvas c = Disc(palette::BuddyGlow);
		c.Paint(Ellipse(Middle, Middle, 2.5f, 2.5f), palette::BuddyGlow, shapes::Light);
		return c.Finish();
	}

	// A head over shoulders.
	Image Person()
	{
		Canvas c = Disc(palette::Gold);
		c.Paint(Ellipse(Middle, 6.0f, 2.0f, 2.0f), palette::Gold, Detail);
		c.Paint(Box(Middle, 10.5f, 3.5f, 2.0f, 1.5f), palette::Gold, Detail);
		return c.Finish();
	}

	// An arch.
	Image Door()
	{
		Canvas c = Disc(palette::MapDoor);
		c.Paint(Union(Ellipse(Middle, 7.0f, 3.0f, 3.0f), Box(Middle, 9.5f, 3.0f, 2.5f)), palette::MapDoor, Detail);
		return c.Finish();
	}

	// A glass case between two caps.
	Image Tube()
	{
		Canvas c = Disc(palette::MapTube);
		c.Paint(Box(Middle, Middle, 2.0f, 4.0f), palette::TubeLight, Detail);
		for (const float y : {4.0f, 12.0f})
			c.Paint(Box(Middle, y, 3.0f, 1.0f), palette::Brass, Detail);
		return c.Finish();
	}
}

bool WriteMinimapMarkers(const std::filesystem::path& bundle)
{
	const std::filesystem::path folder = bundle / "Textures" / "Minimap";
	// The chain ends at the first failure, and the markers after it are neither drawn nor written.
	return Player().WritePng(folder / "marker_player.png") && Buddy().WritePng(folder / "marker_buddy.png") &&
		Person().WritePng(folder / "marker_person.png") && Door().WritePng(folder / "marker_door.png") &&
		Tube().WritePng(folder / "marker_tube.png");
}
