#pragma once

#include "Common/EntitySystem/EntityComponent.h"

#include <string>

namespace vek
{
	// The name under which an entity was placed in its level patch, by which
	// scripts, quests and behaviour nodes find it. Filled by the level birth
	// code right after the entity is made.
	//
	// Snapshot data: the name as a pooled string, so a name written before
	// in the same archive is a back reference. A bad string, one with a NUL
	// among its characters, or data ending early throws
	// InputArchive::CorruptData.
	class EditorComponent : public EntityComponent<EditorComponent>
	{
	public:
		std::string name;

		void SaveData(OutputArchive& out, uint8_t) const { out.WritePooledString(name); }
		void LoadData(InputArchive& in, uint32_t, uint8_t) { in.ReadPooledString(name); }
	};
}
