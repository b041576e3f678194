/*
 * Hangs a child character on a slot of a component's character and starts animations on it.
 * AttachCharacter fills the slot, and both play calls look it up again by name, so they have an
 * effect only after an attachment under that slot name.
 */
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"

#include "Common/Graphics/RigidCharacter.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Medializers/RigidCharacterHandler.h"

#include <memory>

namespace vek
{
	void RigidCharacterSimulator::AttachCharacter(RigidCharacterComponent& target, mapped_const_string_ref slot,
		mapped_const_string_ref character, mapped_const_string_ref attachment)
	{
		if (!target.character)
			return;
		std::shared_ptr<RigidCharacter> child;
		if (handler_)
			child = handler_->CreateCharacter(character);
		else
		{
			// No asset cache to load from: the carry still holds, showing nothing.
			child = std::make_shared<RigidCharacter>();
			child->name = character;
		}
		// A null child, as when the handler returns none, attaches nothing.
		if (child)
			target.character->Attach(slot.c_str(), {}, std::move(child), attachment.c_str());
	}

	int32_t RigidCharacterSimulator::PlayAttachedAnimation(RigidCharacterComponent& target,
		mapped_const_string_ref slot, const CharacterAnimation::PlayParameters& parameters)
	{
		if (!target.character)
			return 0;
		const RigidCharacter::Attachment* hung = target.character->FindAttachment(slot.c_str());
		if (hung == nullptr || !hung->child || !hung->child->animation)
			return 0;
		// Returns 1 when one child got the request, and 0 when the character, slot, child or
		// animation is missing.
		hung->child->animation->Play(parameters);
		return 1;
	}

	// Builds a looping request and drops the count, so a missing attachment goes unnoticed.
	void RigidCharacterSimulator::PlayAttachedAnimation(RigidCharacterComponent& target, mapped_const_string_ref slot,
		mapped_const_string_ref animation, float transitionTime)
	{
		CharacterAnimation::PlayParameters play;
		play.animation = animation;
		play.mode = CharacterAnimation::Loop;
		play.fadeInTime = transitionTime;
		PlayAttachedAnimation(target, slot, play);
	}
}
