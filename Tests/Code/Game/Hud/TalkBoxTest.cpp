/*
 * Drives a talk box through simulated time and key presses, and checks what the player sees and
 * which answer is reported. A test shows a line, steps past its reveal and finish time, then reads
 * the prompts or choice buttons and presses a key or activates a button. Reported answers collect
 * in answers_, where -1 stands for a line ended without a choice and other values are the
 * zero-based index of the chosen answer. The order of steps matters, because the line's finish
 * time, the fades and the choice delay run one after another.
 */
#include "Code/Game/Hud/TalkBoxFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using TalkBoxTest = test::TalkBoxFixture;
		using test::ChoiceDelay;
		using test::FadeTime;
		using test::FinishTime;

		TEST_F(TalkBoxTest, APlainLineWaitsItsFinishTimeThenPromptsAndReportsMinusOneOnce)
		{
			ASSERT_TRUE(box_->dialogLabel && box_->nameLabel && box_->readMorePanel && box_->indicatorBar);
			Show(Line("Hello"));
			EXPECT_TRUE(box_->IsLineActive());
			// The label without a font reveals in one step; the finish time
			// runs after it.
			Step(0.1f, 2);
			EXPECT_TRUE(Prompts().empty());
			Step(FinishTime);
			EXPECT_FALSE(box_->IsLineActive());
			EXPECT_EQ(Prompts(), (std::vector<std::string>{"menu_accept:talk_continue_prompt"}));

			EXPECT_TRUE(Press("menu_accept"));
			// The second press is still consumed, but the line has already reported, so answers_
			// keeps a single -1.
			EXPECT_TRUE(Press("menu_accept"));
			EXPECT_EQ(answers_, (std::vector<int32_t>{-1}));
			EXPECT_TRUE(Prompts().empty());
		}

		TEST_F(TalkBoxTest, TheContinuePromptWaitsForTheLongestPostDialogWaitOfTheLinesFormats)
		{
			struct Case
			{
				const char* text;
				float wait;
			};
			// The expected wait is the larger of FinishTime and the longest wait among the formats
			// applied anywhere in the line. In the fourth row the 3.0 of the last tag wins over
			// the earlier 2.0, despite the reset between them and the extra spaces inside the tag.
			// An escaped, unknown or unclosed tag contributes nothing.
			const Case cases[] = {
				{"Plain", FinishTime},
				{"{format tb_slow}Slow", 2.0f},
				{"{format tb_quick}A shorter wait never cuts the usual one", FinishTime},
				{"{format tb_slow}a{format reset}b{format  tb_slower }c", 3.0f},
				{"{{format tb_slower} is shown, not applied", FinishTime},
				{"{format tb_unknown}x", FinishTime},
				{"{format tb_slower", FinishTime},
			};
			for (const Case& c : cases)
			{
				box_ = std::make_shared<TalkBox>(*components_, World());
				Show(Line(c.text));
				EXPECT_FLOAT_EQ(box_->GetFinishTime(), c.wait) << c.text;
				// The label reveals in one step; the wait runs from there.
				Step(0.1f);
				// Stops 0.05 short of the wait, and the next step ends 0.05 past it: for a wait of
				// 2.0 the checks fall at 1.95 and 2.05.
				Step(c.wait - 0.05f);
				EXPECT_TRUE(Prompts().empty()) << c.text;
				Step(0.1f);
				EXPECT_EQ(Prompts(), (std::vector<std::string>{"menu_accept:talk_continue_prompt"})) << c.text;
			}
		}

		TEST_F(TalkBoxTest, AcceptWhileTheLineStillShowsFinishesItAtOnce)
		{
			Show(Line("Hello"));
			Step(0.01f);
			// The first accept only completes the line and brings up the prompt; it takes a second
			// one to report.
			EXPECT_TRUE(Press("menu_accept"));
			EXPECT_EQ(Prompts(), (std::vector<std::string>{"menu_accept:talk_continue_prompt"}));
			EXPECT_TRUE(answers_.empty());
			EXPECT_TRUE(Press("menu_accept"));
			EXPECT_EQ(answers_, (std::vector<int32_t>{-1}));
		}

		TEST_F(TalkBoxTest, ANewLineWaitsForTheShownBubbleToFadeOutAndAnEmptyOneOnlyFades)
		{
			Show(Line("First"));
			Step(FadeTime);
			ASSERT_EQ(box_->GetPanelVisibility(), 1.0f);
			// While a bubble is up, the new line is held as pending and the old text stays until
			// the fade-out ends.
			Show(Line("Second"));
			EXPECT_EQ(box_->GetPendingLine().text, "Second");
			EXPECT_FALSE(box_->GetMainFrame()->appearing);
			Step(FadeTime * 0.5f);
			EXPECT_EQ(box_->dialogLabel->GetText(), "First");
			Step(FadeTime * 0.5f);
			Step(0.01f);
			EXPECT_EQ(box_->dialogLabel->GetText(), "Second");
			EXPECT_TRUE(box_->GetMainFrame()->appearing);

			Step(FadeTime);
			// An empty line fades the bubble out like any other, but nothing opens afterwards.
			Show(Line(""));
			Step(FadeTime, 3);
			EXPECT_EQ(box_->GetPanelVisibility(), 0.0f);
			EXPECT_FALSE(box_->GetMainFrame()->appearing) << "nothing opened after the fade";
		}

		TEST_F(TalkBoxTest, AnswersStayFrozenForTheDelayUnlessUpOrDownWakesThem)
		{
			struct Case
			{
				const char* what;
				const char* wake;
				bool frozenAfterWake;
			};
			const Case cases[] = {
				{"the delay runs out", nullptr, false},
				{"up wakes them", "menu_up", false},
				{"down wakes them", "menu_down", false},
			};
			for (const Case& c : cases)
			{
				box_ = std::make_shared<TalkBox>(*components_, World());
				Show(Line("Which?", {"yes", "no"}));
				Step(0.1f, 2);
				Step(FinishTime);
				ASSERT_EQ(box_->GetChoiceButtons().size(), 2u) << c.what;
				// The buttons exist once the finish time is over, but their frame still has to
				// fade in. They stay frozen beyond that, and no prompts show until they thaw.
				Step(FadeTime);
				ASSERT_TRUE(box_->GetChoiceFrame()->IsFullyShown()) << c.what;
				EXPECT_TRUE(box_->GetChoiceButtons()[0]->frozen) << c.what;
				EXPECT_TRUE(Prompts().empty()) << c.what;
				if (c.wake)
					EXPECT_TRUE(Press(c.wake)) << c.what;
				else
					Step(ChoiceDelay + 0.01f);
				EXPECT_FALSE(box_->GetChoiceButtons()[0]->frozen) << c.what;
				EXPECT_EQ(Prompts(), (std::vector<std::string>{"menu_cancel:talk_cancel_prompt",
										 "menu_accept:talk_confirm_prompt"}))
					<< c.what;
			}
		}

		TEST_F(TalkBoxTest, CancelReportsMinusOneAndAnAnswerItsIndexOnce)
		{
			struct Case
			{
				bool cancel;
				std::vector<int32_t> reported;
			};
			const Case cases[] = {{true, {-1}}, {false, {1}}};
			for (const Case& c : cases)
			{
				// The list outlives the box replaced below, so the previous case's answer would
				// otherwise be counted here.
				answers_.clear();
				box_ = std::make_shared<TalkBox>(*components_, World());
				TalkLine line = Line("Which?", {"yes", "no"});
				line.noChoiceDelay = true;
				Show(line);
				Step(0.1f, 2);
				Step(FinishTime);
				Step(FadeTime);
				if (c.cancel)
					EXPECT_TRUE(Press("menu_cancel"));
				else
					box_->GetChoiceButtons()[1]->onActivate();
				// The line is already answered, so this late choice, which is also out of range
				// for two answers, must add nothing.
				box_->Choose(5);
				EXPECT_EQ(answers_, c.reported) << c.cancel;
			}
		}

		TEST_F(TalkBoxTest, WithTheIndicatorsDisabledNoPromptsShowButKeysStillWork)
		{
			box_->indicatorsDisabled = true;
			Show(Line("Quiet"));
			Step(0.1f, 2);
			Step(FinishTime);
			EXPECT_FALSE(box_->IsLineActive());
			EXPECT_TRUE(Prompts().empty());
			EXPECT_TRUE(Press("menu_accept"));
			EXPECT_EQ(answers_, (std::vector<int32_t>{-1}));
		}

		TEST_F(TalkBoxTest, CloseDropsTheWaitingLineAndReportsMinusOne)
		{
			Show(Line("First"));
			Step(FadeTime);
			Show(Line("Second"));
			// Two lines were shown, yet closing reports just one -1. The fades that follow would
			// give the waiting line time to appear if it had been kept.
			box_->Close();
			EXPECT_EQ(answers_, (std::vector<int32_t>{-1}));
			Step(FadeTime, 3);
			EXPECT_NE(box_->dialogLabel->GetText(), "Second");
		}

		TEST_F(TalkBoxTest, WithoutASpeakerTheBubbleSitsInTheMiddleWithoutTailOrName)
		{
			Show(Line("Nobody"));
			EXPECT_TRUE(box_->nameLabel->hidden);
			EXPECT_FALSE(box_->GetMainFrame()->hasTail);
			TalkLine named = Line("Somebody");
			named.nameKey = "tb_name";
			// The first bubble must be gone before the next line is shown, or that line would wait
			// and the name checks would still see the old one.
			box_->Hide();
			Step(FadeTime, 2);
			Show(named);
			EXPECT_FALSE(box_->nameLabel->hidden);
			EXPECT_EQ(box_->nameLabel->GetDisplayText(), "- tb_name -");
		}
	}
}
