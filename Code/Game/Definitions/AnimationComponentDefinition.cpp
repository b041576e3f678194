/*
 * Reads an entity's animation settings over whatever the record already holds, so that a
 * template's values show through where the element is silent. The list of machines is replaced as
 * a whole, and one flag is reset before it is read. The attack marker is checked last, on the
 * merged result.
 */
#include "Game/Definitions/AnimationComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void AnimationComponentDefinition::Parse(pugi::xml_node element)
	{
		// Tested before the clear, since an element with no such child must leave the inherited
		// list alone.
		if (element.child("Animation"))
		{
			animations.clear();
			for (const pugi::xml_node animation : element.children("Animation"))
				animations.push_back(InternString(animation.attribute("Name").value()));
		}
		// Whether an input forces an update belongs to the entity type that
		// says so, never to the types made from it.
		forceUpdateOnAnimationInput = false;
		ReadChildBool(element, "ForceUpdateOnAnimationInput", forceUpdateOnAnimationInput);
		ReadChildBool(element, "EnableFootstepEffects", enableFootstepEffects);
		footstepEffectsInLiquids =
			Xml::GetAttributeBool(element.child("EnableFootstepEffects"), "InLiquids", footstepEffectsInLiquids);
		ReadChildBool(element, "EnableAudioCues", enableAudioCues);
		ReadChildName(element, "RightFootBone", rightFootBone);
		ReadChildName(element, "LeftFootBone", leftFootBone);
		ReadChildName(element, "FootstepQuake", footstepQuake);
		ReadChildName(element, "AttackEffectFrameMarker", attackEffectFrameMarker);
		const pugi::xml_node marker = element.child("AttackEffectFrameMarker");
		attackEffectLocator = Xml::GetAttributeInterned(marker, "Locator", attackEffectLocator);
		attackEffectWeapon = Xml::GetAttributeInterned(marker, "Weapon", attackEffectWeapon);
		// Looks at the fields after merging, so a marker given here may rely on a locator and
		// weapon that came from the template.
		if (!attackEffectFrameMarker.empty() && (attackEffectLocator.empty() || attackEffectWeapon.empty()))
			VEK_LOG_WARNING("AttackEffectFrameMarker is set for animation, but missing either Locator or Weapon.");
	}
}
