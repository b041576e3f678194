/*
 * Runs a speech bubble with its name tag, read-more marker and answer buttons as a state machine
 * stepped by Update. ShowLine stores a pending line, and OpenLine turns it into frames, buttons
 * and label text, at once when no bubble is up or after the old one has faded out. When the text
 * is out and its finish time has passed, OnLineFinished offers the continue prompt or the answers.
 * Choose then hands the answer to the stored callback, with -1 for none. Place keeps the bubbles
 * at their speakers, and Draw adds the slide of the fade.
 */
#include "Game/Hud/TalkBox.h"

#include "Common/Definitions/TextFormatDefinition.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Graphics/CharacterAnimation.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/FontLayout.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/RigidCharacter.h"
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
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/SpeakerComponent.h"
#include "Game/Entities/WispMovementComponent.h"
#include "Game/UI/WidgetParts.h"
#include "Menus/ComplexLabel.h"
#include "Menus/IndicatorBar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr const char* SheetName = "UI/ui_talk";
		// The read-more marker fades in or out at this rate a second.
		constexpr float ReadMoreFadeSpeed = 6.0f;
		// How far a fading bubble slides.
		constexpr float FadeSlide = 10.0f;
		// The answers keep this far clear of the line's bubble.
		constexpr float AnswerMargin = 10.0f;
		// The bubble is never narrower than the name tag's text and this.
		constexpr float NameMargin = 10.0f;
		// Room right of the last glyph, for the read-more marker.
		constexpr float LastGlyphMargin = 17.0f;
		// Measuring lays the text out top-left and as high as the screen, so
		// that nothing is cut.
		constexpr std::int32_t MeasureAlignment = 8;
		constexpr float MeasureHeight = 1080.0f;
		// The talk animation's layer: above the body's own, which the
		// animation machines play from layer 0 up.
		constexpr uint32_t TalkLayer = 4;

		const Constants& Tuning()
		{
			// Default values stand in while no constants are loaded, so callers need no null
			// check.
			static const Constants defaults;
			return Constants::Current ? *Constants::Current : defaults;
		}

		std::string Line(const std::string& key)
		{
			const ILineLookup* lines = GetLineLookup();
			const std::string* line = lines ? lines->FindLine(key.c_str()) : nullptr;
			// Without a lookup or an entry the key itself is shown, so a plain name can be passed
			// as a key.
			return line ? *line : key;
		}

		TextureHandler* Textures(const MenuComponents& components)
		{
			return components.assetHandler ? dynamic_cast<TextureHandler*>(components.assetHandler->GetTextureCache())
										   : nullptr;
		}

		fpVector2 Corner(const MenuItem& item) { return {item.screenRect.x, item.screenRect.y}; }

		// The longest wait after the line of the formats its "{format name}"
		// macros select; "{{" is a literal brace and starts no macro.
		float LargestPostDialogWait(const std::string& text)
		{
			constexpr std::string_view Macro = "{format ";
			const DefinitionTable<TextFormatDefinition>& formats = DefinitionTable<TextFormatDefinition>::Instance();
			float wait = 0.0f;
			for (std::size_t i = 0; i < text.size(); ++i)
			{
				if (text[i] != '{')
					continue;
				if (i + 1 < text.size() && text[i + 1] == '{')
				{
					// Steps over the second brace, so "{{format a}" selects no format.
					++i;
					continue;
				}
				if (text.compare(i, Macro.size(), Macro) != 0)
					continue;
				const std::size_t end = text.find('}', i);
				// Without a closing brace here there is none further on either, so the search is
				// over.
				if (end == std::string::npos)
					break;
				std::string name = text.substr(i + Macro.size(), end - i - Macro.size());
				// A name of spaces only becomes empty here. The next line then finds nothing, and
				// npos + 1 wraps to 0, which erases nothing from an empty string.
				name.erase(0, name.find_first_not_of(' '));
				name.erase(name.find_last_not_of(' ') + 1);
				if (!name.empty() && name != "reset")
					if (const TextFormatDefinition* format = formats.Find(InternString(name.c_str())))
						wait = std::max(wait, format->PostDialogWait);
				i = end;
			}
			return wait;
		}

		// The width of the label's text on one line, however narrow the
		// label itself is.
		float TextWidth(Label& label, TextureHandler* textures)
		{
			if (!label.font)
				return label.GetTextBounds().width;
			FontLayoutPtr layout;
			// The unlimited width keeps the text from wrapping, so the bounds give its full
			// length.
			FontLayout::LayoutUnwrapped(textures, *label.font, layout, label.GetDisplayText(),
				{0.0f, 0.0f, std::numeric_limits<float>::max(), MeasureHeight}, MeasureAlignment);
			return layout ? layout->bounds.width : 0.0f;
		}

		int32_t LineCount(const FontLayout& layout)
		{
			int32_t lines = 0;
			for (const GlyphEntry& entry : layout.entries)
				lines = std::max(lines, entry.line + 1);
			return lines;
		}

		fpRect Grown(const fpRect& r, float by) { return {r.x - by, r.y - by, r.width + 2.0f * by, r.height + 2.0f * by}; }

		bool Overlaps(const fpRect& a, const fpRect& b)
		{
			// The comparisons are strict: rectangles that only touch don't overlap.
			return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
		}
	}

	TalkBox::TalkBox(MenuComponents& components, GameWorld& world)
		: Menu(components, SheetName, "talkui_talkarea"), world_(world)
	{
		// The parts are looked up by name and may be missing from the sheet. Each pointer can stay
		// null, and the other methods test it before use.
		indicatorBar = dynamic_cast<IndicatorBar*>(FindChildPtr("indicatorbar_bot"));
		dialogLabel = dynamic_cast<ComplexLabel*>(FindChildPtr("complexlabel_dialog"));
		nameLabel = dynamic_cast<Label*>(FindChildPtr("label_nametag"));
		readMorePanel = FindChildPtr("panel_readmore");
		if (dialogLabel)
		{
			// The offsets come from the sprite's own arrangement, so they have to be read before
			// Place or PlaceContents moves anything. The marker's is measured from the label's
			// bottom right corner, which moves with the size of each line.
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

	// The line and its callback replace those still waiting, and a replaced callback is not
	// called. With a bubble still up this only starts its fade, and Update opens the pending line
	// once that is done.
	void TalkBox::ShowLine(const TalkLine& line, Finished finished)
	{
		pendingLine_ = line;
		onFinished_ = std::move(finished);
		if (!mainFrame_ || mainFrame_->timer <= 0.0f)
			OpenLine();
		else
			Hide();
	}

	// Leaves pendingLine_ and onFinished_ alone, because ShowLine uses it to clear the way for the
	// line it has just stored.
	void TalkBox::Hide()
	{
		StopTalkAnimation();
		if (mainFrame_)
			mainFrame_->Disappear();
		if (choiceFrame_)
			choiceFrame_->Disappear();
		lineActive_ = false;
		hideReadMore_ = true;
	}

	void TalkBox::Close()
	{
		// Emptied first, so that Update finds nothing to open once the bubble has faded out.
		pendingLine_ = TalkLine();
		Choose(-1);
	}

	void TalkBox::Choose(int32_t answer)
	{
		if (choiceFrame_)
			choiceFrame_->Disappear();
		// Taken out of the member before the call, because the callback may call ShowLine and
		// store a new one, which clearing afterwards would lose. It also means one line reports
		// only one answer, even if Choose runs again.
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

	// Makes a new mainFrame_, which drops the old frame's fade and placement. OpenLine therefore
	// calls it only for the first line or a changed style, at a moment when no bubble is showing.
	void TalkBox::ApplyStyle(const SpeakingStyleDefinition* style)
	{
		currentStyle_ = style;
		const float fade = Tuning().talkUIFadeTime.defaultTime;
		mainFrame_ = std::make_shared<TalkFrame>(style, Textures(*components), fade, fade);
		nameFrame_.reset();
		if (!style)
			return;
		if (TextureHandler* textures = Textures(*components); textures && !style->nameTagFrame.empty())
			nameFrame_ = std::make_shared<Frame>(*textures, Color32::White(), style->nameTagFrame.c_str(), fpRect{}, 0);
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

	// Builds everything the pending line needs. The order counts: the style comes before the
	// measuring, which reads its insets, and the speaker and the name before Place, which reads
	// both.
	void TalkBox::OpenLine()
	{
		const TalkLine line = pendingLine_;
		const Constants& tuning = Tuning();
		const DefinitionTable<SpeakingStyleDefinition>& styles = DefinitionTable<SpeakingStyleDefinition>::Instance();
		const SpeakerComponent* speaker =
			line.speaker != 0 ? world_.levelState.entitySystem.GetComponent<SpeakerComponent>(line.speaker) : nullptr;
		// The line's own style wins, then the speaker's, then "default". A style name that isn't
		// in the table falls through to the next choice like an empty one.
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
			// Given the whole screen, so that the narrow rectangle left by the last bubble doesn't
			// limit the name when Place measures its text.
			nameLabel->PlaceAtAbsoluteRect({0.0f, 0.0f, 1920.0f, 1080.0f});
			// A name given with the line goes before the speaker's own. With neither, the tag is
			// hidden and adds nothing to the bubble's width.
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
			// Each answer's text and its left edge in its button.
			std::vector<std::pair<Label*, float>> texts;
			for (std::size_t i = 0; i < line.choices.size(); ++i)
			{
				auto button = std::make_shared<Button>(*components, this, MenuProperties(),
					HudWidgets::NewSprite(sheet.get(), "button_choice"));
				if (Label* text = dynamic_cast<Label*>(button->FindChildPtr("label_text")))
				{
					text->SetTextKey(line.choices[i]);
					// A long answer widens the bubble past its button.
					const float left = text->screenRect.x - button->screenRect.x;
					// The widest need of all answers counts: a text 300 wide that starts 20 into a
					// button 250 wide makes the bubble 320.
					width = std::max(width, left + TextWidth(*text, Textures(*components)));
					texts.emplace_back(text, left);
				}
				// Out of sight and out of reach until the line is over: OnLineFinished shows the
				// buttons and ActivateChoices lets them be used.
				button->hidden = true;
				button->frozen = true;
				const int32_t answer = static_cast<int32_t>(i);
				// The answer reported is the index of the choice in the line, starting at 0.
				button->onActivate = [this, answer] { Choose(answer); };
				AddChild(button);
				width = std::max(width, button->screenRect.width);
				choiceButtons_.push_back(std::move(button));
			}
			// A second pass, because the common width is known only after the last answer. At 320
			// wide, a text starting at 20 gets 300.
			for (const auto& [text, left] : texts)
			{
				const fpRect& r = text->screenRect;
				text->PlaceAtAbsoluteRect({r.x, r.y, width - left, r.height});
			}
			// There is at least one choice here, so a first button exists. Its height stands for
			// all of them: three of 40 make a content 120 high.
			buttonHeight_ = choiceButtons_.front()->screenRect.height;
			choiceFrame_->SetContentRect(
				{0.0f, 0.0f, width, buttonHeight_ * static_cast<float>(choiceButtons_.size())});
			choiceDelay_ = line.noChoiceDelay ? 0.0f : tuning.talkUIChoiceDelay;
		}
		// Has to run before the label gets its text, since it gives the label the measured size
		// the text is then laid out in, and before pendingLine_ is emptied, since it measures that
		// text.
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
		// The longer wait wins: with a default of 0.5 and a format asking for 2 seconds, the line
		// counts as finished 2 seconds after its last letter.
		finishTime_ = std::max(finishTime_, LargestPostDialogWait(line.text));
		lineActive_ = true;
		pendingLine_ = TalkLine();
		StartTalkAnimation();
		ClearPrompts();
		mainFrame_->Appear();
	}

	fpRect TalkBox::SafeArea() const
	{
		const fpVector2 inset = Tuning().conversationBoxSafeZoneInset;
		const fpRect frame = currentStyle_ ? currentStyle_->backgroundInset : fpRect{};
		const fpRect& view = screenRect;
		// The style's inset holds margins, not a size: x and y are left and top, width and height
		// right and bottom. A view 1920 wide with a zone inset of 50 and margins 20 and 30 leaves
		// 1770, starting at 70.
		return {view.x + inset.x + frame.x, view.y + inset.y + frame.y,
			view.width - 2.0f * inset.x - frame.x - frame.width, view.height - 2.0f * inset.y - frame.y - frame.height};
	}

	// Tries widths from the smallest up and keeps the first that suits: one line at up to half the
	// range, else two lines at up to all of it. Between 200 and 600 the one-line tries are 200,
	// 300 and 400, so a text 350 long gets 400. A text that needs more than two lines everywhere
	// ends at the full 600.
	fpVector2 TalkBox::MeasureText(const std::string& text, float nameWidth) const
	{
		if (!dialogLabel)
			return {};
		const fpVector2 current{dialogLabel->screenRect.width, dialogLabel->screenRect.height};
		if (!dialogLabel->font || !currentStyle_)
			return current;
		const Font& font = *dialogLabel->font;
		const fpRect& inset = currentStyle_->backgroundInset;
		// The lower limit covers the frame's side margins, the style's minimum and the name tag,
		// so none of them sticks out of a short line's bubble.
		const float m0 = std::max({inset.x + inset.width, currentStyle_->minimumTextWidth, nameWidth + NameMargin});
		const float m1 = std::max(Tuning().talkUIWidthScale * currentStyle_->maximumTextWidth, m0);
		TextureHandler* textures = Textures(*components);
		FontLayoutPtr layout;
		float width = m1;
		const auto lines = [&](float w) {
			// Each try leaves its width and layout behind, so the last one made is the result read
			// below.
			width = w;
			FontLayout::Layout(textures, font, layout, text, {0.0f, 0.0f, w, MeasureHeight}, MeasureAlignment, 0,
				nullptr, nullptr);
			return layout ? LineCount(*layout) : 0;
		};
		if (m0 < m1)
		{
			const auto at = [&](float t) { return std::floor(m0 + t * (m1 - m0)); };
			bool oneLine = false;
			for (const float t : {0.0f, 0.25f, 0.5f})
				if ((oneLine = lines(at(t)) <= 1))
					break;
			if (!oneLine)
				for (const float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
					if (lines(at(t)) <= 2)
						break;
		}
		else
			lines(m1);

		float right = 0.0f;
		float height = 0.0f;
		if (layout)
		{
			if (!layout->entries.empty())
				right = FontLayout::GetEndPoint(*layout).x;
			// Whole lines, so that the label laid out at this height keeps
			// every one of them on its first page.
			height = std::max(layout->bounds.height, static_cast<float>(LineCount(*layout) * font.lineHeight));
		}
		// The marker sits right of the last glyph: at a width of 300 with the text ending at 290,
		// the bubble becomes 307 wide.
		return {std::max({width, right + LastGlyphMargin, m0}), height};
	}

	// Finds the output point the bubble hangs over and the bottom of the speaker, both in whole
	// pixels. False means that the bubble stays where it is. The entity and speaker components are
	// used without a test, so the caller has to make sure that currentSpeaker_ has both.
	bool TalkBox::SpeakerAnchor(bool first, fpVector2& anchor, float& bottom) const
	{
		LevelState& level = world_.levelState;
		const Entity* entity = level.entitySystem.GetComponent<Entity>(currentSpeaker_);
		const SpeakerComponent* speaker = level.entitySystem.GetComponent<SpeakerComponent>(currentSpeaker_);
		const fpRect& b = entity->bounds;
		fpVector2 point = entity->position + fpVector2{b.x + b.width * 0.5f, b.y};
		if (speaker->definition)
			point = point - speaker->definition->speechBubbleOffset;
		if (const auto* wisp = level.entitySystem.GetComponent<WispMovementComponent>(currentSpeaker_))
		{
			const bool leaving = wisp->state == WispState::Disappearing || wisp->state == WispState::Gone;
			// A wisp flying off would drag the bubble across the screen.
			if (leaving && !first)
				return false;
			if (!leaving && (first || mainFrame_->appearing))
			{
				// An arriving wisp is still on its way, so the bubble opens at its goal. This
				// replaces the point worked out above, speech bubble offset included, and the
				// centre of a followed entity goes before the fixed target.
				point = wisp->targetPoint;
				if (const Entity* followed = wisp->targetEntity != 0
						? level.entitySystem.GetComponent<Entity>(wisp->targetEntity)
						: nullptr)
				{
					const fpRect& f = followed->bounds;
					point = followed->position + fpVector2{f.x + f.width * 0.5f, f.y + f.height * 0.5f};
				}
			}
		}
		anchor = level.camera.WorldToOutput(point);
		anchor = {std::round(anchor.x), std::round(anchor.y)};
		bottom = std::round(level.camera.WorldToOutput(entity->position + fpVector2{0.0f, b.y + b.height}).y);
		return true;
	}

	// Puts the bubble, the name tag and the answers in place. OpenLine passes true to measure the
	// new text. Update passes false every frame to follow the speaker at the size already found,
	// so the text doesn't wrap anew.
	void TalkBox::Place(bool first)
	{
		if (!mainFrame_ || !dialogLabel)
			return;
		// The first line may come before the box was ever laid out over its
		// view, which would leave it no safe area at all.
		Layout();
		LevelState& level = world_.levelState;
		const fpRect safe = SafeArea();
		const fpRect inset = currentStyle_ ? currentStyle_->backgroundInset : fpRect{};
		const float tailHeight = mainFrame_->tailTexture.region.height;
		const auto clampInto = [&safe](fpRect& r) {
			// The upper limit never falls below the lower one, which std::clamp requires. A bubble
			// wider than the area therefore starts at its left edge: for an area from 100, 400
			// wide, and a bubble of 450, both limits are 100.
			r.x = std::clamp(r.x, safe.x, std::max(safe.x, safe.x + safe.width - r.width));
			r.y = std::clamp(r.y, safe.y, std::max(safe.y, safe.y + safe.height - r.height));
		};

		// Over the speaker's head, or in the middle of the view without one.
		const fpVector2 centre{screenRect.x + screenRect.width * 0.5f, screenRect.y + screenRect.height * 0.5f};
		fpVector2 anchor = centre;
		float speakerBottom = anchor.y;
		// A speaker removed while its line shows takes the tail away, but the bubble keeps its
		// last place.
		const bool speaks = currentSpeaker_ != 0 && level.entitySystem.GetComponent<Entity>(currentSpeaker_) &&
			level.entitySystem.GetComponent<SpeakerComponent>(currentSpeaker_);
		mainFrame_->hasTail = speaks;
		if (speaks)
		{
			if (!SpeakerAnchor(first, anchor, speakerBottom))
				return;
		}
		else if (!first)
			return;
		mainFrame_->tailTarget = anchor;

		const float nameWidth = nameLabel && !nameLabel->hidden ? nameLabel->GetTextBounds().width : 0.0f;
		const fpVector2 size = first ? MeasureText(pendingLine_.text, nameWidth)
									 : fpVector2{dialogLabel->screenRect.width, dialogLabel->screenRect.height};
		// With the anchor at y 500, margins of 10 and 10, a tail of 20 and a text 80 high, the
		// text starts at 380. If the area begins at 400 there is no room above, and the bubble
		// goes under the speaker's feet.
		fpRect rect{anchor.x - size.x * 0.5f, anchor.y - inset.y - inset.height - tailHeight - size.y, size.x, size.y};
		below_ = rect.y < safe.y;
		if (below_)
			rect.y = speakerBottom + tailHeight;
		clampInto(rect);
		mainFrame_->SetContentRect(rect);
		dialogLabel->PlaceAtAbsoluteRect(rect);
		if (nameLabel && currentStyle_)
		{
			const fpRect text = nameLabel->GetTextBounds();
			const float nameHeight = text.height > 0.0f ? text.height : nameLabel->screenRect.height;
			// The tag goes on the side away from the speaker, clear of the tail: at the top of a
			// bubble above, at the bottom of one below.
			const float y = below_ ? rect.y + rect.height + currentStyle_->nameTagOffsetBottom
								   : rect.y + currentStyle_->nameTagOffsetTop;
			nameRect_ = {rect.x, y, rect.width, nameHeight};
			nameLabel->PlaceAtAbsoluteRect(nameRect_);
			const fpRect& tag = currentStyle_->nameTagInset;
			// Centred around the text, not the label: in a bubble from 100, 300 wide, a name of
			// 100 with margins of 8 gives a tag from 192, 116 wide.
			nameFrameRect_ = {rect.x + (rect.width - text.width) * 0.5f - tag.x, y - tag.y,
				text.width + tag.x + tag.width, nameHeight + tag.y + tag.height};
		}

		// The answers over the player, or under the player when they would
		// come close to the line's bubble.
		if (!choiceFrame_)
			return;
		const Entity* player = level.playerId != 0 ? level.entitySystem.GetComponent<Entity>(level.playerId) : nullptr;
		fpRect choice = choiceFrame_->contentRect;
		fpVector2 head = centre;
		float feet = head.y;
		choiceFrame_->hasTail = player != nullptr;
		choiceFrame_->tailTarget = head;
		if (player)
		{
			const fpRect& b = player->bounds;
			const fpVector2 top = player->position + fpVector2{b.x + b.width * 0.5f, b.y};
			const fpVector2 tip = level.camera.WorldToOutput(top);
			// The tail points at the head itself, while the bubble is placed from the point with
			// the speech offset taken off.
			choiceFrame_->tailTarget = {std::round(tip.x), std::round(tip.y)};
			fpVector2 over = top;
			const SpeakerComponent* voice = level.entitySystem.GetComponent<SpeakerComponent>(level.playerId);
			if (voice && voice->definition)
				over = over - voice->definition->speechBubbleOffset;
			head = level.camera.WorldToOutput(over);
			head = {std::round(head.x), std::round(head.y)};
			feet = std::round(level.camera.WorldToOutput(player->position + fpVector2{0.0f, b.y + b.height}).y);
		}
		choice.x = head.x - choice.width * 0.5f;
		choice.y = head.y - inset.y - inset.height - tailHeight - choice.height;
		// Set before the test, because the drawn extent is that of the frame's current content.
		// The final place follows below.
		choiceFrame_->SetContentRect(choice);
		choiceBelow_ = Overlaps(Grown(choiceFrame_->DrawnExtent(), AnswerMargin), mainFrame_->DrawnExtent());
		if (choiceBelow_)
			choice.y = feet + tailHeight;
		clampInto(choice);
		choiceFrame_->SetContentRect(choice);
	}

	// Works from the stored rectangles every time, and mainFrame_'s content stays unshifted, so
	// the slide of one frame never adds to that of the next.
	void TalkBox::PlaceContents(float shiftY)
	{
		if (!mainFrame_ || !dialogLabel)
			return;
		const fpRect& c = mainFrame_->contentRect;
		dialogLabel->PlaceAtAbsoluteRect({c.x, c.y + shiftY, c.width, c.height});
		if (nameLabel)
			nameLabel->PlaceAtAbsoluteRect({nameRect_.x, nameRect_.y + shiftY, nameRect_.width, nameRect_.height});
		if (readMorePanel)
		{
			const fpRect& r = readMorePanel->screenRect;
			readMorePanel->PlaceAtAbsoluteRect(
				{c.x + c.width + readMoreOffset_.x, c.y + c.height + readMoreOffset_.y + shiftY, r.width, r.height});
		}
	}

	void TalkBox::StartTalkAnimation()
	{
		StopTalkAnimation();
		EntitySystem& entities = world_.levelState.entitySystem;
		const SpeakerComponent* speaker =
			currentSpeaker_ != 0 ? entities.GetComponent<SpeakerComponent>(currentSpeaker_) : nullptr;
		if (!speaker || !speaker->definition)
			return;
		const SpeakerComponentDefinition& definition = *speaker->definition;
		// Seconds the animation goes on after the text is fully out. Update counts them down.
		talkTime_ = definition.talkAnimationExtraTime;
		RigidCharacterComponent* body = entities.GetComponent<RigidCharacterComponent>(currentSpeaker_);
		if (!body || !body->character || !body->character->animation)
			return;
		// Some states (asleep, busy) keep their own look while the line shows.
		if (const AnimationComponent* animation = entities.GetComponent<AnimationComponent>(currentSpeaker_))
			for (const auto& machine : animation->stateMachines)
				if (machine && definition.prohibitedTalkAnimationStates.contains(machine->GetCurrentState().name))
					return;
		CharacterAnimation::PlayParameters play;
		play.layer = TalkLayer;
		play.animation = definition.talkAnimationName;
		play.mode = CharacterAnimation::Loop;
		play.fadeInTime = definition.talkAnimationBlendTimeIn;
		play.fadeOutTime = definition.talkAnimationBlendTimeOut;
		play.poseOnly = definition.talkAnimationIgnoreHiddenParts;
		if (!definition.talkAnimationBones.empty())
			play.boneMask = body->GetBoneMask(const_string_range(definition.talkAnimationBones.c_str()));
		body->character->animation->Play(play);
		body->needsUpdate = true;
		// Remembered apart from currentSpeaker_, which may have changed or be 0 by the time the
		// animation has to stop.
		talkingSpeaker_ = currentSpeaker_;
	}

	void TalkBox::StopTalkAnimation()
	{
		talkTime_ = 0.0f;
		if (talkingSpeaker_ == 0)
			return;
		EntitySystem& entities = world_.levelState.entitySystem;
		const SpeakerComponent* speaker = entities.GetComponent<SpeakerComponent>(talkingSpeaker_);
		RigidCharacterComponent* body = entities.GetComponent<RigidCharacterComponent>(talkingSpeaker_);
		// Forgotten before the tests below, so a speaker whose body is gone isn't looked up again
		// at the next stop.
		talkingSpeaker_ = 0;
		if (!body || !body->character || !body->character->animation)
			return;
		CharacterAnimation::StopParameters stop;
		stop.layer = TalkLayer;
		stop.fadeOutTime = speaker && speaker->definition ? speaker->definition->talkAnimationBlendTimeOut : 0.0f;
		body->character->animation->StopAnimation(stop, CharacterAnimation::FadeOut);
		body->needsUpdate = true;
	}

	// With answers, they appear but stay frozen until the delay is over. Without answers, the
	// marker and the continue prompt appear.
	void TalkBox::OnLineFinished()
	{
		finishTime_ = 0.0f;
		lineActive_ = false;
		if (choiceFrame_)
		{
			for (const std::shared_ptr<Button>& button : choiceButtons_)
				button->hidden = false;
			choiceFrame_->Appear();
			// With a delay, Update or an early up or down press makes them usable instead.
			if (choiceDelay_ <= 0.0f)
				ActivateChoices();
			return;
		}
		// Only the marker and the prompt stay away. Accept still reaches Advance through
		// HandleInput.
		if (indicatorsDisabled)
			return;
		hideReadMore_ = false;
		if (indicatorBar)
			indicatorBar->SetEntries(IndicatorBarEntry("menu_accept", "talk_continue_prompt", [this] { Advance(); }));
	}

	void TalkBox::ActivateChoices()
	{
		// HandleInput takes a delay of 0 as the sign that the answers are live, so an early call
		// has to end the countdown too.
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
			// A finished line without answers is continued by reporting -1, the same value as a
			// cancelled choice. With answers, only a button or a cancel may end it.
			if (!choiceFrame_)
				Choose(-1);
			return;
		}
		if (!dialogLabel)
		{
			OnLineFinished();
			return;
		}
		// State 1 means that the page is full and text is left. The rest is given to the label as
		// its next text, and the line stays active.
		if (dialogLabel->revealState == 1)
		{
			dialogLabel->SetText(dialogLabel->remainder, "", "");
			hideReadMore_ = true;
			return;
		}
		OnLineFinished();
		dialogLabel->FinishReveal();
		// Read after the reveal has been cut short: if that stopped at a full page, the line is
		// active again and the next press brings the rest. This overrides the false set by
		// OnLineFinished.
		lineActive_ = dialogLabel->revealState == 1;
	}

	bool TalkBox::HandleInput(UserInput& input)
	{
		if (!mainFrame_ || !mainFrame_->IsVisible())
			return false;
		MenuInputScope scope(*this, input);
		if (choiceFrame_ && choiceFrame_->IsFullyShown())
		{
			// During the delay only up and down count, and both make the answers usable at once.
			// Accept does nothing yet, so a press meant to hurry the text can't pick an answer by
			// accident.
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
					// The call above has selected the first answer, so down goes straight on to
					// the second.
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
			// Nothing falls through to the code below, so accept can't advance the line while the
			// answers are up.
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
		// At 60 frames a second this is 0.1 a frame, ten frames for a whole fade. The min and max
		// stop it exactly at the target.
		const float step = ReadMoreFadeSpeed * dt;
		SetReadMoreOpacity(readMoreOpacity_ < target ? std::min(readMoreOpacity_ + step, target)
													 : std::max(readMoreOpacity_ - step, target));

		// The countdown starts only when the answers have fully appeared, so their fade is not
		// part of the delay.
		if (choiceDelay_ > 0.0f && choiceFrame_ && choiceFrame_->IsFullyShown())
		{
			choiceDelay_ -= dt;
			if (choiceDelay_ <= 0.0f)
				ActivateChoices();
		}
		// Both timers wait for state 2, the whole text being out. A slow or paged line therefore
		// doesn't use up its finish time while it still comes out.
		if (dialogLabel && dialogLabel->revealState == 2)
		{
			if (lineActive_)
			{
				finishTime_ -= dt;
				if (finishTime_ <= 0.0f)
					OnLineFinished();
			}
			if (talkTime_ > 0.0f)
			{
				talkTime_ -= dt;
				if (talkTime_ < 0.0f && currentSpeaker_ != 0)
					StopTalkAnimation();
			}
		}

		if (mainFrame_)
		{
			// The old line is cleared away only when it can't be seen any more: the buttons last
			// until then, so they can fade with their frame.
			if (mainFrame_->IsFadedOut())
			{
				currentSpeaker_ = 0;
				selection->Deselect();
				ReleaseChoices();
				// An empty text means that no line is waiting, which is how Close and OpenLine
				// leave it.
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
			// The same slide as the frame's in Draw, so the buttons stay inside it: at an opacity
			// of 0.4 it is 6, or -6 for a bubble below the player.
			const float slide = (1.0f - a) * FadeSlide * (choiceBelow_ ? -1.0f : 1.0f);
			const fpRect& content = choiceFrame_->contentRect;
			for (std::size_t i = 0; i < choiceButtons_.size(); ++i)
			{
				Button& button = *choiceButtons_[i];
				// Stacked by the common height: the third of buttons 40 high starts 80 below the
				// content's top.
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
		// What the HUD drew before (the letterbox, the world) may leave the
		// quad batch closed: the bubbles are drawn in one of the box's own
		// then, and the batch is left as it was found.
		GenericBatch* batch = context.quadBatch;
		const bool opened = batch != nullptr && !batch->IsOpen();
		if (opened)
			batch->Begin(fpMatrix4::Identity(), 1, nullptr);
		if (mainFrame_ && currentStyle_)
		{
			// The bubble and everything in it slide in from 10 away: down
			// onto a bubble over its anchor, up onto one below it.
			const float a = mainFrame_->Opacity();
			const float shift = (1.0f - a) * FadeSlide * (below_ ? -1.0f : 1.0f);
			// Done even without a batch, because the menu drawn below takes the label, tag and
			// marker from these rectangles.
			PlaceContents(shift);
			if (batch != nullptr)
			{
				mainFrame_->Draw(*batch, shift, below_);
				if (nameFrame_ && nameLabel && !nameLabel->hidden && a > 0.0f)
				{
					// A copy takes this frame's place and fade, so the tag's shared frame keeps
					// its own.
					Frame tag = *nameFrame_;
					tag.rect = {nameFrameRect_.x, nameFrameRect_.y + shift, nameFrameRect_.width, nameFrameRect_.height};
					tag.color = Color4{1.0f, 1.0f, 1.0f, a}.ToPremultipliedColor32();
					tag.Draw(*batch);
				}
			}
		}
		if (choiceFrame_ && batch != nullptr)
		{
			const float a = choiceFrame_->Opacity();
			choiceFrame_->Draw(*batch, (1.0f - a) * FadeSlide * (choiceBelow_ ? -1.0f : 1.0f), choiceBelow_);
		}
		// After the frames, so that the text and the buttons lie over their bubbles.
		Menu::Draw(context);
		// Tested again, because a child drawn in between may have closed the batch already.
		if (opened && batch->IsOpen())
			batch->End();
	}
}
