#pragma once

#include "Common/EntitySystem/IEntityComponent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	struct DrawContext;
	struct UpdateContext;
	struct UserInput;

	// One line the conversation simulation hands to the talk box.
	struct TalkLine
	{
		// The entity that speaks; 0 for none.
		EntityId speaker = 0;
		// Already in the player's language; may hold text markup.
		std::string text;
		// A speaking style used instead of the speaker's; may be empty.
		std::string style;
		// Localisation key of the name shown; empty: the speaker's own.
		std::string nameKey;
		// Localisation keys of the answers; empty for a plain line.
		std::vector<std::string> choices;
		// The answers are active at once instead of after the choice delay.
		bool noChoiceDelay = false;
	};

	// The drawn talk box. It reads the speakers' entities and characters,
	// which the HUD's own library cannot see, so the game makes it at every
	// HUD Init and hands it to the talk record below, which forwards to it.
	// The input, update and draw match the widget calls so that a box made
	// as a menu serves both with one function each.
	class ITalkBox
	{
	public:
		using Finished = std::function<void(int32_t)>;

		virtual ~ITalkBox() = default;

		// The line opens at once when no bubble shows, else after the shown
		// one has faded out; the callback replaces the last one's.
		virtual void ShowLine(const TalkLine& line, Finished finished) = 0;
		// Both bubbles fade out from where they are.
		virtual void Hide() = 0;
		// Drops a waiting line and reports -1.
		virtual void Close() = 0;
		// Reports the answer (-1 for none) to the line's callback, once.
		virtual void Choose(int32_t answer) = 0;
		virtual bool HandleInput(UserInput& input) = 0;
		virtual void Update(UpdateContext& context) = 0;
		virtual void Draw(DrawContext& context) = 0;
		// The larger of the two bubbles' opacities, 0 (hidden) to 1.
		virtual float GetPanelVisibility() const = 0;

		// Copied from the record before each call: no prompts are shown and
		// the prompt bar takes no pointer input, while keys still work.
		bool indicatorsDisabled = false;
	};

	// The talk box as far as the player and the conversations need it: while
	// one of its sub-panels is visible at all, the player's controls are
	// blocked. The record keeps what the conversation told it last; with a
	// drawn box the lines, the callbacks and the widget calls go on to it,
	// without one (tests, tools) the line waits in pendingLine with the
	// callback that is told the chosen answer (-1 when a plain line was
	// continued or the answers were cancelled).
	class TalkUI
	{
	public:
		using Finished = ITalkBox::Finished;

		// The largest visibility of the sub-panels, 0 (hidden) to 1; with a
		// box taken from it at every update.
		float panelVisibility = 0.0f;
		// Set by scripted scenes: the talk indicators stay hidden meanwhile.
		bool indicatorsDisabled = false;
		bool HasVisiblePanel() const { return panelVisibility > 0.0f; }

		// The line becomes the pending one, the callback replaces the last.
		void ShowLine(const TalkLine& line, Finished finished)
		{
			pendingLine = line;
			lineActive = true;
			if (box)
				box->ShowLine(line, std::move(finished));
			else
				onFinished = std::move(finished);
		}
		// The box fades out; a chosen answer is still reported.
		void Hide()
		{
			lineActive = false;
			if (box)
				box->Hide();
		}
		// Drops the pending line and finishes it with -1.
		void Close()
		{
			pendingLine = TalkLine();
			if (box)
				box->Close();
			else
				Choose(-1);
		}
		// Reports the answer once: the callback is taken out before it runs,
		// so a callback that shows the next line keeps that line's callback.
		void Choose(int32_t answer)
		{
			if (box)
			{
				box->Choose(answer);
				return;
			}
			Finished finished = std::move(onFinished);
			onFinished = nullptr;
			if (finished)
				finished(answer);
		}

		// The widget calls of the HUD's root; nothing without a box.
		bool HandleInput(UserInput& input)
		{
			if (!box)
				return false;
			box->indicatorsDisabled = indicatorsDisabled;
			return box->HandleInput(input);
		}
		void Update(UpdateContext& context)
		{
			if (!box)
				return;
			box->indicatorsDisabled = indicatorsDisabled;
			box->Update(context);
			panelVisibility = box->GetPanelVisibility();
		}
		void Draw(DrawContext& context)
		{
			if (box)
				box->Draw(context);
		}

		TalkLine pendingLine;
		Finished onFinished;
		// A line is on show (cleared by Hide).
		bool lineActive = false;
		// The drawn box, or null.
		std::shared_ptr<ITalkBox> box;
	};
}
