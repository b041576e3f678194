#include "PriestPictures.h"

#include "Image.h"
#include "Palette.h"
#include "Shapes.h"

namespace
{
	using namespace vek::texture_gen;
	using namespace vek::texture_gen::shapes;

	// The Priest, 220 tall: a crimson robe with a gold trim down its middle
	// and along its hem, half as wide at the shoulders as at the hem.
	Image Robe()
	{
		Canvas c(96, 150);
		const Field robe = Polygon({{25.0f, 1.5f}, {71.0f, 1.5f}, {94.5f, 148.5f}, {1.5f, 148.5f}});
		c.Paint(robe, palette::PriestRobe, Cloth);
		for (const auto& [top, bottom] : {std::pair{32.0f, 20.0f}, {64.0f, 76.0f}})
			c.Paint(Within(Limb(top, 16.0f, bottom, 146.0f, 1.0f, 1.8f), robe), Scale(palette::PriestRobe, 0.72), Detail);
		c.Paint(Within(Box(48.0f, 75.0f, 4.0f, 75.0f), robe), palette::PriestTrim, Detail);
		c.Paint(Within(Box(48.0f, 144.0f, 48.0f, 3.0f), robe), palette::PriestTrim, Detail);
		c.Paint(Within(Box(48.0f, 6.0f, 48.0f, 2.5f), robe), palette::PriestTrim, Detail);
		return c.Finish();
	}

	// A dark hood whose opening shades the face, looking right; its point
	// falls back to the left.
	Image Hood()
	{
		Canvas c(64, 60);
		c.Paint(Union(Ellipse(33.0f, 31.0f, 29.0f, 27.0f), Polygon({{4.0f, 6.0f}, {24.0f, 6.0f}, {16.0f, 30.0f}})),
			palette::PriestHood, Cloth);
		c.Paint(Ellipse(40.0f, 34.0f, 15.0f, 17.0f), palette::HoodShadow, Detail);
		return c.Finish();
	}

	// A pale hand with a thumb up and forward.
	Image Hand()
	{
		Canvas c(22, 22);
		c.Paint(Union(Ellipse(10.0f, 12.0f, 8.5f, 8.0f), Limb(14.0f, 8.0f, 18.0f, 4.0f, 2.8f, 2.2f)), palette::PaleSkin,
			Solid);
		return c.Finish();
	}

	// A long wooden staff crowned by a gold knob.
	Image Staff()
	{
		Canvas c(12, 190);
		c.Paint(Limb(6.0f, 14.0f, 6.0f, 188.0f, 3.2f, 2.6f), palette::PriestStaff, Solid);
		c.Paint(Box(6.0f, 16.0f, 4.5f, 2.0f, 0.8f), palette::PriestTrim, Shiny);
		c.Paint(Ellipse(6.0f, 7.5f, 5.5f, 7.0f), palette::PriestTrim, Shiny);
		return c.Finish();
	}

	// The one pale blue eye that glows in the hood.
	Image Eye()
	{
		Canvas c(12, 12);
		c.Paint(Ellipse(6.0f, 6.0f, 5.5f, 5.5f), palette::PriestEye, shapes::Light);
		return c.Finish();
	}
}

bool WritePriestPictures(const std::filesystem::path& bundle)
{
	const std::filesystem::path folder = bundle / "Characters";
	return Robe().WritePng(folder / "priest_robe.png") && Hood().WritePng(folder / "priest_hood.png") &&
		Hand().WritePng(folder / "priest_hand.png") && Staff().WritePng(folder / "priest_staff.png") &&
		Eye().WritePng(folder / "priest_eye.png");
}
