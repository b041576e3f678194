#pragma once

namespace vek
{
	class LevelState;

	// Scatters a fresh level's embedded resources over its tiles.
	class EmbeddedGenerator
	{
	public:
		// Adds the resources to the level state's table of embedded entities
		// (tileTable); an entry given an empty name is one the caller drops.
		// Until the scattering is written nothing is added.
		static void Generate(LevelState& level);
	};
}
