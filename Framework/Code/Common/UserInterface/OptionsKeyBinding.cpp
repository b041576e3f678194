/*
 * Runs an options row that shows two key bindings for one action and lets the player pick, rebind
 * or clear either. The row has a main button and two column buttons, and it counts as activated
 * while its "activated" animation is the one played last. Input and button callbacks move the
 * choice between columns or send a request through onBindingRequest, which receives the keys but
 * changes nothing here. Update then notices new key names from the indicators and Draw shows them.
 * The activeColumn and keepColumn values carry the column over when the menu moves to another row.
 */
#include "Common/UserInterface/OptionsKeyBinding.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/Indicator.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuTools.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		const std::string Activated = "activated";

		// The largest scale of at most 1 at which the indicator's glyphs fit
		// into the button.
		void FitInto(Indicator& indicator, const Button& button)
		{
			// Measured at full size first, so the previous update's scale does not feed into the
			// new one. Glyphs of 160 by 50 in a button of 100 by 40 give 0.8 by height and 0.625
			// by width, and 0.625 is kept. Empty bounds skip the division and leave the scale at
			// 1.
			indicator.scale = 1.0f;
			indicator.Layout();
			const fpRect bounds = indicator.GetGlyphBounds();
			float scale = 1.0f;
			if (bounds.height > 0.0f)
				scale = std::min(scale, button.screenRect.height / bounds.height);
			if (bounds.width > 0.0f)
				scale = std::min(scale, button.screenRect.width / bounds.width);
			indicator.scale = scale;
			indicator.Layout();
		}

		bool AllHidden(const std::array<Label*, 3>& labels)
		{
			// Dereferences all three pointers, so it must not be called for an inert row, whose
			// arrays are cleared.
			return std::all_of(labels.begin(), labels.end(), [](const Label* label) { return label->hidden; });
		}
	}

	OptionsKeyBinding::OptionsKeyBinding(MenuComponents& menuComponents, SpriteManager& spriteManager,
		const std::string& headerTextKey, const std::string& newDescriptionKey, const std::string& controls,
		BindingRequest request, std::int32_t newOwnerTag)
		: OptionsMenuItem(menuComponents, "options_key_binding", headerTextKey, newDescriptionKey, spriteManager),
		  ownerTag(newOwnerTag), onBindingRequest(std::move(request))
	{
		activeColumn = 0;
		keepColumn = false;
		indicator1 = std::make_shared<Indicator>(menuComponents, controls, std::string(), Indicator::AlignCentre, 0);
		indicator2 = std::make_shared<Indicator>(menuComponents, controls, std::string(), Indicator::AlignCentre, 1);

		// Every child is looked for, so that the log names all that are missing.
		const auto main = RequireChild<Button>("button_item");
		const auto first = RequireChild<Button>("button_set1");
		const auto second = RequireChild<Button>("button_set2");
		static const char* const Sizes[] = {"big", "medium", "small"};
		for (std::size_t i = 0; i < 3; ++i)
		{
			actionLabels1[i] = RequireChild<Label>(std::string("label_action1_") + Sizes[i]).get();
			actionLabels2[i] = RequireChild<Label>(std::string("label_action2_") + Sizes[i]).get();
		}
		if (inert)
		{
			// An inert row drops the labels it did find and never sets its button pointers or
			// callbacks. This is why the methods below test inert before they touch a button or
			// label.
			actionLabels1 = {};
			actionLabels2 = {};
			return;
		}
		item = main;
		button = main.get();
		set1 = first.get();
		set2 = second.get();
		// The callbacks capture this, so the buttons must not be activated once the row is gone.
		button->onActivate = [this] { OnButtonActivated(); };
		set1->onActivate = [this] { OnSet1Activated(); };
		set2->onActivate = [this] { OnSet2Activated(); };
	}

	OptionsKeyBinding::~OptionsKeyBinding() = default;

	bool OptionsKeyBinding::IsActivated() const { return GetAnimationName() == Activated; }

	void OptionsKeyBinding::ActivateRow()
	{
		// Returning early keeps the animation from restarting and the chosen column from being
		// reset on repeated calls.
		if (inert || IsActivated())
			return;
		PlayAnimation(Activated, false);
		// A column chosen by the caller is kept; only a row with neither column selected falls
		// back to the first.
		if (set1->selected || set2->selected)
			return;
		// The Button:: qualifier calls the base version directly and bypasses any override in the
		// button's actual class.
		button->Button::OnDeselected();
		set1->Button::OnSelected();
		set2->Button::OnDeselected();
		set1->toggled = true;
		set2->toggled = false;
		activeColumn = 1;
	}

	void OptionsKeyBinding::OnSelected()
	{
		if (inert)
		{
			OptionsMenuItem::OnSelected();
			return;
		}
		if (keepColumn)
		{
			OptionsMenuItem::OnSelected();
			// The flags are set before ActivateRow so that it finds a selected column: with
			// activeColumn 2 it plays the animation and leaves the second column chosen instead of
			// falling back to the first.
			button->selected = activeColumn == 0;
			set1->toggled = set1->selected = activeColumn == 1;
			set2->toggled = set2->selected = activeColumn == 2;
			ActivateRow();
			return;
		}
		// Has to be read before the base call, which replaces the animation that IsActivated looks
		// at.
		const bool wasActivated = IsActivated();
		OptionsMenuItem::OnSelected();
		// The row's "selected" look replaced the activated one.
		if (wasActivated)
			PlayAnimation(Activated, false);
		else
			ActivateRow();
	}

	void OptionsKeyBinding::OnDeselected()
	{
		OptionsMenuItem::OnDeselected();
		if (inert)
			return;
		// Both columns are let go, but activeColumn stays as it was, so the column can still be
		// picked up by the next selection.
		set1->Button::OnDeselected();
		set2->Button::OnDeselected();
		set1->toggled = false;
		set2->toggled = false;
	}

	bool OptionsKeyBinding::IsHighlighted() const
	{
		if (inert)
			return false;
		// A selected column counts as well as the main button's own highlight, so
		// MenuSelection::Refresh would treat the row as highlighted while one of its columns is in
		// use.
		return button->Button::IsHighlighted() || set1->selected || set2->selected;
	}

	void OptionsKeyBinding::OnButtonActivated()
	{
		button->Button::OnDeselected();
		set1->Button::OnSelected();
		set2->Button::OnDeselected();
		set1->toggled = true;
		set2->toggled = false;
		activeColumn = 1;
		ActivateRow();
	}

	void OptionsKeyBinding::OnSet1Activated() { OnSetActivated(1); }

	void OptionsKeyBinding::OnSet2Activated() { OnSetActivated(2); }

	void OptionsKeyBinding::OnSetActivated(std::int32_t column)
	{
		// The two columns mirror each other: the activated one is toggled
		// and selected, the other one let go.
		const bool first = column == 1;
		Button* own = first ? set1 : set2;
		Button* other = first ? set2 : set1;
		const Indicator& ownIndicator = first ? *indicator1 : *indicator2;
		const Indicator& otherIndicator = first ? *indicator2 : *indicator1;
		// The first activation of a column only toggles it, and the next one sends the binding
		// request. A column already toggled by ActivateRow or by moving sideways sends the request
		// at once.
		if (!own->toggled)
			own->toggled = true;
		else if (onBindingRequest)
			onBindingRequest(first ? BindFirst : BindSecond, ownIndicator.GetControls(), ownIndicator.keyName,
				otherIndicator.keyName);
		button->Button::OnDeselected();
		own->Button::OnSelected();
		other->Button::OnDeselected();
		other->toggled = false;
		ActivateRow();
		// Written last because ActivateRow may set activeColumn to 1 on its way.
		activeColumn = column;
	}

	void OptionsKeyBinding::ActivateSelectedSet()
	{
		if (set1->selected)
			set1->Activate();
		else if (set2->selected)
			set2->Activate();
		else
			ActivateRow();
	}

	void OptionsKeyBinding::RequestClear()
	{
		// The request carries the selected column's controls and key, then the other column's key,
		// in the same order as a bind request. With neither column selected nothing is sent.
		if (onBindingRequest)
		{
			if (set1->selected)
				onBindingRequest(ClearFirst, indicator1->GetControls(), indicator1->keyName, indicator2->keyName);
			else if (set2->selected)
				onBindingRequest(ClearSecond, indicator2->GetControls(), indicator2->keyName, indicator1->keyName);
		}
		ActivateRow();
	}

	bool OptionsKeyBinding::HandleInput(UserInput& input)
	{
		if (inert || hidden || clipped)
			return false;
		// Taken before the children see the input, so a press that activates the row through a
		// child is still judged against the state the row had before.
		const bool activated = IsActivated();
		bool handled = HandleInputChildren(input);
		// Refreshed even when a child took the input, and ahead of the clear and bind requests
		// below, which pass on the indicators' key names.
		indicator1->Refresh(input);
		indicator2->Refresh(input);

		if (!handled)
		{
			if (activated)
			{
				if (set2->selected && MenuTools::MenuRightRepeated(input))
				{
					// Already at the last column: taken, so the menu does not move on.
					handled = true;
				}
				else if ((set2->selected && MenuTools::MenuLeftRepeated(input)) ||
					(set1->selected && MenuTools::MenuRightRepeated(input)))
				{
					// One column is selected here, so swapping moves both flags across: selected
					// values of true and false become false and true, and activeColumn becomes 2.
					// Left on the first column matches no branch and is not taken.
					std::swap(set1->selected, set2->selected);
					std::swap(set1->toggled, set2->toggled);
					activeColumn = set1->selected ? 1 : 2;
					if (components->soundPlayer)
						components->soundPlayer->Play("menu_select", 0, fpVector3{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0);
					handled = true;
				}
				else if (MenuTools::MenuAcceptPressed(input))
				{
					ActivateSelectedSet();
					handled = true;
				}
				else if (InputHandler::WasActionPressed(input, "menu_info"))
				{
					RequestClear();
					handled = true;
				}
				else if ((set1->selected || set2->selected) &&
					(MenuTools::MenuUpRepeated(input) || MenuTools::MenuDownRepeated(input)))
				{
					// Left to the menu, which selects the next row; that row then
					// keeps this column.
					keepColumn = true;
				}
			}
			else if (button->selected && (MenuTools::MenuAcceptPressed(input) || MenuTools::MenuRightRepeated(input)))
			{
				// On a row not yet activated, accept or right only opens the columns; a further
				// press is needed to act on one.
				handled = true;
				ActivateRow();
			}
		}

		// Tested after the branches above, so a sideways move, cancel or mouse release in the same
		// update overrides a keepColumn just set by up or down.
		if (InputHandler::WasActionPressed(input, "menu_cancel") || MenuTools::MenuLeftRepeated(input) ||
			MenuTools::MenuRightRepeated(input) || input.leftReleased)
			keepColumn = false;
		return handled;
	}

	void OptionsKeyBinding::Update(UpdateContext& context)
	{
		OptionsMenuItem::Update(context);
		if (inert)
			return;
		// The base update has run by now, so the buttons' rectangles are current. The indicators
		// are placed and refitted every time because both the rectangles and the glyphs can
		// change.
		indicator1->SetPosition(set1->screenRect.Center());
		indicator2->SetPosition(set2->screenRect.Center());
		FitInto(*indicator1, *set1);
		FitInto(*indicator2, *set2);
		indicator1->Update(context.timeStep);
		indicator2->Update(context.timeStep);

		// The labels are hidden only when a key name changes, so a label that other code shows
		// stays visible until then.
		if (indicator1->keyName == shownKey1 && indicator2->keyName == shownKey2)
			return;
		shownKey1 = indicator1->keyName;
		shownKey2 = indicator2->keyName;
		for (Label* label : actionLabels1)
			label->hidden = true;
		for (Label* label : actionLabels2)
			label->hidden = true;
	}

	void OptionsKeyBinding::Draw(DrawContext& context)
	{
		if (hidden || clipped)
			return;
		MenuItem::Draw(context);
		if (inert)
			return;
		// A column shows either its labels or its indicator: one visible label of the three is
		// enough to suppress the glyphs, and an empty key name draws nothing. The indicators come
		// after the row's children and so appear on top.
		if (AllHidden(actionLabels1) && !indicator1->keyName.empty())
			indicator1->Draw(context);
		if (AllHidden(actionLabels2) && !indicator2->keyName.empty())
			indicator2->Draw(context);
	}
}
