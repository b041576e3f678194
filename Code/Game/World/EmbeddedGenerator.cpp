/*
 * Leaves the level state it is given exactly as it was.
 */
#include "Game/World/EmbeddedGenerator.h"

namespace vek
{
	void EmbeddedGenerator::Generate(LevelState&) {}
}
