#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// How the talk box looks and sounds for a speaker. The talk box starts from
	// the style "default"; GetDefault without one logs the table's ERROR and gives
	// the constructor's record. Each value is read only when its element (and
	// attribute) is there, so a template's values stay otherwise; nothing is
	// validated.
	class SpeakingStyleDefinition : public DefinitionBase_AutoDecl<SpeakingStyleDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;

		// "Background": the nine-piece frame of the box and the text's inset in it.
		mapped_const_string_ref backgroundFrame;
		fpRect backgroundInset;
		// "NameTag": its frame, inset and offsets from the box's top and bottom.
		mapped_const_string_ref nameTagFrame;
		fpRect nameTagInset;
		float nameTagOffsetTop = 0.0f;
		float nameTagOffsetBottom = 0.0f;
		// "Pointer": the arrow towards the speaker.
		mapped_const_string_ref pointerTexture;
		float pointerOffset = 0.0f;
		// "Voice": the sound cue of the speech and how fast it plays.
		mapped_const_string_ref voiceCue;
		float voiceSpeed = 1.0f;
		Color4 textColor{0.0f, 0.0f, 0.0f, 0.0f};
		Color4 nameColor{0.0f, 0.0f, 0.0f, 0.0f};
		Color4 readMoreColor{0.0f, 0.0f, 0.0f, 0.0f};
		float minimumTextWidth = 0.0f;
		float maximumTextWidth = 1000.0f;
	};

	// "Definitions/speaking_styles.xml", load group 3.
	template<>
	DefinitionTable<SpeakingStyleDefinition>& DefinitionTable<SpeakingStyleDefinition>::Instance();
}
