/*
 * Parses the settings of conveyors, force generators, push targets, teleports, ladders and ropes
 * from short XML strings and checks fields, defaults and messages. Records are read from nothing
 * or over an earlier record, which shows what a missing element keeps and what an empty or new one
 * clears or replaces. Where messages matter, a LogCapture is created before the parsing so that it
 * sees what the reader logs.
 */
#include "Game/Definitions/ConveyorComponentDefinition.h"
#include "Game/Definitions/ForceGeneratorComponentDefinition.h"
#include "Game/Definitions/LadderComponentDefinition.h"
#include "Game/Definitions/PushComponentDefinition.h"
#include "Game/Definitions/RopeComponentDefinition.h"
#include "Game/Definitions/TeleportComponentDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// An explicit 0 is turned into 1, while a missing element leaves the default of 0.5, so
		// the two don't give the same time. Other values, such as 0.25, are kept.
		TEST(ConveyorComponentDefinitionTest, StartStopTimeOfZeroBecomesOneSecond)
		{
			struct Case
			{
				const char* xml;
				float startStopTime;
			};
			const std::vector<Case> cases = {
				{"<Conveyor/>", 0.5f},
				{"<Conveyor><StartStopTime>0</StartStopTime></Conveyor>", 1.0f},
				{"<Conveyor><StartStopTime>0.25</StartStopTime></Conveyor>", 0.25f},
			};
			for (const Case& c : cases)
				EXPECT_EQ(test::ParseDefinition<ConveyorComponentDefinition>(c.xml).startStopTime, c.startStopTime)
					<< c.xml;
			const auto conveyor = test::ParseDefinition<ConveyorComponentDefinition>(
				"<Conveyor><ConveyedObjectsMask>actor</ConveyedObjectsMask><Throw>1</Throw></Conveyor>");
			EXPECT_EQ(conveyor.endPieceNormalSpeed, 100.0f);
			// Names in a mask become bits; actor alone gives the value 1.
			EXPECT_EQ(conveyor.conveyedObjectsMask, 1u);
			EXPECT_TRUE(conveyor.throwObjects);
		}

		TEST(ForceGeneratorComponentDefinitionTest, AffectedMaskAndFalloffCurve)
		{
			// Missing and empty differ for a mask: without the element it is 3, the actor and
			// block bits together, and an empty element sets it to 0.
			EXPECT_EQ(test::ParseDefinition<ForceGeneratorComponentDefinition>("<F/>").affectedMask, 3u);
			EXPECT_EQ(test::ParseDefinition<ForceGeneratorComponentDefinition>("<F><AffectedMask/></F>").affectedMask, 0u);

			struct Case
			{
				const char* xml;
				MathTools::InterpolationMethodEnum curve;
				const char* error;
			};
			// The curve stays Zero if Falloff is absent or has no Curve. Text that is given but
			// names no curve ends as Linear instead; "Cubic x" does so without a message, "Cubix"
			// with an error.
			const std::vector<Case> cases = {
				{"<F/>", MathTools::Zero, nullptr},
				{R"(<F><Falloff Length="4"/></F>)", MathTools::Zero, nullptr},
				{R"(<F><Falloff Curve="Cubic"/></F>)", MathTools::Cubic, nullptr},
				{R"(<F><Falloff Curve="Cubic x"/></F>)", MathTools::Linear, nullptr},
				{R"(<F><Falloff Curve="Cubix"/></F>)", MathTools::Linear, "ERROR: Failed to parse enum: Cubix"},
			};
			for (const Case& c : cases)
			{
				// A new capture for each case keeps one case's error out of the next one's check
				// for an empty log.
				test::LogCapture log;
				const auto force = test::ParseDefinition<ForceGeneratorComponentDefinition>(c.xml);
				EXPECT_EQ(force.falloffCurve, c.curve) << c.xml;
				if (c.error == nullptr)
					EXPECT_TRUE(log.Problems().empty()) << c.xml;
				else
					EXPECT_TRUE(log.Contains(c.error)) << c.xml;
			}
			// Pins the enum's numbers at compile time, so an entry inserted before either of these
			// stops the build here.
			static_assert(MathTools::Cubic == 3 && MathTools::Zero == 11);

			// Stored as written: the force component converts tiles where it uses them.
			const auto force = test::ParseDefinition<ForceGeneratorComponentDefinition>(
				R"(<F><Falloff StartDistance="1" Length="5"/><Width>2</Width><Force>0 -3</Force></F>)");
			EXPECT_EQ(force.falloffStartDistance, 1.0f);
			EXPECT_EQ(force.falloffLength, 5.0f);
			EXPECT_EQ(force.width, 2.0f);
			EXPECT_EQ(force.force, (fpVector2{0.0f, -3.0f}));
		}

		TEST(PushComponentDefinitionTest, TextureChangesSkipBadAndRepeatedHitCounts)
		{
			test::LogCapture log;
			// The first change for a hit count wins, so 2 stays cracked. The repeat and the hit
			// count of 0 are left out. A missing Texture only warns: the entry for 3 is still
			// stored, with an empty name.
			const auto push = test::ParseDefinition<PushComponentDefinition>(R"(<Push><TextureChanges>
				<TextureChange HitCount="2" Texture="cracked"/>
				<TextureChange HitCount="2" Texture="other"/>
				<TextureChange HitCount="0" Texture="never"/>
				<TextureChange HitCount="3"/>
				</TextureChanges></Push>)");
			const PushComponentDefinition::TextureChanges expected{
				{2, InternString("cracked")}, {3, mapped_const_string_ref()}};
			EXPECT_EQ(push.textureChanges, expected);
			EXPECT_EQ(log.CountContaining("WARNING: Duplicate TextureChange HitCount: 2\n"), 1u);
			EXPECT_EQ(log.CountContaining("WARNING: Invalid TextureChange HitCount: 0\n"), 1u);
			EXPECT_EQ(log.CountContaining("WARNING: Invalid TextureChange Texture: \n"), 1u);
			// One message for each of the three bad elements and nothing besides.
			EXPECT_EQ(log.Problems().size(), 3u);

			// Without a TextureChanges element the template's changes stay. With one they are
			// replaced as a whole and not merged by hit count, so below only 5 is left.
			EXPECT_EQ(test::ParseDefinitionOver(push, "<Push/>").textureChanges, expected);
			const auto replaced = test::ParseDefinitionOver(
				push, R"(<Push><TextureChanges><TextureChange HitCount="5" Texture="x"/></TextureChanges></Push>)");
			EXPECT_EQ(replaced.textureChanges, (PushComponentDefinition::TextureChanges{{5, InternString("x")}}));
		}

		TEST(MechanismComponentDefinitionsTest, TeleportMaskAndSmallRecords)
		{
			const auto teleport = test::ParseDefinition<TeleportComponentDefinition>(
				R"(<T><CollideWith>block</CollideWith><Range Min="1;2" Max="3;4"/></T>)");
			EXPECT_EQ(teleport.collideWith, 2u);
			EXPECT_EQ(teleport.rangeMin, (fpVector2{1.0f, 2.0f}));
			EXPECT_EQ(teleport.rangeMax, (fpVector2{3.0f, 4.0f}));
			// As with the force generator's mask, leaving the element out keeps the inherited 2,
			// and an empty element clears it to 0.
			EXPECT_EQ(test::ParseDefinitionOver(teleport, "<T/>").collideWith, 2u);
			EXPECT_EQ(test::ParseDefinitionOver(teleport, "<T><CollideWith/></T>").collideWith, 0u);

			EXPECT_EQ(test::ParseDefinition<LadderComponentDefinition>("<L><ClimbSound>creak</ClimbSound></L>").climbSound,
				InternString("creak"));
			const auto rope = test::ParseDefinition<RopeComponentDefinition>(
				"<R><Texture>rope</Texture><RenderingPriority>-2</RenderingPriority><TrimFrontLength>3</TrimFrontLength></R>");
			EXPECT_EQ(rope.texture, InternString("rope"));
			// Negative priorities are valid input and have to keep their sign.
			EXPECT_EQ(rope.renderingPriority, -2);
			EXPECT_EQ(rope.trimFrontLength, 3.0f);
		}
	}
}
