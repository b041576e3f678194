#include "Game/UI/InventorySlotButton.h"

#include "Common/Graphics/SpriteManager.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/Label.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/UI/WidgetParts.h"

namespace vek
{
	InventorySlotButton::InventorySlotButton(MenuComponents& components, MenuItem* parent, SpriteManager* source,
		const std::string& spriteName, const std::string& textureSheet)
		: MenuItem(components, parent, MenuProperties(), HudWidgets::NewSprite(source, spriteName), 0),
		  textureSheet_(textureSheet)
	{
		if (!sprite)
			return;
		icon_ = HudWidgets::FindPart<DynamicImage>(*this, "dynimage_icon");
		countLabel_ = HudWidgets::FindPart<Label>(*this, "label_count");
		ClearItem();
	}

	InventorySlotButton::~InventorySlotButton() = default;

	void InventorySlotButton::SetItem(mapped_const_string_ref resource, std::int32_t count,
		const ResourceDefinition* entry)
	{
		if (resource == resource_ && count == count_)
			return;
		resource_ = resource;
		count_ = count;
		if (icon_)
		{
			if (entry && !entry->inventoryIcon.empty())
				icon_->SetImage(entry->inventoryIcon.ToStdString());
			else
				icon_->ClearImage();
		}
		if (countLabel_)
			countLabel_->SetText(std::to_string(count));
	}

	void InventorySlotButton::ClearItem()
	{
		resource_ = mapped_const_string_ref();
		count_ = 0;
		if (icon_)
			icon_->ClearImage();
		if (countLabel_)
			countLabel_->SetText(std::string());
	}
}
