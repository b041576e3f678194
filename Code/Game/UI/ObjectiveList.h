#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Common/UserInterface/MenuItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vek
{
	class Label;
	class PulseGlow;

	// The HUD's list of the current quest: its header and its objectives as
	// one formatted text, each objective with its progress and state word,
	// and a glow beside an objective just completed. The quest simulation
	// fills it and opens it; the status screen sets its opacity. Its label is
	// the child "label_text" and its glow "pulseglow_objective_completed",
	// both inside the child "inner"; either may be absent.
	class ObjectiveList : public MenuItem
	{
	public:
		// One objective as the quest simulation hands it over.
		struct Objective
		{
			mapped_const_string_ref key;
			mapped_const_string_ref textKey;
			std::int32_t current = 0;
			std::int32_t required = 0;
			bool completed = false;

			bool operator==(const Objective&) const = default;
		};

		ObjectiveList(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~ObjectiveList() override;

		// The header and every objective, one line each; the same list again
		// (by key, text, progress and state) leaves the text alone.
		void ShowChecklist(mapped_const_string_ref headerKey, const std::vector<Objective>& objectives);
		// The header and one objective line (none for an empty text key); the
		// same line again leaves the text alone.
		void ShowObjective(mapped_const_string_ref headerKey, mapped_const_string_ref textKey, std::int32_t current,
			std::int32_t required);
		// Moves the glow beside the objective's line (the text's middle for an
		// unknown key) and pulses it.
		void MarkObjectiveDone(mapped_const_string_ref objectiveKey);

		// Counts the display time down while the list is visible and plays
		// "outro" when it ran out; applies the opacity to the sprites.
		void Update(UpdateContext& context) override;
		// Nothing once "outro" has played to its end.
		void Draw(DrawContext& context) override;

		Label* GetLabel() const { return label_; }
		PulseGlow* GetGlow() const { return glow_; }
		// The line centres by objective key, pixels from the top of the text.
		float GetLineCentre(mapped_const_string_ref key) const;

		// Seconds the list stays up; the quest simulation sets it on opening.
		float displayTime = 0.0f;
		// Set to 1 by the quest simulation when it opens the list.
		float shown = 0.0f;
		// Written by the status screen; below 0 (the start) leaves the sprites'
		// alpha as the animations make it.
		float opacity = -1.0f;
		float fadeInSpeed = 0.0f;
		float fadeOutSpeed = 0.0f;

	private:
		struct Shown
		{
			Objective objective;
			float lineCentre = 0.0f;
		};

		// The header part of the text: empty for an empty key.
		std::string HeaderText(mapped_const_string_ref headerKey) const;
		// "\n" and the objective's localised line with its progress and state.
		std::string LineText(mapped_const_string_ref textKey, std::int32_t current, std::int32_t required,
			bool completed);
		float TextHeight() const;

		EventConnection languageChanged_;
		Label* label_ = nullptr;
		PulseGlow* glow_ = nullptr;
		std::unordered_map<mapped_const_string_ref, Shown, MappedStringHash> shown_;
		// The header of the text shown, and the one line ShowObjective put
		// under it (unset while a checklist or nothing is shown, and after a
		// change of language).
		mapped_const_string_ref shownHeader_;
		struct ShownLine
		{
			mapped_const_string_ref textKey;
			std::int32_t current = 0;
			std::int32_t required = 0;

			bool operator==(const ShownLine&) const = default;
		};
		std::optional<ShownLine> shownLine_;
		float glowX_ = 0.0f;
		float glowY_ = 0.0f;
		// Lines that are no format, warned about once each.
		std::unordered_set<std::string> badFormats_;
	};
}
