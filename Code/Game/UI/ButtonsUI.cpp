/*
 * Shows button prompts that follow a world anchor, and runs the two-press skipping of scenes.
 * Requests reach SetPrompts, which refreshes keepAlive_ or stores a new list and sets
 * rebuildPending_; RunFade, called from Update, fades by those two and lets Rebuild swap the
 * indicators once the old ones are invisible. Draw places the prompts again between the last two
 * anchors. Prompts that leave go to retired_, where Rebuild looks before making new ones.
 */
#include "Game/UI/ButtonsUI.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Input/IInputHandler.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/UserInterface/Indicator.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/MenuDefinition.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// Prompts stay this long after the last request, then fade.
		constexpr float KeepAliveTime = 0.1f;
		constexpr float FadeSpeed = 5.0f;
		// Old prompts leave this fast before different ones are built.
		constexpr float ReplaceFadeSpeed = 10.0f;
		// The hint fades in over half of it and out over the other half.
		constexpr float SkipHintTime = 3.0f;
		// The alignment of tutorial prompts: ending at the anchor.
		constexpr std::int32_t PromptAlignment = 3;
		// How many faded-out prompts are kept for showing again: a level's
		// doors, talkers and pick-ups ask for a handful of different ones.
		constexpr std::size_t RetiredKept = 8;

		bool SameShown(const ButtonsUI::PromptEntry& a, const ButtonsUI::PromptEntry& b)
		{
			// Scale and priority are left out, so a request that differs only in them keeps the
			// shown prompt alive.
			return a.text == b.text && a.controls == b.controls && a.alignment == b.alignment;
		}

		fpVector2 Lerp(fpVector2 a, fpVector2 b, float f) { return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}; }

		fpRect Lerp(const fpRect& a, const fpRect& b, float f)
		{
			return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.width + (b.width - a.width) * f,
				a.height + (b.height - a.height) * f};
		}
	}

	ButtonsUI::ButtonsUI(MenuComponents& components) : Menu(components, "UI/ui", "ui_buttons")
	{
		skipHint_ = FindChildPtr("indicator_skip");
		// The hint only shows which key skips: selected, it would take the
		// menu's accept from the game menus beneath.
		if (skipHint_)
		{
			skipHint_->hidden = true;
			skipHint_->unselectable = true;
		}
		retired_.reserve(RetiredKept + 4);
	}

	ButtonsUI::~ButtonsUI() = default;

	void ButtonsUI::ShowPrompt(const std::string& controls, const std::string& text, std::int32_t priority)
	{
		PromptEntry& entry = own_.front();
		if (entry.text != text || entry.controls != controls || entry.priority != priority)
			entry = PromptEntry{text, controls, PromptAlignment, 1.0f, priority};
		SetPrompts(own_);
	}

	void ButtonsUI::SetPrompts(const std::vector<PromptEntry>& entries)
	{
		bool replace = false;
		// The indicators are counted too: after a fade-out they are gone while current_ still
		// names the old list, and the mismatch makes the same request build them again. A
		// differing count replaces the list whatever the priorities.
		if (indicators_.size() != entries.size() || current_.size() != entries.size())
		{
			keepAlive_ = KeepAliveTime;
			replace = true;
		}
		else if (entries.empty())
			keepAlive_ = KeepAliveTime;
		else
		{
			bool refused = false;
			for (std::size_t i = 0; i < entries.size(); ++i)
			{
				if (SameShown(entries[i], current_[i]))
					continue;
				if (current_[i].priority < entries[i].priority)
				{
					if (!refused)
						keepAlive_ = KeepAliveTime;
					replace = true;
					break;
				}
				// A different entry of equal or lower priority does not keep the shown list alive.
				// That list then runs out and its indicators are retired, after which the refused
				// request gets in through the size test above.
				refused = true;
			}
			if (!replace && !refused)
				keepAlive_ = KeepAliveTime;
		}
		if (replace)
		{
			current_ = entries;
			rebuildPending_ = true;
		}
	}

	bool ButtonsUI::HandleInput(UserInput& input)
	{
		for (const std::shared_ptr<Indicator>& indicator : indicators_)
			indicator->Refresh(input);
		if (Menu::HandleInput(input))
			return true;

		if (!deathShown)
		{
			skipHintTime_ = 0.0f;
			return false;
		}
		const bool skip = InputHandler::WasActionPressed(input, "skip");
		if ((!skip && !InputHandler::WasActionPressed(input, "menu_cancel")) || skipRequested)
		{
			// The flags do not last: a scene that can still be skipped must set deathShown again,
			// and a confirmed skipRequested is cleared here on a later call.
			deathShown = false;
			skipRequested = false;
			return false;
		}
		if (skipHintTime_ <= 0.0f)
			skipHintTime_ = SkipHintTime;
		else if (skip && InputHandler::ConsumeActionPressed(input, "skip"))
		{
			skipRequested = true;
			skipHintTime_ = 0.0f;
		}
		// A "menu_cancel" press can start the hint but is not reported as handled.
		return skip;
	}

	void ButtonsUI::UpdateSkipHint(float dt)
	{
		// Without the child (no sheet) the time still runs out.
		if (!skipHint_)
		{
			skipHintTime_ = std::max(skipHintTime_ - dt, 0.0f);
			return;
		}
		// A suppressed hint keeps its time: the scene's skip still works.
		if (skipHintSuppressed)
		{
			skipHint_->hidden = true;
			if (skipHint_->sprite)
				skipHint_->sprite->color.a = 0.0f;
			return;
		}
		skipHint_->hidden = false;
		skipHintTime_ = std::max(skipHintTime_ - dt, 0.0f);
		// The cube keeps the hint near full for most of its time: 3 s left gives distance 1 and
		// alpha 0, 2.25 s gives 0.5 and 0.875, 1.5 s gives 0 and 1. With no time left alpha is 0,
		// so an idle hint is invisible though not hidden.
		const float half = SkipHintTime * 0.5f;
		const float distance = std::fabs(skipHintTime_ - half) / half;
		if (skipHint_->sprite)
		{
			skipHint_->sprite->color.a = 1.0f - distance * distance * distance;
			skipHint_->sprite->dirty = true;
		}
	}

	void ButtonsUI::Update(UpdateContext& context)
	{
		++updateCount_;
		UpdateSkipHint(context.timeStep);
		if (!hudHidden)
		{
			// Blends from the last anchor only if it was taken on the update just before. On the
			// first update, or after the HUD was hidden, both ends become the new anchor, so the
			// prompts jump there instead of sliding.
			previousAnchor_ = updateCount_ - anchorUpdate_ == 1 ? currentAnchor_ : anchor;
			currentAnchor_ = anchor;
			anchorUpdate_ = updateCount_;
			PositionPrompts(1.0f);
			if (!menusOpen)
				RunFade(context.timeStep);
		}
		Menu::Update(context);
	}

	void ButtonsUI::PositionPrompts(float fraction)
	{
		const fpVector2 a = Lerp(previousAnchor_, currentAnchor_, fraction);
		const fpRect view = Lerp(previousView, currentView, fraction);
		const fpRect& screen = screenViewport;
		if (view.width == 0.0f || view.height == 0.0f)
			return;
		// Maps world to screen: with a view at x 100 of width 400 and a screen at 0 of width 1600,
		// an anchor at 200 lands at 400.
		const float sx = screen.width * (a.x - view.x) / view.width + screen.x;
		float sy = screen.height * (a.y - view.y) / view.height + screen.y;
		for (const std::shared_ptr<Indicator>& indicator : indicators_)
		{
			const fpRect bounds = indicator->GetBounds();
			fpVector2 position = indicator->position;
			position.x += sx - bounds.width * 0.5f - bounds.x;
			position.y += sy - bounds.height * 0.5f - bounds.y;
			// A prompt never leaves the top of the screen.
			position.y = std::max(position.y, bounds.height * 0.5f);
			indicator->SetPosition(position);
			// The next prompt goes above this one, so the first entry is the lowest.
			sy -= bounds.height;
		}
	}

	void ButtonsUI::RunFade(float dt)
	{
		if (rebuildPending_)
		{
			fadeAlpha_ -= ReplaceFadeSpeed * dt;
			if (fadeAlpha_ <= 0.0f)
			{
				fadeAlpha_ = 0.0f;
				Rebuild();
			}
		}
		else if (keepAlive_ <= 0.0f)
		{
			fadeAlpha_ -= FadeSpeed * dt;
			if (fadeAlpha_ <= 0.0f)
			{
				fadeAlpha_ = 0.0f;
				Retire();
			}
		}
		else
			fadeAlpha_ = std::min(fadeAlpha_ + FadeSpeed * dt, 1.0f);
		// The time stands still while old prompts fade for a replacement, or it could run out
		// before the new ones appear.
		if (!rebuildPending_)
			keepAlive_ -= dt;
		for (const std::shared_ptr<Indicator>& indicator : indicators_)
		{
			// Set after a possible Rebuild, whose prompts start with the alpha of the menu colour
			// and not that of the fade.
			indicator->color.a = fadeAlpha_;
			indicator->Update(dt);
		}
	}

	void ButtonsUI::Retire()
	{
		for (std::shared_ptr<Indicator>& indicator : indicators_)
			retired_.push_back(std::move(indicator));
		indicators_.clear();
		// With 8 kept and 2 just added, the 2 oldest at the front go.
		if (retired_.size() > RetiredKept)
			retired_.erase(retired_.begin(), retired_.end() - static_cast<std::ptrdiff_t>(RetiredKept));
	}

	std::shared_ptr<Indicator> ButtonsUI::TakeRetired(const PromptEntry& entry)
	{
		for (auto it = retired_.end(); it != retired_.begin();)
		{
			--it;
			Indicator& kept = **it;
			// A use count above 1 means that somebody else still holds the prompt. Scale is not
			// compared, as Rebuild sets it either way.
			if (it->use_count() != 1 || kept.controls != entry.controls || kept.labelText != entry.text
				|| kept.alignment != entry.alignment || kept.bindingIndex != 0)
				continue;
			std::shared_ptr<Indicator> indicator = std::move(*it);
			retired_.erase(it);
			// Built now, it would show the glyphs of the device in use.
			const InputFlavor flavor = components->inputHandler != nullptr ? components->inputHandler->GetInputFlavor()
																		   : InputFlavor_MouseAndKeyboard;
			if (indicator->rebuildPending || indicator->inputFlavor != flavor)
			{
				indicator->inputFlavor = flavor;
				indicator->rebuildPending = false;
				indicator->Rebuild();
			}
			return indicator;
		}
		return nullptr;
	}

	void ButtonsUI::Rebuild()
	{
		rebuildPending_ = false;
		// Done before the loop so that a prompt in both the old and the new list can be taken
		// straight back.
		Retire();
		const MenuDefinition* menu = DefinitionTable<MenuDefinition>::Instance().Find(InternString("default"));
		for (const PromptEntry& entry : current_)
		{
			std::shared_ptr<Indicator> indicator = TakeRetired(entry);
			if (!indicator)
				indicator = std::make_shared<Indicator>(*components, entry.controls, entry.text, entry.alignment, 0);
			indicator->scale = entry.scale;
			indicator->Layout();
			indicator->color = menu ? menu->buttonsUIColor : Color4::White();
			if (menu)
				indicator->fontName = menu->buttonsUIFont;
			indicators_.push_back(std::move(indicator));
		}
	}

	void ButtonsUI::Draw(DrawContext& context)
	{
		if (context.viewIndex != screenIndex)
			return;
		Layout();
		if (!hudHidden)
		{
			// Update left the prompts at the newest anchor; this moves them to the point between
			// the anchors that the frame shows.
			PositionPrompts(context.interpolation);
			for (const std::shared_ptr<Indicator>& indicator : indicators_)
				indicator->Draw(context);
		}
		Menu::Draw(context);
	}
}
