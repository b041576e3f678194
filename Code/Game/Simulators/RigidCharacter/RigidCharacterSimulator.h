#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Graphics/CharacterAnimation.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Matrix34.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <memory>
#include <optional>
#include <vector>

namespace vek
{
	class GameWorld;
	class RigidCharacterComponent;
	class RigidCharacterComponentDefinition;
	class RigidCharacterHandler;
	class SimulatorCollection;
	class WeaponDefinition;

	// Gives every entity with a rigid-character component its skeletal
	// character and keeps it in step with the entity each drawn frame: the
	// interpolated place and facing, the pose, the locator effects, blinking
	// and the bounds the draw list culls with. Characters out of view are
	// not posed; when they come back they catch up by the whole time they
	// missed. Also answers where bones and locators stand, hides parts,
	// carries further characters and dresses the player by its upgrades.
	// Without an asset cache in the world (tests) no character is made.
	// The calls the game makes are virtual so that tests can record them.
	// Main thread only.
	class RigidCharacterSimulator
	{
	public:
		// Hears every new rigid-character component.
		RigidCharacterSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~RigidCharacterSimulator();
		RigidCharacterSimulator(const RigidCharacterSimulator&) = delete;
		RigidCharacterSimulator& operator=(const RigidCharacterSimulator&) = delete;

		// The per-frame pass: the clock advances by frameTime and every
		// character of the step's entities inside the view grown by 60 units
		// (or forced) is placed at the interpolation fraction and posed.
		virtual void UpdateFrame(float frameTime, float interpolation);
		// Makes the component's character from the file, scaled by the
		// definition, with its blink parts and its looping animation. A file
		// that does not load leaves the component without one.
		virtual void SetupCharacter(RigidCharacterComponent& target,
			const RigidCharacterComponentDefinition& definition, mapped_const_string_ref file);
		// Makes the character of a new component whose definition names a file.
		void OnComponentAdded(RigidCharacterComponent& component);

		// Changes only the playback speed of what the character's base layer
		// plays.
		virtual void SetPlaybackSpeed(RigidCharacterComponent& target, float speed);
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

		// Carrying: hangs a character made from the file at the root of the
		// target's character under the slot's name, drawn before the part
		// named by attachment (after all parts when it names none). Without an
		// asset cache the hung character is a bare one named after the file.
		virtual void AttachCharacter(RigidCharacterComponent& target, mapped_const_string_ref slot,
			mapped_const_string_ref character, mapped_const_string_ref attachment);
		// Loops the animation on the character hung at the slot, blended in
		// over the time; nothing without one or without its animation player.
		virtual void PlayAttachedAnimation(RigidCharacterComponent& target, mapped_const_string_ref slot,
			mapped_const_string_ref animation, float transitionTime);
		// The same with all the play parameters: what the player's Play does
		// (1), or 0 when nothing is hung there.
		int32_t PlayAttachedAnimation(RigidCharacterComponent& target, mapped_const_string_ref slot,
			const CharacterAnimation::PlayParameters& parameters);

		// The world transform of a bone of the entity's character; the
		// identity and an ERROR when the entity has no rigid character
		// component or its character lacks the bone.
		virtual fpMatrix34 GetBoneTransform(EntityId entity, mapped_const_string_ref bone) const;
		fpMatrix34 GetBoneTransform(const RigidCharacterComponent& component, mapped_const_string_ref bone) const;
		// Where the bone stands: the translation of its transform.
		fpVector2 GetBonePosition(EntityId entity, mapped_const_string_ref bone) const
		{
			const fpMatrix34 transform = GetBoneTransform(entity, bone);
			return {transform.t[0], transform.t[1]};
		}
		// The world transform of the first locator of that name: its own
		// transform, then its bone's. The identity and an ERROR otherwise.
		virtual fpMatrix34 GetLocatorTransform(EntityId entity, mapped_const_string_ref locator) const;
		// Poses a bone of the character by the transform (a 3 × 3 linear part
		// row by row, then the translation) until the override is cleared.
		// Nothing without a character.
		virtual void SetBoneOverride(RigidCharacterComponent& target, mapped_const_string_ref bone, const float (&transform)[12]);
		virtual void ClearBoneOverride(RigidCharacterComponent& target, mapped_const_string_ref bone);

		// Replaces the frame-label callback of the character's animation
		// player; nothing without a character.
		void SetAnimationEventCallback(RigidCharacterComponent& target, CharacterAnimation::LabelCallback callback);
		// The names' parts, or locators (whose effects then hide), stay
		// hidden whatever the animation says; replaces the earlier list. An
		// unknown name logs a WARNING and is skipped.
		void SetHiddenParts(RigidCharacterComponent& target, const std::vector<mapped_const_string_ref>& names);
		void ClearHiddenParts(RigidCharacterComponent& target);
		// Dresses the player's character by the profile's upgrades: part
		// textures of the tiers owned, and the hidden parts of the tiers (or of
		// tier zero for upgrades not owned) after the extra names and, on
		// request, the hookshot's parts.
		void ApplyUpgradeVisuals(RigidCharacterComponent& target,
			const std::optional<std::vector<mapped_const_string_ref>>& extra, bool addConstantsList);

		// 3 + 9u² seconds from one step of the global generator: 3 to 12
		// seconds, short intervals more likely.
		static float NextBlinkInterval();

		// Null when the world has no asset cache.
		RigidCharacterHandler* GetHandler() const { return handler_.get(); }
		double GetTime() const { return time_; }

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void UpdateCharacter(RigidCharacterComponent& component, float dt, double elapsed, float alpha);

		std::vector<EventConnection> connections_;
		std::unique_ptr<RigidCharacterHandler> handler_;
		double time_ = 0.0;
	};
}
