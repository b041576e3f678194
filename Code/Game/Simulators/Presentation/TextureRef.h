#pragma once

#include "Common/Shared/StringPool.h"
#include "Common/Shared/StringRange.h"
#include "Desktop/Graphics/Texture.h"
#include "Game/Entities/TextureComponent.h"

#include <functional>

namespace vek
{
	// Changes the picture of an entity's texture component: the texture
	// simulation's "added" handler and the simulators that change a picture
	// (tile damage stages, push blocks, pickups) go through it.
	struct TextureRef
	{
		using LoadFunction = std::function<Texture(const_string_range name)>;

		// Loads a texture by name, loading it now when it is not yet: the
		// game's texture handler, installed at start-up and removed at
		// shutdown (any thread may load through it). Unset, nothing loads and
		// pictures stay empty.
		inline static LoadFunction LoadTexture;

		// Keeps the name (empty means the definition's "File") and loads the
		// picture it names; with neither name the picture is empty.
		static void Load(TextureComponent& component, mapped_const_string_ref name)
		{
			component.textureName = name;
			component.texture = Texture{};
			mapped_const_string_ref file = name;
			if (file.empty() && component.definition)
				file = component.definition->file;
			if (!file.empty() && LoadTexture)
				component.texture = LoadTexture(const_string_range(file.c_str()));
		}
	};
}
