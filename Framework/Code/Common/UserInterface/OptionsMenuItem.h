#pragma once

#include "Common/UserInterface/MenuItem.h"

#include <memory>
#include <string>

namespace vek
{
	class Label;
	class SpriteManager;

	// One row of an options screen: a widget made from a row sprite of the
	// options sprite set, with the header label "label_header" (optional) and
	// one inner control that does the work, `item`. Rows read and write their
	// setting through callbacks the options menu binds; RefreshFromSetting
	// shows the setting's current value without writing it.
	//
	// A row sprite that lacks a required child logs an ERROR naming the row
	// and the child, and the row stays inert: it takes no input and calls no
	// callback. Main thread only.
	class OptionsMenuItem : public MenuItem
	{
	public:
		// A sprite of that name from the manager (which must be owned by a
		// std::shared_ptr), its children built from the sprite; the header
		// shows the header text key.
		OptionsMenuItem(MenuComponents& components, const std::string& spriteName, const std::string& headerTextKey,
			const std::string& descriptionKey, SpriteManager& spriteManager);
		~OptionsMenuItem() override;

		// Nothing for an inert row.
		bool HandleInput(UserInput& input) override;
		// The header freezes with the row.
		void Update(UpdateContext& context) override;
		// Both forward to the inner control.
		bool IsHighlighted() const override;
		void Activate() override;
		// The inner control's, then the row's "selected" or "idle" look when
		// the sprite has it.
		void OnSelected() override;
		void OnDeselected() override;
		virtual void RefreshFromSetting() = 0;

		// The text key of the row's description, read by the options menu.
		std::string descriptionKey;
		bool rowSelected = false;
		std::shared_ptr<MenuItem> item;
		// Not owned; null when the sprite has no "label_header".
		Label* header = nullptr;
		// A required child was missing.
		bool inert = false;

	protected:
		// The direct child of that name as T; null with an ERROR naming the
		// row and the child, and the row made inert, when it is missing or of
		// another kind.
		template <class T>
		std::shared_ptr<T> RequireChild(const std::string& childName)
		{
			auto child = std::dynamic_pointer_cast<T>(FindChild(childName));
			if (!child)
				ReportMissingChild(childName);
			return child;
		}
		void ReportMissingChild(const std::string& childName);
	};
}
