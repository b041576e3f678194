#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <vector>

namespace vek
{
	// The state machines an entity's animation runs and what its animations
	// may set off: footstep effects and quakes, audio cues, the attack effect
	// at a frame marker. Read from the "AnimationComponent" element inside an
	// entity definition; an absent field keeps what the template or the
	// defaults gave, except forceUpdateOnAnimationInput, which every read
	// starts false. It never throws; an attack marker without its locator or
	// weapon is logged as WARNING and kept.
	class AnimationComponentDefinition : public IDefinition
	{
	public:
		// The animation definitions, in document order. Any "Animation" child
		// replaces the whole inherited list.
		std::vector<mapped_const_string_ref> animations;
		// Setting or firing an animation input forces an update of the entity.
		bool forceUpdateOnAnimationInput = false;
		// Footsteps play the material's effects, in liquids too with
		// footstepEffectsInLiquids.
		bool enableFootstepEffects = false;
		bool footstepEffectsInLiquids = false;
		bool enableAudioCues = false;
		mapped_const_string_ref rightFootBone;
		mapped_const_string_ref leftFootBone;
		// The earthquake played per footstep.
		mapped_const_string_ref footstepQuake;
		// The frame marker at which the weapon's attack effect is played at
		// the locator.
		mapped_const_string_ref attackEffectFrameMarker;
		mapped_const_string_ref attackEffectLocator;
		mapped_const_string_ref attackEffectWeapon;

		void Parse(pugi::xml_node element) override;
	};
}
