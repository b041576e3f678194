/*
 * Checks how marked-up text is turned into placed glyphs, images and indicators, and what is
 * logged when a macro cannot be used. The layout functions fill a layout with entries that hold a
 * position, a format and a line, and Align then adds offsets to fit those lines into a rectangle.
 * Expected positions are worked out from the test font: an advance of 10, a glyph box 8 by 16 at
 * offset (1, 2), a space of 6 and a line height of 20. Tests that check the log clear it between
 * cases, because messages pile up.
 */
#include "Common/Graphics/FontLayout.h"

#include "TextLayoutFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		const fpRect Wide{0.0f, 0.0f, 1000.0f, 100.0f};

		TEST_F(TextLayoutTest, MarkupPlacesWhatItSaysAndLogsWhatItCannot)
		{
			struct Case
			{
				const char* text;
				const char* placed;
				const char* logged;  // the one problem line, or null for none
			};
			// A doubled brace gives one brace, and a lone brace at the end is kept as text. A
			// macro that is never closed loses its brace, and the rest is placed as plain text.
			// Macro names may have spaces around them but are case-sensitive. The coin is a known
			// text item that fails only because no texture handler is passed. Without wrapping, a
			// newline starts no new line and is placed as a question mark.
			const Case cases[] = {
				{"a{{b", "a{b", nullptr},
				{"ab{", "ab{", nullptr},
				{"a{var x}b{  var }c", "abc", nullptr},
				{"a{format nope}b", "ab", "ERROR: Invalid TextFormat nope"},
				{"a{Format red}b", "ab", "WARNING: Unknown macro: Format"},
				{"a{bogus x}b", "ab", "WARNING: Unknown macro: bogus"},
				{"a{format red", "aformat red", "WARNING: Invalid macro in string, end not found."},
				{"a{image nothing}b", "ab", "WARNING: Unknown textitem nothing in string."},
				{"a{image coin}b", "ab", "WARNING: Unknown texture coin in string."},
				{"a{indicator A}b", "ab", "ERROR: No create indicator function set"},
				{"a\nb", "a?b", nullptr},
			};
			for (const Case& c : cases)
			{
				// Each case expects exactly its own message, so the previous one must be gone.
				log_.Sink().Clear();
				FontLayoutPtr layout;
				FontLayout::LayoutUnwrapped(nullptr, font_, layout, c.text, Wide, 8);
				EXPECT_EQ(Placed(*layout), c.placed) << c.text;
				if (c.logged)
					EXPECT_EQ(log_.Problems(), std::vector<std::string>{std::string(c.logged) + "\n"}) << c.text;
				else
					EXPECT_TRUE(log_.Problems().empty()) << c.text << ::testing::PrintToString(log_.Problems());
			}
		}

		TEST_F(TextLayoutTest, FormatAndColourMacrosChangeTheState)
		{
			InstallHooks();
			FontLayoutPtr layout;
			FontLayout::LayoutUnwrapped(nullptr, font_, layout, "{format red}a{format nope}b", Wide, 8);
			EXPECT_EQ(layout->entries[1].format.definition, Format("red")) << "an unknown format keeps the state";

			FontLayout::LayoutUnwrapped(nullptr, font_, layout,
				"a{format red}b{color 0,1,0,0.5}c{color reset}d{format reset}e{color 1,1,1,1}f{color reset}g{format "
				"big}h",
				Wide, 8);
			// The glyphs a to h each show the state left by the macros before them, so the index
			// tells which macro is tested.
			const std::vector<GlyphEntry>& e = layout->entries;
			ASSERT_EQ(Placed(*layout), "abcdefgh");
			EXPECT_FALSE(e[0].format.active);
			EXPECT_TRUE(e[1].format.active);
			EXPECT_EQ(e[1].format.definition, Format("red"));
			EXPECT_EQ(e[1].format.colour, (Color32{255, 0, 0, 255}));
			// Green is 1 * 0.5 * 255 = 127.5, cut to 127, the same value as the alpha.
			EXPECT_EQ(e[2].format.colour, (Color32{0, 127, 0, 127})) << "colours are premultiplied";
			EXPECT_EQ(e[3].format.colour, (Color32{255, 0, 0, 255})) << "a reset inside a format restores its colour";
			EXPECT_TRUE(e[3].format.active);
			EXPECT_FALSE(e[4].format.active);
			EXPECT_EQ(e[4].format.definition, nullptr);
			EXPECT_TRUE(e[5].format.active);
			EXPECT_FALSE(e[6].format.active) << "a reset without a format switches the colour off";
			EXPECT_EQ(e[7].format.font, &big_);
			EXPECT_EQ(e[7].glyph, &big_.GetGlyph('h'));
		}

		// The pen drops the fraction of each scaled advance, while the glyph's offset keeps its
		// own: 1 * 1.25 is added to pens of 0, 12 and 24. Adding up the unrounded advances would
		// put the third glyph at 26.25.
		TEST_F(TextLayoutTest, GlyphsAdvanceByWholePixels)
		{
			FontLayoutPtr layout;
			FontLayout::LayoutUnwrapped(nullptr, font_, layout, "{format wide}aaa", Wide, 8);
			ASSERT_EQ(layout->entries.size(), 3u);
			// Each advance of 12.5 moves the integer pen by 12.
			EXPECT_EQ(layout->entries[0].x, 1.25f);
			EXPECT_EQ(layout->entries[1].x, 13.25f);
			EXPECT_EQ(layout->entries[2].x, 25.25f);
			// Centred on the base font's height: 2 * 1.25 + (18 - 22.5) / 2.
			EXPECT_EQ(layout->entries[0].y, 0.25f);
			EXPECT_EQ(layout->entries[0].scale, 1.25f);
		}

		TEST_F(TextLayoutTest, KerningAndMeasuring)
		{
			// The previous code goes into the upper 16 bits and the next one into the lower 16.
			// With no previous glyph, -1 leaves FFFF on top, and a code above 16 bits loses its
			// high part: 0x12345 becomes 2345.
			EXPECT_EQ(FontKerningKey(static_cast<std::uint32_t>(-1), 'A'), 0xFFFF0041u);
			EXPECT_EQ(FontKerningKey(0x12345, 0x10041), 0x23450041u) << "the second code keeps 16 bits";

			// The call reads the previous code for kerning and then stores the current one, so
			// successive calls can share the variable. Here the kerning is scaled with the
			// advance: (10 - 2) * 1.5 = 12.
			std::int32_t previous = 'A';
			EXPECT_EQ(FontLayout::GlyphAdvance(font_, 'V', 1.5f, previous), 12.0f);
			EXPECT_EQ(previous, 'V');
			EXPECT_EQ(FontLayout::GlyphAdvance(font_, 0xA0, 1.0f, previous), 6.0f);
			EXPECT_EQ(previous, ' ') << "a no-break space counts as a space";

			struct Case
			{
				const char* text;
				std::int32_t width;
			};
			const Case cases[] = {
				{"", 0},
				{"a", 10},       // the advance passes the glyph's right edge (9)
				{"AV", 18},      // kerned: 10 + 8
				{" ", 6},
				{"\xC2\xA0", 6},
				{"ab\xFF" "cd", 20},  // cut at the invalid byte
				{"{b}", 30},     // no markup here
			};
			for (const Case& c : cases)
				EXPECT_EQ(MeasureText(c.text, font_), c.width) << c.text;

			FontLayoutPtr layout;
			FontLayout::LayoutUnwrapped(nullptr, font_, layout, "AVA", Wide, 8);
			EXPECT_EQ(layout->entries[1].x, 9.0f) << "pen 10, kerning -2, offset 1";
			// The kerning stays in the pen, which is at 18 after the V, and the offset adds 1.
			EXPECT_EQ(layout->entries[2].x, 19.0f);
		}

		TEST_F(TextLayoutTest, InvalidUtf8CutsEveryLayout)
		{
			// The literal is split because a hex escape takes in all hex digits that follow, and c
			// and d are hex digits.
			const std::string text = "ab\xFF" "cd";
			const fpRect box{0, 0, 1000, 100};
			FontLayoutPtr layout;
			EXPECT_EQ(Placed(*FontLayout::Layout(nullptr, font_, layout, text, box, 8, 0, nullptr, nullptr)), "ab");
			EXPECT_EQ(Placed(*FontLayout::LayoutSingleLine(nullptr, font_, layout, text, box, 8, 0, nullptr, nullptr)), "ab");
			EXPECT_EQ(Placed(*FontLayout::LayoutUnwrapped(nullptr, font_, layout, text, box, 8)), "ab");
			EXPECT_EQ(Placed(*FontLayout::LayoutCharacterWrapped(nullptr, font_, layout, text, box, true)), "ab");
			// The layout keeps the whole source text although only the part before the invalid
			// byte was placed, and nothing is logged.
			EXPECT_EQ(layout->text, text);
			EXPECT_TRUE(log_.Problems().empty());
		}

		TEST_F(TextLayoutTest, IndicatorsTakeTheirWidthAndHeight)
		{
			// The A is 30 wide and 12 high. The Z is left out of the hook's list, so it is asked
			// for, logged and not placed.
			InstallHooks({{"A", {0, 0, 30, 12}}});
			FontLayoutPtr layout;
			FontLayout::LayoutUnwrapped(nullptr, font_, layout, "a{indicator A}b{indicator_high A}{indicator Z}", Wide, 8);
			EXPECT_EQ(Placed(*layout), "a@b@");
			EXPECT_EQ(log_.Problems(), std::vector<std::string>{"WARNING: Unknown indicator Z in string.\n"});
			// The font height is that of an M, 18, and 18 * 1.2 = 21.6 is cut to 21. The unknown
			// indicator is requested too, which makes three.
			EXPECT_EQ(requestedHeights_, (std::vector<std::int32_t>{21, 21, 21})) << "1.2 font heights";
			const std::vector<GlyphEntry>& e = layout->entries;
			// After a glyph, half a space of gap: centre 10 + 3 + 15, one line down by half.
			EXPECT_EQ(e[1].x, 28.0f);
			EXPECT_EQ(e[1].y, 10.0f);
			// As high as "M" (16 + 2), after "b" at 43.
			EXPECT_EQ(e[3].y, 9.0f);
			EXPECT_EQ(e[3].x, 53.0f + 3.0f + 15.0f);
			// Align moved the indicators with their entries.
			EXPECT_EQ(made_[0]->position, (fpVector2{e[1].x + e[1].offsetX, e[1].y + e[1].offsetY}));
		}

		TEST_F(TextLayoutTest, CharacterWrappingFillsLinesAndStopsAtTheBottom)
		{
			FontLayoutPtr layout;
			// Five glyphs of 10 fit in 50 (the fifth ends at 49).
			FontLayout::LayoutCharacterWrapped(nullptr, font_, layout, "abcdefghijklmnop", {0, 0, 50, 50}, true);
			// The third line starts at 40, still inside the box, and is filled although it ends
			// below 50. The fourth would start at 60, so the p is dropped and the warning names
			// both heights.
			EXPECT_EQ(Lines(*layout), (std::vector<std::string>{"abcde", "fghij", "klmno"}));
			EXPECT_EQ(log_.Problems(),
				std::vector<std::string>{"WARNING: Out of vertical room (50 / 60) for string: abcdefghijklmnop\n"});

			log_.Sink().Clear();
			FontLayout::LayoutCharacterWrapped(nullptr, font_, layout, "ab\ncd", {0, 0, 50, 50}, true);
			EXPECT_EQ(Lines(*layout), (std::vector<std::string>{"ab", "cd"}));
			// A newline leaves no entry when wrapping, so index 2 is the c: one line height of 20
			// plus the glyph's offset of 2.
			EXPECT_EQ(layout->entries[2].y, 22.0f);
			EXPECT_TRUE(log_.Problems().empty());

			// A glyph wider than the box never fits: nothing is placed, and the
			// layout ends instead of filling empty lines.
			FontLayout::LayoutCharacterWrapped(nullptr, font_, layout, "abc", {0, 0, 5, 1000}, false);
			EXPECT_TRUE(layout->entries.empty());
		}

		TEST_F(TextLayoutTest, FontWithoutLineHeightLaysOutNothing)
		{
			// With a line height of zero a new line would not move down, so wrapping could never
			// reach the bottom of the box.
			Font flat;
			MakeLayoutTestFont(flat, 10.0f, 0);
			// Filled beforehand to show that the call empties it.
			std::string continuation = "...";
			std::string error;
			FontLayoutPtr layout;
			FontLayout::Layout(nullptr, flat, layout, "abc def", {0, 0, 100, 100}, 8, 0, &continuation, &error);
			EXPECT_TRUE(layout->entries.empty());
			EXPECT_TRUE(continuation.empty()) << "a pager must not be handed the same text again";
			FontLayout::LayoutSingleLine(nullptr, flat, layout, "abc def", {0, 0, 100, 10}, 8, 0, nullptr, &error);
			EXPECT_TRUE(layout->entries.empty());
			FontLayout::LayoutCharacterWrapped(nullptr, flat, layout, "abc", {0, 0, 5, 100}, true);
			EXPECT_TRUE(layout->entries.empty());
			FontLayout::LayoutUnwrapped(nullptr, flat, layout, "abc", {0, 0, 5, 100}, 8);
			EXPECT_TRUE(layout->entries.empty());
			// Four layouts used this font, but the message appears once.
			EXPECT_EQ(log_.CountContaining("has no line height"), 1u) << ::testing::PrintToString(log_.Lines());
		}

		TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheRectangle)
		{
			FontLayoutPtr layout;
			// Right-aligned per line: each line's glyph box ends at the right edge.
			FontLayout::LayoutCharacterWrapped(nullptr, font_, layout, "ab\nc", {0, 0, 100, 100}, false);
			// Align takes its own rectangle, which need not be the one used for wrapping. It
			// writes only the offsets and leaves x and y alone. The b ends at 11 + 8 = 19 and
			// moves by 91, while the c ends at 9 and moves by 101.
			FontLayout::Align(0, *layout, {10, 20, 100, 100}, 3);
			const std::vector<GlyphEntry>& e = layout->entries;
			EXPECT_EQ(e[1].x + e[1].offsetX + 8.0f, 110.0f);
			EXPECT_EQ(e[2].x + e[2].offsetX + 8.0f, 110.0f);
			// Vertically centred: two lines of boxes 0 to 38 in 20 to 120.
			EXPECT_EQ(e[0].offsetY, 20.0f + (100.0f - 38.0f) * 0.5f);
			// The left edge is that of the longer line, 1 + 91 = 92, and the top is 20 + 31 = 51.
			EXPECT_EQ(layout->bounds, (fpRect{92, 51, 18, 38}));

			// As a block, every entry moves by the same amount.
			FontLayout::Align(1, *layout, {10, 20, 100, 100}, 3);
			// The second Align replaces the earlier offsets. Had it added to 91 and 101, the two
			// would still differ. The block moves by 91, so the c now ends at 100 instead of 110.
			EXPECT_EQ(e[0].offsetX, e[2].offsetX);
			EXPECT_EQ(FontLayout::GetEndPoint(*layout), (fpVector2{e[2].x + e[2].offsetX + 8.0f, 51.0f + 38.0f}));
			// Three entries are popped four times, so the last call meets an empty layout and must
			// do nothing. The bounds and end point below must then be zero, even for a range that
			// reaches past the end.
			FontLayout::PopEntry(*layout);
			FontLayout::PopEntry(*layout);
			FontLayout::PopEntry(*layout);
			FontLayout::PopEntry(*layout);
			EXPECT_EQ(FontLayout::GetBounds(0, 10, *layout, true, true), fpRect());
			EXPECT_EQ(FontLayout::GetEndPoint(*layout), fpVector2());
		}

		TEST(TextLayoutValuesTest, PixelSnappingRoundsHalvesAwayFromZero)
		{
			// The snap size is a global that must still be zero here, which is why the test sets
			// it back at its end.
			EXPECT_EQ(SnapValueToPixel(2.5f), 2.5f) << "no grid, no snapping";
			PixelSnapSize = 1.0f;
			EXPECT_EQ(SnapValueToPixel(2.5f), 3.0f);
			EXPECT_EQ(SnapValueToPixel(-2.5f), -3.0f);
			EXPECT_EQ(SnapValueToPixel(2.4f), 2.0f);
			PixelSnapSize = 0.5f;
			// On a grid of 0.5, 0.3 is 0.6 steps and rounds to one, while -0.8 is -1.6 steps and
			// rounds to minus two.
			EXPECT_EQ(SnapToPixel({0.3f, -0.8f}), (fpVector2{0.5f, -1.0f}));
			PixelSnapSize = 0.0f;
		}
	}
}
