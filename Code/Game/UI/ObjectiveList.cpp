/*
 * Builds the quest text from localised strings, puts it into a label and skips the rebuild when
 * the same content is asked for again. Two modes share the label: a checklist, remembered with the
 * centre of each line, and a single line, remembered by its key and progress. Each mode clears the
 * other's record, so switching between them rebuilds the text. The glow is placed from the stored
 * centres, so a checklist has to be shown before a completed objective can be matched to its line.
 */
#include "Game/UI/ObjectiveList.h"

#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/Label.h"
#include "Game/Definitions/Constants.h"
#include "Game/UI/PulseGlow.h"

#include <boost/format.hpp>

#include <cmath>

namespace vek
{
	namespace
	{
		std::string Localised(const char* key)
		{
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			// Without a handler the key itself serves as the text.
			return localization ? localization->GetString(key) : std::string(key);
		}

		MenuItem* FindInner(const MenuItem& list, const char* name)
		{
			MenuItem* inner = list.FindChildPtr("inner");
			return inner ? inner->FindChildPtr(name) : nullptr;
		}

		// Appended after the line break rather than added to it: GCC 12 at
		// -O3 takes a literal put before a string for an overlapping copy.
		std::string OnANewLine(const std::string& text)
		{
			std::string line(1, '\n');
			line += text;
			return line;
		}
	}

	ObjectiveList::ObjectiveList(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
		const SpriteRef& sprite)
		: MenuItem(components, parent, properties, sprite, 0)
	{
		if (LocalizationHandler* localization = LocalizationHandler::Instance())
			languageChanged_ = localization->languageChanged.Connect([this] {
				// Drops the records the comparisons rely on, so the next line, or the next
				// checklist with objectives, is built anew.
				shown_.clear();
				shownLine_.reset();
			});
		label_ = dynamic_cast<Label*>(FindInner(*this, "label_text"));
		glow_ = dynamic_cast<PulseGlow*>(FindInner(*this, "pulseglow_objective_completed"));
		if (glow_)
		{
			// The position from the layout is kept as home: x is restored on a move, and y serves
			// when there is no label.
			glowX_ = glow_->localRect.x;
			glowY_ = glow_->localRect.y;
		}
		if (const Constants* constants = Constants::Current)
		{
			fadeInSpeed = constants->questObjective.fadeInSpeed;
			fadeOutSpeed = constants->questObjective.fadeOutSpeed;
		}
	}

	ObjectiveList::~ObjectiveList() = default;

	std::string ObjectiveList::HeaderText(mapped_const_string_ref headerKey) const
	{
		if (headerKey.empty())
			return std::string();
		return "{format objectives_header}" + Localised(headerKey.c_str()) + "{format reset}";
	}

	std::string ObjectiveList::LineText(mapped_const_string_ref textKey, std::int32_t current, std::int32_t required,
		bool completed)
	{
		const std::string line = Localised(textKey.c_str());
		const std::string state = Localised(completed ? "quest_objective_finished" : "quest_objective_in_progress");
		try
		{
			boost::format format(line);
			// A line may use fewer arguments than the three fed to it: "Found %1%/%2%" with 2 and
			// 5 gives "Found 2/5" and ignores the state word. Other format errors still throw and
			// reach the handler below.
			format.exceptions(boost::io::all_error_bits ^ (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
			format % current % required % state;
			return OnANewLine(format.str());
		}
		catch (const boost::io::format_error&)
		{
			// A translation that is no format must not stop the HUD: it shows as
			// written, and the log names it once.
			if (badFormats_.insert(textKey.c_str()).second)
				VEK_LOG_WARNING("Objective text is not a valid format: " << textKey.c_str());
			return OnANewLine(line);
		}
	}

	float ObjectiveList::TextHeight() const { return label_ ? label_->GetTextBounds().height : 0.0f; }

	void ObjectiveList::ShowChecklist(mapped_const_string_ref headerKey, const std::vector<Objective>& objectives)
	{
		if (!label_)
			return;
		// Read before the reset: a single line leaves shown_ empty, so an empty checklist under
		// the same header would otherwise count as unchanged and leave that line standing.
		const bool lineShown = shownLine_.has_value();
		shownLine_.reset();
		if (!lineShown && shown_.size() == objectives.size() && headerKey == shownHeader_)
		{
			bool same = true;
			for (const Objective& objective : objectives)
			{
				// The lookup is by key, so the same objectives in another order count as the same
				// list and the text keeps its earlier order.
				const auto found = shown_.find(objective.key);
				if (found == shown_.end() || !(found->second.objective == objective))
				{
					same = false;
					break;
				}
			}
			if (same)
				return;
		}

		shown_.clear();
		shownHeader_ = headerKey;
		std::string text = HeaderText(headerKey);
		label_->SetText(text);
		// Centres are measured by growing the text one objective at a time, so a wrapped line
		// counts with its full height. If the text grows from 20 to 50, the line's centre is 35.
		float before = TextHeight();
		for (const Objective& objective : objectives)
		{
			text += LineText(objective.textKey, objective.current, objective.required, objective.completed);
			label_->SetText(text);
			const float after = TextHeight();
			shown_[objective.key] = Shown{objective, before + (after - before) * 0.5f};
			before = after;
		}
	}

	void ObjectiveList::ShowObjective(mapped_const_string_ref headerKey, mapped_const_string_ref textKey,
		std::int32_t current, std::int32_t required)
	{
		shown_.clear();
		if (!label_)
			return;
		// Asked for every update while a menu shows the list.
		const ShownLine line{textKey, current, required};
		if (shownLine_ == line && shownHeader_ == headerKey)
			return;
		shownLine_ = line;
		shownHeader_ = headerKey;
		std::string text = HeaderText(headerKey);
		// There is no separate completed flag here: 3 of 3 takes the finished word, 2 of 3 the one
		// for progress.
		if (!textKey.empty())
			text += LineText(textKey, current, required, current == required);
		label_->SetText(text);
	}

	void ObjectiveList::MarkObjectiveDone(mapped_const_string_ref objectiveKey)
	{
		if (!glow_)
			return;
		const float glowHeight = glow_->localRect.height;
		float y = glowY_;
		if (label_)
		{
			const fpRect bounds = label_->GetTextBounds();
			const float labelY = label_->screenRect.y;
			const auto found = shown_.find(objectiveKey);
			const float centre = found != shown_.end() ? found->second.lineCentre : bounds.height * 0.5f;
			// Turns the line's centre into the glow's top edge, measured from the label's screen
			// position. Bounds at 110, centre 35, label at 100 and a glow 20 high give 110 + 35 -
			// 100 - 10 = 35.
			y = bounds.y + centre - labelY - glowHeight * 0.5f;
		}
		constexpr float Epsilon = 0.00001f;
		if (std::fabs(glow_->localRect.x - glowX_) >= Epsilon || std::fabs(glow_->localRect.y - y) >= Epsilon)
		{
			glow_->localRect.x = glowX_;
			glow_->localRect.y = y;
			glow_->UpdateLayout();
		}
		glow_->Pulse();
	}

	float ObjectiveList::GetLineCentre(mapped_const_string_ref key) const
	{
		const auto found = shown_.find(key);
		return found == shown_.end() ? 0.0f : found->second.lineCentre;
	}

	void ObjectiveList::Update(UpdateContext& context)
	{
		// Needing time left, this starts the outro once, in the update that brings the count to
		// zero or below. At opacity 0 the count stands still; a negative opacity lets it run.
		if (displayTime > 0.0f && opacity != 0.0f)
		{
			displayTime -= context.timeStep;
			if (displayTime <= 0.0f)
				PlayAnimation("outro", false);
		}
		if (opacity >= 0.0f)
		{
			for (Sprite* look : {sprite.node, label_ ? label_->sprite.node : nullptr})
				if (look && look->color.a != opacity)
				{
					look->color.a = opacity;
					look->dirty = true;
				}
		}
		MenuItem::Update(context);
	}

	void ObjectiveList::Draw(DrawContext& context)
	{
		// The outro is still drawn while it plays; the last animation's name keeps the list away
		// afterwards.
		if (!animPlaying && GetAnimationName() == "outro")
			return;
		MenuItem::Draw(context);
	}
}
