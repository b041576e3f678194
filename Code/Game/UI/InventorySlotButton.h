#pragma once

#include "Common/Shared/StringPool.h"
#include "Common/UserInterface/MenuItem.h"

#include <cstdint>
#include <string>

namespace vek
{
	class DynamicImage;
	class Label;
	class ResourceDefinition;
	class SpriteManager;

	// One slot of an inventory row: the resource's inventory icon in the part
	// "dynimage_icon" and its count in "label_count", over a sprite of the
	// sprite source. So far only what the HUD's row shows; the game menus
	// give it its buttons' behaviour.
	class InventorySlotButton : public MenuItem
	{
	public:
		InventorySlotButton(MenuComponents& components, MenuItem* parent, SpriteManager* source,
			const std::string& spriteName, const std::string& textureSheet);
		~InventorySlotButton() override;

		// Shows the resource and its count; the same again changes nothing.
		void SetItem(mapped_const_string_ref resource, std::int32_t count, const ResourceDefinition* entry);
		void ClearItem();

		// The texture sheet the slot's pictures come from ("Icons/Slots" for
		// the HUD's row).
		const std::string& GetTextureSheet() const { return textureSheet_; }
		mapped_const_string_ref GetResource() const { return resource_; }
		std::int32_t GetCount() const { return count_; }
		DynamicImage* GetIcon() const { return icon_; }
		Label* GetCountLabel() const { return countLabel_; }

	private:
		std::string textureSheet_;
		DynamicImage* icon_ = nullptr;
		Label* countLabel_ = nullptr;
		mapped_const_string_ref resource_;
		std::int32_t count_ = 0;
	};
}
