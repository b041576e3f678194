// Renders a bitmap font of ours from a TrueType font: the ".fnt" file the
// game reads and its page picture, both below <bundle>/Fonts.
//
//     vek_font_gen <font file> <pixel size> <bundle folder> <name>
//                  [<fallback font file> <text file>...]
//
// writes Fonts/<name>.fnt and Fonts/<name>_0.png. The glyphs are printable
// ASCII and Latin-1, white with the coverage as alpha, packed in rows on one
// page; '?' is the glyph of every character the font lacks. With a fallback
// font, every further character the text files (UTF-8: the language files)
// hold is baked too, from the font file when it has the character, else from
// the fallback: a font for a script of thousands of characters carries only
// those the game's lines use.

#include "Common/Graphics/FontFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
	constexpr std::uint32_t DefaultCode = '?';
	// One pixel between glyphs, so that linear filtering never bleeds a
	// neighbour in.
	constexpr int Padding = 1;

	struct RenderedGlyph
	{
		vek::FontGlyph metrics;
		std::vector<unsigned char> coverage;  // width * height bytes
		int width = 0;
		int height = 0;
	};

	// The largest page our OpenGL 2.1 targets all take.
	constexpr int MaxPageSize = 2048;

	[[noreturn]] void Fail(const std::string& message)
	{
		std::fprintf(stderr, "vek_font_gen: %s\n", message.c_str());
		std::exit(1);
	}

	// Printable ASCII and Latin-1, and every printable character of the text
	// files above them. The kerning keys hold 16 bits of a code.
	std::set<std::uint32_t> Codes(const std::vector<std::string>& textFiles)
	{
		std::set<std::uint32_t> codes;
		for (std::uint32_t code = 32; code <= 126; ++code)
			codes.insert(code);
		for (std::uint32_t code = 160; code <= 255; ++code)
			codes.insert(code);
		for (const std::string& path : textFiles)
		{
			std::ifstream in(path, std::ios::binary);
			if (!in)
				Fail("cannot read " + path);
			const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
			if (const auto bad = utf8::find_invalid(text.begin(), text.end()); bad != text.end())
				Fail(path + " is not UTF-8 at byte " + std::to_string(bad - text.begin()));
			for (auto it = text.begin(); it != text.end();)
			{
				const std::uint32_t code = utf8::next(it, text.end());
				if (code > 0xFFFF)
					Fail(path + " holds a character above U+FFFF, which the font file cannot kern");
				if (code > 255 && code != 0xFEFF)
					codes.insert(code);
			}
		}
		return codes;
	}

	FT_Face OpenFace(FT_Library library, const std::string& file, int pixelSize)
	{
		FT_Face face = nullptr;
		if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
			Fail("cannot read " + file);
		if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
			Fail("cannot size " + file);
		return face;
	}

	void WritePng(const std::filesystem::path& path, int width, int height, const std::vector<unsigned char>& rgba)
	{
		png_image image{};
		image.version = PNG_IMAGE_VERSION;
		image.width = static_cast<png_uint_32>(width);
		image.height = static_cast<png_uint_32>(height);
		image.format = PNG_FORMAT_RGBA;
		if (png_image_write_to_file(&image, path.string().c_str(), 0, rgba.data(), 0, nullptr) == 0)
			Fail("cannot write " + path.string() + ": " + image.message);
	}
}

int main(int argc, char** argv)
{
	if (argc < 5 || argc == 6)
		Fail("usage: vek_font_gen <font file> <pixel size> <bundle folder> <name> [<fallback font file> <text file>...]");
	const std::string fontFile = argv[1];
	const int pixelSize = std::atoi(argv[2]);
	const std::filesystem::path folder = std::filesystem::path(argv[3]) / "Fonts";
	const std::string name = argv[4];
	if (pixelSize <= 0 || pixelSize > 256)
		Fail("bad pixel size " + std::string(argv[2]));

	const std::vector<std::string> textFiles(argv + std::min(argc, 6), argv + argc);

	FT_Library library = nullptr;
	if (FT_Init_FreeType(&library) != 0)
		Fail("cannot start FreeType");
	FT_Face face = OpenFace(library, fontFile, pixelSize);
	FT_Face fallback = argc > 5 ? OpenFace(library, argv[5], pixelSize) : nullptr;
	// Both faces stand on the main font's baseline.
	const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);

	std::vector<RenderedGlyph> rendered;
	std::vector<std::uint32_t> absent;
	for (const std::uint32_t code : Codes(textFiles))
	{
		FT_Face source = face;
		FT_UInt index = FT_Get_Char_Index(face, code);
		if (index == 0 && code > 255 && fallback)
		{
			source = fallback;
			index = FT_Get_Char_Index(fallback, code);
		}
		if (index == 0 && code != ' ')
		{
			if (code > 255)
				absent.push_back(code);
			continue;
		}
		if (FT_Load_Glyph(source, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
			continue;
		const FT_GlyphSlot slot = source->glyph;
		RenderedGlyph glyph;
		glyph.width = static_cast<int>(slot->bitmap.width);
		glyph.height = static_cast<int>(slot->bitmap.rows);
		for (int row = 0; row < glyph.height; ++row)
		{
			const unsigned char* line = slot->bitmap.buffer + row * slot->bitmap.pitch;
			glyph.coverage.insert(glyph.coverage.end(), line, line + glyph.width);
		}
		glyph.metrics.code = code;
		glyph.metrics.width = static_cast<float>(glyph.width);
		glyph.metrics.height = static_cast<float>(glyph.height);
		glyph.metrics.offsetX = static_cast<float>(slot->bitmap_left);
		glyph.metrics.offsetY = static_cast<float>(ascender - slot->bitmap_top);
		glyph.metrics.advance = static_cast<float>(slot->advance.x) / 64.0f;
		rendered.push_back(std::move(glyph));
	}
	if (std::none_of(rendered.begin(), rendered.end(), [](const RenderedGlyph& g) { return g.metrics.code == DefaultCode; }))
		Fail(fontFile + " has no '?' glyph");
	// A line's character that neither font has would draw as '?': the text
	// files asked for it, so it is an error here rather than in the game.
	if (!absent.empty())
	{
		std::string codes;
		for (const std::uint32_t code : absent)
		{
			char hex[16];
			std::snprintf(hex, sizeof hex, " U+%04X", static_cast<unsigned>(code));
			codes += hex;
		}
		Fail("no font given has the characters" + codes);
	}

	// Rows of glyphs on a page 256 pixels wide (wider for large sizes or
	// many glyphs, so that the page stays at most twice as high as wide), as
	// high as the next power of two that holds them.
	int pageWidth = pixelSize > 24 ? 512 : 256;
	int pageHeight = 16;
	for (;;)
	{
		int x = Padding;
		int y = Padding;
		int rowHeight = 0;
		for (RenderedGlyph& glyph : rendered)
		{
			if (x + glyph.width + Padding > pageWidth)
			{
				x = Padding;
				y += rowHeight + Padding;
				rowHeight = 0;
			}
			glyph.metrics.x = static_cast<float>(x);
			glyph.metrics.y = static_cast<float>(y);
			x += glyph.width + Padding;
			rowHeight = std::max(rowHeight, glyph.height);
		}
		pageHeight = 16;
		while (pageHeight < y + rowHeight + Padding)
			pageHeight *= 2;
		if (pageHeight <= 2 * pageWidth)
			break;
		if (pageWidth >= MaxPageSize)
			Fail("the glyphs of " + name + " do not fit on one page of " + std::to_string(MaxPageSize) + " pixels");
		pageWidth *= 2;
	}
	if (pageHeight > MaxPageSize)
		Fail("the glyphs of " + name + " do not fit on one page of " + std::to_string(MaxPageSize) + " pixels");

	std::vector<unsigned char> rgba(static_cast<std::size_t>(pageWidth) * pageHeight * 4, 0);
	for (const RenderedGlyph& glyph : rendered)
		for (int row = 0; row < glyph.height; ++row)
			for (int column = 0; column < glyph.width; ++column)
			{
				const std::size_t at = (static_cast<std::size_t>(glyph.metrics.y + row) * pageWidth +
										   static_cast<std::size_t>(glyph.metrics.x + column)) * 4;
				rgba[at] = rgba[at + 1] = rgba[at + 2] = 255;
				rgba[at + 3] = glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column];
			}

	vek::FontFileData data;
	data.lineHeight = static_cast<std::int32_t>(face->size->metrics.height >> 6);
	data.defaultCode = DefaultCode;
	data.pageName = name + "_0";
	for (const RenderedGlyph& glyph : rendered)
		data.glyphs.push_back(glyph.metrics);
	std::sort(data.glyphs.begin(), data.glyphs.end(),
		[](const vek::FontGlyph& a, const vek::FontGlyph& b) { return a.code < b.code; });
	if (FT_HAS_KERNING(face))
	{
		for (const vek::FontGlyph& first : data.glyphs)
			for (const vek::FontGlyph& second : data.glyphs)
			{
				FT_Vector delta{};
				if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first.code), FT_Get_Char_Index(face, second.code),
						FT_KERNING_DEFAULT, &delta) == 0 &&
					delta.x != 0)
					data.kerning.push_back({vek::FontKerningKey(first.code, second.code), static_cast<float>(delta.x) / 64.0f});
			}
		std::sort(data.kerning.begin(), data.kerning.end(),
			[](const vek::FontKerningPair& a, const vek::FontKerningPair& b) { return a.key < b.key; });
	}
	if (fallback)
		FT_Done_Face(fallback);
	FT_Done_Face(face);
	FT_Done_FreeType(library);

	std::filesystem::create_directories(folder);
	WritePng(folder / (data.pageName + ".png"), pageWidth, pageHeight, rgba);
	const std::vector<unsigned char> bytes = vek::WriteFontFileData(data);
	std::ofstream out(folder / (name + ".fnt"), std::ios::binary);
	out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
	if (!out)
		Fail("cannot write " + (folder / (name + ".fnt")).string());
	return 0;
}
