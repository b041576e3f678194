/*
 * Builds popups and keeps them in one shared list that a host presents from. The Show functions
 * fill in a BasicPopup and pass it through Append, so the list and the caller both hold it.
 * Closing marks the popup and reports its result but leaves it listed; RemovePopup is the separate
 * step that takes it out.
 */
#include "Common/Engine/Popup.h"

#include "Common/Shared/VectorTools.h"

#include <utility>

namespace vek
{
	namespace
	{
		PopupPtr Append(PopupPtr popup)
		{
			GetPopups().push_back(popup);
			return popup;
		}
	}

	void AbstractPopup::Close()
	{
		closed = true;
	}

	AbstractPopup::~AbstractPopup() = default;

	BasicPopup::BasicPopup(std::string popupTitle, std::string popupText, std::vector<std::string> labels,
		float countdownSeconds)
		: title(std::move(popupTitle)), text(std::move(popupText)), buttonLabels(std::move(labels)),
		  countdown(countdownSeconds)
	{
	}

	BasicPopup::~BasicPopup() = default;

	void BasicPopup::Close()
	{
		if (closed)
			return;
		// Marked first, so that a listener closing the popup again from inside
		// its call does not report a second time.
		closed = true;
		resultChosen.Fire(result);
	}

	PopupPtr ShowPopup(const std::string& title, const std::string& text, float countdown)
	{
		return Append(PopupPtr(new BasicPopup(title, text, {}, countdown)));
	}

	PopupPtr ShowImagePopup(const std::string& title, const std::string& text, const std::string& image,
		float countdown)
	{
		// The image is set before the popup is appended, so the list receives it complete.
		PopupPtr popup(new BasicPopup(title, text, {}, countdown));
		popup->image = image;
		return Append(popup);
	}

	PopupPtr ShowOneButtonPopup(const std::string& title, const std::string& text, const std::string& labelKey,
		float countdown)
	{
		return Append(PopupPtr(new BasicPopup(title, text, {labelKey}, countdown)));
	}

	PopupPtr ShowOkPopup(const std::string& title, const std::string& text, float countdown)
	{
		return ShowOneButtonPopup(title, text, "ok", countdown);
	}

	PopupPtr ShowTwoButtonPopup(const std::string& title, const std::string& text, const std::string& firstKey,
		const std::string& secondKey, std::int32_t focusIndex, std::int32_t backResult, float countdown)
	{
		// The labels go in reversed, matching the order buttonLabels keeps, while focusIndex and
		// backResult count from the first button.
		PopupPtr popup(new BasicPopup(title, text, {secondKey, firstKey}, countdown));
		popup->focusIndex = focusIndex;
		popup->backResult = backResult;
		return Append(popup);
	}

	PopupPtr ShowYesNoPopup(const std::string& title, const std::string& text, float countdown)
	{
		return ShowTwoButtonPopup(title, text, "yes", "no", 0, 1, countdown);
	}

	std::vector<boost::shared_ptr<AbstractPopup>>& GetPopups()
	{
		// Created on the first call, so the list exists however early a popup is requested.
		static std::vector<boost::shared_ptr<AbstractPopup>> popups;
		return popups;
	}

	void RemovePopup(const boost::shared_ptr<AbstractPopup>& popup)
	{
		// The entry is matched by address, so a different popup with the same title and text
		// stays.
		RemoveSharedPtrFromVector(GetPopups(), popup.get());
	}
}
