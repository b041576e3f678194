/*
 * Fills a speaker's record from its element. Every value is read with the member's current content
 * as the fallback, so the fields do not depend on each other's order.
 */
#include "Game/Definitions/SpeakerComponentDefinition.h"

#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void SpeakerComponentDefinition::Parse(pugi::xml_node element)
	{
		// Without "TalkAnimation" this is a null node, and the six reads below then hand back
		// their own fallbacks.
		const pugi::xml_node talk = element.child("TalkAnimation");
		talkAnimationName = Xml::GetAttributeInterned(talk, "Name", talkAnimationName);
		talkAnimationBones = Xml::GetAttributeInterned(talk, "Bones", talkAnimationBones);
		talkAnimationBlendTimeIn = Xml::GetAttributeFloat(talk, "BlendTimeIn", talkAnimationBlendTimeIn);
		talkAnimationBlendTimeOut = Xml::GetAttributeFloat(talk, "BlendTimeOut", talkAnimationBlendTimeOut);
		talkAnimationExtraTime = Xml::GetAttributeFloat(talk, "ExtraTime", talkAnimationExtraTime);
		talkAnimationIgnoreHiddenParts =
			Xml::GetAttributeBool(talk, "IgnoreHiddenParts", talkAnimationIgnoreHiddenParts);
		// Filled in place, unlike the values around it, so inherited states can stay in the set.
		Xml::ReadNameSet(element, "ProhibitedTalkAnimationStates", "State", prohibitedTalkAnimationStates);
		speechBubbleOffset = Xml::GetChildVector2(element, "SpeechBubbleOffset", speechBubbleOffset);
		ReadChildBool(element, "FacePlayer", facePlayer);
		ReadChildName(element, "SpeakingStyle", speakingStyle);
	}
}
