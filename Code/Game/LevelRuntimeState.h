#pragma once

#include "Game/World/Level/LevelState.h"

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// The level's state as stored between visits and in snapshots. Every
	// reader throws InputArchive::CorruptData on malformed or short input
	// ("Invalid tag", "Invalid version", "Invalid bool value", "Duplicate key
	// in map", "Unexpected end of stream"); a count is checked against the
	// bytes left before anything is reserved or resized for it. What was
	// read before the error stays in the level state.

	// The "RMsk" chunk, version 0: the count, then per entry the tile (two
	// raw int32, x then y) and the embedded definition's name. The reader
	// empties the map first.
	void WriteEmbeddedTileMap(OutputArchive& out, const EmbeddedTileMap& map);
	void ReadEmbeddedTileMap(InputArchive& in, EmbeddedTileMap& map);

	// The count, then per entry in the map's order: version 0, the name and
	// the two numbers as varints. The reader empties the map first.
	void WriteSpawnZoneMap(const LevelState::SpawnZoneMap& map, OutputArchive& out);
	void ReadSpawnZoneMap(LevelState::SpawnZoneMap& map, InputArchive& in);

	// In this order: the tile flags ("TMsk"), the embedded tiles ("RMsk"), the
	// pending behaviour events ("Beha"), the running sequences ("SeSy"), the
	// camera limits, the solid and the no-teleport rectangles, the two crumble
	// lists, the buddy's id, the spawn zones and the alarm ("ALst", without
	// its cooldown).
	void WriteLevelRuntimeState(const LevelState& level, OutputArchive& out);
	void ReadLevelRuntimeState(LevelState& level, InputArchive& in);
}
