/*
 * Turns the bytes of a bitmap font file into a font ready for lookups. Loading reads the file,
 * lets ApplyFontFileData copy and scale the tables, and fetches the page texture last, because its
 * name comes out of the same file. The glyph and kerning lookups are binary searches, so both
 * tables must stay sorted by code and by key; nothing here sorts them.
 */
#include "Common/Graphics/Font.h"

#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/AssetListers.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Path.h"
#include "Common/Shared/StringTools.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Posix/Engine/FileHandler.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// The constants are loaded with the system definitions before any font;
		// without them (tools, tests) no font is listed.
		bool IsListedNoAlign(const std::string& baseName)
		{
			const auto& table = DefinitionTable<FrameworkConstants>::Instance();
			const FrameworkConstants* constants = table.Find(DefaultName());
			const std::vector<std::string>& names =
				constants ? constants->fontsNoAlign : DefinitionTable<FrameworkConstants>::GetFallback().fontsNoAlign;
			return std::find(names.begin(), names.end(), baseName) != names.end();
		}

		std::string WithResolutionSuffix(const std::string& path)
		{
			if (ResolutionSuffix.empty())
				return path;
			const std::size_t stem = StripExtension(const_string_range(path)).size();
			return path.substr(0, stem) + ResolutionSuffix + path.substr(stem);
		}
	}

	void RegisterFontAsset(AssetHandler& handler)
	{
		handler.RegisterAssetType<Font>("Font", FileEndingDropEndingAssetLister("*.fnt"));
	}

	Font::~Font() = default;

	void Font::Load(AssetHandler& handler)
	{
		SetLoadState(StateLoading);
		// The cast gives null when the cache is no TextureHandler, and the font then loads without
		// a page.
		LoadFontFile(dynamic_cast<TextureHandler*>(handler.GetTextureCache()),
			"Fonts/" + std::string(GetName().c_str()) + ".fnt", *this);
		SetLoadState(StateLoaded);
	}

	void Font::Reload(AssetHandler& handler, const ChangedFileSet& changes)
	{
		static constexpr char folder[] = "Fonts/";
		if (!ContainsFolder(changes, folder, sizeof folder - 1))
			return;
		SetLoadState(StateReset);
		Load(handler);
	}

	const FontGlyph& Font::GetGlyph(std::uint32_t code) const
	{
		const auto found = std::lower_bound(glyphs.begin(), glyphs.end(), code,
			[](const FontGlyph& glyph, std::uint32_t wanted) { return glyph.code < wanted; });
		// The search stops at the first code not below the wanted one, so equality must still be
		// checked: among 65 and 67, a search for 66 stops at 67 and yields the default glyph.
		return found != glyphs.end() && found->code == code ? *found : defaultGlyph;
	}

	float Font::GetKerning(std::uint32_t key) const
	{
		const auto found = std::lower_bound(kerning.begin(), kerning.end(), key,
			[](const FontKerningPair& pair, std::uint32_t wanted) { return pair.key < wanted; });
		return found != kerning.end() && found->key == key ? found->amount : 0.0f;
	}

	void ApplyFontFileData(const FontFileData& data, const std::string& path, Font& font)
	{
		font.lineHeight = data.lineHeight;
		font.glyphs = data.glyphs;
		font.kerning = data.kerning;

		const auto first = std::lower_bound(font.glyphs.begin(), font.glyphs.end(), data.defaultCode,
			[](const FontGlyph& glyph, std::uint32_t wanted) { return glyph.code < wanted; });
		font.defaultGlyph = first != font.glyphs.end() ? *first : FontGlyph();

		const float factor = TextScale * UiScale * TextureResolutionScale;
		// The factor can be 1 while the page is still scaled: with TextScale 1, UiScale 0.5 and
		// TextureResolutionScale 2 the metrics stay as they are, but the page rectangles double.
		if (factor != 1.0f || TextureResolutionScale != 1.0f)
		{
			font.lineHeight = static_cast<std::int32_t>(std::floor(static_cast<float>(font.lineHeight) * factor));
			auto scale = [&](FontGlyph& glyph) {
				glyph.x *= TextureResolutionScale;
				glyph.y *= TextureResolutionScale;
				glyph.width *= TextureResolutionScale;
				glyph.height *= TextureResolutionScale;
				glyph.offsetX *= factor;
				glyph.offsetY *= factor;
				glyph.advance *= factor;
			};
			for (FontGlyph& glyph : font.glyphs)
				scale(glyph);
			// The default glyph is a copy taken before scaling.
			if (first != font.glyphs.end())
				font.defaultGlyph = *first;
			for (FontKerningPair& pair : font.kerning)
				pair.amount *= factor;
		}

		font.fontHeight = 0.0f;
		// The stored height already holds TextureResolutionScale, so only the other two scales are
		// applied; offsetY holds all three. With TextureResolutionScale 2, UiScale 1.5 and
		// TextScale 1, a height of 10 is stored as 20 and counts as 30.
		for (const FontGlyph& glyph : font.glyphs)
			font.fontHeight = std::max(font.fontHeight, glyph.height * UiScale * TextScale + glyph.offsetY);

		// The path without the suffix is used, so one listed name covers the font at every
		// resolution.
		font.noAlign = IsListedNoAlign(GetBaseName(const_string_range(path)).ToStdString());
	}

	void LoadFontFile(TextureHandler* textures, const std::string& path, Font& font)
	{
		const std::string filePath = WithResolutionSuffix(path);
		SharedByteArray bytes;
		const int size = FileHandler::ReadFile(filePath, bytes, FileHandler::RootPath::Bundle, true);
		if (size <= 0)
			VEK_LOG_ERROR("Font file " << filePath << " is empty");
		// A failed read is passed on as size 0, since a negative size cast to size_t would become
		// huge.
		const FontFileData data =
			ReadFontFileData(bytes.get(), size > 0 ? static_cast<std::size_t>(size) : 0, filePath);
		ApplyFontFileData(data, path, font);

		// Without a name the page would be the folder itself, and the texture
		// loader's complaint would name a file that nobody asked for.
		if (data.pageName.empty())
		{
			// An empty file was already reported above, so it gets no second message.
			if (size > 0 && textures)
				VEK_LOG_ERROR("Font file " << filePath << " names no page texture");
			font.page = Texture();
			return;
		}
		const std::size_t slash = filePath.find_last_of("/\\");
		const std::string folder = slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
		font.page = textures ? textures->LoadTexture(JoinPath(const_string_range(folder), const_string_range(data.pageName)))
							 : Texture();
	}
}
