/*
 * Shows one inventory slot as an icon, a stack picture and optional labels for value and count.
 * The constructor loads the stack pictures and puts the button into its empty look; afterwards
 * SetItem and ClearItem switch the content. A null resource_ marks the slot as empty, and both
 * calls use it to skip work that would change nothing. The parts are looked up by name in the
 * button's sprite, so each use checks that the part is there.
 */
#include "Game/UI/InventorySlotButton.h"

#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/Path.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/Label.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/UI/WidgetParts.h"

namespace vek
{
	InventorySlotButton::InventorySlotButton(MenuComponents& components, MenuItem* parent, SpriteManager* source,
		const std::string& spriteName, const std::string& textureSheet)
		: Button(components, parent, MenuProperties(), HudWidgets::NewSprite(source, spriteName)),
		  textureSheet_(textureSheet)
	{
		// The pair of 0 and 0 must stay first: it is the picture of an empty slot, and
		// FindStackImage falls back to the first entry.
		static constexpr struct
		{
			std::int32_t filled;
			std::int32_t capacity;
			const char* name;
		} Table[] = {
			{0, 0, "item_quantity"},
			{1, 1, "resource_quantity_1of1"},
			{1, 2, "resource_quantity_1of2"},
			{2, 2, "resource_quantity_2of2"},
			{1, 4, "resource_quantity_1of4"},
			{2, 4, "resource_quantity_2of4"},
			{3, 4, "resource_quantity_3of4"},
			{4, 4, "resource_quantity_4of4"},
			{1, 5, "resource_quantity_1of5"},
			{2, 5, "resource_quantity_2of5"},
			{3, 5, "resource_quantity_3of5"},
			{4, 5, "resource_quantity_4of5"},
			{5, 5, "resource_quantity_5of5"},
		};
		stackImages_.reserve(std::size(Table));
		for (const auto& entry : Table)
			stackImages_.push_back({entry.filled, entry.capacity, JoinPath(textureSheet_, entry.name), Texture()});
		// The stack pictures are shown by name, which finds only what is
		// loaded: the button loads its sheet's pictures itself.
		if (TextureHandler* textures = components.GetTextureHandler())
			for (StackImage& entry : stackImages_)
				entry.texture = textures->LoadTexture(const_string_range(entry.image));
		// The parts below are children that come with the sprite, so without one there is nothing
		// to look up or set.
		if (!sprite)
			return;
		icon_ = HudWidgets::FindPart<DynamicImage>(*this, "dynimage_icon");
		// The two layouts show different parts, so a missing one is no fault.
		stacksImage_ = dynamic_cast<DynamicImage*>(FindChildPtr("dynimage_stacks"));
		valueLabel_ = dynamic_cast<Label*>(FindChildPtr("label_text"));
		countLabel_ = dynamic_cast<Label*>(FindChildPtr("label_count"));
		ShowStackImage(stackImages_.front().image);
		if (icon_)
			icon_->hidden = true;
		if (valueLabel_)
			valueLabel_->hidden = true;
		if (countLabel_)
			countLabel_->SetText(std::string());
	}

	InventorySlotButton::~InventorySlotButton() = default;

	void InventorySlotButton::Update(UpdateContext& context)
	{
		HudWidgets::FollowLayout(*this);
		Button::Update(context);
	}

	void InventorySlotButton::Draw(DrawContext& context)
	{
		HudWidgets::FollowLayout(*this);
		Button::Draw(context);
	}

	void InventorySlotButton::SetItem(mapped_const_string_ref resource, std::int32_t count, std::int32_t capacity)
	{
		// The name alone does not prove that the slot is filled, so the definition is tested too.
		if (resource_ != nullptr && resource == resourceName_ && count == count_)
			return;
		// A count of zero or less, like a name without a definition, leaves this null and empties
		// the slot.
		const ResourceDefinition* definition =
			count > 0 ? DefinitionTable<ResourceDefinition>::Instance().Find(resource) : nullptr;
		if (definition == nullptr)
		{
			ClearItem();
			return;
		}
		resource_ = definition;
		resourceName_ = resource;
		count_ = count;
		if (icon_)
		{
			if (!definition->inventoryIcon.empty())
				icon_->SetImage(definition->inventoryIcon.ToStdString());
			else
				icon_->ClearImage();
			icon_->hidden = false;
		}
		// A count of 3 with a capacity of 4 shows "resource_quantity_3of4"; 3 of 10 has no entry
		// and shows the plain "item_quantity".
		ShowStackImage(FindStackImage(count, capacity));
		if (valueLabel_)
		{
			// The label gives the worth of the whole stack: 3 units with a money value of 20 show
			// 60.
			valueLabel_->SetText(Format::FromLine("menu_inventory_slot_value") % (definition->moneyValue * count));
			valueLabel_->hidden = false;
		}
		if (countLabel_)
			countLabel_->SetText(std::to_string(count));
		InvalidateBounds();
	}

	void InventorySlotButton::ClearItem()
	{
		// A slot that is already empty stops here, which is why the constructor sets the empty
		// look itself instead of calling this.
		if (resource_ == nullptr)
			return;
		resource_ = nullptr;
		resourceName_ = mapped_const_string_ref();
		count_ = 0;
		if (icon_)
		{
			icon_->ClearImage();
			icon_->hidden = true;
		}
		ShowStackImage(FindStackImage(0, 0));
		if (valueLabel_)
			valueLabel_->hidden = true;
		if (countLabel_)
			countLabel_->SetText(std::string());
		InvalidateBounds();
	}

	void InventorySlotButton::ShowStackImage(const std::string& image)
	{
		// In a layout without the stack part, the remembered name stays as it was, since no
		// picture is shown.
		if (stacksImage_ == nullptr)
			return;
		stackImage_ = image;
		stacksImage_->SetImage(image);
	}

	// Only an exact pair matches; nothing is rounded to a near capacity. The reference points into
	// stackImages_, so that list must not be changed while a caller still uses the result.
	const std::string& InventorySlotButton::FindStackImage(std::int32_t filled, std::int32_t capacity) const
	{
		for (const StackImage& entry : stackImages_)
			if (entry.filled == filled && entry.capacity == capacity)
				return entry.image;
		return stackImages_.front().image;
	}
}
