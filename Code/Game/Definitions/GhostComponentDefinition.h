#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// A roaming ghost that possesses other entities and teleports ahead of its
	// target. Read from its element inside an entity definition; an absent child
	// keeps the template's value.
	class GhostComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		float roamRadius = 0.0f;
		float speed = 0.0f;
		float turnRadiusMin = 0.0f;
		float turnRadiusMax = 0.0f;
		float turnTimer = 0.0f;
		float clearMoveTargetDistance = 0.0f;
		float possessRange = 0.0f;
		float possessWaitTime = 0.0f;
		float possessMoveTimeMax = 0.0f;
		float possessMoveSpeedMax = 0.0f;
		float possessCooldown = 0.0f;
		float teleportPredictTime = 0.0f;
		float teleportPredictMaxSpeedSample = 0.0f;
		float teleportPredictDownwardBias = 1.0f;
		mapped_const_string_ref possessSound;
	};
}
