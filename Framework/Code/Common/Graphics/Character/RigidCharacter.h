#pragma once

#include "Common/Graphics/Character/CharacterAnimation.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Vector2.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	// One rigid character placed in the world. So far it holds its scale, its
	// animation player, and what game code reads and sets of it: named bones
	// with an offset and their world position, named particle effects with a
	// colour, and characters carried at named slots. Its matrices, parts and
	// drawing come with the rigid characters.
	class RigidCharacter
	{
	public:
		struct Bone
		{
			std::string name;
			// Extra local offset game code gives the bone.
			fpVector2 offset;
			// World position after the last update.
			fpVector2 position;
		};

		struct Particle
		{
			std::string name;
			// Multiplied into the effect's particles.
			Color4 colour{1.0f, 1.0f, 1.0f, 1.0f};
		};

		struct Attachment
		{
			std::string slot;
			std::shared_ptr<RigidCharacter> child;
		};

		// The bone of that name; a missing one logs WARNING
		// "Character <name> is missing bone <bone>" and gives null.
		Bone* FindBone(std::string_view bone);
		// The bone's world position; false when the character has no such bone.
		bool FindBonePosition(std::string_view bone, fpVector2& position) const;
		// Null when the character has no effect of that name.
		Particle* FindParticle(std::string_view particle);
		// Carries the child at the slot, replacing what hung there.
		void AttachSlot(std::string_view slot, std::shared_ptr<RigidCharacter> child);
		// Removes the character carried at the slot; nothing when none is.
		void DetachSlot(std::string_view slot);
		// Null when nothing hangs at the slot.
		const Attachment* FindAttachment(std::string_view slot) const;

		// The definition's name, for messages.
		std::string name;
		// A negative x mirrors the character.
		fpVector2 scale{1.0f, 1.0f};
		// Null while the character has no player.
		std::shared_ptr<CharacterAnimation> animation;
		std::vector<Bone> bones;
		std::vector<Particle> particles;
		std::vector<Attachment> attachments;
	};
}
