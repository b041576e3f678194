#pragma once

#include "Common/Graphics/CharacterAnimation.h"
#include "Common/Shared/Vector2.h"

#include <memory>

namespace vek
{
	// One rigid character placed in the world. So far it holds its scale and
	// its animation player; its bones, parts and drawing come with the rigid
	// characters.
	class RigidCharacter
	{
	public:
		// A negative x mirrors the character.
		fpVector2 scale{1.0f, 1.0f};
		// Null while the character has no player.
		std::shared_ptr<CharacterAnimation> animation;
	};
}
