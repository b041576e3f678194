/*
 * Checks the name key that a speaker derives from its entity, and the creation, saving and
 * placement of a text. A speaker stores nothing and builds its key on demand through owner and
 * definition. A text takes its life time and colour from the definition when spawned, but its
 * record holds only the string and the time left, which must win over the definition after a
 * reload. Its rectangles come from the layout once there is one, otherwise from the owning entity.
 */
#include "Game/Entities/SpeakerComponent.h"
#include "Game/Entities/TextComponent.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "ComponentData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		fpRect Rect(float x, float y, float width, float height) { return {x, y, width, height}; }

		TEST(SpeakerComponentTest, TheNameKeyIsTheEntityTypeBehindCharacterWithItsCaseKept)
		{
			struct Case
			{
				const char* type;
				const char* key;
			};
			const Case cases[] = {
				{"Miner", "character_Miner"},
				{"old_miner", "character_old_miner"},
				{"", "character_"},
			};
			for (const Case& c : cases)
			{
				// The speaker reaches the name through plain pointers, owner and then definition,
				// so both objects are declared before it and outlive it.
				EntityDefinition type;
				type.name = InternString(c.type);
				Entity entity;
				entity.definition = &type;
				SpeakerComponent speaker;
				speaker.owner = &entity;
				EXPECT_EQ(speaker.GetNameKey(), c.key) << c.type;
				EXPECT_TRUE(DataOf(speaker, 1).empty());
			}
			EXPECT_EQ(SpeakerComponent().GetNameKey(), "character_") << "no owner";
		}

		using TextCreationTest = test::ComponentDataFixture;

		TEST_F(TextCreationTest, LifeTimeAndPremultipliedColourComeFromTheDefinition)
		{
			struct Case
			{
				const char* color;
				Color32 expected;
			};
			// Colour channels are multiplied by alpha, scaled to 255 and cut down, not rounded:
			// green 0.5 at alpha 0.5 is 0.25, or 63.75, and becomes 63. Results above 1 stop at
			// 255.
			const Case cases[] = {
				{"1 0.5 0 0.5", {127, 63, 0, 127}},
				{"2 0 0 1", {255, 0, 0, 255}},
				{"1 1 1 2", {255, 255, 255, 255}},
			};
			for (const Case& c : cases)
			{
				const std::string xml =
					std::string("<Entity><Text><LifeTime>2.5</LifeTime><Color>") + c.color + "</Color></Text></Entity>";
				const TextComponent& text = *Spawn(Define(xml.c_str())).GetComponentIfPresent<TextComponent>();
				EXPECT_EQ(text.timeLeft, 2.5f) << c.color;
				EXPECT_EQ(text.currentColor, c.expected) << c.color;
				EXPECT_EQ(text.textLayout, nullptr);
				EXPECT_EQ(text.transform, fpMatrix4::Identity());
			}
		}

		TEST(TextComponentDataTest, TextAndTimeLeftAreTheRecord)
		{
			TextComponent text;
			text.text = "+5";
			text.timeLeft = 0.75f;
			const Bytes data = DataOf(text, 2);
			// 02 00 stands ahead of the two characters 2B 35, and 0.75 follows as a little-endian
			// float, 00 00 40 3F. The save kind changes none of it.
			EXPECT_TRUE(test::SameBytes(data, Bytes{0x02, 0x00, 0x2B, 0x35, 0x00, 0x00, 0x40, 0x3F}));
			for (const uint8_t saveKind : {uint8_t{0}, uint8_t{1}})
				EXPECT_EQ(DataOf(text, saveKind), data) << int(saveKind);

			TextComponent restored;
			ASSERT_EQ(LoadInto(restored, data), "");
			EXPECT_EQ(restored.text, "+5");
			EXPECT_EQ(restored.timeLeft, 0.75f);
			EXPECT_EQ(LoadInto(restored, Bytes(data.begin(), data.end() - 1)), "Unexpected end of stream");
			// A cut inside the string fails on its size, 2 announced with one character left, and
			// so gives another message than a cut inside the float.
			EXPECT_EQ(LoadInto(restored, Bytes{0x02, 0x00, 0x2B}), "Invalid string size value") << "the text cut";
		}

		TEST_F(TextCreationTest, ARestoredTextShowsTheSavedTextWithTheSavedTime)
		{
			Entity& spawned = Spawn(Define("<Entity><Text><LifeTime>3</LifeTime></Text></Entity>"));
			TextComponent& text = *spawned.GetComponentIfPresent<TextComponent>();
			text.text = "+12 gold";
			text.timeLeft = 0.5f;
			for (const uint8_t saveKind : {uint8_t{0}, uint8_t{1}, uint8_t{2}})
			{
				// Each pass saves the same untouched original, so the save kinds cannot influence
				// one another. The entity is found again by its old id.
				const Reloaded reloaded = Reload(saveKind);
				ASSERT_EQ(reloaded.error, "");
				const TextComponent& restored = *reloaded.Get<TextComponent>(spawned.id);
				EXPECT_EQ(restored.text, "+12 gold") << int(saveKind);
				EXPECT_EQ(restored.timeLeft, 0.5f) << "not the definition's 3 s";
			}
		}

		TEST(TextComponentRectTest, ALayoutMovesWithTheTranslationAndWithoutOneTheEntityBoundsStand)
		{
			Entity entity;
			entity.position = {100.0f, 200.0f};
			entity.bounds = {-10.0f, -20.0f, 20.0f, 40.0f};
			TextComponent text;
			text.owner = &entity;
			// Without a layout both rectangles are the entity's bounds moved by its position: 100
			// - 10 = 90 and 200 - 20 = 180, with the size unchanged.
			EXPECT_EQ(text.GetRect(), Rect(90.0f, 180.0f, 20.0f, 40.0f));
			EXPECT_EQ(text.GetGlyphBounds(), Rect(90.0f, 180.0f, 20.0f, 40.0f));

			// A layout made by hand: no font and no drawing needed.
			text.textLayout = FontLayoutPtr(new FontLayout());
			text.textLayout->rect = {-50.0f, -10.0f, 100.0f, 20.0f};
			text.textLayout->bounds = {-30.0f, -8.0f, 60.0f, 16.0f};
			EXPECT_EQ(text.GetRect(), Rect(-50.0f, -10.0f, 100.0f, 20.0f)) << "the identity moves nothing";
			// Row 3 of the matrix holds the translation. The layout's rect moves to -50 + 300 =
			// 250 and -10 - 40 = -50, its glyph bounds to 270 and -48.
			text.transform.m[3][0] = 300.0f;
			text.transform.m[3][1] = -40.0f;
			EXPECT_EQ(text.GetRect(), Rect(250.0f, -50.0f, 100.0f, 20.0f));
			EXPECT_EQ(text.GetGlyphBounds(), Rect(270.0f, -48.0f, 60.0f, 16.0f));
			entity.position = {0.0f, 0.0f};
			EXPECT_EQ(text.GetRect(), Rect(250.0f, -50.0f, 100.0f, 20.0f)) << "the layout, not the entity";

			// The scratch record of a load has no owner.
			TextComponent scratch;
			// With neither a layout nor an owner there is nothing to measure, and the result must
			// be a zero rectangle, not a read through a null owner.
			EXPECT_TRUE(scratch.GetRect().IsZero());
			EXPECT_TRUE(scratch.GetGlyphBounds().IsZero());
		}
	}
}
