#pragma once

#include "Common/UserInterface/MenuItem.h"

#include <memory>
#include <vector>

namespace vek
{
	class AbilityIconDefinition;
	class DynamicImage;
	class SpriteManager;
}

namespace vek::HudWidgets
{
	// One ability's icon: the definition's "Image" twice, a background copy
	// ("dynimage_bg") and a fill copy ("dynimage_bar") cropped from the
	// bottom up to show how ready the ability is.
	class AbilityBarIcon : public MenuItem
	{
	public:
		// Built over the definition's "Sprite" from the bar's sprite source.
		AbilityBarIcon(MenuComponents& components, MenuItem* owner, SpriteManager* source,
			const AbilityIconDefinition& definition);
		~AbilityBarIcon() override;

		const AbilityIconDefinition* definition = nullptr;
		DynamicImage* barImage = nullptr;
		DynamicImage* backgroundImage = nullptr;
	};

	// "abilitybar": the column of the owned abilities' icons, top to bottom
	// in the order of the ability-icon definitions. The player simulation
	// shows and fills them every update; an unchanged answer changes nothing.
	class AbilityBarUI : public MenuItem
	{
	public:
		AbilityBarUI(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~AbilityBarUI() override;

		// Adds or removes the ability's icon; a name the definitions lack logs
		// a WARNING on every show and adds nothing. Hiding leaves a gap that
		// the next show closes.
		void SetAbilityShown(const char* name, bool shown);
		// The shown part of the fill image, clamped to 0 to 1, from the bottom.
		// Nothing for an ability not shown.
		void SetAbilityFill(const char* name, float fraction);
		// The icons' sprites; the bar's own is left alone.
		void SetAlpha(float alpha);

		const std::vector<std::shared_ptr<AbilityBarIcon>>& GetIcons() const { return icons_; }

	private:
		AbilityBarIcon* FindIcon(const char* name) const;
		void LayoutIcons(float iconHeight);

		std::vector<std::shared_ptr<AbilityBarIcon>> icons_;
	};
}
