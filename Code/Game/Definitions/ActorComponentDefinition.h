#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// The parameters of an actor component: a character's side and a few
	// rules the world applies to it. Read from its element inside an entity
	// definition; each field a child element whose text is the value, an
	// absent one keeping the value the template or the defaults gave.
	class ActorComponentDefinition : public IDefinition
	{
	public:
		// "OffscreenOnly" is an attribute of "RemovedByOverlay", read whenever
		// that element exists.
		void Parse(pugi::xml_node element) override;

		// The character's side; damage rules compare it with the player's.
		// Interned, so sides compare by identity.
		mapped_const_string_ref faction;
		// Removed when a level overlay is applied over it (only off screen with
		// offscreenOnly).
		bool removedByOverlay = false;
		bool offscreenOnly = false;
		float overlayNoSpawnInflation = 0.0f;
		bool blocksTownPortal = true;
		float noiseListenDistance = 0.0f;
		float scanTargetHeightOffset = 0.0f;
		float scanTargetLengthOffset = 0.0f;
	};
}
