/*
 * Drives a label that reveals its text glyph by glyph, and checks its timing, paging, sounds and
 * layout. Make builds a label with a known box and records its two events in the fixture; tests
 * then set a text and call Update with fixed steps. A reveal state of 0 means running, 1 means a
 * page ended with text left over, and 2 means the whole text is shown. Cues and events collect in
 * the fixture, so they add up over all labels of one test.
 */
#include "Framework/Code/Common/UserInterface/WidgetTestSupport.h"

#include "Menus/ComplexLabel.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		// The label over the widget fixture's font "small" (advance 12, lines
		// 24 apart) in a box of its own size.
		class ComplexLabelTest : public test::WidgetFixture
		{
		protected:
			std::unique_ptr<ComplexLabel> Make(float width = 1000.0f, float height = 200.0f, const char* font = "small")
			{
				MenuProperties properties = Properties({{"font", font}});
				properties.name = "desc";
				auto label = std::make_unique<ComplexLabel>(*components_, nullptr, properties, SpriteRef());
				// The box is set by hand because the label has no parent. UpdateLayout must follow
				// for the label to take the new size.
				label->localRect = fpRect{0.0f, 0.0f, width, height};
				label->UpdateLayout();
				// Connected before any text is set, so no event of a reveal is missed.
				connections_.push_back(label->pageFinished.Connect([this] { events_.push_back("page"); }));
				connections_.push_back(label->textFinished.Connect([this] { events_.push_back("text"); }));
				return label;
			}

			// Steps until the reveal stops running; the number of steps taken.
			static int RevealSteps(ComplexLabel& label, float dt, int limit = 1000)
			{
				int steps = 0;
				UpdateContext step{dt, 0.0};
				// The limit ends the loop if a reveal never finishes, so a broken label fails the
				// test instead of hanging it.
				while (label.revealState == 0 && steps < limit)
				{
					label.Update(step);
					++steps;
				}
				return steps;
			}

			std::vector<std::string> events_;
			std::vector<EventConnection> connections_;
		};

		TEST_F(ComplexLabelTest, APageRevealsOneGlyphEveryStepAndThePrefixAtOnce)
		{
			struct Case
			{
				const char* prefix;
				const char* text;
				std::int32_t instant;
				// Glyphs timed: the page's glyphs less the prefix.
				std::int32_t timed;
			};
			const Case cases[] = {
				{"", "abcdefghij", 0, 10},
				{"xy", "abcdefgh", 2, 8},
				// Two code points of two bytes each, shown with the font's
				// stand-in glyph.
				{"\xC3\xA9\xC3\xA9", "abcdefgh", 2, 8},
			};
			for (const Case& c : cases)
			{
				const auto label = Make();
				label->SetText(c.text, c.prefix, "");
				// The prefix is counted in code points, not bytes: the four bytes of the last case
				// give 2.
				EXPECT_EQ(label->instantGlyphs, c.instant) << c.prefix;
				UpdateContext first{0.001f, 0.0};
				// The first step creates the layout. At 0.001 s it is too short to reveal a timed
				// glyph, so only the prefix is visible.
				label->Update(first);
				ASSERT_NE(label->layout, nullptr);
				EXPECT_EQ(label->visibleGlyphs, c.instant) << c.prefix;
				// (timed + 1) steps of 0.011 s; the steps here are 0.001 s.
				const int steps = RevealSteps(*label, 0.001f) + 1;
				EXPECT_NEAR(steps, (c.timed + 1) * 11, 1) << c.prefix;
				EXPECT_EQ(label->revealState, 2);
				// Once the text is complete, both counts are -1 instead of the number of glyphs.
				EXPECT_EQ(label->visibleGlyphs, -1);
				EXPECT_EQ(label->layout->visibleCount, -1);
			}
			EXPECT_EQ(events_, (std::vector<std::string>{"text", "text", "text"}));
		}

		TEST_F(ComplexLabelTest, TheSameTextOrKeyAgainDoesNotRestart)
		{
			const auto label = Make();
			label->SetText("abc", "x", "");
			RevealSteps(*label, 0.05f);
			// Prefix and text are compared as one joined string: "x" with "abc" equals "xabc" with
			// no prefix, so the finished reveal stays finished.
			label->SetText("xabc", "", "");
			EXPECT_EQ(label->revealState, 2);
			label->SetText("abc", "x", "");
			EXPECT_EQ(label->revealState, 2);

			label->SetTextKey("plain");
			EXPECT_EQ(label->revealState, 0);
			RevealSteps(*label, 0.05f);
			label->SetTextKey("plain");
			EXPECT_EQ(label->revealState, 2);
			EXPECT_EQ(label->GetText(), "no placeholders");
		}

		TEST_F(ComplexLabelTest, AnOverflowingTextIsPagedUntilItsLastPage)
		{
			// Ten glyphs to a line, one line to the box.
			const auto label = Make(120.0f, 24.0f);
			// The 19 characters cannot fit a line of ten (120 / 12), so at least two pages are
			// needed.
			label->SetText("aaaa bbbb cccc dddd", "", ">");
			RevealSteps(*label, 0.05f);
			EXPECT_EQ(label->revealState, 1);
			ASSERT_FALSE(label->remainder.empty());
			int pages = 1;
			while (label->revealState == 1 && pages < 10)
			{
				// The caller turns the page by setting the remainder as the new text, which puts
				// the state back to running.
				label->SetText(label->remainder, "", ">");
				EXPECT_EQ(label->revealState, 0);
				RevealSteps(*label, 0.05f);
				++pages;
			}
			EXPECT_EQ(label->revealState, 2);
			EXPECT_TRUE(label->remainder.empty());
			EXPECT_GE(pages, 2);
			// Each page ends with exactly one event: "page" while text remains, "text" for the
			// last.
			ASSERT_EQ(events_.size(), static_cast<std::size_t>(pages));
			EXPECT_EQ(events_.back(), "text");
			EXPECT_EQ(events_.front(), "page");
		}

		TEST_F(ComplexLabelTest, TheTalkingSoundStartsAtOnceAndKeepsItsRate)
		{
			const auto label = Make();
			label->revealSound = "talk";
			// Ten sounds a second means 0.1 s between two of them, or 20 of the 0.005 s steps used
			// below.
			label->soundRate = 10.0f;
			// 10 glyphs take 0.121 s, less than the delay of the new text, so the
			// sound starts with the reveal.
			label->SetText("abcdefghij", "", "");
			UpdateContext step{0.005f, 0.0};
			std::vector<int> playedAt;
			for (int i = 0; i < 100 && label->revealState == 0; ++i)
			{
				// The cue count before and after a step tells whether that step played a sound,
				// and its index is kept.
				const std::size_t before = sounds_->Cues().size();
				label->Update(step);
				if (sounds_->Cues().size() > before)
					playedAt.push_back(i);
			}
			ASSERT_FALSE(playedAt.empty());
			EXPECT_EQ(playedAt.front(), 0);
			for (std::size_t i = 1; i < playedAt.size(); ++i)
				EXPECT_GE(playedAt[i] - playedAt[i - 1], 19) << i;
			EXPECT_LE(playedAt.size(), 11u);
			EXPECT_EQ(sounds_->Cues().front(), "talk");
		}

		TEST_F(ComplexLabelTest, AShortTextOrAStoppedOnePlaysTheSoundOnce)
		{
			{
				const auto label = Make();
				label->revealSound = "talk";
				label->soundRate = 10.0f;
				label->SetText("a", "", "");
				RevealSteps(*label, 0.05f);
				EXPECT_EQ(sounds_->Cues().size(), 1u);
			}
			{
				const auto label = Make();
				label->revealSound = "talk";
				label->soundRate = 10.0f;
				// A long page: the delay of 0.15 s holds the first sound back.
				label->SetText(std::string(60, 'a'), "", "");
				UpdateContext step{0.01f, 0.0};
				label->Update(step);
				// The one cue is still that of the first label. This label has not played anything
				// yet.
				EXPECT_EQ(sounds_->Cues().size(), 1u);
				label->Stop();
				// Stopping a text whose sound has not played yet plays it once. The second Stop
				// finds the text complete and adds nothing.
				EXPECT_EQ(sounds_->Cues().size(), 2u);
				EXPECT_EQ(label->revealState, 2);
				label->Stop();
				EXPECT_EQ(sounds_->Cues().size(), 2u);
			}
		}

		TEST_F(ComplexLabelTest, TwoTextsInARowAddTheirDelays)
		{
			const auto label = Make();
			label->SetText("one", "", "");
			label->SetText("two", "", "");
			// Each new text adds 0.15 s to what is left of the delay, and no step ran in between
			// to use any of it up.
			EXPECT_FLOAT_EQ(label->soundDelay, 0.3f);
		}

		TEST_F(ComplexLabelTest, TooFewArgumentsShowAMarker)
		{
			const auto label = Make();
			label->SetTextKey("found");
			EXPECT_EQ(label->GetText(), "<MISSING ARGS>");
			label->arguments = {"3"};
			// The arguments are filled in when the text is asked for, so setting them after the
			// key is enough.
			EXPECT_EQ(label->GetText(), "found 3 gems");
		}

		TEST_F(ComplexLabelTest, WithoutAFontNothingDrawsAndTheRevealEndsAfterOneStep)
		{
			const auto label = Make(1000.0f, 200.0f, "nosuchfont");
			EXPECT_EQ(label->font, nullptr);
			label->SetText("abc", "", "");
			// Without a font there are no glyphs to time, leaving only the one extra step of 0.011
			// s.
			UpdateContext step{0.011f, 0.0};
			label->Update(step);
			EXPECT_EQ(label->revealState, 2);
			test::RecordingTextureBatch batch;
			DrawContext context = Context(batch);
			batch.Begin();
			label->Draw(context);
			batch.End();
			EXPECT_EQ(batch.DrawCount(), 0u);
			EXPECT_EQ(label->layout, nullptr);
		}

		TEST_F(ComplexLabelTest, ATinyChangeOfTheBoxKeepsTheLayout)
		{
			const auto label = Make();
			label->SetText("abc", "", "");
			UpdateContext step{0.01f, 0.0};
			label->Update(step);
			const FontLayout* first = label->layout.get();
			ASSERT_NE(first, nullptr);
			label->localRect.width += 0.000001f;
			label->UpdateLayout();
			label->Update(step);
			EXPECT_EQ(label->layout.get(), first);
			// A whole unit more does count: after the next UpdateLayout and Update the label holds
			// another layout object.
			label->localRect.width += 1.0f;
			label->UpdateLayout();
			label->Update(step);
			EXPECT_NE(label->layout.get(), first);
		}

		TEST_F(ComplexLabelTest, ALayoutErrorIsLoggedWithTheLabelAndItsText)
		{
			const auto label = Make();
			// The font has no glyph for "~". The problem is logged with the label's name from Make
			// and its text, and a layout is still made from the rest.
			label->SetText("a~b", "", "");
			UpdateContext step{0.01f, 0.0};
			label->Update(step);
			EXPECT_TRUE(log_.Contains("WARNING: Missing character")) << ::testing::PrintToString(log_.Problems());
			EXPECT_TRUE(log_.Contains(" in label: desc (a~b)")) << ::testing::PrintToString(log_.Problems());
			EXPECT_NE(label->layout, nullptr);
		}
	}
}
