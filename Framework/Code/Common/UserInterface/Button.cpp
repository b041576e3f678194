/*
 * Turns pointer input and menu selection into one of several sprite looks and into the select and
 * activate callbacks. HandleInput tracks press, hover and release and ends a click in Click, which
 * selects first and may then call Activate. Update drops state that a hidden, frozen or
 * unselectable button may not keep, then UpdateLook maps the flags to a label. Activation by
 * Activate alone has no press to show, so a timer keeps its look visible for a moment.
 */
#include "Common/UserInterface/Button.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Input/UserInput.h"
#include "Common/UserInterface/MenuComponents.h"

#include <array>

namespace vek
{
	const std::string& Button::LookLabel(std::int32_t index)
	{
		// The order must match the enum Look, because the index is the enum value. An index
		// outside the table makes at() throw.
		static const std::array<std::string, LookCount> labels = {"idle", "idle_hover", "selected", "selected_hover",
			"toggled", "toggled_hover", "toggled_selected", "toggled_selected_hover", "active", "frozen",
			"frozen_hover", "frozen_selected", "frozen_selected_hover"};
		return labels.at(static_cast<std::size_t>(index));
	}

	Button::Button(MenuComponents& menuComponents, MenuItem* newParent, const MenuProperties& properties,
		const SpriteRef& spriteRef)
		: Label(menuComponents, newParent, properties, spriteRef, 0)
	{
		activateSound = components->sounds.activate.c_str();
		// A button that starts idle already matches look, so its sprite is left alone here.
		UpdateLook();
	}

	Button::~Button()
	{
		onSelect = nullptr;
		onActivate = nullptr;
	}

	bool Button::HandleInput(UserInput& input)
	{
		if (!hidden && HandleInputChildren(input))
			return true;
		if ((frozen && !selectableWhileFrozen) || clipped)
			return false;

		const fpVector2 p = input.pointer;
		// The left and top edges count as inside, the right and bottom do not, so touching buttons
		// without margins never both contain the pointer.
		const bool inside = p.x >= screenRect.x - hitMarginX && p.x < screenRect.x + screenRect.width + hitMarginX &&
							p.y >= screenRect.y - hitMarginY && p.y < screenRect.y + screenRect.height + hitMarginY;

		bool result = false;
		// A press and release that arrive in the same input pass still count as a click, although
		// pressed was never set.
		if (inside && input.leftReleased && (pressed || input.leftPressed))
			result = Click();
		if (input.leftDown && pressed)
		{
			// A press dragged off the button keeps it pressed until the release.
			result = true;
		}
		else if (!inside)
		{
			pressed = hovered = false;
		}
		else if (input.leftPressed)
		{
			pressed = true;
			result = true;
		}
		else if (input.hover)
		{
			pressed = false;
			hovered = true;
		}
		else
		{
			pressed = hovered = false;
		}
		// Runs after the click test, and not while pressed, so a selection made during the press
		// itself does not arm activation for that press.
		if (selected && !pressed)
			wasSelected = true;
		return result;
	}

	void Button::Update(UpdateContext& context)
	{
		if (unselectable)
			selected = false;
		if (hidden || (frozen && !selectableWhileFrozen))
			selected = pressed = hovered = false;
		// May end slightly below zero, which GetLook treats as expired: 0.1 with steps of 0.03
		// runs out on the fourth update.
		if (activeTime > 0.0f)
			activeTime -= context.timeStep;
		UpdateLook();
		Label::Update(context);
	}

	void Button::Draw(DrawContext& context)
	{
		// Flags are public and may have changed since the last Update.
		UpdateLook();
		Label::Draw(context);
	}

	bool Button::IsSelectable() const
	{
		return !hidden && !(frozen && !selectableWhileFrozen) && !unselectable && (creationFlags & NeverSelectable) == 0;
	}

	void Button::OnSelected()
	{
		if (selected)
			return;
		// Set before the callback, so that a callback which selects this button again returns at
		// once instead of recursing.
		selected = true;
		if (onSelect)
			onSelect();
	}

	void Button::OnDeselected()
	{
		wasSelected = false;
		selected = false;
	}

	void Button::Activate()
	{
		activeTime = ActiveLookTime;
		NotifyActivated();
	}

	void Button::NotifyActivated()
	{
		if (frozen && !activatableWhileFrozen)
			return;
		PlayActivateSound();
		if (onActivate)
			onActivate();
	}

	void Button::PlayActivateSound()
	{
		if (!activateSound.empty() && components->soundPlayer)
			components->soundPlayer->Play(activateSound, 0, fpVector3{}, 1.0f, 1.0f, 0);
	}

	bool Button::Click()
	{
		// With selectBeforeActivate, the first click finds wasSelected false and only selects; it
		// then arms the button, so the next click activates unless OnDeselected came between.
		OnSelected();
		if (wasSelected || !selectBeforeActivate)
			Activate();
		wasSelected = true;
		// A click shows "active" only while the pointer presses the button.
		activeTime = 0.0f;
		return true;
	}

	// The order of the tests is the priority: frozen, active, toggled, selected, hover, idle. A
	// frozen button therefore never looks active, even after Activate started the timer. Missing
	// hover labels fall back to the plain look of the same state, and a missing "selected" label
	// falls through to hover or idle.
	std::int32_t Button::GetLook() const
	{
		if (frozen && selected)
			return hovered && HasLabel(LookLabel(LookFrozenSelectedHover)) ? LookFrozenSelectedHover : LookFrozenSelected;
		if (frozen)
			return hovered && HasLabel(LookLabel(LookFrozenHover)) ? LookFrozenHover : LookFrozen;
		if (pressed || activeTime > 0.0f)
			return LookActive;
		if (toggled && selected)
			return hovered && HasLabel(LookLabel(LookToggledSelectedHover)) ? LookToggledSelectedHover
																		   : LookToggledSelected;
		if (toggled)
			return hovered && HasLabel(LookLabel(LookToggledHover)) ? LookToggledHover : LookToggled;
		if (selected && !unselectable && HasLabel(LookLabel(LookSelected)))
			return hovered && HasLabel(LookLabel(LookSelectedHover)) ? LookSelectedHover : LookSelected;
		if (hovered && HasLabel(LookLabel(LookIdleHover)))
			return LookIdleHover;
		return LookIdle;
	}

	void Button::UpdateLook()
	{
		if (!sprite)
			return;
		const std::int32_t next = GetLook();
		if (next == look)
			return;
		// Stored even if the label turns out to be missing, so the search is not repeated on every
		// update and draw.
		look = next;
		// A look the sprite set lacks leaves the sprite where it is, silently:
		// most buttons draw only a few of the thirteen.
		const std::string& label = LookLabel(next);
		if (!HasLabel(label))
			return;
		if (animatedLooks)
			PlayAnimation(label, true);
		else
			GotoLabel(label);
	}
}
