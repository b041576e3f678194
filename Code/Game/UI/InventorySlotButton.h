#pragma once

#include "Desktop/Graphics/Texture.h"
#include "Common/Shared/StringPool.h"
#include "Common/UserInterface/Button.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class DynamicImage;
	class Label;
	class ResourceDefinition;
	class SpriteManager;

	// One slot of an inventory: a button over a sprite of the sprite source
	// showing the resource's inventory icon ("dynimage_icon"), how full its
	// stack is ("dynimage_stacks", a picture of the texture sheet), its value
	// ("label_text") and its count ("label_count"). Every part is optional:
	// the HUD's row shows icon and count, the inventory screen icon, stack and
	// value. A slot whose resource has no definition shows empty.
	class InventorySlotButton : public Button
	{
	public:
		// One picture of the stack table: filled of capacity.
		struct StackImage
		{
			std::int32_t filled = 0;
			std::int32_t capacity = 0;
			std::string image;
			// Held from the button's making, so that showing the picture
			// finds it loaded.
			Texture texture;
		};

		InventorySlotButton(MenuComponents& components, MenuItem* parent, SpriteManager* source,
			const std::string& spriteName, const std::string& textureSheet);
		~InventorySlotButton() override;

		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// Shows count units of the resource in a stack of that capacity; the
		// same resource and count again changes nothing. A name without a
		// definition, or a count of 0 or less, empties the slot.
		void SetItem(mapped_const_string_ref resource, std::int32_t count, std::int32_t capacity);
		// Empties the slot; an empty slot stays as it is.
		void ClearItem();
		// The picture of exactly that filled count and capacity; the first
		// picture ("item_quantity") when the table has none.
		const std::string& FindStackImage(std::int32_t filled, std::int32_t capacity) const;

		// The texture sheet the slot's pictures come from ("Icons/Slots" for
		// the HUD's row, "Icons/SlotsInventory" for the inventory screen).
		const std::string& GetTextureSheet() const { return textureSheet_; }
		mapped_const_string_ref GetResource() const { return resourceName_; }
		// The definition of the resource shown; null for an empty slot.
		const ResourceDefinition* GetDefinition() const { return resource_; }
		std::int32_t GetCount() const { return count_; }
		DynamicImage* GetIcon() const { return icon_; }
		DynamicImage* GetStacksImage() const { return stacksImage_; }
		Label* GetValueLabel() const { return valueLabel_; }
		Label* GetCountLabel() const { return countLabel_; }
		const std::vector<StackImage>& GetStackImages() const { return stackImages_; }
		// The stack picture the slot shows now.
		const std::string& GetStackImage() const { return stackImage_; }

	private:
		std::string textureSheet_;
		DynamicImage* stacksImage_ = nullptr;
		Label* valueLabel_ = nullptr;
		DynamicImage* icon_ = nullptr;
		Label* countLabel_ = nullptr;
		const ResourceDefinition* resource_ = nullptr;
		mapped_const_string_ref resourceName_;
		std::int32_t count_ = 0;
		std::vector<StackImage> stackImages_;
		std::string stackImage_;
		void ShowStackImage(const std::string& image);
	};
}
