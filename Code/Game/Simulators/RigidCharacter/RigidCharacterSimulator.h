#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	class GameWorld;
	class RigidCharacterComponent;
	class RigidCharacterComponentDefinition;
	class SimulatorCollection;
	class WeaponDefinition;

	// Animates the skeletal characters. Built with the collection and the world, which
	// it keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class RigidCharacterSimulator
	{
	public:
		RigidCharacterSimulator(SimulatorCollection& collection, GameWorld& world)
			: collection(collection), world(world)
		{}
		virtual ~RigidCharacterSimulator() = default;
		RigidCharacterSimulator(const RigidCharacterSimulator&) = delete;
		RigidCharacterSimulator& operator=(const RigidCharacterSimulator&) = delete;

		virtual void UpdateFrame(float /*frameTime*/, float /*interpolation*/) {}
		virtual void SetupCharacter(RigidCharacterComponent& /*target*/,
			const RigidCharacterComponentDefinition& /*definition*/, mapped_const_string_ref /*file*/)
		{}
		// Queues an animation request that changes only the playback speed of
		// the component's character.
		virtual void SetPlaybackSpeed(RigidCharacterComponent& /*target*/, float /*speed*/) {}
		// Shows the tool of the character that matches the held item, dressed
		// as the weapon says (null: the entity has no weapon of that name);
		// the hook's tool shows as fired while its projectile is out. So far
		// the character keeps no tool pictures: the request is only kept.
		virtual void ShowTool(RigidCharacterComponent& /*target*/, mapped_const_string_ref item,
			const WeaponDefinition* weapon, bool hookOut)
		{
			shownTool = item;
			shownToolWeapon = weapon;
			shownHookOut = hookOut;
		}

		// The last tool request.
		mapped_const_string_ref shownTool;
		const WeaponDefinition* shownToolWeapon = nullptr;
		bool shownHookOut = false;

		// Carrying: hangs a character of the name at the target's slot,
		// passing the attachment argument on, and plays an animation on the
		// character hung there, blended in over the time. So far the attached
		// character is a bare one of that name, and an animation plays only
		// when it has an animation player.
		virtual void AttachCharacter(RigidCharacterComponent& target, mapped_const_string_ref slot,
			mapped_const_string_ref character, mapped_const_string_ref attachment);
		virtual void PlayAttachedAnimation(RigidCharacterComponent& target, mapped_const_string_ref slot,
			mapped_const_string_ref animation, float transitionTime);
		// Where a bone of the entity's character stands in the world. So far
		// the transform is its translation; (0, 0) and an ERROR when the
		// entity has no rigid character or the character lacks the bone.
		virtual fpVector2 GetBoneTransform(EntityId entity, mapped_const_string_ref bone) const;
		// Poses a bone of the character by the transform (a 3 × 3 linear part
		// row by row, then the translation) until the override is cleared.
		// Nothing without a character.
		virtual void SetBoneOverride(RigidCharacterComponent& target, mapped_const_string_ref bone, const float (&transform)[12]);
		virtual void ClearBoneOverride(RigidCharacterComponent& target, mapped_const_string_ref bone);

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
