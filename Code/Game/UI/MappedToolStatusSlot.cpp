/*
 * Ties one tool's upgrade definition to an icon and a button glyph, and leaves the slot undrawn
 * while the button is unbound. The constructor finds the parts and names the glyph's control,
 * input handling renews that name, and drawing asks IsUnbound first.
 */
#include "Game/UI/MappedToolStatusSlot.h"

#include "Common/Graphics/SpriteManager.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/Indicator.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/UI/IndicatorMenuItem.h"
#include "Game/UI/WidgetParts.h"

#include <algorithm>

namespace vek::HudWidgets
{
	MappedToolStatusSlot::MappedToolStatusSlot(MenuComponents& components, MenuItem* parent, SpriteManager* source,
		const UpgradeDefinition& tool)
		: MenuItem(components, parent, MenuProperties(), NewSprite(source, "mapped_tool_slot"), 0), upgrade(&tool)
	{
		unselectable = true;
		// Leaves icon and button null, which is why the other methods test them before use.
		if (!sprite)
			return;
		icon = FindPart<DynamicImage>(*this, "dynimage_icon");
		button = FindPart<IndicatorMenuItem>(*this, "indicator_button");
		if (icon && !tool.tiers.empty())
			icon->SetImage(tool.tiers.front().icon.ToStdString());
		if (button && button->GetIndicator())
		{
			button->GetIndicator()->scale = 0.75f;
			button->GetIndicator()->Layout();
			// The button is known before the first input reaches the HUD, so
			// that the stacking skips an unbound slot from the start.
			button->GetIndicator()->SetControlsName(tool.useToolFixedButton.ToStdString());
		}
	}

	MappedToolStatusSlot::~MappedToolStatusSlot() = default;

	bool MappedToolStatusSlot::HandleInput(UserInput& input)
	{
		if (button && button->GetIndicator())
		{
			// Renewed before the hidden test, so a hidden slot still keeps its binding current for
			// IsUnbound.
			button->GetIndicator()->SetControlsName(upgrade->useToolFixedButton.ToStdString());
			button->hideUnbound = false;
		}
		if (hidden)
			return false;
		return HandleInputChildren(input);
	}

	bool MappedToolStatusSlot::IsUnbound() const
	{
		if (button == nullptr || !button->GetIndicator())
			return false;
		return button->hideUnbound || button->GetIndicator()->IsUnbound();
	}

	void MappedToolStatusSlot::ShowTier(std::int32_t tier)
	{
		if (tier <= 0 || upgrade->tiers.empty() || icon == nullptr)
			return;
		// With three tiers, tier 1 reads entry 0 and tier 5 is cut to 3 and reads entry 2. Tier 0
		// would wrap to a huge index here, hence the guard above.
		icon->SetImage(upgrade->tiers[std::min(std::size_t(tier), upgrade->tiers.size()) - 1].icon.ToStdString());
	}

	void MappedToolStatusSlot::Draw(DrawContext& context)
	{
		if (IsUnbound())
			return;
		if (icon)
			icon->hidden = false;
		if (button)
			button->hideUnbound = true;
		MenuItem::Draw(context);
		// Left raised, the flag would make IsUnbound report true and the next Draw return at once.
		if (button)
			button->hideUnbound = false;
	}
}
