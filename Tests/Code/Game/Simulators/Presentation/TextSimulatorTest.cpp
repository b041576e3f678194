/*
 * Checks the life of floating texts: layout, placement, rising, fading, removal, and how new texts
 * keep clear of older ones. A text is spawned from a definition, laid out in a font and centred on
 * its entity; from then on updates run down its timer, and colour and height follow from that. The
 * fixture owns the font set and lends it to the game's system by pointer. Tests step all texts
 * with UpdateFrame, or a single one with UpdateText so that the others do not age with it.
 */
#include "Game/Simulators/Presentation/TextSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/FontFixture.h"
#include "Game/Definitions/TextComponentDefinition.h"
#include "Game/Entities/TextComponent.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Glyphs " " to "z", 10 by 20, advance 12, lines 24 apart.
		std::shared_ptr<Font> MakeTestFont()
		{
			auto font = std::make_shared<Font>();
			font->lineHeight = 24;
			font->fontHeight = 25.0f;
			for (uint32_t code = ' '; code <= 'z'; ++code)
				font->glyphs.push_back(test::TestGlyph(code));
			font->defaultGlyph = test::TestGlyph('?');
			return font;
		}

		// Alpha is scaled before the premultiplication, so red, green and blue shrink along with
		// it and factor 0 gives a fully transparent colour.
		Color32 Faded(const Color4& color, float factor)
		{
			Color4 c = color;
			c.a *= factor;
			return c.ToPremultipliedColor32();
		}

		class TextSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			TextSimulatorTest()
			{
				fonts_.AddFont("body_medium", MakeTestFont());
				fonts_.AddFont("title", MakeTestFont());
				game_.system.fonts = &fonts_;
			}
			// The fixture's own members, fonts_ among them, are destroyed before the base class
			// that holds game_, so the pointer is cleared first.
			~TextSimulatorTest() override { game_.system.fonts = nullptr; }

			// A text entity at the position, announced as one made now (or
			// restored, at spawn state 2).
			Entity& MakeEntity(const TextComponentDefinition& d, const fpVector2& position = {0.0f, 0.0f},
				const std::string& text = "AB", int32_t spawnState = 1)
			{
				auto record = std::make_shared<TextComponentDefinition>(d);
				// Whatever the lambda sets is in place before the text is laid out and placed, so
				// the first layout already uses this text, position and spawn state.
				return Spawn({{TextComponent::ComponentTypeIndex, record}}, {1.0f, 0.0f}, [&](Entity& e) {
					e.position = position;
					e.bounds = {-5.0f, -5.0f, 10.0f, 10.0f};
					e.spawnState = spawnState;
					e.GetComponentIfPresent<TextComponent>()->text = text;
				});
			}
			TextComponent& Make(const TextComponentDefinition& d, const fpVector2& position = {0.0f, 0.0f},
				const std::string& text = "AB", int32_t spawnState = 1)
			{
				// The lookup by id happens after the first placement. A text that removes itself
				// there cannot be made with this method, since there would be no component to
				// return; use MakeEntity for it.
				const EntityId id = MakeEntity(d, position, text, spawnState).id;
				TextComponent* component = Level().entitySystem.GetComponent<TextComponent>(id);
				EXPECT_NE(component, nullptr);
				return *component;
			}
			// Apart: a new text is not pushed above the others.
			static TextComponentDefinition Apart()
			{
				TextComponentDefinition d;
				d.unclump = false;
				return d;
			}

			TextSimulator& Texts() { return Collection().GetTextSimulator(); }
			static fpVector2 Corner(const TextComponent& c) { return {c.transform.m[3][0], c.transform.m[3][1]}; }
			bool Gone(EntityId id) { return Level().entitySystem.GetComponent<TextComponent>(id) == nullptr; }

			FontSet fonts_;
		};

		TEST_F(TextSimulatorTest, TextsAreCentredAndRiseAsTheyFade)
		{
			TextComponentDefinition d;
			d.offset = {10.0f, -20.0f};
			d.color = {1.0f, 0.5f, 0.0f, 1.0f};
			TextComponent& c = Make(d, {100.0f, 200.0f});
			ASSERT_TRUE(c.textLayout);
			const float w = c.textLayout->bounds.width;
			const float h = c.textLayout->bounds.height;
			EXPECT_GT(w, 0.0f);
			// Position plus offset, {110, 180}, is the middle of the text, while the transform
			// holds its corner, hence half the size is taken off.
			EXPECT_EQ(Corner(c), (fpVector2{110.0f - w * 0.5f, 180.0f - h * 0.5f}));
			EXPECT_EQ(c.currentColor, Faded(d.color, 1.0f));

			// The default life fades out along InvSmoothStep over its whole length.
			Texts().UpdateFrame(0.25f);
			// With t = 0.25 the factor is 1 - (3t² - 2t³) = 1 - 0.15625 = 0.84375. The text rises
			// 100 units a second and up is negative y, so a quarter second takes off 25.
			EXPECT_EQ(c.currentColor, Faded(d.color, 0.84375f));
			EXPECT_FLOAT_EQ(Corner(c).y, 180.0f - h * 0.5f - 25.0f);
			Texts().UpdateFrame(0.5f);
			EXPECT_EQ(c.currentColor, Faded(d.color, 0.15625f));
			EXPECT_FLOAT_EQ(Corner(c).y, 180.0f - h * 0.5f - 75.0f);
			// The id is saved before the last step, because the steps add up to the full life of 1
			// s and the component must not be touched after that.
			const EntityId id = c.GetEntityId();
			Texts().UpdateFrame(0.25f);
			EXPECT_TRUE(Gone(id)) << "removed when its life runs out";
		}

		TEST_F(TextSimulatorTest, FadeFractions)
		{
			struct Case
			{
				float fadeIn, fadeOut, progress, factor;
			};
			// The fade-out value is the point in the life where fading out starts, moved up to the
			// end of the fade-in if it lies before it: {0.5, 0.2} at 0.75 is (0.75 - 0.5) / (1 -
			// 0.5) = 0.5 of the way out. A fade-in above 1 counts as 1, so {2, 3} at 0.75 gives
			// 3t² - 2t³ = 0.84375.
			const std::vector<Case> cases = {
				{0.5f, 0.2f, 0.25f, 0.5f},      // fading in
				{0.5f, 0.2f, 0.75f, 0.5f},      // fading out begins where fading in ends
				{0.25f, 0.5f, 0.4f, 1.0f},      // held between
				{2.0f, 3.0f, 0.5f, 0.5f},       // both above 1: fading in all life long
				{2.0f, 3.0f, 0.75f, 0.84375f},
			};
			for (const Case& k : cases)
			{
				SCOPED_TRACE(testing::Message() << k.fadeIn << " " << k.fadeOut << " at " << k.progress);
				TextComponentDefinition d = Apart();
				d.lifeTime = 2.0f;
				d.fadeInFraction = k.fadeIn;
				d.fadeOutFraction = k.fadeOut;
				TextComponent& c = Make(d);
				// The life is 2 s, so a progress of 0.25 takes a step of 0.5 s.
				Texts().UpdateText(c, k.progress * 2.0f);
				EXPECT_EQ(c.currentColor, Faded(d.color, k.factor));
			}
		}

		TEST_F(TextSimulatorTest, LoopingStillAndSpentTexts)
		{
			TextComponentDefinition looping = Apart();
			looping.loop = true;
			TextComponent& loop = Make(looping);
			const fpVector2 start = Corner(loop);
			Texts().UpdateText(loop, 0.6f);
			EXPECT_FLOAT_EQ(Corner(loop).y, start.y - 60.0f);
			// Together the steps overshoot the 1 s life by 0.2 s. The excess is dropped: the timer
			// restarts at the full 1.0, not at 0.8.
			Texts().UpdateText(loop, 0.6f);
			EXPECT_FALSE(Gone(loop.GetEntityId()));
			EXPECT_FLOAT_EQ(loop.timeLeft, 1.0f);
			EXPECT_EQ(Corner(loop), start) << "the float starts over with the timer";

			TextComponentDefinition still = Apart();
			still.animate = false;
			still.color = {0.0f, 1.0f, 0.0f, 0.5f};
			TextComponent& fixed = Make(still);
			const fpVector2 placed = Corner(fixed);
			// Without animation the timer has no effect: 100 s neither remove, move nor fade the
			// text, which keeps the definition's own alpha.
			Texts().UpdateText(fixed, 100.0f);
			EXPECT_FALSE(Gone(fixed.GetEntityId()));
			EXPECT_EQ(fixed.currentColor, still.color.ToPremultipliedColor32());
			EXPECT_EQ(Corner(fixed), placed);

			// Spent before it is ever drawn: its first placement removes it.
			TextComponentDefinition spent = Apart();
			spent.lifeTime = 0.0f;
			Entity& spentEntity = MakeEntity(spent);
			EXPECT_TRUE(Gone(spentEntity.id));
			EXPECT_EQ(spentEntity.removalCause, 2);

			// A looping text without a life stays put instead of dividing by 0.
			TextComponentDefinition endless = Apart();
			endless.lifeTime = 0.0f;
			endless.loop = true;
			TextComponent& e = Make(endless);
			// The loop flag keeps the text in the world, but its factor is 0, so it exists without
			// being visible.
			Texts().UpdateText(e, 0.1f);
			EXPECT_FALSE(Gone(e.GetEntityId()));
			EXPECT_EQ(e.currentColor, Faded(endless.color, 0.0f));
			EXPECT_FALSE(std::isnan(Corner(e).y));
		}

		TEST_F(TextSimulatorTest, SetTextLaysOutAgainAtOnce)
		{
			TextComponentDefinition d;
			d.animate = false;
			TextComponent& c = Make(d, {0.0f, 0.0f}, "A");
			const float narrow = c.textLayout->bounds.width;
			// No update runs between this call and the checks, so SetText itself has to redo both
			// the layout and the transform.
			Texts().SetText(c, InternString("ABCDEF"));
			EXPECT_EQ(c.text, "ABCDEF");
			const float wide = c.textLayout->bounds.width;
			EXPECT_GT(wide, narrow);
			EXPECT_EQ(Corner(c).x, -wide * 0.5f) << "centred on the new width";
		}

		TEST_F(TextSimulatorTest, MissingFontWarnsOnceAndFallsBack)
		{
			test::LogCapture log;
			TextComponentDefinition d = Apart();
			d.font = "nope";
			TextComponent& first = Make(d);
			// A second text asks for the same missing font; the log must still hold a single
			// warning.
			Make(d);
			ASSERT_TRUE(first.textLayout) << "laid out in the fallback font";
			EXPECT_EQ(first.textLayout->font, fonts_.GetFont("body_medium"));
			EXPECT_EQ(log.CountContaining("nope"), 1u);

			// With no fallback either: no layout, the entity's bounds stand in.
			FontSet bare;
			bare.AddFont("title", MakeTestFont());
			game_.system.fonts = &bare;
			TextComponent& lost = Make(d, {50.0f, 60.0f});
			EXPECT_FALSE(lost.textLayout);
			// The entity's bounds start at {-5, -5} from its position: {50, 60} becomes {45, 55}.
			EXPECT_EQ(lost.GetGlyphBounds(), (fpRect{45.0f, 55.0f, 10.0f, 10.0f}));
			// The set called bare is a local, so the system has to point at fonts_ again before it
			// goes out of scope.
			game_.system.fonts = &fonts_;
		}

		TEST_F(TextSimulatorTest, NewTextsAreUnclumpedUpwards)
		{
			TextComponentDefinition fixed;
			fixed.animate = false;
			fixed.unclump = false;
			TextComponentDefinition pushed = fixed;
			pushed.unclump = true;

			TextComponent& low = Make(fixed, {0.0f, 0.0f});
			const fpRect lowBounds = low.GetGlyphBounds();
			const float h = lowBounds.height;
			// Two units clear of a text placed on the low one: touched only once
			// the new one has moved above the low one.
			TextComponent& high = Make(fixed, {0.0f, -6.0f - h});
			const fpRect highBounds = high.GetGlyphBounds();
			ASSERT_LT(highBounds.y + highBounds.height, lowBounds.y - 4.0f) << "clear of a text placed on the low one";

			TextComponent& added = Make(pushed, {0.0f, 0.0f});
			const fpRect moved = added.GetGlyphBounds();
			EXPECT_FLOAT_EQ(moved.y + moved.height + 4.0f, highBounds.y) << "above both, with the margin";
			// From the low text's top upwards come the gap of 6, the height h of the high text,
			// the margin of 4 and the new text's own h, so the entity ends at y = -(2h + 10).
			EXPECT_FLOAT_EQ(added.owner->position.y, moved.y - lowBounds.y) << "the entity moved by the same shift";
			EXPECT_EQ(moved.x, lowBounds.x);

			// Placed again from its entity, it stays where the push left it.
			Texts().UpdateText(added, 0.0f);
			EXPECT_EQ(added.GetGlyphBounds(), moved);

			TextComponent& restored = Make(pushed, {0.0f, 0.0f}, "AB", 2);
			EXPECT_EQ(restored.GetGlyphBounds(), lowBounds) << "a restored text never moves";
			TextComponent& unpushed = Make(fixed, {0.0f, 0.0f});
			EXPECT_EQ(unpushed.GetGlyphBounds(), lowBounds);
		}
	}
}
