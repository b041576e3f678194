/*
 * Checks when the animation input of a death component is replaced by the XML and when the earlier
 * value stays.
 */
#include "Game/Definitions/DeathCharacterComponentDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		TEST(DeathCharacterComponentDefinitionTest, AnimationInputIsTheChildsTextOrStays)
		{
			DeathCharacterComponentDefinition empty;
			DeathCharacterComponentDefinition fall;
			fall.animationInput = InternString("fall");
			// CDATA counts as text. A child with no text, even if it holds a comment, clears the
			// earlier "fall"; a missing child leaves it.
			const struct
			{
				const char* xml;
				// A reference, so empty and fall have to be declared before the table and outlive
				// it.
				const DeathCharacterComponentDefinition& over;
				const char* input;
			} cases[] = {
				{"<DeathCharacter><AnimationInput>die</AnimationInput></DeathCharacter>", empty, "die"},
				{"<DeathCharacter><AnimationInput><![CDATA[die_fire]]></AnimationInput></DeathCharacter>", fall,
					"die_fire"},
				{"<DeathCharacter><AnimationInput/></DeathCharacter>", fall, ""},
				{"<DeathCharacter><AnimationInput><!-- none --></AnimationInput></DeathCharacter>", fall, ""},
				{"<DeathCharacter/>", fall, "fall"},
				{"<DeathCharacter><Input>die</Input></DeathCharacter>", empty, ""},
			};
			test::LogCapture log;
			for (const auto& c : cases)
				EXPECT_EQ(test::ParseDefinitionOver(c.over, c.xml).animationInput, InternString(c.input)) << c.xml;
			EXPECT_TRUE(log.Lines().empty());
		}
	}
}
