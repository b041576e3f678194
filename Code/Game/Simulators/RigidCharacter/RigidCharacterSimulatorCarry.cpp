#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"

#include "Common/Graphics/RigidCharacter.h"
#include "Game/Entities/RigidCharacterComponent.h"

#include <memory>

namespace vek
{
	void RigidCharacterSimulator::AttachCharacter(RigidCharacterComponent& target, mapped_const_string_ref slot,
		mapped_const_string_ref character, mapped_const_string_ref /*attachment*/)
	{
		if (!target.character)
			return;
		auto child = std::make_shared<RigidCharacter>();
		child->name = character.ToStdString();
		target.character->Attach(slot.ToStdString(), {}, std::move(child));
	}

	void RigidCharacterSimulator::PlayAttachedAnimation(RigidCharacterComponent& target, mapped_const_string_ref slot,
		mapped_const_string_ref animation, float transitionTime)
	{
		if (!target.character)
			return;
		const RigidCharacter::Attachment* hung = target.character->FindAttachment(slot.ToStdString());
		if (hung == nullptr || !hung->child || !hung->child->animation)
			return;
		CharacterAnimation::PlayParameters play;
		play.animation = animation;
		play.mode = CharacterAnimation::Loop;
		play.fadeInTime = transitionTime;
		hung->child->animation->Play(play);
	}
}
