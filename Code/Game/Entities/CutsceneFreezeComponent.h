#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/CutsceneFreezeComponentDefinition.h"

namespace vek
{
	// Marks an entity that stands still while a cutscene plays. The entity
	// simulator copies the definition's enable into the entity's scriptFlag
	// when the component is added; the movement and physics updates skip
	// flagged entities during cutscenes. No snapshot data.
	class CutsceneFreezeComponent : public EntityComponent<CutsceneFreezeComponent, CutsceneFreezeComponentDefinition>
	{
	};
}
