#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The pictures of the rigid characters' parts: the player's digger, the
// crawler, the Sentinel, the elder, the vendor and the buddy. Each is drawn
// from a few shapes in the characters' own colour table, shaded by one light
// from the upper left, outlined in a darker shade of its own colour, and
// drawn one texel to a world unit (a tile is 120), facing right, so that a
// part's picture is as large as the character's description places it.
namespace vek::CharacterParts
{
	struct Picture
	{
		// The texture's name in its character file: "Characters/<name>.png".
		std::string name;
		int width = 0;
		int height = 0;
		// Straight-alpha RGBA, the top row first.
		std::vector<std::uint8_t> rgba;
	};

	// Every part's picture, in a fixed order; the same every run.
	std::vector<Picture> Draw();
}
