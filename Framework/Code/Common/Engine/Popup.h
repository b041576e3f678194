#pragma once

#include "Common/Shared/Event.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	// A modal message requested by any part of the game and shown by a popup
	// host, which takes the newest popup of the popup list (GetPopups), lets
	// the player choose, reports the choice through the popup and removes it
	// (RemovePopup). Nothing here draws. Main thread only; the list has no lock.
	class AbstractPopup
	{
	public:
		AbstractPopup() = default;
		AbstractPopup(const AbstractPopup&) = delete;
		AbstractPopup& operator=(const AbstractPopup&) = delete;

		// Sets closed.
		virtual void Close();
		virtual ~AbstractPopup();

		// While not 0 the host does not start presenting the popup.
		std::int32_t presentHold = 0;
		// While set the presented popup ignores the player's input.
		bool inputLocked = false;
		// Seconds the popup must still stay on screen; the host counts it down
		// and finishes a closed popup only once it is 0 or less.
		float minimumTime = 0.0f;
		// Asks the presenting menu to close the popup at its next update.
		bool closeRequested = false;
		bool closed = false;
	};

	// The one popup class: a title, a text, an optional image and up to two
	// buttons, always held by a boost::shared_ptr.
	class BasicPopup : public AbstractPopup
	{
	public:
		BasicPopup(std::string title, std::string text, std::vector<std::string> buttonLabels, float countdown);
		~BasicPopup() override;

		// The first close fires resultChosen with result (-1 when nothing was
		// chosen); a later one fires nothing.
		void Close() override;

		// Already localised by the caller.
		std::string title;
		std::string text;
		// When not empty the host shows the popup with its image.
		std::string image;
		// Localisation keys, last button first: a two-button popup holds the
		// second button's key, then the first's.
		std::vector<std::string> buttonLabels;
		// The chosen button (0 for the first); -1 while none was chosen.
		std::int32_t result = -1;
		// The button selected when the popup is first shown.
		std::int32_t focusIndex = 0;
		// The result of backing out.
		std::int32_t backResult = 0;
		// Seconds the first button stays frozen (and shows the time left); 0 or
		// less: none.
		float countdown = 0.0f;
		// The countdown freezes the second button too.
		bool countdownBothButtons = false;
		Event<std::int32_t> resultChosen;
	};

	using PopupPtr = boost::shared_ptr<BasicPopup>;

	// Each makes a popup, appends it to the popup list and returns it; the
	// caller may keep it to listen to resultChosen or to close it. Callers
	// pass a countdown of -1 unless the buttons are to be held back.
	PopupPtr ShowPopup(const std::string& title, const std::string& text, float countdown);
	PopupPtr ShowImagePopup(const std::string& title, const std::string& text, const std::string& image,
		float countdown);
	PopupPtr ShowOneButtonPopup(const std::string& title, const std::string& text, const std::string& labelKey,
		float countdown);
	// One button "ok".
	PopupPtr ShowOkPopup(const std::string& title, const std::string& text, float countdown);
	PopupPtr ShowTwoButtonPopup(const std::string& title, const std::string& text, const std::string& firstKey,
		const std::string& secondKey, std::int32_t focusIndex, std::int32_t backResult, float countdown);
	// First button "yes" (result 0), second "no" (result 1); backing out
	// answers "no".
	PopupPtr ShowYesNoPopup(const std::string& title, const std::string& text, float countdown);

	// The popups in the order of creation; the newest, last, is the one to
	// present (a stack). Empty means no popup is pending.
	std::vector<boost::shared_ptr<AbstractPopup>>& GetPopups();
	// Erases the first entry that points at the popup, keeping the order of
	// the others; nothing when it is not listed.
	void RemovePopup(const boost::shared_ptr<AbstractPopup>& popup);
}
