/*
 * Gives the tests of TalkBox a layout, styles and timings of their own, and short helpers to drive
 * the box. The definition tables are filled once; each test then writes the sheet and the frame
 * pictures, opens the bundle, sets the constants and builds the box last, since it depends on all
 * of these. From there a test shows a line, passes time with Step, presses actions, and reads the
 * outcome from answers_, Prompts() or the box itself.
 */
#pragma once

#include "Code/Game/Hud/HudFixture.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuTools.h"
#include "Common/Definitions/TextFormatDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/SpeakingStyleDefinition.h"
#include "Game/Hud/TalkBox.h"
#include "Menus/ComplexLabel.h"
#include "Menus/IndicatorBar.h"
#include "Support/SpriteSetWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test
{
	// In seconds. The constructor gives the fade and finish times to plain lines and to lines with
	// choices alike, so tests can step by multiples of them.
	constexpr float FadeTime = 0.2f;
	constexpr float FinishTime = 0.5f;
	constexpr float ChoiceDelay = 0.4f;

	// The talk box over a layout of the test's own: the dialog label, the
	// name tag, the read-more marker and the prompt bar, and the answer
	// button with its text, in the font "tb_answer" when the components'
	// font set has one.
	class TalkBoxFixture : public HudFixture
	{
	protected:
		static void SetUpTestSuite()
		{
			// A static of the same name hides the base's, so the base's setup has to be called by
			// hand.
			HudFixture::SetUpTestSuite();
			// The tables are shared by the whole process while this function runs for each suite
			// built on the fixture; the static makes the loading happen once.
			static const bool styles = [] {
				// The loader has to return an empty list. That includes "tb_fixed", whose minimum
				// of 300 lies above its maximum of 200.
				EXPECT_EQ(LoadTableFromText(DefinitionTable<SpeakingStyleDefinition>::Instance(),
							  "<SpeakingStyleDefinitions><SpeakingStyle Name=\"default\"/>"
							  "<SpeakingStyle Name=\"tb_measure\"><Background Frame=\"Frames/tb_box\" Inset=\"4 4 4 4\"/>"
							  "<MinimumTextWidth>100</MinimumTextWidth>"
							  "<MaximumTextWidth>200</MaximumTextWidth></SpeakingStyle>"
							  "<SpeakingStyle Name=\"tb_fixed\"><MinimumTextWidth>300</MinimumTextWidth>"
							  "<MaximumTextWidth>200</MaximumTextWidth></SpeakingStyle>"
							  "<SpeakingStyle Name=\"tb_framed\"><Background Frame=\"Frames/tb_box\" Inset=\"4 4 4 4\"/>"
							  "<NameTag Frame=\"Frames/tb_tag\" Inset=\"2 2 2 2\" OffsetTop=\"-20\" OffsetBottom=\"4\"/>"
							  "<Pointer Texture=\"Frames/tb_tail\"/></SpeakingStyle>"
							  "</SpeakingStyleDefinitions>"),
					std::vector<std::string>{});
				// Formats that hold the line's end back for a while.
				EXPECT_EQ(LoadTableFromText(DefinitionTable<TextFormatDefinition>::Instance(),
							  "<TextFormatDefinitions>"
							  "<TextFormat Name=\"tb_slow\"><PostDialogWait>2</PostDialogWait></TextFormat>"
							  "<TextFormat Name=\"tb_slower\"><PostDialogWait>3</PostDialogWait></TextFormat>"
							  "<TextFormat Name=\"tb_quick\"><PostDialogWait>0.1</PostDialogWait></TextFormat>"
							  "</TextFormatDefinitions>"),
					std::vector<std::string>{});
				return true;
			}();
			(void)styles;
		}

		TalkBoxFixture()
		{
			auto& factories = MenuTools::WidgetFactories();
			// The first part of an instance's name picks its widget: "label_nametag" becomes a
			// Label and "indicatorbar_bot" an IndicatorBar.
			factories["label"] = MenuTools::MakeFactory<Label>();
			factories["complexlabel"] = MenuTools::MakeFactory<ComplexLabel>();
			factories["indicatorbar"] = MenuTools::MakeFactory<IndicatorBar>();
			const auto box = [](const char* name, int w, int h, const std::string& parts = "") {
				// The three corners after the origin, clockwise on the screen. For 300 x 60 the
				// points read "0 0 300 0 300 60 0 60".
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
			// The text spans (400, 300) to (700, 360), so the marker at (704, 364) sits 4 right of
			// and 4 below its corner. The name tag ends at 290, 10 above the text. The part after
			// the double underscore in "label_text__font$tb_answer" chooses the font and is not
			// part of the name the label is found by.
			const std::string definitions = box("text", 300, 60) + box("tag", 200, 20) + box("marker", 16, 16) +
				box("bar", 600, 40) + box("button_choice", 240, 30, part("label_text__font$tb_answer", "tag", 10, 5)) +
				box("talkui_talkarea", 1280, 720,
					part("complexlabel_dialog", "text", 400, 300) + part("label_nametag", "tag", 400, 270) +
						part("panel_readmore", "marker", 704, 364) + part("indicatorbar_bot", "bar", 340, 660));
			WriteSpriteSet(root_, "Bundle/UI/ui_talk", SpriteSetXml(definitions));
			// The framed style's pieces: a box and a name tag of 4-pixel white
			// pieces, a tail 8 wide and 6 high.
			for (int i = 1; i <= 9; ++i)
			{
				// The styles name only "Frames/tb_box" and "Frames/tb_tag"; the numbers 1 to 9
				// tell the pieces of a frame apart.
				WritePng("Frames/tb_box" + std::to_string(i), 4, 4);
				WritePng("Frames/tb_tag" + std::to_string(i), 4, 4);
			}
			WritePng("Frames/tb_tail", 8, 6);
			// The bundle is listed when it is opened: again, with the sheet.
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			RegisterSpriteManagerAssetType(*assets_);
			game_.constants.talkUIFadeTime.defaultTime = FadeTime;
			game_.constants.talkUIFadeTime.choiceTime = FadeTime;
			game_.constants.talkUIDefaultFinishTalkTime = FinishTime;
			game_.constants.talkUIChoiceFinishTalkTime = FinishTime;
			game_.constants.talkUIChoiceDelay = ChoiceDelay;
			// Tests that change a constant or need a fresh state replace this box with a new one.
			box_ = std::make_shared<TalkBox>(*components_, World());
			log_.Sink().Clear();
		}

		// Lets go of the box while the base's components and world, which it was given, still
		// exist.
		~TalkBoxFixture() override { box_.reset(); }

		// Advances only the box, not the world around it. Several small steps can differ from one
		// long one, as each is an update of its own.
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
			// Starts from an empty input, so no other action is down and nothing is carried over
			// from an earlier press.
			UserInput input;
			InputHandler::FindOrAddAction(input, action).flags |= ActionDown | ActionPressed | ActionRepeated;
			return input;
		}

		// Returns whether the box took the input. No time passes, so two presses in a row meet the
		// box without an update between them.
		bool Press(const char* action)
		{
			UserInput input = Pressed(action);
			return box_->HandleInput(input);
		}

		// A line without a speaker or a style; tests fill those in where they matter.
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
			// The callback holds this fixture, so the box must not outlive it. A line finished
			// without choices reports -1.
			box_->ShowLine(line, [this](int32_t answer) { answers_.push_back(answer); });
		}

		// Gives each prompt as action and text key, such as "menu_accept:talk_continue_prompt". A
		// missing bar and a bar without entries both give an empty list.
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
}
