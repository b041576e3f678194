// Draws the bundle's generated pictures into a bundle folder: the error
// texture, and the user-interface atlas page with its description and the
// atlas map that leads to it, in the main atlas folder and in the backup one;
// the same pieces again as the pages of the menu sprite sets.
//
//     vek_texture_gen <bundle folder>
//
// The pieces are simple shapes drawn in code, so that the pictures are ours
// and the region lists can never disagree with the pixels.

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace
{
	struct Rgba
	{
		std::uint8_t r = 0;
		std::uint8_t g = 0;
		std::uint8_t b = 0;
		std::uint8_t a = 0;
	};

	class Image
	{
	public:
		Image(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height)) {}

		int Width() const { return width_; }
		int Height() const { return height_; }

		void Set(int x, int y, Rgba color)
		{
			if (x >= 0 && y >= 0 && x < width_ && y < height_)
				pixels_[static_cast<std::size_t>(y * width_ + x)] = color;
		}

		// Writes straight-alpha RGBA through libpng; false with a message when
		// the file cannot be written.
		bool WritePng(const std::filesystem::path& path) const
		{
			std::filesystem::create_directories(path.parent_path());
			png_image image{};
			image.version = PNG_IMAGE_VERSION;
			image.width = static_cast<png_uint_32>(width_);
			image.height = static_cast<png_uint_32>(height_);
			image.format = PNG_FORMAT_RGBA;
			if (png_image_write_to_file(&image, path.string().c_str(), 0, pixels_.data(), 0, nullptr) == 0)
			{
				std::cerr << "Could not write " << path.string() << ": " << image.message << "\n";
				return false;
			}
			return true;
		}

	private:
		int width_;
		int height_;
		std::vector<Rgba> pixels_;
	};

	// One named piece of the page, drawn by a function of its own coordinates.
	struct Piece
	{
		std::string name;
		int x;
		int y;
		int width;
		int height;
		std::function<Rgba(int x, int y)> draw;
	};

	constexpr Rgba Transparent{0, 0, 0, 0};

	// A frame with cut corners: a light border two pixels wide around a dark fill.
	Rgba ButtonFrame(int x, int y, int width, int height)
	{
		const bool cornerX = x == 0 || x == width - 1;
		const bool cornerY = y == 0 || y == height - 1;
		if (cornerX && cornerY)
			return Transparent;
		const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
		return border ? Rgba{205, 210, 220, 255} : Rgba{40, 52, 74, 255};
	}

	// A translucent panel with a one-pixel border and a lighter top band.
	Rgba Panel(int x, int y, int width, int height)
	{
		if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
			return Rgba{120, 132, 152, 255};
		if (y < 6)
			return Rgba{54, 60, 78, 235};
		return Rgba{28, 30, 40, 220};
	}

	// An arrow: the triangle (0, 0), (0, 14), (10, 10), white with a black
	// outline.
	bool InArrow(int x, int y) { return x >= 0 && y >= 0 && x <= y && y * 10 <= 140 - 4 * x; }

	Rgba Cursor(int x, int y)
	{
		if (!InArrow(x, y))
			return Transparent;
		const bool edge = !InArrow(x - 1, y) || !InArrow(x + 1, y) || !InArrow(x, y - 1) || !InArrow(x, y + 1);
		return edge ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
	}

	std::vector<Piece> UiPieces()
	{
		return {
			{"button_frame", 0, 0, 48, 24, [](int x, int y) { return ButtonFrame(x, y, 48, 24); }},
			{"panel", 48, 0, 64, 64, [](int x, int y) { return Panel(x, y, 64, 64); }},
			{"cursor", 0, 32, 16, 16, Cursor},
		};
	}

	bool WriteText(const std::filesystem::path& path, const std::string& text)
	{
		std::filesystem::create_directories(path.parent_path());
		std::ofstream out(path, std::ios::binary);
		out << text;
		out.close();
		if (!out)
		{
			std::cerr << "Could not write " << path.string() << "\n";
			return false;
		}
		return true;
	}

	// Magenta and black squares of 8 pixels: unmistakable wherever a picture
	// failed to load.
	bool WriteErrorTexture(const std::filesystem::path& bundle)
	{
		Image image(32, 32);
		for (int y = 0; y < image.Height(); ++y)
		{
			for (int x = 0; x < image.Width(); ++x)
				image.Set(x, y, ((x / 8 + y / 8) % 2 == 0) ? Rgba{255, 0, 255, 255} : Rgba{0, 0, 0, 255});
		}
		return image.WritePng(bundle / "Textures" / "error.png");
	}

	// A page of 128 by 128 pixels with the pieces, and its description; each
	// piece is named with the prefix before its own name.
	bool WritePage(const std::filesystem::path& page, const std::vector<Piece>& pieces, const std::string& prefix)
	{
		Image image(128, 128);
		std::string description;
		for (const Piece& piece : pieces)
		{
			for (int y = 0; y < piece.height; ++y)
			{
				for (int x = 0; x < piece.width; ++x)
					image.Set(piece.x + x, piece.y + y, piece.draw(x, y));
			}
			description += prefix + piece.name + " = " + std::to_string(piece.x) + " " + std::to_string(piece.y) +
				" " + std::to_string(piece.width) + " " + std::to_string(piece.height) + "\n";
		}
		return image.WritePng(page.string() + ".png") && WriteText(page.string() + ".txt", description);
	}

	// The page "UI/ui_0" of one atlas folder, its description and the map.
	bool WriteUiAtlas(const std::filesystem::path& atlasFolder)
	{
		const std::string page = "UI/ui_0";
		std::string map = ":" + page + "\n";
		for (const Piece& piece : UiPieces())
			map += "UI/" + piece.name + "\n";
		return WritePage(atlasFolder / page, UiPieces(), "UI/") && WriteText(atlasFolder / "atlases.map", map);
	}

	// The same pieces as the pages of the menu sprite sets (the common one
	// and the demo menu), which their "atlas.lst" files name and whose images
	// go by the pieces' own names.
	bool WriteUiSpriteSetPages(const std::filesystem::path& bundle)
	{
		return WritePage(bundle / "Menus" / "Common" / "common_0", UiPieces(), "") &&
			WritePage(bundle / "Menus" / "Demo" / "demo_0", UiPieces(), "");
	}
}

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		std::cerr << "usage: vek_texture_gen <bundle folder>\n";
		return 2;
	}
	const std::filesystem::path bundle = argv[1];
	try
	{
		// The page is small enough for the backup folder's limit as it is.
		const bool written = WriteErrorTexture(bundle) && WriteUiAtlas(bundle / "Atlases") &&
			WriteUiAtlas(bundle / "Atlases" / "Backup") && WriteUiSpriteSetPages(bundle);
		return written ? 0 : 1;
	}
	catch (const std::exception& error)
	{
		std::cerr << "vek_texture_gen: " << error.what() << "\n";
		return 1;
	}
}
