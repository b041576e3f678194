#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Definitions/RopeComponentDefinition.h"

#include <cstdint>
#include <vector>

namespace vek
{
	// A textured rope drawn through a list of points.
	//
	// Snapshot data, the same at every save kind: the point count as a varint,
	// then each point as two raw floats. The count is checked against the
	// bytes left before the points grow, so a damaged count throws
	// InputArchive::CorruptData "Unexpected end of stream" instead of asking
	// for gigabytes; data ending early throws it too.
	class RopeComponent : public EntityComponent<RopeComponent, RopeComponentDefinition>
	{
	public:
		// World positions, first end first; the player's hook rope has two.
		std::vector<fpVector2> points;
		// The definition's "Texture", looked up by the visualizer when the
		// component is added; not saved, since it is looked up again.
		Texture texture;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
