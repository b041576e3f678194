#pragma once

#include "Common/EntitySystem/ComponentList.h"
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

	// The entity whose editor component (T = EditorComponent) or editor
	// shape (T = EditorShapeComponent) bears the name, or 0. Level designers
	// may give two objects one name: the last in the table's order wins, as
	// level scripts have always found them. Entities queued for removal are
	// not found.
	template<class T>
	EntityId FindEntityByEditorName(EntitySystem& system, const std::string& name)
	{
		EntityId found = 0;
		const ComponentListHandle list = system.GetAll<T>();
		for (const ComponentList::Entry& entry : *list)
			if (entry.Get<T>().name == name)
				found = entry.id;
		return found;
	}
}
