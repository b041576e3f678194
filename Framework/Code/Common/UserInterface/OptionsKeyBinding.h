#pragma once

#include "Common/UserInterface/OptionsMenuItem.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vek
{
	class Button;
	class Indicator;

	// The row of one input action on the controls screen: the sprite
	// "options_key_binding" with its main button "button_item", the two
	// binding buttons "button_set1" and "button_set2" (the first and the
	// second key of the current device family, shown by an indicator each)
	// and the action labels "label_action1_big", "_medium", "_small" and
	// their "label_action2_" namesakes.
	//
	// The row is idle until it is selected or its main button activated;
	// then it plays "activated" and one of the binding buttons carries the
	// selection (activeColumn 1 or 2). A binding button's first activation
	// marks it toggled, the next one asks for a new key; "menu_info" asks to
	// clear the key. The options menu does the capture and the storing
	// through onBindingRequest and then fires the system's controlsChanged.
	class OptionsKeyBinding : public OptionsMenuItem
	{
	public:
		// The modes of onBindingRequest.
		enum Request : std::int32_t
		{
			BindFirst = 0,
			BindSecond = 1,
			ClearFirst = 2,
			ClearSecond = 3,
		};
		// Mode, the indicator's controls, its key, the other indicator's key.
		using BindingRequest = std::function<void(std::int32_t mode, const std::string& controls,
			const std::string& key, const std::string& otherKey)>;

		// Shared by every key-binding row: the column that carries the
		// selection (0 the main button, 1 the first binding, 2 the second), and
		// whether the next row selected takes it over. Both reset when a row is
		// made.
		static inline std::int32_t activeColumn = 0;
		static inline bool keepColumn = false;

		OptionsKeyBinding(MenuComponents& components, SpriteManager& spriteManager, const std::string& headerTextKey,
			const std::string& descriptionKey, const std::string& controls, BindingRequest onBindingRequest,
			std::int32_t ownerTag);
		~OptionsKeyBinding() override;

		bool HandleInput(UserInput& input) override;
		// Places and fits the indicators into their binding buttons; a change of
		// the keys shown hides the action labels.
		void Update(UpdateContext& context) override;
		// The indicator of a binding while its action labels are all hidden and
		// it shows a key.
		void Draw(DrawContext& context) override;
		bool IsHighlighted() const override;
		void OnSelected() override;
		void OnDeselected() override;
		void RefreshFromSetting() override {}

		// Plays "activated" and, unless a binding button has it, moves the
		// selection to the first binding.
		void ActivateRow();
		void OnButtonActivated();
		void OnSet1Activated();
		void OnSet2Activated();
		void OnSetActivated(std::int32_t column);
		// Activates the selected binding button, or the row.
		void ActivateSelectedSet();
		// Asks to clear the selected binding's key.
		void RequestClear();
		bool IsActivated() const;

		// Not owned.
		Button* button = nullptr;
		Button* set1 = nullptr;
		Button* set2 = nullptr;
		std::shared_ptr<Indicator> indicator1;
		std::shared_ptr<Indicator> indicator2;
		std::array<Label*, 3> actionLabels1{};
		std::array<Label*, 3> actionLabels2{};
		// The options menu's value; not read here.
		std::int32_t ownerTag = 0;
		BindingRequest onBindingRequest;
		// The keys the indicators showed at the last update.
		std::string shownKey1;
		std::string shownKey2;
	};
}
