/*
 * Checks how a message definition is read from XML and how it combines with a template.
 * ReadMessage wraps the inner elements in a root and parses them over a start record, which is a
 * default one unless a test passes its own. Texts and Images then turn the lists of the result
 * into plain strings, so that whole lists can be compared at once. The second test feeds one
 * result back in as the template of the next.
 */
#include "Game/Definitions/ZevivavMessageDefinition.h"

#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The content is pasted in as it stands, so it must be well-formed XML. The start record
		// is not changed, which lets several reads use the same base.
		ZevivavMessageDefinition ReadMessage(const std::string& content, const ZevivavMessageDefinition& start = {})
		{
			return test::ParseDefinitionOver(start, "<ZevivavMessage Name=\"z\">" + content + "</ZevivavMessage>");
		}

		// Keeps the order of the list, so a comparison also checks the order in which the lines
		// are stored.
		std::vector<std::string> Texts(const ZevivavMessageDefinition& message)
		{
			std::vector<std::string> texts;
			for (const ZevivavMessageLine& line : message.messages)
				texts.push_back(line.text.ToStdString());
			return texts;
		}

		std::vector<std::string> Images(const ZevivavMessageDefinition& message)
		{
			std::vector<std::string> images;
			for (const mapped_const_string_ref& image : message.images)
				images.push_back(image.ToStdString());
			return images;
		}

		TEST(ZevivavMessageDefinition, ReadsTheBlinkingPhaseLinesAndFadeOut)
		{
			// The numbers run from 1 to 12 without repeats, so two swapped fields cannot cancel
			// out in the comparison below.
			const ZevivavMessageDefinition message = ReadMessage(
				"<BlinkDuration>1</BlinkDuration><BlinkFadeTime>2</BlinkFadeTime><BlinkSpeed Min=\"3\" Max=\"4\"/>"
				"<BlinkLimit Min=\"5\" Max=\"6\" Increase=\"7\"/><BlinkForceSwitchTime Start=\"8\" End=\"9\"/>"
				"<BlinkSeed>10</BlinkSeed><BlinkSound>blink</BlinkSound><MessageAmbientSound>hum</MessageAmbientSound>"
				"<MessageCharacterDisplaySound>tick</MessageCharacterDisplaySound>"
				"<Messages><Message Text=\"hello\" Delay=\"0.5\" DisplayTime=\"1.5\" Duration=\"3\""
				" CursorBlinkSpeed=\"0.25\"/><Message/></Messages>"
				"<FadeOut Delay=\"11\" Duration=\"12\"/><RemainBlack>true</RemainBlack>");
			// The order here follows the snippet and has to match the ascending list; a new field
			// needs its place in both.
			const std::vector<float> floats{message.blinkDuration, message.blinkFadeTime, message.blinkSpeedMin,
				message.blinkSpeedMax, message.blinkLimitMin, message.blinkLimitMax, message.blinkLimitIncrease,
				message.forcedSwitchStart, message.forcedSwitchEnd, message.blinkSeed, message.fadeOutDelay,
				message.fadeOutDuration};
			EXPECT_EQ(floats, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
			EXPECT_STREQ(message.blinkSound.c_str(), "blink");
			EXPECT_STREQ(message.ambientSound.c_str(), "hum");
			EXPECT_STREQ(message.characterSound.c_str(), "tick");
			EXPECT_TRUE(message.remainBlack);

			ASSERT_EQ(message.messages.size(), 2u);
			const ZevivavMessageLine& line = message.messages[0];
			EXPECT_STREQ(line.text.c_str(), "hello");
			EXPECT_FLOAT_EQ(line.delay, 0.5f);
			EXPECT_FLOAT_EQ(line.displayTime, 1.5f);
			EXPECT_FLOAT_EQ(line.duration, 3.0f);
			EXPECT_FLOAT_EQ(line.cursorBlinkSpeed, 0.25f);
			// A Message without attributes still makes a line, with empty text and zero times, so
			// the count stays at two.
			const ZevivavMessageLine& empty = message.messages[1];
			EXPECT_TRUE(empty.text.empty());
			EXPECT_EQ(empty.delay + empty.displayTime + empty.duration + empty.cursorBlinkSpeed, 0.0f);
		}

		TEST(ZevivavMessageDefinition, MessagesReplaceTheTemplatesAndImagesFollowTheInheritRule)
		{
			const ZevivavMessageDefinition base = ReadMessage(
				"<BlinkSpeed Min=\"3\"/><Messages><Message Text=\"a\"/></Messages><Images><Image>one</Image></Images>");

			// Only Max is given. The attributes of one element are inherited separately, so Min
			// stays 3 from the base while Max becomes 4.
			const ZevivavMessageDefinition kept = ReadMessage("<BlinkSpeed Max=\"4\"/>", base);
			EXPECT_EQ(Texts(kept), (std::vector<std::string>{"a"}));
			EXPECT_EQ(Images(kept), (std::vector<std::string>{"one"}));
			EXPECT_FLOAT_EQ(kept.blinkSpeedMin, 3.0f);
			EXPECT_FLOAT_EQ(kept.blinkSpeedMax, 4.0f);

			// A Messages element that is present but empty removes the inherited lines; only
			// leaving it out keeps them.
			EXPECT_TRUE(ReadMessage("<Messages/>", base).messages.empty());
			EXPECT_EQ(Texts(ReadMessage("<Messages><Message Text=\"b\"/></Messages>", base)),
				(std::vector<std::string>{"b"}));

			// Images behave differently from messages: they are added behind the inherited ones,
			// so "one" comes before "two", unless Inherit is false.
			EXPECT_EQ(Images(ReadMessage("<Images><Image>two</Image></Images>", base)),
				(std::vector<std::string>{"one", "two"}));
			EXPECT_EQ(Images(ReadMessage("<Images Inherit=\"false\"><Image>two</Image></Images>", base)),
				(std::vector<std::string>{"two"}));
		}
	}
}
