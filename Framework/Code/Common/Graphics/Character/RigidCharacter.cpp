/*
 * Finds a character's bones, particle effects and attachments by linear scans over its vectors,
 * the first match winning. The pointers handed out point into those vectors, so adding or erasing
 * elements can invalidate them.
 */
#include "Common/Graphics/Character/RigidCharacter.h"

#include "Common/Shared/Log.h"

#include <algorithm>

namespace vek
{
	RigidCharacter::Bone* RigidCharacter::FindBone(std::string_view bone)
	{
		for (Bone& candidate : bones)
			if (candidate.name == bone)
				return &candidate;
		VEK_LOG_WARNING("Character " << name << " is missing bone " << bone);
		return nullptr;
	}

	bool RigidCharacter::FindBonePosition(std::string_view bone, fpVector2& position) const
	{
		for (const Bone& candidate : bones)
			if (candidate.name == bone)
			{
				position = candidate.position;
				return true;
			}
		// The caller's position is left untouched here and, unlike in FindBone, nothing is logged.
		return false;
	}

	RigidCharacter::Particle* RigidCharacter::FindParticle(std::string_view particle)
	{
		for (Particle& candidate : particles)
			if (candidate.name == particle)
				return &candidate;
		return nullptr;
	}

	void RigidCharacter::AttachSlot(std::string_view slot, std::shared_ptr<RigidCharacter> child)
	{
		for (Attachment& attachment : attachments)
			if (attachment.slot == slot)
			{
				// Replacing in place keeps one entry per slot; a null child still leaves an entry,
				// which FindAttachment then returns.
				attachment.child = std::move(child);
				return;
			}
		attachments.push_back({std::string(slot), std::move(child)});
	}

	void RigidCharacter::DetachSlot(std::string_view slot)
	{
		// Also gives up this character's share in the child.
		std::erase_if(attachments, [&](const Attachment& attachment) { return attachment.slot == slot; });
	}

	const RigidCharacter::Attachment* RigidCharacter::FindAttachment(std::string_view slot) const
	{
		for (const Attachment& attachment : attachments)
			if (attachment.slot == slot)
				return &attachment;
		return nullptr;
	}
}
