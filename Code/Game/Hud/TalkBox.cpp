#include "Game/Hud/TalkBox.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/LineLookup.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuInputScope.h"
#include "Common/UserInterface/MenuSelection.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/SpeakingStyleDefinition.h"
#include "Game/Entities/SpeakerComponent.h"
#include "Game/UI/WidgetParts.h"
#include "Menus/ComplexLabel.h"
#include "Menus/IndicatorBar.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr const char* SheetName = "UI/ui_talk";
		// The read-more marker fades in or out at this rate a second.
		constexpr float ReadMoreFadeSpeed = 6.0f;
		// How far a fading bubble slides.
		constexpr float FadeSlide = 10.0f;

		const Constants& Tuning()
		{
			static const Constants defaults;
			return Constants::Current ? *Constants::Current : defaults;
		}

		std::string Line(const std::string& key)
		{
			const ILineLookup* lines = GetLineLookup();
			const std::string* line = lines ? lines->FindLine(key.c_str()) : nullptr;
			return line ? *line : key;
		}

		TextureHandler* Textures(const MenuComponents& components)
		{
			return components.assetHandler ? dynamic_cast<TextureHandler*>(components.assetHandler->GetTextureCache())
										   : nullptr;
		}

		fpVector2 Corner(const MenuItem& item) { return {item.screenRect.x, item.screenRect.y}; }
	}

	TalkBox::TalkBox(MenuComponents& components, GameWorld& world)
		: Menu(components, SheetName, "talkui_talkarea"), world_(world)
	{
		indicatorBar = dynamic_cast<IndicatorBar*>(FindChildPtr("indicatorbar_bot"));
		dialogLabel = dynamic_cast<ComplexLabel*>(FindChildPtr("complexlabel_dialog"));
		nameLabel = dynamic_cast<Label*>(FindChildPtr("label_nametag"));
		readMorePanel = FindChildPtr("panel_readmore");
		if (dialogLabel)
		{
			const fpRect& d = dialogLabel->screenRect;
			if (nameLabel)
				nameOffset_ = Corner(*nameLabel) - Corner(*dialogLabel);
			if (readMorePanel)
				readMoreOffset_ = Corner(*readMorePanel) - fpVector2{d.x + d.width, d.y + d.height};
		}
		if (readMorePanel && readMorePanel->sprite)
			readMorePanel->sprite->SetFrame(0);
		selection->Deselect();
		Hide();
	}

	TalkBox::~TalkBox() = default;

	float TalkBox::GetPanelVisibility() const
	{
		const float main = mainFrame_ ? mainFrame_->Opacity() : 0.0f;
		const float choice = choiceFrame_ ? choiceFrame_->Opacity() : 0.0f;
		return std::max(main, choice);
	}

	void TalkBox::ShowLine(const TalkLine& line, Finished finished)
	{
		pendingLine_ = line;
		onFinished_ = std::move(finished);
		if (!mainFrame_ || mainFrame_->timer <= 0.0f)
			OpenLine();
		else
			Hide();
	}

	void TalkBox::Hide()
	{
		if (mainFrame_)
			mainFrame_->Disappear();
		if (choiceFrame_)
			choiceFrame_->Disappear();
		lineActive_ = false;
		hideReadMore_ = true;
	}

	void TalkBox::Close()
	{
		pendingLine_ = TalkLine();
		Choose(-1);
	}

	void TalkBox::Choose(int32_t answer)
	{
		if (choiceFrame_)
			choiceFrame_->Disappear();
		Finished finished = std::move(onFinished_);
		onFinished_ = nullptr;
		if (finished)
			finished(answer);
		ClearPrompts();
	}

	void TalkBox::ClearPrompts()
	{
		if (indicatorBar)
			indicatorBar->ClearEntries();
	}

	void TalkBox::ReleaseChoices()
	{
		for (const std::shared_ptr<Button>& button : choiceButtons_)
			RemoveChild(button.get());
		choiceButtons_.clear();
	}

	void TalkBox::ApplyStyle(const SpeakingStyleDefinition* style)
	{
		currentStyle_ = style;
		const float fade = Tuning().talkUIFadeTime.defaultTime;
		mainFrame_ = std::make_shared<TalkFrame>(style, Textures(*components), fade, fade);
		if (!style)
			return;
		// The colours tint the sprites; their opacity stays the box's.
		const auto tint = [](MenuItem* item, const Color4& colour) {
			if (!item || !item->sprite)
				return;
			item->sprite->color = Color4{colour.r, colour.g, colour.b, item->sprite->color.a};
			item->sprite->dirty = true;
		};
		tint(dialogLabel, style->textColor);
		tint(nameLabel, style->nameColor);
		tint(readMorePanel, style->readMoreColor);
	}

	void TalkBox::OpenLine()
	{
		const TalkLine line = pendingLine_;
		const Constants& tuning = Tuning();
		const DefinitionTable<SpeakingStyleDefinition>& styles = DefinitionTable<SpeakingStyleDefinition>::Instance();
		const SpeakerComponent* speaker =
			line.speaker != 0 ? world_.levelState.entitySystem.GetComponent<SpeakerComponent>(line.speaker) : nullptr;
		const SpeakingStyleDefinition* style = line.style.empty() ? nullptr : styles.Find(InternString(line.style.c_str()));
		if (!style && speaker && speaker->definition)
			style = &styles.Get(speaker->definition->speakingStyle);
		if (!style)
			style = &styles.Get(InternString("default"));
		if (style != currentStyle_ || !mainFrame_)
			ApplyStyle(style);
		currentSpeaker_ = line.speaker;

		if (nameLabel)
		{
			nameLabel->PlaceAtAbsoluteRect({0.0f, 0.0f, 1920.0f, 1080.0f});
			if (!line.nameKey.empty())
			{
				nameLabel->SetText("- " + Line(line.nameKey) + " -");
				nameLabel->hidden = false;
			}
			else if (!speaker)
				nameLabel->hidden = true;
			else
			{
				nameLabel->SetText("- " + Line(speaker->GetNameKey()) + " -");
				nameLabel->hidden = false;
			}
		}

		ReleaseChoices();
		choiceFrame_.reset();
		if (!line.choices.empty())
		{
			choiceFrame_ = std::make_shared<TalkFrame>(
				style, Textures(*components), tuning.talkUIFadeTime.choiceTime, tuning.talkUIFadeTime.defaultTime);
			const std::shared_ptr<SpriteManager> sheet =
				components->assetHandler ? components->assetHandler->Get<SpriteManager>(InternString(SheetName)) : nullptr;
			float width = 0.0f;
			for (std::size_t i = 0; i < line.choices.size(); ++i)
			{
				auto button = std::make_shared<Button>(*components, this, MenuProperties(),
					HudWidgets::NewSprite(sheet.get(), "button_choice"));
				if (Label* text = dynamic_cast<Label*>(button->FindChildPtr("label_text")))
					text->SetTextKey(line.choices[i]);
				button->hidden = true;
				button->frozen = true;
				const int32_t answer = static_cast<int32_t>(i);
				button->onActivate = [this, answer] { Choose(answer); };
				AddChild(button);
				width = std::max(width, button->screenRect.width);
				choiceButtons_.push_back(std::move(button));
			}
			buttonHeight_ = choiceButtons_.front()->screenRect.height;
			choiceFrame_->SetContentRect(
				{0.0f, 0.0f, width, buttonHeight_ * static_cast<float>(choiceButtons_.size())});
			choiceDelay_ = line.noChoiceDelay ? 0.0f : tuning.talkUIChoiceDelay;
		}
		Place(true);

		if (dialogLabel)
		{
			dialogLabel->revealSound = style->voiceCue.c_str();
			dialogLabel->soundRate = style->voiceSpeed;
			dialogLabel->Stop();
			dialogLabel->SetText(line.text, "", "");
		}
		hideReadMore_ = true;
		finishTime_ = line.choices.empty() ? tuning.talkUIDefaultFinishTalkTime : tuning.talkUIChoiceFinishTalkTime;
		lineActive_ = true;
		pendingLine_ = TalkLine();
		ClearPrompts();
		mainFrame_->Appear();
	}

	fpRect TalkBox::SafeArea() const
	{
		const fpVector2 inset = Tuning().conversationBoxSafeZoneInset;
		const fpRect frame = currentStyle_ ? currentStyle_->backgroundInset : fpRect{};
		const fpRect& view = screenRect;
		return {view.x + inset.x + frame.x, view.y + inset.y + frame.y,
			view.width - 2.0f * inset.x - frame.x - frame.width, view.height - 2.0f * inset.y - frame.y - frame.height};
	}

	void TalkBox::Place(bool first)
	{
		if (!mainFrame_ || !dialogLabel)
			return;
		LevelState& level = world_.levelState;
		const fpRect safe = SafeArea();
		const fpRect inset = currentStyle_ ? currentStyle_->backgroundInset : fpRect{};
		const float tailHeight = mainFrame_->tailTexture.region.height;
		const float w = dialogLabel->screenRect.width;
		const float h = dialogLabel->screenRect.height;

		// Over the speaker's head, or in the middle of the view without one.
		fpVector2 anchor{screenRect.x + screenRect.width * 0.5f, screenRect.y + screenRect.height * 0.5f};
		float speakerBottom = anchor.y;
		const Entity* entity = currentSpeaker_ != 0 ? level.entitySystem.GetComponent<Entity>(currentSpeaker_) : nullptr;
		const SpeakerComponent* speaker =
			entity ? level.entitySystem.GetComponent<SpeakerComponent>(currentSpeaker_) : nullptr;
		mainFrame_->hasTail = speaker != nullptr;
		if (speaker)
		{
			const fpRect& b = entity->bounds;
			fpVector2 top = entity->position + fpVector2{b.x + b.width * 0.5f, b.y};
			if (speaker->definition)
				top = top - speaker->definition->speechBubbleOffset;
			anchor = level.camera.WorldToOutput(top);
			anchor = {std::round(anchor.x), std::round(anchor.y)};
			speakerBottom = level.camera.WorldToOutput(entity->position + fpVector2{0.0f, b.y + b.height}).y;
		}
		else if (!first)
			return;
		mainFrame_->tailTarget = anchor;

		fpRect rect{anchor.x - w * 0.5f, anchor.y - inset.y - inset.height - tailHeight - h, w, h};
		below_ = rect.y < safe.y;
		if (below_)
			rect.y = speakerBottom + tailHeight;
		rect.x = std::clamp(rect.x, safe.x, std::max(safe.x, safe.x + safe.width - rect.width));
		rect.y = std::clamp(rect.y, safe.y, std::max(safe.y, safe.y + safe.height - rect.height));
		mainFrame_->SetContentRect(rect);
		dialogLabel->PlaceAtAbsoluteRect(rect);
		if (nameLabel && currentStyle_)
		{
			const float nameHeight = nameLabel->screenRect.height;
			const float y = below_ ? rect.y + rect.height + currentStyle_->nameTagOffsetBottom
								   : rect.y + currentStyle_->nameTagOffsetTop;
			nameLabel->PlaceAtAbsoluteRect({rect.x, y, rect.width, nameHeight});
		}

		// The answers over the player, or under the player when they would
		// cover the line.
		if (!choiceFrame_)
			return;
		const Entity* player = level.entitySystem.GetComponent<Entity>(level.playerId);
		fpRect choice = choiceFrame_->contentRect;
		fpVector2 head{screenRect.x + screenRect.width * 0.5f, screenRect.y + screenRect.height * 0.5f};
		float feet = head.y;
		choiceFrame_->hasTail = player != nullptr;
		if (player)
		{
			const fpRect& b = player->bounds;
			head = level.camera.WorldToOutput(player->position + fpVector2{b.x + b.width * 0.5f, b.y});
			feet = level.camera.WorldToOutput(player->position + fpVector2{0.0f, b.y + b.height}).y;
		}
		choiceFrame_->tailTarget = head;
		choice.x = head.x - choice.width * 0.5f;
		choice.y = head.y - inset.y - inset.height - tailHeight - choice.height;
		const auto overlaps = [](const fpRect& a, const fpRect& b) {
			return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
		};
		const fpRect grown{choice.x - FadeSlide, choice.y - FadeSlide, choice.width + 2.0f * FadeSlide,
			choice.height + 2.0f * FadeSlide};
		choiceBelow_ = overlaps(grown, rect) || choice.y < safe.y;
		if (choiceBelow_)
			choice.y = feet + tailHeight;
		choice.x = std::clamp(choice.x, safe.x, std::max(safe.x, safe.x + safe.width - choice.width));
		choice.y = std::clamp(choice.y, safe.y, std::max(safe.y, safe.y + safe.height - choice.height));
		choiceFrame_->SetContentRect(choice);
	}

	void TalkBox::OnLineFinished()
	{
		finishTime_ = 0.0f;
		lineActive_ = false;
		if (choiceFrame_)
		{
			for (const std::shared_ptr<Button>& button : choiceButtons_)
				button->hidden = false;
			choiceFrame_->Appear();
			if (choiceDelay_ <= 0.0f)
				ActivateChoices();
			return;
		}
		if (indicatorsDisabled)
			return;
		hideReadMore_ = false;
		if (indicatorBar)
			indicatorBar->SetEntries(IndicatorBarEntry("menu_accept", "talk_continue_prompt", [this] { Advance(); }));
	}

	void TalkBox::ActivateChoices()
	{
		choiceDelay_ = 0.0f;
		for (const std::shared_ptr<Button>& button : choiceButtons_)
			button->frozen = false;
		selection->SelectFirst();
		if (indicatorsDisabled || !indicatorBar)
			return;
		indicatorBar->SetEntries(IndicatorBarEntry("menu_cancel", "talk_cancel_prompt", [this] { Choose(-1); }),
			IndicatorBarEntry("menu_accept", "talk_confirm_prompt", [this] {
				if (const std::shared_ptr<MenuItem> selected = selection->GetSelected())
					selected->Activate();
			}));
	}

	void TalkBox::Advance()
	{
		if (mainFrame_ && !mainFrame_->appearing)
			return;
		if (!lineActive_)
		{
			if (!choiceFrame_)
				Choose(-1);
			return;
		}
		if (!dialogLabel)
		{
			OnLineFinished();
			return;
		}
		if (dialogLabel->revealState == 1)
		{
			dialogLabel->SetText(dialogLabel->remainder, "", "");
			hideReadMore_ = true;
			return;
		}
		OnLineFinished();
		dialogLabel->FinishReveal();
		lineActive_ = dialogLabel->revealState == 1;
	}

	bool TalkBox::HandleInput(UserInput& input)
	{
		if (!mainFrame_ || !mainFrame_->IsVisible())
			return false;
		MenuInputScope scope(*this, input);
		if (choiceFrame_ && choiceFrame_->IsFullyShown())
		{
			if (choiceDelay_ > 0.0f)
			{
				if (InputHandler::WasActionPressed(input, "menu_up"))
				{
					ActivateChoices();
					return true;
				}
				if (InputHandler::WasActionPressed(input, "menu_down"))
				{
					ActivateChoices();
					selection->Move({0.0f, 1.0f});
					return true;
				}
			}
			else
			{
				if (InputHandler::WasActionPressed(input, "menu_cancel"))
				{
					Choose(-1);
					return true;
				}
				if (selection->HandleInput(input))
					return true;
				if (InputHandler::WasActionPressed(input, "menu_accept"))
				{
					if (const std::shared_ptr<MenuItem> selected = selection->GetSelected())
					{
						selected->Activate();
						return true;
					}
				}
			}
			if (input.pointerActive && !indicatorsDisabled && indicatorBar)
				return indicatorBar->HandleInput(input);
			return false;
		}
		if (InputHandler::WasActionPressed(input, "menu_accept"))
		{
			Advance();
			return true;
		}
		if (input.pointerActive && !indicatorsDisabled && indicatorBar && indicatorBar->HandleInput(input))
			return true;
		// A tap while the text still comes out shows it at once, and still
		// counts as not handled.
		if (input.leftPressed && (lineActive_ || (choiceFrame_ && choiceFrame_->IsVisible())) && dialogLabel &&
			dialogLabel->revealState == 0)
			Advance();
		return false;
	}

	void TalkBox::SetReadMoreOpacity(float opacity)
	{
		readMoreOpacity_ = opacity;
		if (readMorePanel)
			HudWidgets::SetSpriteAlpha(*readMorePanel, opacity);
	}

	void TalkBox::Update(UpdateContext& context)
	{
		const float dt = context.timeStep;
		const float target = hideReadMore_ ? 0.0f : 1.0f;
		const float step = ReadMoreFadeSpeed * dt;
		SetReadMoreOpacity(readMoreOpacity_ < target ? std::min(readMoreOpacity_ + step, target)
													 : std::max(readMoreOpacity_ - step, target));

		if (choiceDelay_ > 0.0f && choiceFrame_ && choiceFrame_->IsFullyShown())
		{
			choiceDelay_ -= dt;
			if (choiceDelay_ <= 0.0f)
				ActivateChoices();
		}
		if (dialogLabel && dialogLabel->revealState == 2 && lineActive_)
		{
			finishTime_ -= dt;
			if (finishTime_ <= 0.0f)
				OnLineFinished();
		}

		if (mainFrame_)
		{
			if (mainFrame_->IsFadedOut())
			{
				currentSpeaker_ = 0;
				selection->Deselect();
				ReleaseChoices();
				if (!pendingLine_.text.empty())
					OpenLine();
			}
			if (currentSpeaker_ != 0)
				Place(false);
			mainFrame_->Update(dt);
			HudWidgets::SetSpriteAlpha(*this, mainFrame_->Opacity());
		}
		if (choiceFrame_)
		{
			choiceFrame_->Update(dt);
			const float a = choiceFrame_->Opacity();
			const float slide = (1.0f - a) * FadeSlide * (choiceBelow_ ? -1.0f : 1.0f);
			const fpRect& content = choiceFrame_->contentRect;
			for (std::size_t i = 0; i < choiceButtons_.size(); ++i)
			{
				Button& button = *choiceButtons_[i];
				button.PlaceAtAbsoluteRect({content.x, content.y + static_cast<float>(i) * buttonHeight_ + slide,
					button.screenRect.width, button.screenRect.height});
				HudWidgets::SetSpriteAlpha(button, a);
			}
		}
		if (mainFrame_ || choiceFrame_)
		{
			Layout();
			selection->Refresh();
			MenuItem::Update(context);
		}
	}

	void TalkBox::Draw(DrawContext& context)
	{
		if (context.viewIndex != screenIndex || GetPanelVisibility() <= 0.0f)
			return;
		Layout();
		if (context.quadBatch && context.quadBatch->IsOpen())
		{
			if (mainFrame_ && currentStyle_)
			{
				const float a = mainFrame_->Opacity();
				mainFrame_->Draw(*context.quadBatch, (1.0f - a) * FadeSlide * (below_ ? -1.0f : 1.0f), below_);
			}
			if (choiceFrame_)
			{
				const float a = choiceFrame_->Opacity();
				choiceFrame_->Draw(*context.quadBatch, (1.0f - a) * FadeSlide * (choiceBelow_ ? -1.0f : 1.0f),
					choiceBelow_);
			}
		}
		Menu::Draw(context);
	}
}
