/*
 * Fills a PropertyMap from XML children or by hand and reads the values back through typed
 * getters. A child element's name and text become one entry; values are held as text, and a getter
 * converts that text to the type asked for. A default therefore stands in for a missing name, not
 * for a text that is present but does not convert.
 */
#include "Common/Shared/Data/PropertyMap.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

namespace vek
{
	namespace
	{
		// The caller owns the document, because the returned node is only a handle into its tree.
		// EXPECT is used since ASSERT cannot leave a function that returns a value.
		pugi::xml_node LoadRoot(pugi::xml_document& document, const char* xml)
		{
			const pugi::xml_parse_result result = document.load_string(xml);
			EXPECT_TRUE(result) << result.description();
			return document.document_element();
		}
	}

	TEST(PropertyMap, LaterChildAndLaterElementOverrideEarlierValues)
	{
		pugi::xml_document document;
		const pugi::xml_node root = LoadRoot(document,
			"<Root>"
			"<Template><Speed>1</Speed><Name>base</Name><Size>3;4</Size></Template>"
			"<Record><Speed>2</Speed><Speed>3</Speed><Colour><![CDATA[1;0;0;1]]></Colour><Empty/></Record>"
			"</Root>");

		PropertyMap map;
		map.Parse(root.child("Template"));
		map.Parse(root.child("Record"));  // built on the template: adds and overrides, never clears

		// Speed, Name and Size come from the template, Colour and Empty from the record. Speed is
		// set three times, to 1, 2 and 3, but counts once.
		EXPECT_EQ(map.Size(), 5u);
		EXPECT_EQ(map.GetString("Speed"), "3");
		EXPECT_EQ(map.GetString("Name"), "base");
		EXPECT_EQ(map.GetVector2("Size", {}), (fpVector2{3, 4}));
		EXPECT_EQ(map.GetString("Colour"), "1;0;0;1");  // CDATA is text like any other
		ASSERT_NE(map.Find("Empty"), nullptr);
		EXPECT_EQ(map.Find("Empty")->GetType(), Variant::TypeString);  // every value is a text
		EXPECT_EQ(map.GetString("Empty", "default"), "");
		EXPECT_EQ(map.Find("speed"), nullptr);  // names are case-sensitive
	}

	TEST(PropertyMap, SetTextTellsANewNameFromAReplacedOne)
	{
		PropertyMap map;
		// Reserving is no limit: a third name is added below.
		map.Reserve(2);
		EXPECT_TRUE(map.SetText("Loot", "gold"));
		EXPECT_TRUE(map.SetText("Count", ""));
		EXPECT_TRUE(map.SetText("Cue", "a text longer than any short-string buffer"));
		// False means that the name was already there, not that the call failed; the new text is
		// stored.
		EXPECT_FALSE(map.SetText("Loot", "coal"));

		EXPECT_EQ(map.Size(), 3u);
		EXPECT_EQ(map.GetString("Loot"), "coal");
		EXPECT_EQ(map.GetString("Cue"), "a text longer than any short-string buffer");
		ASSERT_NE(map.Find("Count"), nullptr);
		EXPECT_EQ(map.Find("Count")->GetType(), Variant::TypeString);
		EXPECT_EQ(map.GetString("Count", "default"), "");
	}

	TEST(PropertyMap, GettersConvertTheTextOrGiveTheDefaultForAMissingName)
	{
		pugi::xml_document document;
		PropertyMap map;
		map.Parse(LoadRoot(document,
			"<Props><Pair>3;4</Pair><Single>5</Single><Word>abc</Word><Yes>yes</Yes><True>true</True>"
			"<Half>0.5</Half></Props>"));

		EXPECT_EQ(map.GetVector2("Pair", {9, 9}), (fpVector2{3, 4}));
		EXPECT_EQ(map.GetVector2("Single", {9, 9}), (fpVector2{5, 0}));  // the component read before the failure
		EXPECT_EQ(map.GetVector2("Missing", {9, 9}), (fpVector2{9, 9}));
		EXPECT_EQ(map.GetFloat("Half", 7.0f), 0.5f);
		EXPECT_EQ(map.GetFloat("Word", 7.0f), 0.0f);  // present but not a number
		EXPECT_EQ(map.GetFloat("Missing", 7.0f), 7.0f);
		EXPECT_TRUE(map.GetBool("True", false));
		// The text "yes" does not read as true, and as the name is present the default of true is
		// not used either.
		EXPECT_FALSE(map.GetBool("Yes", true));
		EXPECT_TRUE(map.GetBool("Missing", true));
		EXPECT_EQ(map.GetString("Missing", "fallback"), "fallback");
		EXPECT_EQ(map.GetString("Missing"), "");
		EXPECT_EQ(map.GetInternedString("Word", InternString("x")), InternString("abc"));
		EXPECT_EQ(map.GetInternedString("Missing", InternString("x")), InternString("x"));
	}
}
