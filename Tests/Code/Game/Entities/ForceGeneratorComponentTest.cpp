#include "Game/Entities/ForceGeneratorComponent.h"

#include "ComponentData.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;
		using test::SameBytes;

		using ForceGeneratorComponentTest = test::ComponentDataFixture;

		// A generator at (0, 0) facing (1, 0), 240 wide and 600 long, pushing
		// (50, 50) with a linear falloff from its start, as a placed one gets
		// it; change what a case needs.
		struct Field
		{
			Field()
			{
				definition.force = {50.0f, 50.0f};
				definition.falloffCurve = MathTools::Linear;
				entity.position = {0.0f, 0.0f};
				entity.direction = {1.0f, 0.0f};
				generator.definition = &definition;
				generator.owner = &entity;
				generator.width = 240.0f;
				generator.falloffEnd = 600.0f;
			}
			Field(const Field&) = delete;
			Field& operator=(const Field&) = delete;

			ForceGeneratorComponentDefinition definition;
			Entity entity;
			ForceGeneratorComponent generator;
		};

		TEST_F(ForceGeneratorComponentTest, ForceFallsAlongTheFieldAndStopsAtItsEdges)
		{
			struct Case
			{
				fpVector2 point;
				bool doubleSided;
				fpVector2 force;
			};
			const Case cases[] = {
				{{300.0f, 0.0f}, false, {25.0f, 0.0f}},
				{{0.0f, 0.0f}, false, {50.0f, 0.0f}},
				// The lateral bounds are outside the field.
				{{300.0f, 120.0f}, false, {}},
				{{300.0f, -120.0f}, false, {}},
				{{300.0f, 119.0f}, false, {25.0f, 0.0f}},
				// At the end the curve gives 0; beyond it lies outside.
				{{600.0f, 0.0f}, false, {}},
				{{601.0f, 0.0f}, false, {}},
				{{601.0f, 0.0f}, true, {}},
				// Behind the generator only a double-sided field pushes.
				{{-10.0f, 0.0f}, false, {}},
				{{-10.0f, 0.0f}, true, {50.0f * (1.0f - 10.0f / 600.0f), 0.0f}},
			};
			for (const Case& c : cases)
			{
				Field field;
				field.definition.doubleSided = c.doubleSided;
				const fpVector2 force = field.generator.GetForce(c.point);
				EXPECT_NEAR(force.x, c.force.x, 1e-4f) << c.point << (c.doubleSided ? " double-sided" : "");
				EXPECT_NEAR(force.y, c.force.y, 1e-4f) << c.point << (c.doubleSided ? " double-sided" : "");
			}
		}

		TEST_F(ForceGeneratorComponentTest, CurveStrengthAndDirectionShapeTheForce)
		{
			Field zero;
			zero.definition.falloffCurve = MathTools::Zero;
			for (const float x : {0.0f, 300.0f, 599.0f})
				EXPECT_EQ(zero.generator.GetForce({x, 0.0f}), (fpVector2{})) << x;

			// Without a falloff length the force is full all over the field.
			Field flat;
			flat.generator.falloffStart = 600.0f;
			EXPECT_EQ(flat.generator.GetForce({599.0f, 0.0f}), (fpVector2{50.0f, 0.0f}));
			flat.generator.strength = 0.5f;
			EXPECT_EQ(flat.generator.GetForce({300.0f, 0.0f}), (fpVector2{25.0f, 0.0f}));

			// The force is scaled per axis: one along x does nothing downwards.
			Field down;
			down.definition.force = {50.0f, 0.0f};
			down.entity.direction = {0.0f, 1.0f};
			EXPECT_EQ(down.generator.GetForce({0.0f, 300.0f}), (fpVector2{}));
			down.definition.force = {0.0f, 50.0f};
			EXPECT_EQ(down.generator.GetForce({0.0f, 300.0f}), (fpVector2{0.0f, 25.0f}));

			// A fixed direction wins over the entity's, and any length of it will do.
			Field fixed;
			fixed.definition.fixedDirection = {0.0f, -3.0f};
			EXPECT_EQ(fixed.generator.GetForce({0.0f, -300.0f}), (fpVector2{0.0f, -25.0f}));
			EXPECT_EQ(fixed.generator.GetForce({300.0f, 0.0f}), (fpVector2{}));
		}

		TEST_F(ForceGeneratorComponentTest, BoundsHoldTheFieldAndItsBackwardReach)
		{
			Field field;
			EXPECT_EQ(field.generator.GetBounds(600.0f), (fpRect{0.0f, -120.0f, 600.0f, 240.0f}));
			field.definition.doubleSided = true;
			EXPECT_EQ(field.generator.GetBounds(600.0f), (fpRect{-600.0f, -120.0f, 1200.0f, 240.0f}));

			Field up;
			up.entity.position = {1000.0f, 500.0f};
			up.entity.direction = {0.0f, -1.0f};
			EXPECT_EQ(up.generator.GetBounds(600.0f), (fpRect{880.0f, -100.0f, 240.0f, 600.0f}));
		}

		TEST_F(ForceGeneratorComponentTest, FieldWithoutDirectionPushesNothingAndHasNoArea)
		{
			Field field;
			field.entity.position = {360.0f, 240.0f};
			field.entity.direction = {0.0f, 0.0f};
			field.definition.doubleSided = true;
			for (const fpVector2 point : {fpVector2{360.0f, 240.0f}, fpVector2{400.0f, 240.0f}})
			{
				const fpVector2 force = field.generator.GetForce(point);
				EXPECT_FALSE(std::isnan(force.x) || std::isnan(force.y)) << point;
				EXPECT_EQ(force, (fpVector2{})) << point;
			}
			EXPECT_EQ(field.generator.GetBounds(600.0f), (fpRect{360.0f, 240.0f, 0.0f, 0.0f}));
		}

		TEST_F(ForceGeneratorComponentTest, GeneratorMadeAtRunTimeWarnsOnEveryForceQuery)
		{
			test::LogCapture log;
			const EntityDefinition& kind =
				Define("<Entity><ForceGenerator><Force>50 50</Force><Width>2</Width></ForceGenerator></Entity>");
			const ForceGeneratorComponent& generator = *Spawn(kind).GetComponentIfPresent<ForceGeneratorComponent>();
			EXPECT_EQ(generator.falloffEnd, 0.0f);
			EXPECT_EQ(generator.width, 0.0f);
			for (int i = 0; i < 3; ++i)
				EXPECT_EQ(generator.GetForce({0.0f, 0.0f}), (fpVector2{}));
			EXPECT_EQ(log.CountContaining("WARNING: Force generator has zero length and will affect nothing"), 3u);
		}

		TEST_F(ForceGeneratorComponentTest, PlacementReadsLengthsInTilesWithTheEndAddedToTheStart)
		{
			const EntityDefinition& kind = Define(R"(<Entity><ForceGenerator>
				<Falloff StartDistance="1" Length="2"/><Width>1.5</Width></ForceGenerator></Entity>)");
			const ForceGeneratorComponent& defaults =
				*SpawnPlaced(kind, {}).GetComponentIfPresent<ForceGeneratorComponent>();
			EXPECT_EQ(defaults.falloffStart, 120.0f);
			EXPECT_EQ(defaults.falloffEnd, 360.0f);
			EXPECT_EQ(defaults.width, 180.0f);
			EXPECT_TRUE(defaults.on);

			PropertyMap properties;
			properties.Set("FalloffStartDistance", Variant(std::string("2")));
			properties.Set("FalloffEndDistance", Variant(3.0f));
			properties.Set("StartOn", Variant(std::string("false")));
			const ForceGeneratorComponent& placed =
				*SpawnPlaced(kind, properties).GetComponentIfPresent<ForceGeneratorComponent>();
			EXPECT_EQ(placed.falloffStart, 240.0f);
			EXPECT_EQ(placed.falloffEnd, 600.0f);
			EXPECT_EQ(placed.width, 180.0f);
			EXPECT_FALSE(placed.on);
			EXPECT_TRUE(placed.announceOffPending);
		}

		TEST_F(ForceGeneratorComponentTest, RecordIsEighteenBytesAtEverySaveKind)
		{
			Entity& entity = Spawn(Define("<Entity><ForceGenerator/></Entity>"));
			ForceGeneratorComponent& generator = *entity.GetComponentIfPresent<ForceGeneratorComponent>();
			Bytes fresh{0x01, 0x01, 0x00, 0x00, 0x80, 0x3F};
			fresh.resize(18, 0x00);
			EXPECT_TRUE(SameBytes(DataOf(generator), fresh));

			generator.on = false;
			generator.announceOffPending = false;
			generator.strength = 0.5f;
			generator.falloffStart = 120.0f;
			generator.falloffEnd = 360.0f;
			generator.width = -2.0f;
			const Bytes bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0xF0, 0x42, 0x00, 0x00, 0xB4, 0x43, 0x00,
				0x00, 0x00, 0xC0};
			for (const uint8_t saveKind : {0, 1, 2})
			{
				SCOPED_TRACE(int(saveKind));
				EXPECT_TRUE(SameBytes(DataOf(generator, saveKind), bytes));
				const Reloaded reloaded = Reload(saveKind);
				ASSERT_EQ(reloaded.error, "");
				const ForceGeneratorComponent& read = *reloaded.Get<ForceGeneratorComponent>(entity.id);
				EXPECT_FALSE(read.on);
				EXPECT_FALSE(read.announceOffPending);
				EXPECT_EQ(read.strength, 0.5f);
				EXPECT_EQ(read.falloffStart, 120.0f);
				EXPECT_EQ(read.falloffEnd, 360.0f);
				EXPECT_EQ(read.width, -2.0f);
			}

			ForceGeneratorComponent read;
			Bytes badFlag = fresh;
			badFlag[1] = 0x02;
			EXPECT_EQ(LoadInto(read, badFlag), "Invalid bool value");
			EXPECT_EQ(LoadInto(read, Bytes(fresh.begin(), fresh.begin() + 17)), "Unexpected end of stream");
		}
	}
}
