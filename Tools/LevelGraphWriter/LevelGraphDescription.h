#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The readable description from which our writer makes a level-graph file
// ("Levelgraph/levelgraph.bin"), byte for byte. One statement a line, words
// separated by blanks, '#' to the end of the line a comment:
//
//     magic vklg                 the file's first four characters (default)
//     version 0                  the u16 version field (default 0)
//     string <text>              puts a text into the string table now, so that
//                                the table's order can be set by hand
//     level <name> <width> <height> [cave [<flag byte>]]
//     door <name> <target level> <target door> <x> <y>
//     second-door <name> <target level> <target door> <x> <y>
//     teleporter <name> <x> <y>
//     entity <name> <x> <y>
//
// Doors and markers belong to the level above them. A name is a word; "" is
// the empty name and @<n> writes the string index n as it is, whether the table
// holds it or not. Every other name goes into the string table in the order of
// first use. The level records follow in the order of the description.
namespace vek::LevelGraphDescription
{
	// A name field of a record.
	struct Name
	{
		std::string text;
		// When 0 or more, written as the index, and text is unused.
		int32_t rawIndex = -1;
	};

	struct Door
	{
		Name name;
		Name targetLevel;
		Name targetDoor;
		float x = 0.0f;
		float y = 0.0f;
	};

	struct Marker
	{
		Name name;
		float x = 0.0f;
		float y = 0.0f;
	};

	struct Level
	{
		Name name;
		uint8_t caveFlag = 0;
		int32_t width = 0;
		int32_t height = 0;
		std::vector<Door> doors;
		std::vector<Door> secondDoors;
		std::vector<Marker> teleporters;
		std::vector<Marker> entityPositions;
	};

	struct Graph
	{
		std::string magic = "vklg";
		uint16_t version = 0;
		// The texts of "string" statements, in their order.
		std::vector<std::string> strings;
		std::vector<Level> levels;
	};

	// Reads a description. A fault throws std::runtime_error
	// "<source>:<line>: <what is wrong>".
	Graph Parse(const std::string& text, const std::string& source = "description");

	// The file's bytes.
	std::vector<uint8_t> Write(const Graph& graph);

	// Parse, then Write.
	std::vector<uint8_t> WriteText(const std::string& text, const std::string& source = "description");
}
