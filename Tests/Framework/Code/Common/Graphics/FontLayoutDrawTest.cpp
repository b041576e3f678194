/*
 * Checks how a finished text layout becomes draw calls, and how text is shrunk to fit or scanned
 * for its formats. Most tests build a layout from markup or by hand, draw it into a recording
 * batch and compare the colours, regions and matrices that come out. Drawing also reads two
 * globals, the pixel snap size and the running time, so the same layout can land elsewhere without
 * being laid out again. The last fixture adds a real texture handler, because inline images take
 * their size from a loaded texture.
 */
#include "Common/Graphics/FontLayout.h"

#include "TextLayoutFixture.h"
#include "TextureHandlerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		const fpRect Wide{0.0f, 0.0f, 1000.0f, 100.0f};

		class TextDrawTest : public TextLayoutTest
		{
		protected:
			// No texture handler is passed, so markup given to this helper must not contain
			// images.
			FontLayoutPtr Unwrapped(const std::string& text)
			{
				FontLayoutPtr layout;
				FontLayout::LayoutUnwrapped(nullptr, font_, layout, text, Wide, 8);
				return layout;
			}

			// The returned list belongs to the batch and is refilled by the next call. A test that
			// compares two draws must copy the list first, while one that reads it at once can
			// keep a reference.
			const std::deque<RecordingTextureBatch::Draw>& Draw(const FontLayout& layout, Color32 colour = Color32::White(),
				const fpMatrix4& transform = fpMatrix4::Identity())
			{
				batch_.Reset();
				batch_.Begin();
				FontLayout::Draw(layout, batch_, colour, transform);
				batch_.End();
				return batch_.Draws();
			}

			// Where a draw's quad origin lands.
			static fpVector2 At(const RecordingTextureBatch::Draw& draw)
			{
				// The matrix keeps its translation in the fourth row.
				return {draw.record.transform.m[3][0], draw.record.transform.m[3][1]};
			}

			// A layout of hand-placed entries over the test font.
			FontLayoutPtr Manual(std::vector<GlyphEntry> entries)
			{
				// No layout or alignment pass runs here, so the entries are drawn from the
				// positions the test gives them. The layout only points to the fixture's font and
				// must not outlive it.
				FontLayoutPtr layout(new FontLayout);
				layout->font = &font_;
				layout->entries = std::move(entries);
				return layout;
			}

			RecordingTextureBatch batch_;
		};

		TEST_F(TextDrawTest, VisibleCountChoosesTheLeadingEntries)
		{
			FontLayoutPtr layout = Unwrapped("abc");
			// A negative count shows all entries, and a count beyond the end is no error.
			const struct
			{
				std::int32_t visible;
				std::size_t drawn;
			} cases[] = {{0, 0}, {-1, 3}, {2, 2}, {3, 3}, {10, 3}};
			for (const auto& c : cases)
			{
				layout->visibleCount = c.visible;
				EXPECT_EQ(Draw(*layout).size(), c.drawn) << c.visible;
			}
			// The loop left the count at 10, so all three glyphs are drawn and index 1 is the b.
			const RecordingTextureBatch::Draw& b = Draw(*layout)[1];
			EXPECT_EQ(b.record.region, (fpRect{'b', 0, 8, 16})) << "the glyph's page rectangle";
			EXPECT_EQ(b.texture.physical, font_.page.physical);
			EXPECT_EQ(b.record.origin, fpVector2());
		}

		TEST_F(TextDrawTest, PixelSnappingRoundsDrawPositions)
		{
			GlyphEntry left;
			left.glyph = &font_.GetGlyph('a');
			left.x = 2.5f;
			GlyphEntry right = left;
			right.x = -2.5f;
			FontLayoutPtr layout = Manual({left, right});
			EXPECT_EQ(At(Draw(*layout)[0]).x, 2.5f);
			// The grid is applied while drawing and leaves the entries as they are, so the
			// no-align font below gets the unrounded 2.5 back.
			PixelSnapSize = 1.0f;
			EXPECT_EQ(At(Draw(*layout)[0]).x, 3.0f);
			EXPECT_EQ(At(Draw(*layout)[1]).x, -3.0f);
			font_.noAlign = true;
			EXPECT_EQ(At(Draw(*layout)[0]).x, 2.5f) << "fonts listed no-align are never snapped";
		}

		TEST_F(TextDrawTest, ScaleAndTransformMakeTheQuadMatrix)
		{
			FontLayoutPtr layout = Unwrapped("ab");
			layout->scale = 2.0f;
			// The translation is added after scaling and is not scaled itself: x is 100 + 2 * 10 =
			// 120, and y is 50 + 2 * 2 = 54.
			fpMatrix4 transform = fpMatrix4::Identity();
			transform.m[3][0] = 100.0f;
			transform.m[3][1] = 50.0f;
			const RecordingTextureBatch::Draw& b = Draw(*layout, Color32::White(), transform)[1];
			// b sits at 11 - 1 (the alignment offset) = 10 and 2 below the line
			// top, both times 2.
			EXPECT_EQ(At(b), (fpVector2{120.0f, 54.0f}));
			EXPECT_EQ(b.record.transform.m[0][0], 2.0f);
			EXPECT_EQ(b.record.transform.m[1][1], 2.0f);
		}

		TEST_F(TextDrawTest, FormatColoursTakeTheDrawAlpha)
		{
			// The four glyphs cover a format with a colour, a format without one, a plain colour
			// macro and no format at all. Only the alpha of the draw colour reaches glyphs that
			// bring their own colour, while the others take the whole draw colour.
			FontLayoutPtr layout = Unwrapped("{format red}a{format plain}b{format reset}{color 0,1,0,1}c{color reset}d");
			const Color32 halfWhite{128, 128, 128, 128};
			const auto& draws = Draw(*layout, halfWhite);
			ASSERT_EQ(draws.size(), 4u);
			EXPECT_EQ(draws[0].record.colour, (Color32{128, 0, 0, 128})) << "255 * 128 / 255, truncated";
			EXPECT_EQ(draws[1].record.colour, halfWhite) << "a format without a colour keeps the draw colour";
			EXPECT_EQ(draws[2].record.colour, (Color32{0, 128, 0, 128}));
			EXPECT_EQ(draws[3].record.colour, halfWhite);
			EXPECT_EQ(Draw(*layout, Color32::White())[0].record.colour, Color32::Red());
		}

		TEST_F(TextDrawTest, FadeIntroBrightensEachGlyphAsItAges)
		{
			FontLayoutPtr layout = Unwrapped("{format fade}ab{format reset}c");
			// Intro time grows only for visible entries, so c must still be at zero after this
			// advance.
			layout->visibleCount = 2;
			FontLayout::AdvanceIntro(*layout, 0.2f);
			EXPECT_EQ(layout->entries[1].introTime, 0.2f);
			EXPECT_EQ(layout->entries[2].introTime, 0.0f) << "not yet visible";
			layout->visibleCount = -1;
			// A copy, since the draws further down refill the batch's list. At 0.2 the fade gives
			// 127, half of 255 truncated, so a full fade takes 0.4.
			auto draws = Draw(*layout);
			EXPECT_EQ(draws[0].record.colour, (Color32{127, 127, 127, 127})) << "half way";
			EXPECT_EQ(draws[2].record.colour, Color32::White()) << "the layout's own intro is instant";

			// The layout's own intro applies to c, which has no format. Its intro time is still 0,
			// so it starts fully transparent.
			layout->introAnimation = FontLayoutIntroAnimation::Fade;
			EXPECT_EQ(Draw(*layout)[2].record.colour, (Color32{0, 0, 0, 0})) << "just shown";
			// The a now stands at 0.2 + 0.3 = 0.5, past the 0.4 of a fade, and stays at full
			// white. The c stands at 0.3, which gives 255 * 0.75 = 191.25, cut to 191.
			FontLayout::AdvanceIntro(*layout, 0.3f);
			draws = Draw(*layout);
			EXPECT_EQ(draws[0].record.colour, Color32::White()) << "past the fade duration";
			EXPECT_EQ(draws[2].record.colour, (Color32{191, 191, 191, 191}));
		}

		TEST_F(TextDrawTest, ShakingGlyphsMoveWithTheRunningTime)
		{
			FontLayoutPtr layout = Unwrapped("{format shaky}a{format reset}b");
			// Copied, because the draw after the time change would overwrite a reference.
			const auto before = Draw(*layout);
			const fpVector2 a0 = At(before[0]);
			const fpVector2 b0 = At(before[1]);
			RunningTime = 1.7f;
			const auto after = Draw(*layout);
			EXPECT_NE(At(after[0]), a0);
			EXPECT_EQ(At(after[1]), b0) << "glyphs without motion stay";
		}

		TEST_F(TextDrawTest, ImagesAndIndicatorsDrawCentred)
		{
			const Texture picture(MakeTestPhysicalTexture(2, {32.0f, 16.0f}));
			GlyphEntry image;
			image.texture = picture;
			image.x = 50.0f;
			image.y = 10.0f;
			// Both images carry the red format, but only the tintable one may show it; the other
			// stays white.
			image.format.active = true;
			image.format.colour = Color32::Red();
			GlyphEntry tinted = image;
			tinted.tintable = true;
			auto indicator = std::make_shared<RecordingIndicator>(fpRect{0, 0, 20, 10});
			GlyphEntry button;
			button.indicator = indicator;
			button.x = 80.0f;
			button.y = 10.0f;
			FontLayoutPtr layout = Manual({image, tinted, button});
			layout->scale = 0.5f;

			fpMatrix4 transform = fpMatrix4::Identity();
			transform.m[3][0] = 7.0f;
			const Color32 colour{200, 100, 50, 128};
			const auto& draws = Draw(*layout, colour, transform);
			// The indicator draws itself and adds nothing to the batch, so three entries give two
			// draws.
			ASSERT_EQ(draws.size(), 2u);
			EXPECT_EQ(draws[0].record.colour, (Color32{128, 128, 128, 128})) << "white times the draw alpha";
			EXPECT_EQ(draws[1].record.colour, (Color32{128, 0, 0, 128}));
			// The origin is half of the 32 by 16 region in unscaled pixels, which puts the
			// picture's centre on the entry's position. That position is scaled and then moved: 50
			// * 0.5 + 7 = 32 across and 10 * 0.5 = 5 down.
			EXPECT_EQ(draws[0].record.origin, (fpVector2{16.0f, 8.0f}));
			EXPECT_EQ(draws[0].record.region, picture.region);
			EXPECT_EQ(At(draws[0]), (fpVector2{7.0f + 25.0f, 5.0f}));
			EXPECT_EQ(indicator->position, (fpVector2{7.0f + 40.0f, 5.0f}));
			EXPECT_EQ(indicator->colour, (Color32{128, 128, 128, 128}));
			EXPECT_EQ(indicator->drawnScales, std::vector<float>{0.5f});
		}

		TEST_F(TextDrawTest, LayoutToFitShrinksUntilTheTextFits)
		{
			// One line 20 high and 70 wide at scale 1; each glyph needs 10. The
			// tries are 1, 0.8333, 0.6667 and 0.5; only the last has room for two
			// lines, never three.
			struct Case
			{
				std::string text;
				float scale;
				bool overflowed;
			};
			// Three attempts between 1 and 0.5 give steps of 0.1667. Eight glyphs need 80 and fit
			// at the second try, where the width is 70 / 0.8333 = 84. Ten need 100 and fit at the
			// third, where it is 105. At 0.5 the box is 40 high, so two lines fit and the three of
			// the last case overflow.
			const Case cases[] = {
				{std::string(7, 'a'), 1.0f, false},
				{std::string(8, 'a'), 0.8333333f, false},
				{std::string(10, 'a'), 0.6666667f, false},
				{"aaaaaaaaaaaaa\nb", 0.5f, false},
				{"a\nb\nc", 0.5f, true},
			};
			for (const Case& c : cases)
			{
				FontLayoutPtr layout;
				// The old content shows that a successful fit clears the error string.
				std::string error = "stale";
				FontLayout::LayoutToFit(
					{0, 0, 70, 20}, layout, 1.0f, 0.5f, 3, nullptr, font_, c.text, 8, 0, &error);
				EXPECT_FLOAT_EQ(layout->scale, c.scale) << c.text;
				EXPECT_EQ(layout->overflowed, c.overflowed) << c.text;
				EXPECT_FLOAT_EQ(layout->rect.width, 70.0f / c.scale) << "enlarged by 1 / scale";
				EXPECT_EQ(error, c.overflowed ? "Could not display full string" : "") << c.text;
			}
			FontLayoutPtr once;
			FontLayout::LayoutToFit({0, 0, 70, 20}, once, 1.0f, 0.5f, 0, nullptr, font_, "aaaaaaaaaa", 8, 0, nullptr);
			EXPECT_EQ(once->scale, 1.0f) << "no attempts: one try at the start scale";
			EXPECT_TRUE(once->overflowed);
		}

		TEST_F(TextDrawTest, CollectTextFormatsListsTheDefinedFormats)
		{
			struct Case
			{
				std::string text;
				std::vector<const char*> formats;
			};
			const Case cases[] = {
				{"{format red}a{format nope}{format reset}{format fade}", {"red", "fade"}},
				{"{format  red}{format red }", {}},  // names are not trimmed
				{"{format red}{format fade", {"red"}},
				{"{Format red}{formatred}", {}},
			};
			for (const Case& c : cases)
			{
				// The list starts with one format to show that found formats are appended and that
				// the return value counts only the new ones. Unknown names and macros without a
				// closing brace add nothing.
				std::vector<const TextFormatDefinition*> found{Format("plain")};
				EXPECT_EQ(CollectTextFormats(c.text.data(), c.text.size(), found), c.formats.size()) << c.text;
				std::vector<const TextFormatDefinition*> expected{Format("plain")};
				for (const char* name : c.formats)
					expected.push_back(Format(name));
				EXPECT_EQ(found, expected) << c.text;
			}
			std::vector<const TextFormatDefinition*> found;
			// The first macro is exactly 12 characters long, so the second lies outside the given
			// length.
			EXPECT_EQ(CollectTextFormats("{format red}{format fade}", 12, found), 1u) << "only the length given";
		}

		// Inline images need the texture handler, and so OpenGL.
		class TextImageTest : public TextureHandlerFixture
		{
		protected:
			// The rules and the picture are written before the handler starts, so they are in
			// place when the texture is loaded. The log is cleared last, so messages from this
			// preparation do not count in the tests.
			void SetUp() override
			{
				TextureHandlerFixture::SetUp();
				LoadLayoutDefinitions(definitions_);
				MakeLayoutTestFont(font_);
				WriteRules("<Rule Pattern=\"*\" />");
				WritePng("Textures/coin", 16, 8);
				TextureHandler& textures = Start();
				textures.LoadTexture("Textures/coin");
				log_.Sink().Clear();
			}

			TempFolder definitions_;
			Font font_;
		};

		TEST_F(TextImageTest, ImagesWrapOnlyWhereTheLayoutWraps)
		{
			TextureHandler* textures = handler_.get();
			FontLayoutPtr layout;
			FontLayout::LayoutUnwrapped(textures, font_, layout, "a{image coin}b", Wide, 8);
			ASSERT_EQ(layout->entries.size(), 3u);
			// A reference into the entries, so it has to be read before the next layout call
			// replaces them.
			const GlyphEntry& image = layout->entries[1];
			EXPECT_EQ(image.glyph, nullptr);
			EXPECT_EQ(image.texture.region.width, 16.0f);
			// Half a space after the glyph, centred on the line.
			EXPECT_EQ(image.x, 10.0f + 3.0f + 8.0f);
			EXPECT_EQ(image.y, 10.0f);
			// The pen stands at 10 + 3 + 16 = 29 after the image, and the glyph's own offset adds
			// 1.
			EXPECT_EQ(layout->entries[2].x, 30.0f);

			// Past the right edge: to the next line when wrapping, else it stays.
			FontLayout::LayoutCharacterWrapped(textures, font_, layout, "aaaa{image coin}", {0, 0, 50, 100}, false);
			// After four glyphs the image would end at 40 + 3 + 16 = 59, past 50. At the start of
			// a line it gets no gap, so its centre is at 8, and half a line below 20 gives 30.
			EXPECT_EQ(layout->entries[4].line, 1);
			EXPECT_EQ(layout->entries[4].x, 8.0f);
			EXPECT_EQ(layout->entries[4].y, 30.0f);
			FontLayout::LayoutUnwrapped(textures, font_, layout, "aaaa{image coin}", {0, 0, 50, 100}, 8);
			EXPECT_EQ(layout->entries[4].line, 0);

			// In word wrap the image's width counts in its word.
			FontLayout::Layout(textures, font_, layout, "aaaa {image coin}b", Wide, 8, 0, nullptr, nullptr);
			ASSERT_EQ(layout->entries.size(), 7u);
			// Four glyphs and a space take 46, and the space is an entry of its own, which makes
			// the image entry 5. The gap of 3 is added after the space too.
			EXPECT_EQ(layout->entries[5].x, 46.0f + 3.0f + 8.0f);
			EXPECT_EQ(layout->entries[6].x, 46.0f + 19.0f + 1.0f);
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());

			// Word wrap reports a missing item while measuring and again while placing.
			FontLayout::Layout(textures, font_, layout, "a {image nothing}", Wide, 8, 0, nullptr, nullptr);
			EXPECT_EQ(log_.CountContaining("Unknown textitem nothing in string."), 2u);
		}
	}
}
