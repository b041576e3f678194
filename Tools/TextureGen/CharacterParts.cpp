#include "CharacterParts.h"

#include "Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vek::CharacterParts
{
	namespace
	{
		using texture_gen::Rgba;
		using namespace texture_gen::shapes;

		struct Swatch
		{
			const char* name;
			std::uint8_t r;
			std::uint8_t g;
			std::uint8_t b;
		};

		// Every colour the characters are drawn in, by character and piece.
		// The player is warm (ochre jacket, yellow helmet) against the cold
		// caves; the crawler a dark teal shell with a red eye; the Sentinel
		// violet stone whose shield glows cyan and whose open heart glows
		// orange, the two never sharing a hue; the town's people in soft
		// cloth colours; the buddy pale blue light.
		constexpr Swatch Palette[] = {
			{"digger.skin", 236, 188, 150},
			{"digger.hair", 92, 58, 38},
			{"digger.helmet", 246, 196, 52},
			{"digger.helmet_band", 70, 66, 72},
			{"digger.lamp", 255, 246, 200},
			{"digger.jacket", 214, 112, 40},
			{"digger.sleeve", 190, 94, 32},
			{"digger.stripe", 236, 226, 196},
			{"digger.belt", 78, 52, 34},
			{"digger.buckle", 214, 192, 120},
			{"digger.pack", 120, 88, 56},
			{"digger.trousers", 62, 74, 110},
			{"digger.boot", 92, 60, 42},
			{"digger.sole", 44, 34, 30},
			{"digger.glove", 116, 80, 48},
			{"digger.mouth", 150, 84, 72},
			{"eye.dark", 28, 26, 36},
			{"eye.glint", 255, 255, 255},
			{"crawler.shell", 46, 122, 104},
			{"crawler.band", 28, 82, 72},
			{"crawler.spot", 120, 190, 160},
			{"crawler.belly", 190, 176, 136},
			{"crawler.head", 38, 98, 86},
			{"crawler.leg", 34, 50, 48},
			{"crawler.mandible", 200, 180, 126},
			{"crawler.eye", 238, 64, 40},
			{"sentinel.stone", 112, 86, 160},
			{"sentinel.stone_dark", 70, 52, 112},
			{"sentinel.mask", 178, 160, 210},
			{"sentinel.shard", 96, 72, 150},
			{"sentinel.rune", 120, 220, 255},
			{"sentinel.shield", 90, 170, 240},
			{"sentinel.cavity", 34, 22, 50},
			{"sentinel.heart", 255, 96, 48},
			{"sentinel.heart_core", 255, 226, 150},
			{"sentinel.eye", 255, 222, 100},
			{"elder.robe", 82, 104, 158},
			{"elder.trim", 222, 196, 118},
			{"elder.sash", 162, 62, 58},
			{"elder.skin", 226, 180, 146},
			{"elder.beard", 236, 234, 228},
			{"elder.hat", 118, 72, 50},
			{"elder.staff", 134, 94, 58},
			{"elder.shoe", 62, 44, 36},
			{"vendor.shirt", 66, 138, 88},
			{"vendor.apron", 238, 228, 202},
			{"vendor.trousers", 92, 76, 62},
			{"vendor.boot", 60, 42, 32},
			{"vendor.skin", 206, 146, 106},
			{"vendor.cap", 176, 52, 48},
			{"vendor.moustache", 66, 44, 32},
			{"buddy.glow", 150, 210, 255},
			{"buddy.core", 236, 248, 255},
			{"buddy.fin", 186, 228, 255},
			{"buddy.eye", 30, 52, 96},
		};

		Rgba Colour(std::string_view name)
		{
			for (const Swatch& swatch : Palette)
				if (name == swatch.name)
					return {swatch.r, swatch.g, swatch.b, 255};
			throw std::runtime_error("no character colour " + std::string(name));
		}

		// The shared canvas, its colours named by the table above.
		class Canvas
		{
		public:
			Canvas(std::string name, int width, int height) : name_(std::move(name)), canvas_(width, height) {}

			void Paint(const Field& shape, std::string_view colour, const Look& look = Solid)
			{
				canvas_.Paint(shape, Colour(colour), look);
			}

			Picture Finish() const
			{
				const texture_gen::Image image = canvas_.Finish();
				Picture picture{name_, image.Width(), image.Height(), {}};
				picture.rgba.reserve(static_cast<std::size_t>(image.Width() * image.Height() * 4));
				for (int y = 0; y < image.Height(); ++y)
					for (int x = 0; x < image.Width(); ++x)
					{
						const Rgba t = image.Get(x, y);
						picture.rgba.insert(picture.rgba.end(), {t.r, t.g, t.b, t.a});
					}
				return picture;
			}

		private:
			std::string name_;
			texture_gen::shapes::Canvas canvas_;
		};

		// A round eye with a glint up and to the left.
		Picture Eye(const char* name, int size, std::string_view colour, const Look& look)
		{
			Canvas c(name, size, size);
			const float r = static_cast<float>(size) * 0.5f;
			c.Paint(Ellipse(r, r, r - 0.5f, r - 0.5f), colour, look);
			c.Paint(Ellipse(r * 0.7f, r * 0.7f, r * 0.28f, r * 0.28f), "eye.glint", Light);
			return c.Finish();
		}

		// The player's digger, 120 tall: a yellow helmet with a lamp, an ochre
		// work jacket with a pale stripe, a pack on the back, blue trousers
		// and boots.
		void Digger(std::vector<Picture>& out)
		{
			{
				// The hip is near the bottom, the shoulders near the top; the
				// pack on the back, to the left.
				Canvas c("digger_body", 40, 50);
				c.Paint(Box(10.0f, 22.0f, 7.0f, 13.0f, 3.0f), "digger.pack", Cloth);
				c.Paint(Box(21.0f, 46.0f, 11.0f, 4.0f, 1.0f), "digger.trousers", Cloth);
				const Field torso = Box(21.0f, 25.0f, 13.0f, 20.0f, 6.0f);
				c.Paint(torso, "digger.jacket", Cloth);
				c.Paint(Within(Box(21.0f, 28.0f, 14.0f, 1.8f), Box(21.0f, 25.0f, 12.0f, 19.0f, 5.0f)), "digger.stripe",
					Detail);
				c.Paint(Limb(13.0f, 6.0f, 27.0f, 37.0f, 1.6f, 1.6f), "digger.belt", Detail);
				c.Paint(Within(Box(21.0f, 39.5f, 14.0f, 2.2f), torso), "digger.belt", Detail);
				c.Paint(Box(26.0f, 39.5f, 2.5f, 2.0f, 0.5f), "digger.buckle", Shiny);
				c.Paint(Box(21.0f, 5.0f, 7.0f, 3.0f, 2.0f), "digger.jacket", Cloth);
				out.push_back(c.Finish());
			}
			{
				// The neck at the bottom; the face looks right.
				Canvas c("digger_head", 34, 34);
				c.Paint(Box(8.0f, 17.0f, 3.0f, 5.0f, 2.0f), "digger.hair", Cloth);
				c.Paint(Ellipse(17.0f, 21.0f, 10.0f, 11.0f), "digger.skin", Solid);
				c.Paint(Ellipse(27.0f, 22.0f, 3.0f, 2.5f), "digger.skin", Detail);
				c.Paint(Ellipse(12.0f, 21.0f, 2.2f, 3.0f), "digger.skin", Detail);
				c.Paint(Box(24.5f, 27.5f, 2.5f, 0.7f, 0.5f), "digger.mouth", Detail);
				c.Paint(Within(Ellipse(16.0f, 13.0f, 12.0f, 10.0f), Box(16.0f, 7.0f, 13.0f, 7.5f)), "digger.helmet",
					Shiny);
				c.Paint(Box(18.0f, 13.5f, 14.0f, 2.0f, 1.0f), "digger.helmet", Shiny);
				c.Paint(Within(Box(16.0f, 10.0f, 13.0f, 1.3f), Ellipse(16.0f, 13.0f, 11.5f, 10.0f)),
					"digger.helmet_band", Detail);
				c.Paint(Box(28.0f, 8.5f, 3.0f, 3.0f, 1.0f), "digger.helmet_band", Solid);
				c.Paint(Ellipse(29.0f, 8.5f, 2.0f, 2.0f), "digger.lamp", Light);
				out.push_back(c.Finish());
			}
			{
				// Hung from the shoulder at the top; the glove holds the tools.
				Canvas c("digger_arm", 12, 36);
				// A shade darker than the jacket, so that it reads in front of it.
				c.Paint(Limb(6.0f, 5.0f, 6.0f, 25.0f, 4.8f, 4.0f), "digger.sleeve", Cloth);
				c.Paint(Ellipse(6.0f, 30.0f, 4.8f, 4.8f), "digger.glove", Solid);
				out.push_back(c.Finish());
			}
			{
				// From the hip down to the sole, the boot's toe forward.
				Canvas c("digger_leg", 16, 44);
				c.Paint(Limb(7.0f, 4.0f, 7.0f, 32.0f, 5.5f, 4.5f), "digger.trousers", Cloth);
				c.Paint(Union(Box(7.5f, 37.0f, 5.5f, 5.0f, 2.0f), Ellipse(11.5f, 39.5f, 4.0f, 3.2f)), "digger.boot",
					Solid);
				c.Paint(Box(9.0f, 42.5f, 7.0f, 1.5f, 0.5f), "digger.sole", Detail);
				out.push_back(c.Finish());
			}
			out.push_back(Eye("digger_eye", 6, "eye.dark", Solid));
		}

		// The crawler, 80 long: a domed teal shell in bands over a pale belly,
		// a head with mandibles and antennae in front, thin jointed legs.
		void Crawler(std::vector<Picture>& out)
		{
			{
				Canvas c("crawler_body", 88, 40);
				c.Paint(Limb(74.0f, 16.0f, 84.0f, 3.0f, 1.3f, 0.8f), "crawler.leg", Detail);
				c.Paint(Limb(70.0f, 15.0f, 76.0f, 2.0f, 1.3f, 0.8f), "crawler.leg", Detail);
				c.Paint(Box(42.0f, 31.0f, 32.0f, 6.0f, 5.0f), "crawler.belly", Cloth);
				const Field shell = Within(Ellipse(40.0f, 29.0f, 37.0f, 25.0f), Box(40.0f, 17.0f, 38.0f, 16.0f));
				c.Paint(shell, "crawler.shell", Shiny);
				for (const float band : {22.0f, 40.0f, 58.0f})
					c.Paint(Within(Ellipse(band, 30.0f, 2.0f, 26.0f), Box(40.0f, 17.0f, 36.0f, 14.0f)), "crawler.band",
						Detail);
				for (const auto& [sx, sy] : {std::pair{30.0f, 14.0f}, {48.0f, 11.0f}, {14.0f, 24.0f}, {64.0f, 20.0f}})
					c.Paint(Ellipse(sx, sy, 3.0f, 2.2f), "crawler.spot", Detail);
				c.Paint(Ellipse(74.0f, 24.0f, 12.0f, 11.0f), "crawler.head", Solid);
				c.Paint(Polygon({{80.0f, 29.0f}, {88.0f, 33.0f}, {81.0f, 35.0f}}), "crawler.mandible", Detail);
				c.Paint(Polygon({{76.0f, 31.0f}, {84.0f, 37.0f}, {76.0f, 36.0f}}), "crawler.mandible", Detail);
				out.push_back(c.Finish());
			}
			{
				// From the hip under the shell down to the foot, bent once.
				Canvas c("crawler_leg", 8, 22);
				c.Paint(Union(Limb(3.5f, 2.5f, 5.0f, 11.0f, 2.6f, 2.0f), Limb(5.0f, 11.0f, 3.5f, 20.5f, 2.0f, 1.2f)),
					"crawler.leg", Solid);
				out.push_back(c.Finish());
			}
			out.push_back(Eye("crawler_eye", 10, "crawler.eye", Light));
		}

		// The Sentinel, 240 high: a carved violet column with faint runes and
		// a cavity in its chest, a horned mask with one eye, a floating shard
		// at each side. Its shield is a plate with a cyan rune ring over the
		// cavity; when the plate goes, the orange heart behind it shows.
		void Sentinel(std::vector<Picture>& out)
		{
			{
				Canvas c("sentinel_body", 110, 170);
				const Field column =
					Polygon({{24.0f, 4.0f}, {86.0f, 4.0f}, {100.0f, 40.0f}, {92.0f, 166.0f}, {18.0f, 166.0f}, {10.0f, 40.0f}});
				c.Paint(column, "sentinel.stone", Stone);
				for (const float band : {30.0f, 122.0f, 146.0f})
					c.Paint(Within(Box(55.0f, band, 50.0f, 3.0f), column), "sentinel.stone_dark", Detail);
				for (const float x : {24.0f, 86.0f})
					c.Paint(Box(x, 134.0f, 1.2f, 9.0f), "sentinel.rune", Light);
				c.Paint(Box(55.0f, 158.0f, 16.0f, 1.2f), "sentinel.rune", Light);
				c.Paint(Ellipse(55.0f, 75.0f, 31.0f, 31.0f), "sentinel.stone_dark", Stone);
				c.Paint(Ellipse(55.0f, 75.0f, 25.0f, 25.0f), "sentinel.cavity", Detail);
				out.push_back(c.Finish());
			}
			{
				Canvas c("sentinel_shield", 56, 56);
				c.Paint(Ellipse(28.0f, 28.0f, 27.0f, 27.0f), "sentinel.stone_dark", Stone);
				c.Paint(Without(Ellipse(28.0f, 28.0f, 20.0f, 20.0f), Ellipse(28.0f, 28.0f, 16.5f, 16.5f)),
					"sentinel.shield", Light);
				c.Paint(Polygon({{28.0f, 14.0f}, {36.0f, 28.0f}, {28.0f, 42.0f}, {20.0f, 28.0f}}), "sentinel.shield",
					Light);
				out.push_back(c.Finish());
			}
			{
				Canvas c("sentinel_head", 120, 60);
				const Field mask = Union(Box(60.0f, 34.0f, 40.0f, 22.0f, 10.0f),
					Union(Polygon({{24.0f, 22.0f}, {4.0f, 2.0f}, {34.0f, 14.0f}}),
						Polygon({{96.0f, 22.0f}, {116.0f, 2.0f}, {86.0f, 14.0f}})));
				c.Paint(mask, "sentinel.mask", Stone);
				c.Paint(Box(60.0f, 28.0f, 18.0f, 9.0f, 4.0f), "sentinel.cavity", Detail);
				c.Paint(Box(60.0f, 48.0f, 24.0f, 1.5f), "sentinel.stone_dark", Detail);
				for (const float x : {40.0f, 80.0f})
					c.Paint(Box(x, 40.0f, 1.2f, 6.0f), "sentinel.rune", Light);
				out.push_back(c.Finish());
			}
			{
				Canvas c("sentinel_shard", 40, 120);
				const Field shard = Polygon({{20.0f, 2.0f}, {37.0f, 40.0f}, {30.0f, 104.0f}, {20.0f, 118.0f},
					{8.0f, 98.0f}, {3.0f, 36.0f}});
				c.Paint(shard, "sentinel.shard", Stone);
				c.Paint(Within(Limb(20.0f, 20.0f, 20.0f, 96.0f, 1.2f, 1.2f), shard), "sentinel.rune", Light);
				out.push_back(c.Finish());
			}
			{
				Canvas c("sentinel_heart", 44, 44);
				c.Paint(Ellipse(22.0f, 22.0f, 21.0f, 21.0f), "sentinel.heart", Light);
				c.Paint(Ellipse(22.0f, 22.0f, 9.0f, 9.0f), "sentinel.heart_core", Light);
				out.push_back(c.Finish());
			}
			out.push_back(Eye("sentinel_eye", 24, "sentinel.eye", Light));
		}

		// The town's elder, 135 tall and stooped: a long blue robe with a
		// sash and a gold hem, a white beard, a brown cap and a staff.
		void Elder(std::vector<Picture>& out)
		{
			{
				Canvas c("elder_robe", 56, 96);
				c.Paint(Ellipse(36.0f, 93.0f, 8.0f, 3.0f), "elder.shoe", Solid);
				const Field robe = Polygon({{18.0f, 8.0f}, {38.0f, 8.0f}, {44.0f, 20.0f}, {47.0f, 60.0f},
					{53.0f, 92.0f}, {5.0f, 92.0f}, {10.0f, 56.0f}, {12.0f, 20.0f}});
				c.Paint(robe, "elder.robe", Cloth);
				c.Paint(Within(Box(28.0f, 89.0f, 28.0f, 3.5f), robe), "elder.trim", Detail);
				c.Paint(Within(Box(40.0f, 60.0f, 1.5f, 30.0f), robe), "elder.trim", Detail);
				c.Paint(Within(Box(28.0f, 47.0f, 28.0f, 3.0f), robe), "elder.sash", Detail);
				out.push_back(c.Finish());
			}
			{
				// The neck at (22, 38); the beard hangs onto the chest.
				Canvas c("elder_head", 44, 56);
				c.Paint(Ellipse(24.0f, 23.0f, 11.0f, 12.0f), "elder.skin", Solid);
				c.Paint(Ellipse(35.0f, 25.0f, 3.5f, 3.0f), "elder.skin", Detail);
				c.Paint(Polygon({{13.0f, 25.0f}, {35.0f, 27.0f}, {37.0f, 35.0f}, {29.0f, 52.0f}, {23.0f, 55.0f},
							{16.0f, 45.0f}, {12.0f, 33.0f}}),
					"elder.beard", Cloth);
				c.Paint(Box(31.0f, 17.5f, 4.5f, 1.5f, 1.0f), "elder.beard", Detail);
				c.Paint(Within(Ellipse(22.0f, 15.0f, 13.0f, 9.0f), Box(22.0f, 9.0f, 14.0f, 7.5f)), "elder.hat", Cloth);
				c.Paint(Box(23.0f, 15.5f, 14.0f, 2.2f, 1.0f), "elder.hat", Cloth);
				out.push_back(c.Finish());
			}
			{
				Canvas c("elder_arm", 16, 36);
				c.Paint(Limb(8.0f, 5.0f, 8.0f, 24.0f, 6.0f, 5.0f), "elder.robe", Cloth);
				c.Paint(Within(Box(8.0f, 26.0f, 6.0f, 1.8f), Limb(8.0f, 5.0f, 8.0f, 24.0f, 6.5f, 5.5f)), "elder.trim",
					Detail);
				c.Paint(Ellipse(8.0f, 30.0f, 4.5f, 4.5f), "elder.skin", Solid);
				out.push_back(c.Finish());
			}
			{
				Canvas c("elder_staff", 10, 120);
				c.Paint(Limb(5.0f, 8.0f, 5.0f, 118.0f, 2.5f, 2.0f), "elder.staff", Solid);
				c.Paint(Ellipse(5.0f, 6.0f, 4.0f, 5.5f), "elder.staff", Shiny);
				out.push_back(c.Finish());
			}
			out.push_back(Eye("elder_eye", 6, "eye.dark", Solid));
		}

		// The vendor, 125 tall and round: a red cap, a big moustache, a
		// green shirt under a pale apron, brown trousers and boots.
		void Vendor(std::vector<Picture>& out)
		{
			{
				Canvas c("vendor_body", 56, 92);
				for (const float leg : {21.0f, 36.0f})
				{
					c.Paint(Box(leg, 78.0f, 7.0f, 12.0f, 2.0f), "vendor.trousers", Cloth);
					c.Paint(Union(Box(leg, 88.0f, 7.0f, 3.5f, 1.5f), Ellipse(leg + 4.0f, 89.0f, 5.0f, 2.5f)),
						"vendor.boot", Solid);
				}
				const Field belly = Union(Box(28.0f, 22.0f, 17.0f, 16.0f, 8.0f), Ellipse(29.0f, 46.0f, 25.0f, 24.0f));
				c.Paint(belly, "vendor.shirt", Cloth);
				c.Paint(Polygon({{22.0f, 18.0f}, {42.0f, 18.0f}, {44.0f, 30.0f}, {50.0f, 74.0f}, {14.0f, 74.0f},
							{20.0f, 30.0f}}),
					"vendor.apron", Cloth);
				c.Paint(Box(38.0f, 48.0f, 6.0f, 4.0f, 1.0f), "vendor.apron", Solid);
				c.Paint(Within(Box(29.0f, 40.0f, 26.0f, 1.2f), belly), "vendor.apron", Detail);
				out.push_back(c.Finish());
			}
			{
				// The neck at (20, 36).
				Canvas c("vendor_head", 40, 40);
				c.Paint(Ellipse(21.0f, 23.0f, 12.0f, 12.0f), "vendor.skin", Solid);
				c.Paint(Ellipse(32.0f, 24.0f, 3.5f, 3.0f), "vendor.skin", Detail);
				c.Paint(Polygon({{22.0f, 27.0f}, {36.0f, 26.0f}, {38.0f, 31.0f}, {30.0f, 30.0f}, {24.0f, 32.0f}}),
					"vendor.moustache", Cloth);
				c.Paint(Within(Ellipse(20.0f, 14.0f, 13.0f, 9.0f), Box(20.0f, 8.0f, 14.0f, 7.0f)), "vendor.cap", Cloth);
				c.Paint(Box(29.0f, 14.5f, 10.0f, 2.0f, 1.0f), "vendor.cap", Cloth);
				out.push_back(c.Finish());
			}
			{
				Canvas c("vendor_arm", 14, 34);
				c.Paint(Limb(7.0f, 5.0f, 7.0f, 16.0f, 5.5f, 5.0f), "vendor.shirt", Cloth);
				c.Paint(Limb(7.0f, 16.0f, 7.0f, 25.0f, 4.0f, 3.6f), "vendor.skin", Solid);
				c.Paint(Ellipse(7.0f, 28.5f, 4.5f, 4.5f), "vendor.skin", Solid);
				out.push_back(c.Finish());
			}
			out.push_back(Eye("vendor_eye", 6, "eye.dark", Solid));
		}

		// The buddy: a small ball of light with two fins and a pair of eyes.
		void Buddy(std::vector<Picture>& out)
		{
			{
				Canvas c("buddy_core", 36, 36);
				c.Paint(Ellipse(18.0f, 18.0f, 17.0f, 17.0f), "buddy.glow", Look{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.35f});
				c.Paint(Ellipse(18.0f, 18.0f, 12.0f, 12.0f), "buddy.glow", Light);
				c.Paint(Ellipse(18.0f, 18.0f, 6.0f, 6.0f), "buddy.core", Light);
				out.push_back(c.Finish());
			}
			{
				// The right fin; the left one is the same picture mirrored.
				Canvas c("buddy_fin", 16, 12);
				c.Paint(Polygon({{1.0f, 8.0f}, {15.0f, 1.0f}, {11.0f, 11.0f}}), "buddy.fin",
					Look{1.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.8f});
				out.push_back(c.Finish());
			}
			{
				Canvas c("buddy_eye", 10, 6);
				for (const float x : {2.5f, 7.5f})
				{
					c.Paint(Ellipse(x, 3.0f, 2.0f, 2.6f), "buddy.eye", Detail);
					c.Paint(Ellipse(x - 0.6f, 2.2f, 0.7f, 0.7f), "eye.glint", Light);
				}
				out.push_back(c.Finish());
			}
		}
	}

	std::vector<Picture> Draw()
	{
		std::vector<Picture> pictures;
		for (const auto draw : {Digger, Crawler, Sentinel, Elder, Vendor, Buddy})
			draw(pictures);
		return pictures;
	}
}
