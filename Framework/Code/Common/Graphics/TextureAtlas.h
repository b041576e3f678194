#pragma once

#include "Common/Shared/StringRange.h"

#include <cstdint>
#include <string>

// The text formats that lead to atlas pages: the atlas maps (which page holds
// each atlas texture), the page descriptions (the named rectangles of a page)
// and the texture lists of sprite sets. The texture handler reads them
// (TextureHandler::LoadAtlasMaps, LoadAtlas, LoadTextureList).
namespace vek
{
	// Set by start-up before the texture handler is built, never afterwards:
	// the driver cannot hold 4096 by 4096 textures, so the pages come from the
	// backup folder, whose pages are at most 2048 by 2048.
	extern bool UseBackupAtlases;

	// Start-up's decision from the driver's limits: the largest texture side,
	// and the largest rectangle texture side (0 when the driver has no
	// rectangle textures). Below 4096 logs WARNING "OpenGL implementation
	// missing support for 4096x4096 textures, using backup 2048x2048 atlases"
	// and sets UseBackupAtlases; otherwise clears it.
	void DecideBackupAtlases(std::int32_t maxTextureSize, std::int32_t maxRectangleTextureSize);

	// "Atlases/", or "Atlases/Backup/" under UseBackupAtlases.
	const char* GetAtlasFolder();

	// The name of the atlas map file, and the wildcard of the further map files
	// beside it ("atlases_*.map").
	inline constexpr const char* AtlasMapFileName = "atlases.map";
	inline constexpr const char* AtlasMapExtraPattern = "atlases_*.map";

	// The first line of a texture list that names atlas pages.
	inline constexpr const char* AtlasListHeader = "atlases:";

	// Whether a data file that is missing ends the program. With packages
	// mounted the bundle is the shipped one, and a missing page description or
	// list is a broken build; a plain data folder is being worked on, and such a
	// file reads as empty.
	bool IsMissingBundleFileFatal();

	// What a line of an atlas map says.
	struct AtlasMapLine
	{
		enum Kind : std::int32_t
		{
			Empty = 0,    // ignored
			Page = 1,     // ':' and the page the following lines belong to
			Texture = 2,  // a texture on the current page
		};

		Kind kind = Empty;
		// The page's path below the atlas folder, or the texture's name; a view of
		// the line.
		const_string_range name;
	};

	// A page line is ':' and the page's name; any other line is a texture name
	// ended by the first " = " or the end of the line.
	AtlasMapLine ParseAtlasMapLine(const_string_range line);

	// One rectangle of a page description, in pixels of the page image.
	struct AtlasPageLine
	{
		enum Kind : std::int32_t
		{
			Empty = 0,
			Region = 1,
			// No '=', or '=' first: there is no name to give the region.
			Malformed = 2,
		};

		Kind kind = Empty;
		// A view of the line.
		const_string_range name;
		std::int32_t x = 0;
		std::int32_t y = 0;
		std::int32_t width = 0;
		std::int32_t height = 0;
	};

	// "name = x y width height": the name is what stands before the '=' less the
	// one character in front of it (the blank), so "name= ..." loses the name's
	// last character. Each number follows one or more blanks and is read as a
	// C atoi reads (sign, digits, stop at anything else); a number that is not
	// there reads 0.
	AtlasPageLine ParseAtlasPageLine(const_string_range line);
}
