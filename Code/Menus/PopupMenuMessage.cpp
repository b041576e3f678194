/*
 * Builds a popup's card and its buttons as two separate menus and turns a press into the popup's
 * result. PopupMenuMessage owns the button menu, steps, draws and ends it alongside the card, and
 * offers it input first. A button calls the answer function, which leads to OnButton; that asks
 * IsAllowed, writes the result and closes the popup. The countdown lives in lockTimer and the
 * buttons' frozen flags, which IsAllowed reads.
 */
#include "Menus/PopupMenuMessage.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Shared/Format.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuTools.h"
#include "Menus/ViewFill.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		std::shared_ptr<Button> FindButton(const MenuItem& parent, const char* name)
		{
			return std::dynamic_pointer_cast<Button>(parent.FindChild(name));
		}

		void SetLiteral(const MenuItem* parent, const char* name, const std::string& text)
		{
			if (parent == nullptr)
				return;
			if (const auto label = std::dynamic_pointer_cast<Label>(parent->FindChild(name)))
				label->SetText(text);
		}

		void Hide(const MenuItem* parent, const char* name)
		{
			if (parent == nullptr)
				return;
			if (const std::shared_ptr<MenuItem> item = parent->FindChild(name))
				item->hidden = true;
		}

		bool Usable(const std::shared_ptr<Button>& button)
		{
			return button && !button->hidden && !button->frozen;
		}
	}

	MenuMessage::MenuMessage(MenuComponents& components, const std::string& title, const std::string& body,
		std::int32_t buttonCount)
		: Menu(components, LayoutName, "message_menu")
	{
		const MenuItem* card = FindChildPtr("message_menu_card");
		SetLiteral(card, "label_header", title);
		const char* bodyLabel = buttonCount == 1 ? "label_desc_onebutton"
			: buttonCount == 2                   ? "label_desc_twobuttons"
												 : "label_desc_nobuttons";
		SetLiteral(card, bodyLabel, body);
		for (const char* name : {"label_desc_onebutton", "label_desc_twobuttons", "label_desc_nobuttons"})
		{
			// Compared as text, since equal literals need not share an address.
			if (std::string(name) != bodyLabel)
				Hide(card, name);
		}
		for (const char* name : {"label_slidenumber", "slidearrow_previous", "slidearrow_next"})
			Hide(card, name);
		TrackScreenSize();
		TrackCustomScale();
	}

	PopupMenuMessageSub::PopupMenuMessageSub(MenuComponents& components, const PopupPtr& popup)
		: Menu(components, LayoutName, "message_menu_sub"), popup(popup)
	{
		okButton = FindButton(*this, "button_ok");
		yesButton = FindButton(*this, "button_yes");
		noButton = FindButton(*this, "button_no");
		const std::vector<std::string> none;
		const std::vector<std::string>& keys = popup ? popup->buttonLabels : none;

		// answer is tested at the press, not here, because the card sets it after this constructor
		// and clears it when it goes. A frozen button stays selectable so that the focus can rest
		// on it during a countdown.
		const auto wire = [this](const std::shared_ptr<Button>& button, const std::string& key, std::int32_t result) {
			button->PlayAnimation("intro", false);
			button->SetTextKey(key);
			button->selectableWhileFrozen = true;
			button->onActivate = [this, result] {
				if (answer)
					answer(result);
			};
		};
		if (okButton)
		{
			if (keys.size() == 1)
			{
				wire(okButton, keys[0], 0);
				selection->Select(okButton);
			}
			else
			{
				okButton->hidden = true;
			}
		}
		const std::int32_t focus = popup ? popup->focusIndex : 0;
		if (yesButton)
		{
			// With two labels the order is reversed: the second label goes on the yes button,
			// which answers 0, and the first on the no button, which answers 1.
			if (keys.size() == 2)
			{
				wire(yesButton, keys[1], 0);
				if (focus == 0)
					selection->Select(yesButton);
			}
			else
			{
				yesButton->hidden = true;
			}
		}
		if (noButton)
		{
			if (keys.size() == 2)
			{
				wire(noButton, keys[0], 1);
				noButton->activateSound = components.sounds.cancel.c_str();
				if (focus == 1)
					selection->Select(noButton);
			}
			else
			{
				noButton->hidden = true;
			}
		}

		lockTimer = popup ? popup->countdown : 0.0f;
		if (lockTimer > 0.0f)
		{
			// The first button is yes when two labels show it, otherwise ok. A hidden one is left
			// alone, so a popup without labels does not read keys here.
			const std::shared_ptr<Button>& first = yesButton && !yesButton->hidden ? yesButton : okButton;
			if (first && !first->hidden)
			{
				first->frozen = true;
				ShowCountdown(*first, first == yesButton ? keys[1] : keys[0], true);
			}
			if (popup->countdownBothButtons && noButton && !noButton->hidden)
			{
				noButton->frozen = true;
				ShowCountdown(*noButton, keys[0], true);
			}
		}
		TrackScreenSize();
		TrackCustomScale();
	}

	PopupMenuMessageSub::~PopupMenuMessageSub() = default;

	void PopupMenuMessageSub::ShowCountdown(Button& button, const std::string& key, bool running)
	{
		if (!running)
		{
			button.SetTextKey(key);
			return;
		}
		// Rounded up, so 1.2 s left shows 2 and the number does not read 0 while the countdown
		// still runs.
		const auto seconds = static_cast<std::int32_t>(std::ceil(lockTimer));
		button.SetText(Format("%1% (%2%)") % Format::FromLine(key.c_str()).str() % seconds);
	}

	void PopupMenuMessageSub::Update(UpdateContext& context)
	{
		Menu::Update(context);
		if (lockTimer <= 0.0f || !popup)
			return;
		lockTimer -= context.timeStep;
		const bool running = lockTimer > 0.0f;
		const std::vector<std::string>& keys = popup->buttonLabels;
		const auto refresh = [&](const std::shared_ptr<Button>& button, std::size_t key) {
			// A button that is not frozen keeps its text. On the step that uses up lockTimer, say
			// 0.01 s left and a step of 0.016 s, the plain label returns and the button thaws
			// together.
			if (!button || !button->frozen || key >= keys.size())
				return;
			ShowCountdown(*button, keys[key], running);
			if (!running)
				button->frozen = false;
		};
		refresh(yesButton, 1);
		refresh(okButton, 0);
		refresh(noButton, 0);
	}

	bool PopupMenuMessageSub::IsAllowed(std::int32_t result) const
	{
		// Result 0 belongs to the yes button where it shows, else to the ok button. A popup
		// without labels has all three hidden, so no answer passes and its owner has to close it.
		if (result != 0)
			return Usable(noButton);
		if (yesButton && !yesButton->hidden)
			return !yesButton->frozen;
		return Usable(okButton);
	}

	PopupMenuMessage::PopupMenuMessage(const PopupPtr& popup, MenuComponents& components)
		: MenuMessage(components, popup ? popup->title : std::string(), popup ? popup->text : std::string(),
			  popup ? static_cast<std::int32_t>(popup->buttonLabels.size()) : 0),
		  popup(popup)
	{
		buttonMenu = std::make_shared<PopupMenuMessageSub>(components, popup);
		buttonMenu->answer = [this](std::int32_t result) { OnButton(result); };
		buttonMenu->selection->flags &= ~MenuSelection::WrapVertically;
	}

	PopupMenuMessage::~PopupMenuMessage()
	{
		// The button menu may outlive the card in a caller's hands.
		buttonMenu->answer = nullptr;
	}

	void PopupMenuMessage::OnButton(std::int32_t result)
	{
		// The first accepted answer stands: a popup already closed keeps its result. A backResult
		// that points at a hidden or frozen button is refused here too.
		if (!popup || popup->closed || !buttonMenu->IsAllowed(result))
			return;
		popup->result = result;
		popup->Close();
	}

	bool PopupMenuMessage::HandleInput(UserInput& input)
	{
		if (buttonMenu->HandleInput(input))
			return true;
		if (MenuTools::MenuAcceptPressed(input) || MenuTools::MenuCancelPressed(input))
		{
			if (components->soundPlayer && !components->sounds.cancel.empty())
				components->soundPlayer->Play(components->sounds.cancel.c_str(), 0, fpVector3{}, 1.0f, 1.0f, 0);
			OnButton(popup ? popup->backResult : -1);
			return true;
		}
		return Menu::HandleInput(input);
	}

	void PopupMenuMessage::Update(UpdateContext& context)
	{
		dim = std::min(1.0f, dim + 10.0f * context.timeStep);
		buttonMenu->Update(context);
		Menu::Update(context);
	}

	void PopupMenuMessage::Draw(DrawContext& context)
	{
		// Filled before the card so that it lies beneath. dim reaches 1 after 0.1 s, which gives
		// the black its full 0.8.
		if (context.viewIndex == screenIndex && dim > 0.0f)
			FillView(context, BlackAt(dim * 0.8f));
		BeginQuads(context);
		Menu::Draw(context);
		buttonMenu->Draw(context);
	}

	void PopupMenuMessage::PlayOutro()
	{
		// The buttons are a menu of their own, not children of the card, so their outro has to be
		// started as well.
		Menu::PlayOutro();
		buttonMenu->PlayOutro();
	}
}
