#include "Code/Game/Hud/HudFixture.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuTools.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/SpeakingStyleDefinition.h"
#include "Game/Hud/TalkBox.h"
#include "Menus/ComplexLabel.h"
#include "Menus/IndicatorBar.h"
#include "Support/SpriteSetWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr float FadeTime = 0.2f;
		constexpr float FinishTime = 0.5f;
		constexpr float ChoiceDelay = 0.4f;

		// The talk box over a layout of the test's own: the dialog label, the
		// name tag, the read-more marker and the prompt bar, and the answer
		// button with its text.
		class TalkBoxTest : public test::HudFixture
		{
		protected:
			static void SetUpTestSuite()
			{
				HudFixture::SetUpTestSuite();
				static const bool styles = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<SpeakingStyleDefinition>::Instance(),
								  "<SpeakingStyleDefinitions><SpeakingStyle Name=\"default\"/>"
								  "</SpeakingStyleDefinitions>"),
						std::vector<std::string>{});
					return true;
				}();
				(void)styles;
			}

			TalkBoxTest()
			{
				auto& factories = MenuTools::WidgetFactories();
				factories["label"] = MenuTools::MakeFactory<Label>();
				factories["complexlabel"] = MenuTools::MakeFactory<ComplexLabel>();
				factories["indicatorbar"] = MenuTools::MakeFactory<IndicatorBar>();
				const auto box = [](const char* name, int w, int h, const std::string& parts = "") {
					const std::string size = std::to_string(w) + " 0 " + std::to_string(w) + " " + std::to_string(h) +
						" 0 " + std::to_string(h);
					return std::string("<Definition Name=\"") + name +
						"\" FrameCount=\"1\"><Shape Name=\"bounds\" Kind=\"3\"><Keyframe/><Points>0 0 " + size +
						"</Points></Shape>" + parts + "</Definition>";
				};
				const auto part = [](const char* name, const char* definition, int x, int y) {
					return std::string("<Instance Name=\"") + name + "\" Definition=\"" + definition + "\" X=\"" +
						std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\"><Keyframe/></Instance>";
				};
				const std::string definitions = box("text", 300, 60) + box("tag", 200, 20) + box("marker", 16, 16) +
					box("bar", 600, 40) + box("button_choice", 240, 30, part("label_text", "tag", 10, 5)) +
					box("talkui_talkarea", 1280, 720,
						part("complexlabel_dialog", "text", 400, 300) + part("label_nametag", "tag", 400, 270) +
							part("panel_readmore", "marker", 704, 364) + part("indicatorbar_bot", "bar", 340, 660));
				test::WriteSpriteSet(root_, "Bundle/UI/ui_talk", test::SpriteSetXml(definitions));
				// The bundle is listed when it is opened: again, with the sheet.
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				RegisterSpriteManagerAssetType(*assets_);
				game_.constants.talkUIFadeTime.defaultTime = FadeTime;
				game_.constants.talkUIFadeTime.choiceTime = FadeTime;
				game_.constants.talkUIDefaultFinishTalkTime = FinishTime;
				game_.constants.talkUIChoiceFinishTalkTime = FinishTime;
				game_.constants.talkUIChoiceDelay = ChoiceDelay;
				box_ = std::make_shared<TalkBox>(*components_, World());
				log_.Sink().Clear();
			}

			~TalkBoxTest() override { box_.reset(); }

			void Step(float dt, int times = 1)
			{
				for (int i = 0; i < times; ++i)
				{
					UpdateContext step{dt, 0.0};
					box_->Update(step);
				}
			}

			static UserInput Pressed(const char* action)
			{
				UserInput input;
				InputHandler::FindOrAddAction(input, action).flags |= ActionDown | ActionPressed | ActionRepeated;
				return input;
			}

			bool Press(const char* action)
			{
				UserInput input = Pressed(action);
				return box_->HandleInput(input);
			}

			TalkLine Line(const std::string& text, std::vector<std::string> choices = {})
			{
				TalkLine line;
				line.text = text;
				line.choices = std::move(choices);
				return line;
			}

			// The line with a callback that counts into answers_.
			void Show(const TalkLine& line)
			{
				box_->ShowLine(line, [this](int32_t answer) { answers_.push_back(answer); });
			}

			std::vector<std::string> Prompts() const
			{
				std::vector<std::string> prompts;
				if (box_->indicatorBar)
					for (const IndicatorBarEntry& entry : box_->indicatorBar->entries)
						prompts.push_back(entry.action + ":" + entry.textKey);
				return prompts;
			}

			std::shared_ptr<TalkBox> box_;
			std::vector<int32_t> answers_;
		};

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
			EXPECT_TRUE(Press("menu_accept"));
			EXPECT_EQ(answers_, (std::vector<int32_t>{-1}));
			EXPECT_TRUE(Prompts().empty());
		}

		TEST_F(TalkBoxTest, AcceptWhileTheLineStillShowsFinishesItAtOnce)
		{
			Show(Line("Hello"));
			Step(0.01f);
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
			box_->Hide();
			Step(FadeTime, 2);
			Show(named);
			EXPECT_FALSE(box_->nameLabel->hidden);
			EXPECT_EQ(box_->nameLabel->GetDisplayText(), "- tb_name -");
		}
	}
}
