#pragma once

#include "Common/UserInterface/Label.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vek
{
	// The pressable widget: a label whose sprite shows one of thirteen looks
	// chosen from its state. The pointer presses and clicks it; the keyboard
	// or a controller activates it through the menu selection ("menu_accept"
	// calls Activate). Activation plays the menu's activate sound and calls
	// onActivate. Derived buttons reuse GetLook for their own looks.
	class Button : public Label
	{
	public:
		// The looks, by index; each names a label of the sprite set.
		enum Look : std::int32_t
		{
			LookIdle = 0,
			LookIdleHover,
			LookSelected,
			LookSelectedHover,
			LookToggled,
			LookToggledHover,
			LookToggledSelected,
			LookToggledSelectedHover,
			LookActive,
			LookFrozen,
			LookFrozenHover,
			LookFrozenSelected,
			LookFrozenSelectedHover,
			LookCount,
		};
		// The label of each look.
		static const std::string& LookLabel(std::int32_t look);

		// How long the "active" look shows after an activation, in seconds.
		static constexpr float ActiveLookTime = 0.1f;

		Button(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~Button() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
		bool IsSelectable() const override;
		// Selected or pressed: the menu selection moves to a highlighted child.
		bool IsHighlighted() const override { return selected || pressed; }
		void OnSelected() override;
		void OnDeselected() override;
		void Activate() override;
		// Shows the look of the current state when it changed.
		virtual void UpdateLook();
		// A pointer click: selects, and activates unless selectBeforeActivate
		// holds it back until the button is already selected. True when the
		// click was taken.
		virtual bool Click();

		// The look of the current state. Hover looks and the "selected" look are
		// only chosen when the sprite set has their label; the others always.
		std::int32_t GetLook() const;

		// The pointer went down on the button and has not been released.
		bool pressed = false;
		// The pointer is over the button and not pressing it.
		bool hovered = false;
		bool selected = false;
		// Switched on by the owner (option toggles, tabs, slots).
		bool toggled = false;
		// Looks play as looping label ranges instead of showing their first frame.
		bool animatedLooks = false;
		// A frozen button still takes pointer input and stays selectable.
		bool selectableWhileFrozen = false;
		// A frozen button still plays its sound and calls onActivate.
		bool activatableWhileFrozen = false;
		// A pointer click on an unselected button only selects it.
		bool selectBeforeActivate = false;
		std::string activateSound;
		// How far the pointer hit area reaches beyond the rectangle on each side.
		float hitMarginX = 0.0f;
		float hitMarginY = 0.0f;
		std::function<void()> onActivate;
		std::function<void()> onSelect;
		// Time left to show the "active" look.
		float activeTime = 0.0f;
		// The button was selected and not pressed when input last reached it;
		// arms activation by click.
		bool wasSelected = false;
		std::int32_t look = LookIdle;

	protected:
		// The sound and the callback of an activation; nothing for a frozen
		// button unless activatableWhileFrozen.
		void NotifyActivated();
		// Plays activateSound when it is set.
		void PlayActivateSound();
	};
}
