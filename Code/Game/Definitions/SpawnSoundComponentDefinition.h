#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// The one sound an entity plays when it is spawned, read from the
	// attributes of its element inside an entity definition. An absent
	// attribute keeps what the record holds (its default or its template's),
	// so a template's cue is inherited; "Cue" without text gives no cue. It
	// never throws.
	class SpawnSoundComponentDefinition : public IDefinition
	{
	public:
		// The audio cue; empty plays nothing.
		mapped_const_string_ref cue;
		// A volume of 0 or less plays nothing.
		float volume = 1.0f;
		float pitch = 1.0f;

		void Parse(pugi::xml_node element) override;
	};
}
