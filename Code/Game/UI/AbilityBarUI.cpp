/*
 * Shows a column of ability icons that is brought up to date by repeated calls. SetAbilityShown
 * creates or drops an icon, sorts the list by definition order and has LayoutIcons place each one
 * by its index. SetAbilityFill and SetAlpha then work on the icons that exist. Each icon is held
 * both in the menu's child list and in icons_, so the two must be changed together.
 */
#include "Game/UI/AbilityBarUI.h"

#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/AbilityIconDefinition.h"
#include "Game/UI/WidgetParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vek::HudWidgets
{
	namespace
	{
		bool Near(float a, float b) { return std::fabs(a - b) <= 0.00001f; }
	}

	AbilityBarIcon::AbilityBarIcon(MenuComponents& components, MenuItem* owner, SpriteManager* source,
		const AbilityIconDefinition& abilityDefinition)
		: MenuItem(components, owner, MenuProperties(), NewSprite(source, abilityDefinition.sprite.c_str()), 0),
		  definition(&abilityDefinition)
	{
		// Without a sprite there are no parts to find, and both image pointers stay null;
		// SetAbilityFill checks for that.
		if (!sprite)
			return;
		barImage = FindPart<DynamicImage>(*this, "dynimage_bar");
		backgroundImage = FindPart<DynamicImage>(*this, "dynimage_bg");
		// An image is shown by name, which finds only what is loaded: the
		// icon loads its picture itself, as the first ability a player gains
		// may come before anything else showed it.
		Texture loaded;
		// The handle lives to the end of the constructor, so the picture is still loaded when
		// SetImage asks for it by name below.
		if (TextureHandler* textures = components.GetTextureHandler(); textures != nullptr && !definition->image.empty())
			loaded = textures->LoadTexture(const_string_range(definition->image.ToStdString()));
		for (DynamicImage* image : {barImage, backgroundImage})
		{
			if (image)
				image->SetImage(definition->image.ToStdString());
		}
	}

	AbilityBarIcon::~AbilityBarIcon() = default;

	AbilityBarUI::AbilityBarUI(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
		const SpriteRef& sprite)
		: MenuItem(components, parent, properties, sprite, 0)
	{
	}

	AbilityBarUI::~AbilityBarUI() { icons_.clear(); }

	AbilityBarIcon* AbilityBarUI::FindIcon(const char* abilityName) const
	{
		// Compares the text of the names. The returned pointer is borrowed from icons_ and ends
		// with the entry there.
		for (const std::shared_ptr<AbilityBarIcon>& icon : icons_)
		{
			if (std::strcmp(icon->definition->name.c_str(), abilityName) == 0)
				return icon.get();
		}
		return nullptr;
	}

	void AbilityBarUI::SetAbilityShown(const char* abilityName, bool shown)
	{
		// Asking for the state the bar already has returns early, so calling this on every update
		// does not rebuild anything.
		if (AbilityBarIcon* icon = FindIcon(abilityName))
		{
			if (shown)
				return;
			// The erase must come last: the entry in icons_ keeps the icon alive through the
			// detaching and the layout update. FindIcon took the pointer from this list, so
			// find_if cannot miss it.
			RemoveChild(icon);
			icon->UpdateLayout();
			icons_.erase(std::find_if(icons_.begin(), icons_.end(),
				[icon](const std::shared_ptr<AbilityBarIcon>& entry) { return entry.get() == icon; }));
			return;
		}
		if (!shown)
			return;

		const DefinitionTable<AbilityIconDefinition>& table = DefinitionTable<AbilityIconDefinition>::Instance();
		const AbilityIconDefinition* definition = table.Find(InternString(abilityName));
		if (definition == nullptr)
		{
			VEK_LOG_WARNING("Missing ability definition: " << abilityName);
			return;
		}
		auto icon = std::make_shared<AbilityBarIcon>(*components, this, sprite ? sprite->manager : nullptr,
			*definition);
		icon->alignment = 8;
		// This layout gives the icon its screen height, which LayoutIcons needs below as the row
		// step.
		icon->UpdateLayout();
		AddChild(icon);
		icons_.push_back(icon);
		// By the definitions' order; the index logs the table's ERROR for a
		// name it lacks.
		std::sort(icons_.begin(), icons_.end(),
			[&table](const std::shared_ptr<AbilityBarIcon>& a, const std::shared_ptr<AbilityBarIcon>& b) {
				return table.GetIndex(a->definition->name) < table.GetIndex(b->definition->name);
			});
		// All rows are placed anew, which closes gaps. With a step of 40, hiding the middle of
		// three leaves icons at 0 and 80; the next show puts them at 0, 40 and 80.
		LayoutIcons(icon->screenRect.height);
	}

	void AbilityBarUI::LayoutIcons(float iconHeight)
	{
		for (std::size_t i = 0; i < icons_.size(); ++i)
		{
			AbilityBarIcon& icon = *icons_[i];
			const fpRect wanted{0.0f, float(i) * iconHeight, icon.localRect.width, icon.localRect.height};
			// Only an icon that has really moved is laid out again; the small tolerance absorbs
			// float rounding.
			if (!(Near(icon.localRect.x, wanted.x) && Near(icon.localRect.y, wanted.y)))
			{
				icon.localRect = wanted;
				icon.UpdateLayout();
			}
			FollowLayout(icon);
		}
	}

	void AbilityBarUI::SetAbilityFill(const char* abilityName, float fraction)
	{
		AbilityBarIcon* icon = FindIcon(abilityName);
		if (icon == nullptr || !icon->sprite || icon->barImage == nullptr)
			return;
		const float f = std::clamp(fraction, 0.0f, 1.0f);
		// A fill of 0.25 starts the crop at 0.75 with height 0.25, which is the lowest quarter of
		// the picture.
		icon->barImage->crop = fpRect{0.0f, 1.0f - f, 1.0f, f};
	}

	void AbilityBarUI::SetAlpha(float alpha)
	{
		for (const std::shared_ptr<AbilityBarIcon>& icon : icons_)
			SetSpriteAlpha(*icon, alpha);
	}
}
