/*
 * Parses Banner records and checks the defaults, how a record laid over another keeps what it does
 * not mention, and how the layer name is read.
 */
#include "Game/Definitions/BannerDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Layer = BannerDefinition::BannerLayer;

		// Wraps the content in a Banner element and parses it over start; without a start, the
		// class defaults lie underneath.
		BannerDefinition ReadBanner(const std::string& content, const BannerDefinition& start = {})
		{
			return test::ParseDefinitionOver(start, "<Banner Name=\"b\">" + content + "</Banner>");
		}

		TEST(BannerDefinition, IsUniqueAndAboveTheStatusDisplayUnlessTold)
		{
			const BannerDefinition plain = ReadBanner("<Channel>top</Channel><Life> 2.5</Life>");
			EXPECT_TRUE(plain.unique);
			EXPECT_EQ(plain.layer, Layer::AboveStatusUI);
			EXPECT_TRUE(plain.channel.Equals("top"));
			EXPECT_EQ(plain.life, 2.5f);

			// Only Unique is given, so the channel can come from nowhere but plain.
			const BannerDefinition shared = ReadBanner("<Unique>false</Unique>", plain);
			EXPECT_FALSE(shared.unique);
			EXPECT_TRUE(shared.channel.Equals("top"));
		}

		// An absent Layer keeps the default, AboveStatusUI. One that is present with an unknown or
		// empty name logs an error and gives BelowStatusUI instead, so the two cases must stay
		// apart.
		TEST(BannerDefinition, LayerIsOneOfItsNamesElseBelowTheStatusDisplay)
		{
			struct Case
			{
				const char* content;
				Layer layer;
				std::vector<std::string> problems;
			} cases[] = {
				{"<Layer>above_screen_fades</Layer>", Layer::AboveScreenFades, {}},
				{"<Layer>below_status_ui</Layer>", Layer::BelowStatusUI, {}},
				{"<Layer>top</Layer>", Layer::BelowStatusUI, {"ERROR: Failed to parse enum: top\n"}},
				{"<Layer/>", Layer::BelowStatusUI, {"ERROR: Failed to parse enum: \n"}},
				{"", Layer::AboveStatusUI, {}},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				EXPECT_EQ(ReadBanner(c.content).layer, c.layer) << c.content;
				EXPECT_EQ(log.Problems(), c.problems) << c.content;
			}
		}
	}
}
