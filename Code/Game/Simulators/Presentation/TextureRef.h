#pragma once

#include "Common/Shared/StringPool.h"
#include "Game/Entities/TextureComponent.h"

namespace vek
{
	// Changes the picture of an entity's texture component: the texture
	// simulation's "added" handler and the simulators that change a picture
	// (tile damage stages, push blocks, pickups) go through it.
	struct TextureRef
	{
		// An empty name goes back to the definition's "File". So far only the
		// name is kept; loading the texture comes with the texture simulation.
		static void Load(TextureComponent& component, mapped_const_string_ref name)
		{
			if (name.empty() && component.definition)
				component.textureName = component.definition->file;
			else
				component.textureName = name;
		}
	};
}
