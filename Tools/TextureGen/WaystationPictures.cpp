#include "WaystationPictures.h"

#include "Image.h"
#include "Palette.h"
#include "Shapes.h"

#include <cmath>
#include <utility>

namespace
{
	using namespace vek::texture_gen;
	using namespace vek::texture_gen::shapes;

	// The waystation's people wear the tube builders' colours: the
	// archivist a dusty green coat, the porters ochre smocks.
	constexpr Rgba ArchivistCoat{70, 96, 78, 255};
	constexpr Rgba ArchivistTrim{196, 170, 104, 255};
	constexpr Rgba ArchivistHair{200, 200, 196, 255};
	constexpr Rgba BookCover{120, 52, 40, 255};
	constexpr Rgba BookPages{236, 226, 196, 255};
	constexpr Rgba PorterSmock{196, 138, 60, 255};
	constexpr Rgba PorterCap{82, 70, 60, 255};
	constexpr Rgba MapPaper{232, 214, 160, 255};
	constexpr Rgba MapInk{80, 64, 44, 255};
	constexpr Rgba GeneratorCoil{184, 104, 54, 255};
	constexpr Rgba GeneratorSpark{170, 240, 255, 255};
	constexpr Rgba CrystalJade{80, 210, 170, 255};
	constexpr Rgba CritterShell{120, 96, 70, 255};

	// The archivist, 135 tall: a long coat with a trim down its front,
	// white hair and spectacles, a ledger in his hand; facing right.
	Image ArchivistCoatPicture()
	{
		Canvas c(56, 96);
		const Field coat = Polygon({{16.0f, 1.5f}, {40.0f, 1.5f}, {52.0f, 94.5f}, {4.0f, 94.5f}});
		c.Paint(coat, ArchivistCoat, Cloth);
		c.Paint(Within(Box(38.0f, 48.0f, 1.5f, 46.0f), coat), ArchivistTrim, Detail);
		c.Paint(Within(Box(28.0f, 91.0f, 28.0f, 3.0f), coat), Scale(ArchivistCoat, 0.7), Detail);
		for (const float y : {30.0f, 46.0f, 62.0f})
			c.Paint(Ellipse(41.0f, y, 1.8f, 1.8f), ArchivistTrim, Shiny);
		return c.Finish();
	}

	Image ArchivistHead()
	{
		Canvas c(44, 56);
		c.Paint(Ellipse(24.0f, 23.0f, 11.0f, 12.0f), palette::Skin, Solid);
		c.Paint(Ellipse(35.0f, 25.0f, 3.5f, 3.0f), palette::Skin, Detail);
		// Hair round the back of the head, thin on top.
		c.Paint(Without(Ellipse(21.0f, 21.0f, 12.5f, 13.0f), Ellipse(28.0f, 25.0f, 10.0f, 10.5f)), ArchivistHair, Cloth);
		// Spectacles over the eye.
		c.Paint(Without(Ellipse(32.0f, 19.0f, 4.0f, 3.6f), Ellipse(32.0f, 19.0f, 2.8f, 2.4f)), palette::IronFitting, Detail);
		return c.Finish();
	}

	Image ArchivistArm()
	{
		Canvas c(14, 40);
		c.Paint(Limb(7.0f, 4.0f, 7.0f, 32.0f, 5.5f, 4.5f), ArchivistCoat, Cloth);
		c.Paint(Ellipse(7.0f, 35.0f, 4.0f, 4.0f), palette::Skin, Solid);
		return c.Finish();
	}

	// The ledger he holds up as he talks.
	Image ArchivistBook()
	{
		Canvas c(30, 24);
		c.Paint(Box(15.0f, 12.0f, 13.5f, 10.5f, 1.5f), BookCover, Solid);
		c.Paint(Box(16.0f, 12.0f, 10.5f, 8.0f), BookPages, Detail);
		c.Paint(Box(15.0f, 12.0f, 1.0f, 10.5f), Scale(BookCover, 0.6), Detail);
		return c.Finish();
	}

	Image SmallEye()
	{
		Canvas c(8, 8);
		c.Paint(Ellipse(4.0f, 4.0f, 2.0f, 2.4f), palette::Eye, Detail);
		c.Paint(Ellipse(3.4f, 3.2f, 0.8f, 0.8f), palette::White, shapes::Light);
		return c.Finish();
	}

	// A porter, 140 tall: a belted smock, a flat cap, a crate on the
	// shoulder; facing right.
	Image PorterBody()
	{
		Canvas c(70, 100);
		const Field smock = Polygon({{16.0f, 1.5f}, {54.0f, 1.5f}, {62.0f, 84.0f}, {8.0f, 84.0f}});
		c.Paint(smock, PorterSmock, Cloth);
		c.Paint(Within(Box(35.0f, 44.0f, 35.0f, 2.5f), smock), palette::WoodDark, Detail);
		for (const float x : {24.0f, 46.0f})
			c.Paint(Box(x, 92.0f, 6.0f, 7.5f), palette::DiggerTrousers, Cloth);
		// The crate held on the back shoulder.
		c.Paint(Box(22.0f, 10.0f, 14.0f, 10.0f), palette::Wood, Cloth);
		c.Paint(Box(22.0f, 10.0f, 14.0f, 1.5f), palette::WoodDark, Detail);
		return c.Finish();
	}

	Image PorterHead()
	{
		Canvas c(44, 44);
		c.Paint(Ellipse(22.0f, 24.0f, 11.0f, 12.0f), palette::Skin, Solid);
		c.Paint(Ellipse(33.0f, 26.0f, 3.0f, 2.8f), palette::Skin, Detail);
		c.Paint(Union(Ellipse(21.0f, 14.0f, 13.0f, 7.0f), Box(30.0f, 16.0f, 9.0f, 2.0f)), PorterCap, Cloth);
		return c.Finish();
	}

	bool WriteCharacterParts(const std::filesystem::path& folder)
	{
		return ArchivistCoatPicture().WritePng(folder / "archivist_coat.png") &&
			ArchivistHead().WritePng(folder / "archivist_head.png") &&
			ArchivistArm().WritePng(folder / "archivist_arm.png") &&
			ArchivistBook().WritePng(folder / "archivist_book.png") && SmallEye().WritePng(folder / "archivist_eye.png") &&
			PorterBody().WritePng(folder / "porter_body.png") && PorterHead().WritePng(folder / "porter_head.png") &&
			SmallEye().WritePng(folder / "porter_eye.png");
	}

	// The map rolled up on the podium, tied with a cord, its end unrolled a
	// little to show the ink.
	Image MinimapPodiumFront()
	{
		Canvas c(64, 40);
		c.Paint(Box(32.0f, 24.0f, 26.0f, 9.0f, 8.0f), MapPaper, Cloth);
		c.Paint(Ellipse(8.0f, 24.0f, 5.0f, 9.0f), Scale(MapPaper, 0.8), Detail);
		c.Paint(Box(36.0f, 24.0f, 1.6f, 9.0f), palette::CanvasRed, Detail);
		for (const auto& [x, y] : {std::pair{20.0f, 21.0f}, {28.0f, 27.0f}, {46.0f, 22.0f}})
			c.Paint(Ellipse(x, y, 2.2f, 1.2f), MapInk, Detail);
		return c.Finish();
	}

	// The hall's generator: an iron drum on a plinth, a copper coil wound
	// round it and a spark between its two horns; 120 by 180.
	Image Generator()
	{
		Canvas c(120, 180);
		c.Paint(Box(60.0f, 166.0f, 54.0f, 13.0f, 3.0f), palette::IronFitting, Stone);
		c.Paint(Box(60.0f, 100.0f, 40.0f, 54.0f, 8.0f), palette::IronFitting, Shiny);
		for (int turn = 0; turn < 6; ++turn)
			c.Paint(Box(60.0f, 70.0f + 12.0f * static_cast<float>(turn), 42.0f, 3.5f, 3.0f), GeneratorCoil, Shiny);
		for (const float x : {36.0f, 84.0f})
			c.Paint(Limb(x, 46.0f, x + (x < 60.0f ? -6.0f : 6.0f), 8.0f, 3.5f, 2.0f), palette::Brass, Shiny);
		c.Paint(Box(60.0f, 14.0f, 22.0f, 2.0f), GeneratorSpark, shapes::Light);
		return c.Finish();
	}

	// A crystal grown out of the rock: three jade spikes, the middle one
	// tallest, glowing from within; 60 by 80, standing on its foot.
	Image Crystal()
	{
		Canvas c(60, 80);
		c.Paint(Polygon({{8.0f, 79.0f}, {14.0f, 30.0f}, {22.0f, 79.0f}}), Scale(CrystalJade, 0.8), Shiny);
		c.Paint(Polygon({{38.0f, 79.0f}, {48.0f, 36.0f}, {54.0f, 79.0f}}), Scale(CrystalJade, 0.85), Shiny);
		c.Paint(Polygon({{18.0f, 79.0f}, {30.0f, 2.0f}, {42.0f, 79.0f}}), CrystalJade, Shiny);
		c.Paint(Ellipse(30.0f, 56.0f, 6.0f, 14.0f), palette::White, Look{0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.4f});
		return c.Finish();
	}

	// A small beetle that scuttles over the hollow's floor; 40 by 24.
	Image Critter()
	{
		Canvas c(40, 24);
		for (const float x : {10.0f, 20.0f, 30.0f})
			c.Paint(Limb(x, 14.0f, x + 3.0f, 23.0f, 1.2f, 0.8f), Scale(CritterShell, 0.6), Detail);
		c.Paint(Ellipse(19.0f, 12.0f, 15.0f, 9.0f), CritterShell, Shiny);
		c.Paint(Ellipse(34.0f, 14.0f, 5.0f, 5.0f), Scale(CritterShell, 0.7), Solid);
		c.Paint(Ellipse(36.0f, 12.5f, 1.2f, 1.2f), palette::CrawlerEye, shapes::Light);
		return c.Finish();
	}

	bool WriteProps(const std::filesystem::path& bundle)
	{
		const std::filesystem::path props = bundle / "Textures" / "Waystation";
		return MinimapPodiumFront().WritePng(bundle / "Characters" / "minimap_podium_front.png") &&
			Generator().WritePng(props / "generator.png") && Crystal().WritePng(props / "crystal.png") &&
			Critter().WritePng(props / "critter.png");
	}
}

bool WriteWaystationPictures(const std::filesystem::path& bundle)
{
	return WriteCharacterParts(bundle / "Characters") && WriteProps(bundle);
}
