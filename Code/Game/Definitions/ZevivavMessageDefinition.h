#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <vector>

namespace vek
{
	// One line of a zevivav message. Its characters start to appear after delay
	// and have all appeared after displayTime more; times are in seconds.
	struct ZevivavMessageLine
	{
		// Localisation key.
		mapped_const_string_ref text;
		float delay = 0.0f;
		float displayTime = 0.0f;
		float duration = 0.0f;
		// The period of the cursor's blink.
		float cursorBlinkSpeed = 0.0f;
	};

	// A scripted screen message in the Zevivav: a blinking phase, lines whose
	// characters appear one by one, a fade-out and a list of images. Each value
	// is read only when its element (and attribute) is there; nothing is
	// validated. Times are in seconds.
	class ZevivavMessageDefinition : public DefinitionBase_AutoDecl<ZevivavMessageDefinition>
	{
	public:
		// A "Messages" element replaces the lines, even with no "Message" in it;
		// "Images" appends unless it says Inherit="false".
		void Parse(pugi::xml_node element) override;

		float blinkDuration = 0.0f;
		float blinkFadeTime = 0.0f;
		float blinkSpeedMin = 0.0f;
		float blinkSpeedMax = 0.0f;
		float blinkLimitMin = 0.0f;
		float blinkLimitMax = 0.0f;
		float blinkLimitIncrease = 0.0f;
		float forcedSwitchStart = 0.0f;
		float forcedSwitchEnd = 0.0f;
		// Seeds the random generator of the blinking phase.
		float blinkSeed = 0.0f;
		mapped_const_string_ref blinkSound;
		mapped_const_string_ref ambientSound;
		// Played for each character that appears.
		mapped_const_string_ref characterSound;
		std::vector<ZevivavMessageLine> messages;
		float fadeOutDelay = 0.0f;
		float fadeOutDuration = 0.0f;
		bool remainBlack = false;
		std::vector<mapped_const_string_ref> images;
	};

	// "Definitions/zevivav_messages.xml", load group 3.
	template<>
	DefinitionTable<ZevivavMessageDefinition>& DefinitionTable<ZevivavMessageDefinition>::Instance();
}
