/*
 * Runs small XML effects and two data files through the particle definition parser and checks the
 * fields that come out. Inline cases are put together as XML text and parsed into one definition,
 * while file cases go through ReadFile, which collects the top-level effects in a map by key. The
 * larger tests are tables: a row pairs an input with a check or an expected message, and a loop
 * parses the row and names it on failure. Tests for broken input parse the document directly,
 * because they need the thrown error.
 */
#include "Common/Graphics/ParticleDefinition.h"

#include "Framework/Code/Common/Graphics/ParticleTestSupport.h"
#include "Support/RecordingLogSink.h"
#include "VekPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::EffectXml;
		using test::Param;
		using test::ParseEffect;
		using ::testing::ElementsAre;

		// Turns a gradient into one text per stop so that a whole gradient can be compared in a
		// single ElementsAre. The position is cut, not rounded, to three characters: 0.5 becomes
		// "0.500000" and then "0.5", but 0.25 would show as "0.2". The channels follow in the
		// order r, g, b, a.
		std::vector<std::string> Colors(const ColorGradient& gradient)
		{
			std::vector<std::string> texts;
			for (const ColorStop& stop : gradient.stops)
				texts.push_back(std::to_string(stop.position).substr(0, 3) + " " + std::to_string(stop.color.r) + "," +
					std::to_string(stop.color.g) + "," + std::to_string(stop.color.b) + "," +
					std::to_string(stop.color.a));
			return texts;
		}

		// Loads a data file and returns its top-level effects by key. The parser asks the callback
		// for a record to fill, and the map creates a default one for a key it has not seen; a
		// repeated key would get the same record again. References into a std::map stay valid
		// while others are inserted, so a record handed out earlier is not moved.
		std::map<std::string, ParticleDefinition> ReadFile(const std::string& name)
		{
			pugi::xml_document document;
			const std::string path = (std::filesystem::path(VEK_TEST_DATA_DIR) / "Effects" / name).string();
			// EXPECT and not ASSERT, because a fatal assertion returns without a value and can't
			// be used in a function that returns one. A failed load is reported with its path and
			// the parse then goes on with what the document holds.
			EXPECT_TRUE(document.load_file(path.c_str())) << path;
			std::map<std::string, ParticleDefinition> records;
			ParticleParseContext context;
			ParseParticleEffects(document, context,
				[&](mapped_const_string_ref key) -> ParticleDefinition& { return records[key.ToStdString()]; });
			return records;
		}

		// One row per rule of the parameter reader. The checks are lambdas returning void, so an
		// ASSERT inside one ends that row and the loop still runs the others.
		TEST(ParticleDefinitionTest, ParametersReadWithTheirKindsAndDefaults)
		{
			struct Case
			{
				const char* what;
				std::string parameters;
				std::function<void(const ParticleDefinition&)> check;
			};
			const std::vector<Case> cases = {
				{"no parameters: every default", "",
					[](const ParticleDefinition& d) {
						EXPECT_EQ(d.textureName, "");
						EXPECT_EQ(d.qualityLevel, 0);
						EXPECT_FLOAT_EQ(d.textureAnchorX, 0.5f);
						EXPECT_EQ(d.textureCellsY, 1);
						// Without a BlendMode parameter the field is 1. The written numbers are
						// not the stored ones: the rows below show text 2 giving 0 and text 3
						// giving 2.
						EXPECT_EQ(d.blendMode, 1);
						EXPECT_FLOAT_EQ(d.emitterLife, 1.0f);
						EXPECT_FLOAT_EQ(d.emitterSpawnRate.value, 10.0f);
						EXPECT_FLOAT_EQ(d.emitterRange.value, 360.0f);
						EXPECT_FLOAT_EQ(d.emitterInitialSpeed.value, 50.0f);
						EXPECT_EQ(d.segmentCount, 1);
						EXPECT_FLOAT_EQ(d.segmentRange, 180.0f);
						EXPECT_FLOAT_EQ(d.turbulenceScale.value, 1.0f);
						EXPECT_FALSE(d.emitterSpawnRate.emitterCurve || d.emitterSpawnRate.particleCurve);
						// The default gradient depends on the blend mode. Stored mode 1 fades from
						// opaque white to zero in all four channels, mode 0 fades the alpha and
						// keeps white, and mode 2 starts with alpha 0 already.
						EXPECT_THAT(Colors(d.particleColor), ElementsAre("0.0 255,255,255,255", "1.0 0,0,0,0"));
						// The frame timeline has a curve by default, unlike the spawn rate above.
						// It rises linearly from 0 to 1, which runs through the texture cells once
						// in a particle's life. The ASSERT guards the dereferences that follow.
						ASSERT_TRUE(d.textureFrameTimeline.particleCurve);
						EXPECT_FLOAT_EQ(d.textureFrameTimeline.value, 1.0f);
						EXPECT_FLOAT_EQ(d.textureFrameTimeline.particleCurve->Evaluate(0.0f), 0.0f);
						EXPECT_FLOAT_EQ(d.textureFrameTimeline.particleCurve->Evaluate(0.5f), 0.5f);
						EXPECT_FLOAT_EQ(d.textureFrameTimeline.particleCurve->Evaluate(1.0f), 1.0f);
					}},
				{"a texture's extension is cut", Param("Texture", "smoke.png"),
					[](const ParticleDefinition& d) { EXPECT_EQ(d.textureName, "smoke"); }},
				{"a dot before the last slash stays", Param("Texture", "fx.v2/smoke"),
					[](const ParticleDefinition& d) { EXPECT_EQ(d.textureName, "fx.v2/smoke"); }},
				{"blend mode 2 keeps the fresh mode 0", Param("BlendMode", "2"),
					[](const ParticleDefinition& d) {
						EXPECT_EQ(d.blendMode, 0);
						EXPECT_THAT(Colors(d.particleColor), ElementsAre("0.0 255,255,255,255", "1.0 255,255,255,0"));
					}},
				{"blend mode 3 is additive", Param("BlendMode", "3"),
					[](const ParticleDefinition& d) {
						EXPECT_EQ(d.blendMode, 2);
						EXPECT_THAT(Colors(d.particleColor), ElementsAre("0.0 255,255,255,0", "1.0 0,0,0,0"));
					}},
				{"two plain curve keys", Param("EmitterSpawnRate", "5", Param("GraphEmitter", "0,0:a;1,1:b")),
					[](const ParticleDefinition& d) {
						ASSERT_TRUE(d.emitterSpawnRate.emitterCurve);
						const std::vector<CurveKey>& keys = d.emitterSpawnRate.emitterCurve->keys;
						// Semicolons separate keys and colons separate the fields of a key.
						// "0,0:a" has two fields, which makes a plain key of mode 0 with its
						// handles left at zero.
						ASSERT_EQ(keys.size(), 2u);
						EXPECT_EQ(keys[0].mode, 0);
						EXPECT_FLOAT_EQ(keys[1].x, 1.0f);
						EXPECT_FLOAT_EQ(keys[1].y, 1.0f);
						EXPECT_FLOAT_EQ(keys[1].inX, 0.0f);
					}},
				{"a key with handles",
					Param("ParticleScale", "2", Param("GraphParticle", "0,0:x:0.2,0:x:0.3,1:x")),
					[](const ParticleDefinition& d) {
						ASSERT_TRUE(d.scale.particleCurve);
						const std::vector<CurveKey>& keys = d.scale.particleCurve->keys;
						ASSERT_EQ(keys.size(), 1u);
						// Six fields make a key with handles, mode 1. Of "0,0:x:0.2,0:x:0.3,1:x"
						// the first field is the point, the third the incoming handle (0.2, 0) and
						// the fifth the outgoing one (0.3, 1).
						EXPECT_EQ(keys[0].mode, 1);
						EXPECT_FLOAT_EQ(keys[0].inX, 0.2f);
						EXPECT_FLOAT_EQ(keys[0].inY, 0.0f);
						EXPECT_FLOAT_EQ(keys[0].outX, 0.3f);
						EXPECT_FLOAT_EQ(keys[0].outY, 1.0f);
					}},
				{"three fields make no key and no curve", Param("ParticleScale", "2", Param("GraphParticle", "0,0:1:2")),
					[](const ParticleDefinition& d) { EXPECT_FALSE(d.scale.particleCurve); }},
				{"keys stay in the written order", Param("ParticleScale", "2", Param("GraphParticle", "1,1:x;0,0:x")),
					[](const ParticleDefinition& d) {
						ASSERT_TRUE(d.scale.particleCurve);
						// The keys are not sorted by x: the text starts with the point 1,1, so
						// that is key 0.
						EXPECT_FLOAT_EQ(d.scale.particleCurve->keys[0].x, 1.0f);
					}},
				{"colour keys as written without premultiplying",
					Param("BlendMode", "2") + Param("ParticleColor", "0:255,0,0,255;1:0,0,255,0"),
					[](const ParticleDefinition& d) {
						EXPECT_THAT(Colors(d.particleColor), ElementsAre("0.0 255,0,0,255", "1.0 0,0,255,0"));
					}},
				{"an empty colour text gives no keys", Param("ParticleColor", ""),
					[](const ParticleDefinition& d) { EXPECT_TRUE(d.particleColor.stops.empty()); }},
				{"the later of equal names counts", Param("EmitterLife", "2") + Param("EmitterLife", "3"),
					[](const ParticleDefinition& d) { EXPECT_FLOAT_EQ(d.emitterLife, 3.0f); }},
				{"an empty value reads 0 or false, not the default",
					Param("EmitterLife", "") + Param("TextureCellsX", "") + Param("EmitterInitialSpeed", "") +
						Param("SegmentRange", "") + Param("ParticleInfinite", "") + Param("EmitterCount", ""),
					[](const ParticleDefinition& d) {
						// These must differ from the defaults to prove anything: a missing
						// EmitterLife gives 1, a missing speed 50 and a missing segment range 180.
						// An empty count reads as unlimited, not as a count of nothing.
						EXPECT_EQ(d.emitterLife, 0.0f);
						EXPECT_EQ(d.textureCellsX, 0);
						EXPECT_EQ(d.emitterInitialSpeed.value, 0.0f);
						EXPECT_EQ(d.segmentRange, 0.0f);
						EXPECT_FALSE(d.particleInfinite);
						EXPECT_TRUE(d.emitterCount.IsUnlimited());
					}},
				{"spreads of animated and count parameters",
					Param("ParticleLife", "0.5", Param("Random", "0.1")) +
						Param("EmitterCount", "5", Param("Other", "9") + Param("Random", "2") + Param("Random", "4")),
					[](const ParticleDefinition& d) {
						EXPECT_FLOAT_EQ(d.particleLife.random, 0.1f);
						EXPECT_EQ(d.emitterCount.value, 5);
						// Among nested parameters the first Random counts, so 2 wins over the 4
						// behind it, and the unrelated name before it is skipped. This is the
						// reverse of the top level, where the later of equal names wins.
						EXPECT_EQ(d.emitterCount.random, 2);
					}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				c.check(ParseEffect(EffectXml("p", c.parameters)));
			}
		}

		// Parses a second effect over an existing record. BlendMode 3 stores mode 2; the number 7
		// maps to nothing, so the stored 2 has to survive instead of falling back to a default.
		TEST(ParticleDefinitionTest, AnUnmappedBlendModeKeepsTheEarlierModeWhenParsedOver)
		{
			ParticleDefinition additive = ParseEffect(EffectXml("p", Param("BlendMode", "3")));
			const ParticleDefinition over = ParseEffect(EffectXml("p", Param("BlendMode", "7")), additive);
			EXPECT_EQ(over.blendMode, 2);
		}

		TEST(ParticleDefinitionTest, TheWorkedExampleReadsAsWritten)
		{
			const std::map<std::string, ParticleDefinition> records = ReadFile("spark.pe");
			// Fatal, because at() below would throw on a missing key and hide the plain reason.
			ASSERT_EQ(records.count("spark"), 1u);
			const ParticleDefinition& spark = records.at("spark");
			EXPECT_EQ(spark.name, InternString("spark"));
			EXPECT_FALSE(spark.group);
			EXPECT_FLOAT_EQ(spark.emitterLife, 2.0f);
			EXPECT_FLOAT_EQ(spark.particleLife.value, 0.5f);
			EXPECT_FLOAT_EQ(spark.particleLife.random, 0.1f);
			ASSERT_TRUE(spark.scale.particleCurve);
			// The seeded generator is a temporary; it lives until the end of the full expression,
			// which is long enough for the call.
			EXPECT_FLOAT_EQ(spark.scale.Evaluate(0.0f, 0.25f, test::SeededRandom().Get()), 0.75f);
		}

		TEST(ParticleDefinitionTest, EveryTopLevelEffectOfAFileIsRead)
		{
			const std::map<std::string, ParticleDefinition> records = ReadFile("several.pe");
			// Exactly three records also shows that the child blaze_core was not filed as a record
			// of its own; it is found just in the children of blaze.
			ASSERT_EQ(records.size(), 3u);
			EXPECT_FLOAT_EQ(records.at("ember").emitterLife, 0.5f);
			EXPECT_FLOAT_EQ(records.at("ash").emitterLife, 1.5f);
			const ParticleDefinition& blaze = records.at("blaze");
			EXPECT_TRUE(blaze.group);
			ASSERT_EQ(blaze.children.size(), 1u);
			EXPECT_EQ(blaze.children[0].name, InternString("blaze_core"));
			EXPECT_FLOAT_EQ(blaze.children[0].emitterLife, 2.5f);
		}

		TEST(ParticleDefinitionTest, ANamelessChildKeepsTheEmptyNameInItsWarning)
		{
			test::LogCapture log;
			// Written out by hand so that the Name node is absent altogether. Infinite particles
			// are set without any loop parameter, so the default emitter loop is enough to raise
			// the warning.
			const std::string child = "<ParticleEffect><Declaration>x</Declaration><Parameters>" +
				Param("ParticleInfinite", "1") + "</Parameters></ParticleEffect>";
			const ParticleDefinition d = ParseEffect(EffectXml("parent", "", "<Children>" + child + "</Children>"));
			ASSERT_EQ(d.children.size(), 1u);
			EXPECT_TRUE(d.children[0].name.empty());
			// The two spaces after "definition" are intended: the empty name stands between them.
			EXPECT_THAT(log.Problems(),
				ElementsAre("WARNING: Particle definition  has looped emitters with infinite particles.\n"));
		}

		// A required node that is absent ends the parse with an exception whose text is the path
		// of node names from the root. The first document lacks both Declaration and a Value, and
		// the message names Declaration, so that is checked before the parameters.
		TEST(ParticleDefinitionTest, MissingRequiredNodesEndTheLoadWithTheirPath)
		{
			struct Case
			{
				std::string xml;
				std::string message;
			};
			const std::vector<Case> cases = {
				{"<ParticleEffect><Name>a</Name><Parameters><Parameter><Name>ParticleLife</Name></Parameter>"
				 "</Parameters></ParticleEffect>",
					"Missing node: /ParticleEffect/Declaration"},
				{EffectXml("a", "<Parameter><Name>ParticleLife</Name></Parameter>"),
					"Missing node: /ParticleEffect/Parameters/Parameter/Value"},
				{EffectXml("a", Param("ParticleLife", "1", "<Parameter><Name>GraphParticle</Name></Parameter>")),
					"Missing node: /ParticleEffect/Parameters/Parameter/Parameters/Parameter/Value"},
				{EffectXml("a", "<Parameter><Name>ParticleColor</Name></Parameter>"),
					"Missing node: /ParticleEffect/Parameters/Parameter/Value"},
			};
			for (const Case& c : cases)
			{
				pugi::xml_document document;
				ASSERT_TRUE(document.load_string(c.xml.c_str()));
				ParticleParseContext context;
				ParticleDefinition d;
				// Caught by hand instead of with EXPECT_THROW because the message is compared too.
				// Without the ADD_FAILURE a parse that succeeds would pass unnoticed.
				try
				{
					d.Parse(document.document_element(), context);
					ADD_FAILURE() << "no error for " << c.xml;
				}
				catch (const std::runtime_error& error)
				{
					EXPECT_EQ(error.what(), c.message);
				}
			}
		}

		TEST(ParticleDefinitionTest, NestingBeyondTheLimitEndsTheLoad)
		{
			std::string xml = EffectXml("leaf", "");
			// The loop includes the limit itself, so the leaf gets MaxNesting + 1 wrappers. With a
			// limit of 2, for instance, there would be three wrappers and the leaf, four levels in
			// all.
			for (int level = 0; level <= ParticleDefinition::MaxNesting; ++level)
				xml = EffectXml("n", "", "<Children>" + xml + "</Children>");
			pugi::xml_document document;
			ASSERT_TRUE(document.load_string(xml.c_str()));
			ParticleParseContext context;
			ParticleDefinition d;
			EXPECT_THROW(d.Parse(document.document_element(), context), std::runtime_error);
		}
	}
}
