/*
 * Checks how the children of a damage block are read into DamageParameters. ParsedOver copies the
 * given values, parses one document over them and returns the result, so the tests can tell a
 * field that was set from one that kept its old value. The results are compared as a whole or, for
 * reduction and element, field by field.
 */
#include "Game/Definitions/DamageParametersParse.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The block of the document element read over start.
		DamageParameters ParsedOver(const DamageParameters& start, const char* xml)
		{
			pugi::xml_document document;
			// A malformed text fails the test here but does not stop it; the message shows the
			// XML.
			EXPECT_TRUE(document.load_string(xml)) << xml;
			DamageParameters damage = start;
			ParseDamageParameters(damage, document.document_element());
			return damage;
		}

		TEST(DamageParametersParseTest, BlockWithOnlyAnAmountKeepsEveryOtherDefault)
		{
			DamageParameters expected;
			expected.amount = 3.0f;
			EXPECT_EQ(ParsedOver({}, "<Damage><Amount>3</Amount></Damage>"), expected);
			EXPECT_EQ(expected.amountEasy, -1.0f);
			EXPECT_EQ(expected.knockbackMultiplier, 1.0f);

			// A missing block reads nothing.
			DamageParameters untouched(2.0f, 4.0f);
			// A default-constructed xml_node is pugixml's null node, which is also what looking up
			// a missing child returns.
			ParseDamageParameters(untouched, pugi::xml_node());
			EXPECT_EQ(untouched, DamageParameters(2.0f, 4.0f));
		}

		TEST(DamageParametersParseTest, EveryChildReadsIntoItsField)
		{
			const DamageParameters d = ParsedOver({}, R"(<Damage>
				<Amount>1.5</Amount><AmountEasy> 0.5</AmountEasy><Reduction>2</Reduction>
				<ResourceReduction>3</ResourceReduction><KnockbackMultiplier>2</KnockbackMultiplier>
				<KnockbackMultiplierTime>0.25</KnockbackMultiplierTime>
				<KnockbackMinDirection>1, -2</KnockbackMinDirection><KnockbackMaxDirection>3;4</KnockbackMaxDirection>
				<KnockbackTileCrushHardness>5</KnockbackTileCrushHardness><PercentAmount>0.1</PercentAmount>
				<FriendlyFireMultiplier>0.2</FriendlyFireMultiplier><NonPlayerMultiplier>0.3</NonPlayerMultiplier>
				<TotalHits>6</TotalHits><TileHardness>-7</TileHardness><DamageType>fire</DamageType>
				<DamageMaterialType>rock</DamageMaterialType><Element>fire|air</Element>
				<IgnoreSingleHit>1</IgnoreSingleHit><IgnoreInvulnerable>true</IgnoreInvulnerable><Poke>T</Poke>
				<MinorHit>1</MinorHit><InstaDestroyPush>1</InstaDestroyPush><OnlySingleHit>1</OnlySingleHit>
				<ResourceExploder>9</ResourceExploder><NoWaterPickup>9</NoWaterPickup><ReductionSet>0</ReductionSet>
				</Damage>)");
			DamageParameters e;
			e.amount = 1.5f;
			e.amountEasy = 0.5f;
			e.reduction = 2;
			// True although the block says 0 in ReductionSet: the flag follows from Reduction
			// having a text.
			e.reductionSet = true;
			e.resourceReduction = 3;
			e.knockbackMultiplier = 2.0f;
			e.knockbackMultiplierTime = 0.25f;
			// The two numbers may be parted by a comma with a blank or by a semicolon.
			e.knockbackMinDirection = {1.0f, -2.0f};
			e.knockbackMaxDirection = {3.0f, 4.0f};
			e.knockbackTileCrushHardness = 5;
			e.percentAmount = 0.1f;
			e.friendlyFireMultiplier = 0.2f;
			e.nonPlayerMultiplier = 0.3f;
			e.totalHits = 6;
			e.tileHardness = -7;
			e.damageType = InternString("fire");
			e.damageMaterialType = InternString("rock");
			e.element = 0x18;
			// The texts 1, true and T all read as true.
			e.ignoreSingleHit = e.ignoreInvulnerable = e.poke = e.minorHit = true;
			e.instaDestroyPush = e.onlySingleHit = true;
			// The upgrade values and the reduction flag have no XML of their own.
			EXPECT_EQ(d, e);
		}

		TEST(DamageParametersParseTest, ReductionAndElementTextsDecideWhetherTheyChangeAnything)
		{
			// Start values other than zero make "left alone" and "set to 0" look different in the
			// results.
			DamageParameters start;
			start.reduction = 4;
			start.element = 0x2;
			// An empty element changes nothing, but a text that is no number sets reduction to 0
			// and raises the flag. Element replaces the old mask and does not add to it: 0x2 is
			// gone after "fire|air", which gives 0x18. Names may be split by | or ; with blanks
			// around them, and the unknown name leaves 0 and logs an error.
			const struct
			{
				const char* xml;
				int32_t reduction;
				bool reductionSet;
				int32_t element;
				const char* problem;
			} cases[] = {
				{"<D><Reduction/></D>", 4, false, 0x2, nullptr},
				{"<D><Reduction>2</Reduction></D>", 2, true, 0x2, nullptr},
				{"<D><Reduction>x</Reduction></D>", 0, true, 0x2, nullptr},
				{"<D><Element/></D>", 4, false, 0x2, nullptr},
				{"<D><Element>fire|air</Element></D>", 4, false, 0x18, nullptr},
				{"<D><Element> water ; aether </Element></D>", 4, false, 0x24, nullptr},
				{"<D><Element>steam</Element></D>", 4, false, 0x0, "ERROR: Invalid ElementType: steam\n"},
			};
			for (const auto& c : cases)
			{
				test::LogCapture log;
				const DamageParameters d = ParsedOver(start, c.xml);
				EXPECT_EQ(d.reduction, c.reduction) << c.xml;
				EXPECT_EQ(d.reductionSet, c.reductionSet) << c.xml;
				EXPECT_EQ(d.element, c.element) << c.xml;
				EXPECT_EQ(log.Problems(),
					c.problem ? std::vector<std::string>{c.problem} : std::vector<std::string>{}) << c.xml;
			}

			// Reading never clears a set reduction flag.
			DamageParameters given;
			given.reductionSet = true;
			EXPECT_TRUE(ParsedOver(given, "<D><Reduction/></D>").reductionSet);
		}
	}
}
