#pragma once

#include "Common/Engine/Asset.h"
#include "Common/Graphics/FontFile.h"
#include "Common/Graphics/TextLayoutValues.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class AssetHandler;
	class TextureHandler;

	// A bitmap font: one page texture with every glyph image, the glyph metrics
	// and the kerning pairs, from "Fonts/" + its asset name + ".fnt". Fonts are
	// assets: the asset cache makes, loads and reloads them by name. Used on
	// the main thread only once loaded; lookups are read-only.
	//
	// A font file that is short or damaged never fails the load: the font gets
	// what the file holds and zeros or empty tables for the rest (see
	// ReadFontFileData). An empty file (ERROR "Font file <path> is empty") or
	// one that names no page texture (ERROR "... names no page texture", when
	// there is a texture handler to load it) leaves the font without a page. A missing file ends the program (FatalError "File
	// missing in bundle: "), as every required bundle file does.
	class Font : public Asset
	{
	public:
		// An empty font: no page, zero metrics, no glyphs, no kerning.
		Font() = default;
		~Font() override;

		// Reads the file with the page from the cache's texture handler (no page
		// when the cache has none).
		void Load(AssetHandler& handler) override;
		// Loads again when a changed file lies below "Fonts/". Layouts made
		// before hold pointers into the old tables and must be made again.
		void Reload(AssetHandler& handler, const ChangedFileSet& changes) override;

		// The glyph of the code, or the default glyph when the font lacks it.
		const FontGlyph& GetGlyph(std::uint32_t code) const;
		// The amount of the pair with the key (FontKerningKey), else 0.
		float GetKerning(std::uint32_t key) const;

		Texture page;
		// Distance between lines, in pixels.
		std::int32_t lineHeight = 0;
		// The lowest glyph bottom below the line top, over all glyphs.
		float fontHeight = 0.0f;
		// The first glyph whose code is not below the file's default code; all
		// zero when there is none.
		FontGlyph defaultGlyph;
		std::vector<FontGlyph> glyphs;          // sorted by code
		std::vector<FontKerningPair> kerning;   // sorted by key
		// The font is listed in FontsNoAlign of the framework constants: its
		// glyphs are drawn where they fall, never snapped to pixels.
		bool noAlign = false;
	};

	// Registers Font with the asset cache under the type name "Font"; asset
	// sets list a folder's fonts by their "*.fnt" files.
	void RegisterFontAsset(AssetHandler& handler);

	// Reads the font file at path into the font, replacing all it held.
	// ResolutionSuffix goes before the path's extension; the page is loaded
	// with textures, relative to the file's folder (no page without textures);
	// the metrics are scaled by TextScale, UiScale and TextureResolutionScale.
	void LoadFontFile(TextureHandler* textures, const std::string& path, Font& font);

	// The part of LoadFontFile after the file is read and before the page
	// loads: the tables, the default glyph, the scaling, fontHeight and
	// noAlign, for a file named path (before any suffix).
	void ApplyFontFileData(const FontFileData& data, const std::string& path, Font& font);
}
