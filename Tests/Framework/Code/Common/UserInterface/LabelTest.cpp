/*
 * Checks how a label turns a text key, its arguments and its font into a laid-out line. Each test
 * builds a label through the fixture's menu components, changes its state and then reads the
 * display text, the text bounds or the layout pointer. Setters mark the label dirty, and Refresh,
 * Draw or GetTextBounds does the layout afterwards. The address of the layout object therefore
 * serves as the evidence of whether a layout was kept or redone.
 */
#include "WidgetTestSupport.h"

#include "Common/Definitions/TextSettingsDefinition.h"
#include "Common/UserInterface/Label.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using LabelTest = test::WidgetFixture;

		// A label of the font "small" with the key, laid out in 400 by 50 at (0, 0).
		std::unique_ptr<Label> MakeLabel(MenuComponents& components, const char* key, const char* font = "small")
		{
			// The text is a key into the language's lines, not the words shown: "plain" appears as
			// "no placeholders". The label gets no parent and no sprite, so its rectangle has to
			// be set by hand before anything can be laid out.
			MenuProperties properties;
			properties.Set("text", Variant(key));
			properties.Set("font", Variant(font));
			auto label = std::make_unique<Label>(components, nullptr, properties, SpriteRef());
			label->SetScreenRect(fpRect{0.0f, 0.0f, 400.0f, 50.0f});
			return label;
		}

		TEST_F(LabelTest, PlaceholdersAreFilledFromTheArgumentsOrShowMissingArgs)
		{
			// The line behind "found" has one placeholder, so the label makes a format for it and
			// shows the error text until argument 0 is there.
			const auto label = MakeLabel(*components_, "found");
			ASSERT_TRUE(label->format);
			EXPECT_EQ(label->GetDisplayText(), "<MISSING ARGS>");
			label->SetArgument(0, "three");
			EXPECT_EQ(label->GetDisplayText(), "found three gems");
			// Arguments beyond the format's are not fed to it.
			label->SetArgument(1, "extra");
			EXPECT_EQ(label->GetDisplayText(), "found three gems");

			// A line without "%" has no format and ignores the arguments.
			const auto plain = MakeLabel(*components_, "plain");
			plain->SetArgument(0, "x");
			EXPECT_FALSE(plain->format);
			EXPECT_EQ(plain->GetDisplayText(), "no placeholders");

			// Literal text drops the key; the arguments survive.
			label->SetText("literal 100%");
			// The "%" in literal text is not read as a placeholder. Both arguments set above are
			// still stored, including the one the format never used.
			EXPECT_EQ(label->textKey, "");
			EXPECT_EQ(label->GetDisplayText(), "literal 100%");
			EXPECT_EQ(label->arguments.size(), 2u);
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}

		TEST_F(LabelTest, ArgumentsGrowByIndexAndValuesBecomeTheirDecimalText)
		{
			const auto label = MakeLabel(*components_, "value");
			// Setting index 2 on an empty list grows it to three and fills indices 0 and 1 with
			// empty strings.
			label->SetArgument(2, "c");
			EXPECT_EQ(label->arguments, (std::vector<std::string>{"", "", "c"}));
			label->SetArgumentValue(1, -42);
			EXPECT_EQ(label->arguments[1], "-42");
			label->SetArgumentValue(0, 7);
			EXPECT_EQ(label->GetDisplayText(), "value 7");

			// The same value again leaves the layout alone.
			label->Refresh();
			// The address is kept only for comparison. It is taken after a Refresh, so that the
			// next dirty flag can come from SetArgument alone.
			const FontLayout* laidOut = label->layout.get();
			label->SetArgument(0, "7");
			EXPECT_FALSE(label->textDirty);
			label->SetArgument(0, "8");
			label->Refresh();
			EXPECT_NE(label->layout.get(), laidOut);
		}

		TEST_F(LabelTest, LayoutIsRedoneOnlyForNewTextOrSizeAndAMoveShiftsTheDrawing)
		{
			const auto label = MakeLabel(*components_, "plain");
			// Draw lays the label out on demand, so there is no Refresh before it. The first
			// quad's x is the reference for the move below.
			test::RecordingTextureBatch batch;
			DrawContext draw = Context(batch);
			batch.Begin();
			label->Draw(draw);
			ASSERT_TRUE(label->layout);
			ASSERT_FALSE(batch.Draws().empty());
			const FontLayout* first = label->layout.get();
			const float firstX = batch.Draws().front().quad.vertices[0].x;

			// SetTextKey compares with the current key, so setting the same one does not cost a
			// new layout.
			label->SetTextKey("plain");
			label->Refresh();
			EXPECT_EQ(label->layout.get(), first) << "the same key again";

			// Only the position changes here, from (0, 0) to (30, 20). Reset drops the earlier
			// draws, so that front() is the first quad of the moved label.
			label->SetScreenRect(fpRect{30.0f, 20.0f, 400.0f, 50.0f});
			batch.Reset();
			batch.Begin();
			label->Draw(draw);
			EXPECT_EQ(label->layout.get(), first) << "a move keeps the layout";
			EXPECT_FLOAT_EQ(batch.Draws().front().quad.vertices[0].x, firstX + 30.0f);
			// The layout's own bounds are relative to the label, and GetTextBounds adds the corner
			// of the rectangle: 30 to x and 20 to y.
			const fpRect bounds = label->GetTextBounds();
			EXPECT_FLOAT_EQ(bounds.x, first->bounds.x + 30.0f);
			EXPECT_FLOAT_EQ(bounds.y, first->bounds.y + 20.0f);

			label->SetScreenRect(fpRect{30.0f, 20.0f, 300.0f, 50.0f});
			label->Refresh();
			EXPECT_NE(label->layout.get(), first) << "a new width lays out again";
			batch.End();
		}

		TEST_F(LabelTest, TheTextBoundsOfAScaledLabelAreWhereItsTextIsDrawn)
		{
			const auto plain = MakeLabel(*components_, "plain");
			const auto scaled = MakeLabel(*components_, "plain");
			// The scale is set before the first layout, which GetTextBounds makes below. The same
			// text and rectangle then differ in scale alone.
			scaled->baseScale = 2.0f;
			for (Label* label : {plain.get(), scaled.get()})
				label->SetScreenRect(fpRect{10.0f, 20.0f, 400.0f, 50.0f});
			const fpRect one = plain->GetTextBounds();
			const fpRect two = scaled->GetTextBounds();
			// With a width of zero the doubled width would match as well, so the comparison needs
			// text that has an extent.
			ASSERT_GT(one.width, 0.0f);
			ASSERT_FLOAT_EQ(scaled->layout->scale, 2.0f);
			EXPECT_FLOAT_EQ(two.width, 2.0f * one.width);
			EXPECT_FLOAT_EQ(two.height, 2.0f * one.height);
			// Both centred in the same rectangle.
			EXPECT_NEAR(two.x + two.width * 0.5f, one.x + one.width * 0.5f, 0.5f);
			EXPECT_NEAR(two.y + two.height * 0.5f, one.y + one.height * 0.5f, 0.5f);
		}

		TEST_F(LabelTest, EmptyTextAndMissingFontsLayNothingOut)
		{
			const auto empty = MakeLabel(*components_, "");
			// Asking for the bounds would normally trigger a layout. Empty text gives a zero
			// rectangle and leaves the layout null.
			EXPECT_EQ(empty->GetTextBounds(), (fpRect{0.0f, 0.0f, 0.0f, 0.0f}));
			EXPECT_FALSE(empty->layout);

			// An unknown font name leaves the font pointer null. The label must cope with that in
			// GetTextBounds, and the log must stay without problems.
			const auto fontless = MakeLabel(*components_, "plain", "no_such_font");
			EXPECT_EQ(fontless->font, nullptr);
			EXPECT_EQ(fontless->GetTextBounds(), (fpRect{0.0f, 0.0f, 0.0f, 0.0f}));
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}

		TEST_F(LabelTest, TextSettingsWinOverTheFontProperty)
		{
			// The table is one shared instance, so the entry may still be there when the test is
			// repeated in one process. It is parsed only if it is absent.
			auto& table = DefinitionTable<TextSettingsDefinition>::Instance();
			if (table.Find(InternString("label_headline")) == nullptr)
			{
				// The file has to be written and mounted before ParseFile can find it by its path
				// inside the bundle.
				root_.Write("Bundle/Definitions/textsettings.xml", R"(<TextSettingsDefinitions>
					<TextSettings Name="label_headline"><Font>big</Font><BaseScale>1.5</BaseScale>
					<DynamicScaleMin>0.5</DynamicScaleMin><DynamicScaleAttempts>4</DynamicScaleAttempts></TextSettings>
					</TextSettingsDefinitions>)");
				Mount();
				table.ParseFile("Definitions/textsettings.xml");
			}
			// The properties name the font "small" and the settings name "big"; the settings win.
			// Alignment is not part of these settings, so "ne" is still read from the properties.
			const Label label(*components_, nullptr,
				Properties({{"text", "plain"}, {"font", "small"}, {"settings", "label_headline"}, {"textalign", "ne"}}),
				SpriteRef());
			EXPECT_EQ(label.font, fonts_.GetFont("big"));
			EXPECT_FLOAT_EQ(label.baseScale, 1.5f);
			EXPECT_FLOAT_EQ(label.minScale, 0.5f);
			EXPECT_EQ(label.scaleAttempts, 4);
			EXPECT_EQ(label.textAlignment, 2);
		}

		TEST_F(LabelTest, AMalformedLineWarnsAndShowsBadFormat)
		{
			// The line ends in a lone "%", which is no valid placeholder. The label shows a fixed
			// text in its place and logs the line once.
			const auto label = MakeLabel(*components_, "broken");
			EXPECT_EQ(label->GetDisplayText(), "BAD FORMAT");
			EXPECT_EQ(log_.CountContaining("WARNING: Bad format for line broken, string:'all done 100%': "), 1u)
				<< ::testing::PrintToString(log_.Lines());
		}

		TEST_F(LabelTest, ALanguageChangeKeepsTheFormatDecisionOfTheKey)
		{
			const auto unformatted = MakeLabel(*components_, "swap");
			const auto formatted = MakeLabel(*components_, "value");
			formatted->SetArgument(0, "5");
			// Refreshing both labels clears their dirty flags, so the flags checked below can only
			// have been set by the language change.
			unformatted->Refresh();
			formatted->Refresh();

			ASSERT_TRUE(LoadLanguage("de"));
			EXPECT_TRUE(unformatted->textDirty);
			EXPECT_TRUE(formatted->textDirty);
			// The old line had no "%": the new one is shown as it stands.
			EXPECT_EQ(unformatted->GetDisplayText(), "jetzt %1% mit");
			// The label with a format builds it anew from the new line and fills it with the
			// argument it kept.
			EXPECT_EQ(formatted->GetDisplayText(), "wert 5 !");
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}

		TEST_F(LabelTest, LayoutProblemsAreLoggedUnlessQuiet)
		{
			// "small" ends at "z": "~" is missing.
			for (bool quiet : {false, true})
			{
				// Clearing the log for each round keeps the warning of the first, loud round out
				// of the count of the quiet one.
				log_.Sink().Clear();
				// The label starts with an empty key so that the quiet flag is in place before the
				// text with the missing glyph is laid out.
				const auto label = MakeLabel(*components_, "");
				label->quiet = quiet;
				label->SetText("a~");
				label->Refresh();
				// Being quiet silences only the log; the error flag is set in both rounds.
				EXPECT_TRUE(label->hasLayoutErrors);
				EXPECT_EQ(log_.CountContaining(" in label:  (a~)"), quiet ? 0u : 1u)
					<< ::testing::PrintToString(log_.Lines());
			}
		}
	}
}
