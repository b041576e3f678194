/*
 * Lets a menu's layout place an Indicator, which is not a child item but a separate object that
 * this item drives. The constructor turns the menu properties into the indicator's control text,
 * label, alignment and scale. After that HandleInput refreshes it, Update centres and colours it
 * from the item's rectangle and sprite, and Draw puts it over the item's own picture.
 */
#include "Game/UI/IndicatorMenuItem.h"

#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/Indicator.h"

#include <cstdlib>

namespace vek::HudWidgets
{
	namespace
	{
		void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
		{
			// The search resumes behind the inserted text, so a replacement is never replaced
			// again. An empty search text would match forever and must not be passed.
			for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
				text.replace(at, from.size(), to);
		}

		std::string Localised(const std::string& key)
		{
			if (key.empty())
				return std::string();
			// Without a localization handler the key itself becomes the label.
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			return localization ? localization->GetString(key.c_str()) : key;
		}
	}

	// For example, "Jump_OR_Use" becomes "Jump / Use".
	std::string IndicatorMenuItem::ActionControls(const std::string& action)
	{
		std::string controls = action;
		ReplaceAll(controls, "_OR_", " / ");
		ReplaceAll(controls, "_AND_", " + ");
		return controls;
	}

	int IndicatorMenuItem::ParseAlignment(const std::string& alignmentName)
	{
		static const char* const Names[] = {"n", "ne", "e", "se", "s", "sw", "w", "nw"};
		for (int i = 0; i < 8; ++i)
		{
			if (alignmentName == Names[i])
				return i + 1;
		}
		return 0;
	}

	IndicatorMenuItem::IndicatorMenuItem(MenuComponents& components, MenuItem* parent,
		const MenuProperties& properties, const SpriteRef& sprite)
		: MenuItem(components, parent, properties, sprite, 0)
	{
		const std::string action = properties.GetString("action");
		const std::string text = properties.GetString("text");
		// A missing property means "n", which is 1, while a name that is not in the table gives 0.
		const int alignment = properties.Find("labelalign") ? ParseAlignment(properties.GetString("labelalign")) : 1;
		indicator_ = std::make_shared<Indicator>(components, ActionControls(action), Localised(text), alignment, 0);
		if (properties.Find("scale"))
		{
			// A scale that is no number keeps the indicator's own size; the
			// menu still builds.
			const std::string scale = properties.GetString("scale");
			char* end = nullptr;
			const float percent = std::strtof(scale.c_str(), &end);
			// The number must use up the whole text: "150" gives a scale of 1.5, but "150%" stops
			// at the percent sign and is refused. The empty text needs its own test, since there
			// the end already stands on the terminator.
			if (scale.empty() || end == nullptr || *end != '\0')
				VEK_LOG_WARNING("Indicator '" << name << "': scale '" << scale << "' is not a number");
			else
			{
				indicator_->scale = percent * 0.01f;
				indicator_->Layout();
			}
		}
	}

	IndicatorMenuItem::~IndicatorMenuItem() = default;

	bool IndicatorMenuItem::HandleInput(UserInput& input)
	{
		if (!hidden && HandleInputChildren(input))
			return false;
		if (indicator_)
			indicator_->Refresh(input);
		return false;
	}

	void IndicatorMenuItem::Update(UpdateContext& context)
	{
		MenuItem::Update(context);
		if (!indicator_ || !sprite || hidden)
			return;
		const fpRect bounds = indicator_->GetBounds();
		const fpVector2 centre{screenRect.x + screenRect.width * 0.5f, screenRect.y + screenRect.height * 0.5f};
		const fpVector2 boundsCentre{bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f};
		// Shifts by the distance between the centres, because the position need not be the middle
		// of the bounds: with the item's centre at x 100 and the bounds' at 110, the indicator
		// moves 10 to the left.
		indicator_->SetPosition(indicator_->position + (centre - boundsCentre));
		// Copied afresh on every update, so the sprite's own alpha returns once dimmed is cleared.
		indicator_->color = sprite->worldColor;
		if (dimmed)
			indicator_->color.a = 0.4f;
		indicator_->Update(context.timeStep);
	}

	void IndicatorMenuItem::Draw(DrawContext& context)
	{
		MenuItem::Draw(context);
		if (!indicator_ || hidden || (hideUnbound && indicator_->IsUnbound()))
			return;
		indicator_->Draw(context);
	}
}
