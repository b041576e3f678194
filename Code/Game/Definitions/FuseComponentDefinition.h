#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// A fuse that explodes after a countdown, started by hurt or by proximity.
	// Read from its element inside an entity definition; an absent child keeps
	// the template's value.
	class FuseComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		float fuseTime = 0.0f;
		bool triggerOnHurt = false;
		bool triggerOnProximity = false;
		bool countdownOnProximity = false;
		bool affectLight = false;
		float fuseAddOnHurt = 0.0f;
		float proximityRadius = 0.0f;
		mapped_const_string_ref countdownAudioLoop;
		mapped_const_string_ref shakeRumble;
		// Attribute "Cooldown" of "ShakeRumble": least seconds between two rumbles.
		float shakeRumbleCooldown = 1.0f;
	};
}
