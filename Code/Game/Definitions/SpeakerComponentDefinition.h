#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	// A character that speaks: its talk animation, the states in which that
	// animation is not played, its speech bubble and speaking style. Read from
	// the "SpeakerComponent" element inside an entity definition; an absent
	// field keeps what the template or the defaults gave. It never throws.
	class SpeakerComponentDefinition : public IDefinition
	{
	public:
		mapped_const_string_ref talkAnimationName = InternString("Talk");
		mapped_const_string_ref talkAnimationBones;
		float talkAnimationBlendTimeIn = 0.15f;
		float talkAnimationBlendTimeOut = 0.15f;
		float talkAnimationExtraTime = 0.3f;
		bool talkAnimationIgnoreHiddenParts = false;
		// Added to the inherited ones unless "Inherit" reads false.
		Xml::NameSet prohibitedTalkAnimationStates;
		fpVector2 speechBubbleOffset;
		bool facePlayer = true;
		// Looked up by the talk interface, which reports a missing one.
		mapped_const_string_ref speakingStyle = InternString("default");

		void Parse(pugi::xml_node element) override;
	};
}
