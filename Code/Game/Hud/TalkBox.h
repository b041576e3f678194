#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Common/UserInterface/Menu.h"
#include "Game/Hud/TalkFrame.h"
#include "Game/UI/TalkUI.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Button;
	class Frame;
	class ComplexLabel;
	class GameWorld;
	class IndicatorBar;
	class Label;
	class SpeakingStyleDefinition;

	// The drawn talk box of conversations, the menu "talkui_talkarea" of
	// "UI/ui_talk": a speech bubble with the speaker's name tag over the
	// speaker, the line revealed page by page, the answers in a bubble of
	// their own over the player, and the prompts in its indicator bar. The
	// game makes one at every HUD Init and hands it to the talk record,
	// which forwards the conversation's calls to it.
	//
	// A line shown while a bubble is up waits until the bubble has faded
	// out. The callback of a line is told the chosen answer, or -1 when a
	// plain line was continued or the answers were cancelled, at most once:
	// it is emptied before it runs. A missing child ("indicatorbar_bot",
	// "label_nametag", "panel_readmore") leaves its feature out.
	//
	// The bubble follows its speaker while it shows; a wisp's follows what
	// the wisp follows, and stays where it is once the wisp leaves. The
	// speaker plays its talk animation from the line's opening until a
	// while after its text is out.
	class TalkBox : public Menu, public ITalkBox
	{
	public:
		TalkBox(MenuComponents& components, GameWorld& world);
		~TalkBox() override;

		void ShowLine(const TalkLine& line, Finished finished) override;
		void Hide() override;
		void Close() override;
		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
		float GetPanelVisibility() const override;

		// Reports the answer (-1 for none) and lets the answers fade out; the
		// main bubble stays until the next line or Hide.
		void Choose(int32_t answer) override;
		// The player continues: the next page, the finished line, or -1.
		void Advance();
		// The bubble's content size for the text: one line is tried at the
		// narrowest width the style allows and a quarter and half of the way
		// to the widest, then two lines from the narrowest up to the widest.
		// Never narrower than the name tag's text (given) and 10 more; the
		// dialog label's own size without a font to measure with.
		fpVector2 MeasureText(const std::string& text, float nameWidth) const;

		const std::shared_ptr<TalkFrame>& GetMainFrame() const { return mainFrame_; }
		const std::shared_ptr<TalkFrame>& GetChoiceFrame() const { return choiceFrame_; }
		const std::vector<std::shared_ptr<Button>>& GetChoiceButtons() const { return choiceButtons_; }
		bool IsLineActive() const { return lineActive_; }
		float GetChoiceDelay() const { return choiceDelay_; }
		float GetFinishTime() const { return finishTime_; }
		const TalkLine& GetPendingLine() const { return pendingLine_; }
		EntityId GetCurrentSpeaker() const { return currentSpeaker_; }
		bool IsBelowSpeaker() const { return below_; }
		bool AreAnswersBelowPlayer() const { return choiceBelow_; }
		const fpRect& GetNameRect() const { return nameRect_; }

		// The children, each null when the layout lacks it.
		IndicatorBar* indicatorBar = nullptr;
		ComplexLabel* dialogLabel = nullptr;
		Label* nameLabel = nullptr;
		MenuItem* readMorePanel = nullptr;

	private:
		void OpenLine();
		void ApplyStyle(const SpeakingStyleDefinition* style);
		void Place(bool first);
		void OnLineFinished();
		void ActivateChoices();
		void ClearPrompts();
		void ReleaseChoices();
		void SetReadMoreOpacity(float opacity);
		fpRect SafeArea() const;
		// The anchor of the main bubble in screen pixels; false keeps the
		// bubble where it is (a wisp on its way out).
		bool SpeakerAnchor(bool first, fpVector2& anchor, float& bottom) const;
		// The labels and the read-more marker at their places in the main
		// bubble, moved down by shiftY.
		void PlaceContents(float shiftY);
		// The speaker's talk animation, while the text comes out and a
		// little after.
		void StartTalkAnimation();
		void StopTalkAnimation();

		GameWorld& world_;
		TalkLine pendingLine_;
		Finished onFinished_;
		fpVector2 nameOffset_;
		fpVector2 readMoreOffset_;
		// Where the name tag's text and its frame were placed, unshifted.
		fpRect nameRect_;
		fpRect nameFrameRect_;
		EntityId currentSpeaker_ = 0;
		const SpeakingStyleDefinition* currentStyle_ = nullptr;
		bool lineActive_ = false;
		float finishTime_ = 0.0f;
		// What the talk animation still plays after the text is out.
		float talkTime_ = 0.0f;
		// Whose talk animation plays; 0 for none.
		EntityId talkingSpeaker_ = 0;
		bool hideReadMore_ = true;
		float readMoreOpacity_ = 0.0f;
		// The main bubble sits under its anchor (no room above).
		bool below_ = false;
		bool choiceBelow_ = false;
		std::shared_ptr<TalkFrame> mainFrame_;
		std::shared_ptr<TalkFrame> choiceFrame_;
		// Behind the name tag; null when the style names no frame for it.
		std::shared_ptr<Frame> nameFrame_;
		std::vector<std::shared_ptr<Button>> choiceButtons_;
		float choiceDelay_ = 0.0f;
		float buttonHeight_ = 0.0f;
	};
}
