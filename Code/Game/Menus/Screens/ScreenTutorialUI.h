#pragma once

#include "Desktop/Graphics/Texture.h"
#include "Common/Shared/Vector2.h"
#include "Common/UserInterface/MenuItem.h"
#include "Game/Menus/ScreenTutorial.h"

#include <cstdint>
#include <string>

namespace vek
{
	class GameComponents;

	// The tutorial overlay: walks a screen tutorial of
	// "Definitions/screen_tutorials.xml" step by step over the open game
	// menus and draws its bobbing arrow. Not a child of any menu: the menu
	// handler updates it and the game draws it, both only while a menu is open.
	class ScreenTutorialUI : public MenuItem, public ScreenTutorial
	{
	public:
		explicit ScreenTutorialUI(GameComponents& components);
		~ScreenTutorialUI() override;

		// The name, step 0 and that step's effect; the arrow's time and texture
		// from the definition.
		void Start(const std::string& tutorial) override;
		void AdvanceStep() override;
		bool HandleInput(UserInput& input) override { return MenuItem::HandleInput(input); }
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
		// Where the arrow's top-left corner is drawn: centred on
		// pointerPosition, bobbing 10 units up and down at 10 radians a second.
		fpVector2 PointerCorner() const;

		GameComponents* gameComponents;
		Texture pointerTexture;
		int32_t stepIndex = 0;
		// The arrow's centre on screen; the screen that teaches places it.
		fpVector2 pointerPosition;
		// The arrow shows while this is above 0.
		float pointerTime = 0.0f;
		double time = 0.0;

	private:
		// The effect of the step becoming current: a popup step's popup.
		void EnterStep();
		// Over the tools screen's cogs tab the arrow stands just above the
		// first free cog slot, where the player is taught to put the cog.
		void PointAtFreeCogSlot();
	};
}
