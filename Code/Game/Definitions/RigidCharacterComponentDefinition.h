#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	// The skeletal character an entity is drawn as. Read from the
	// "RigidCharacterComponent" element inside an entity definition; an absent
	// field keeps what the template or the defaults gave. It never throws.
	class RigidCharacterComponentDefinition : public IDefinition
	{
	public:
		// The rigid-character file.
		mapped_const_string_ref file;
		int32_t priority = 0;
		float scale = 120.0f;
		fpVector2 offset;
		// The parts whose names begin with blinkPartPrefix blink.
		bool blinkEnabled = false;
		mapped_const_string_ref blinkPartPrefix = InternString("Eye");
		// Played on start.
		mapped_const_string_ref animation;

		void Parse(pugi::xml_node element) override;
	};
}
