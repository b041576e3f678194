#pragma once

#include "Common/Input/IInputHandler.h"
#include "Common/Input/InputContext.h"
#include "Common/Input/UserInput.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// An input handler without devices for the tests of what shows bindings:
	// registered contexts by name, a device family the test sets, and button
	// labels from a table (none for a button the table lacks).
	class FakeInputHandler : public IInputHandler
	{
	public:
		void AddContext(const std::shared_ptr<InputContext>& context) override
		{
			contexts_[context->GetName()] = context;
		}
		void PushContext(const std::string& name) override
		{
			if (auto found = contexts_.find(name); found != contexts_.end())
				stack_.push_back(found->second);
		}
		void PopContext(const std::string& name) override
		{
			for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
			{
				if ((*it)->GetName() == name)
				{
					stack_.erase(std::next(it).base());
					return;
				}
			}
		}
		std::shared_ptr<InputContext> GetContext(const std::string& name) const override
		{
			auto found = contexts_.find(name);
			return found != contexts_.end() ? found->second : nullptr;
		}
		const std::vector<std::shared_ptr<InputContext>>& GetContextStack() const override { return stack_; }
		bool GetButtonDisplayName(const std::string& buttonName, std::string& text) const override
		{
			auto found = displayNames.find(buttonName);
			if (found == displayNames.end())
				return false;
			text = found->second;
			return true;
		}
		InputFlavor GetInputFlavor() const override { return flavor; }
		InputEvent& GetInputEvent() override { return inputEvent_; }
		ButtonEvent& GetButtonEvent() override { return buttonEvent_; }

		// A context "controls" registered under its name, to bind into.
		InputContext& Controls()
		{
			if (!GetContext("controls"))
				AddContext(std::make_shared<InputContext>("controls", "controls.ini"));
			return *GetContext("controls");
		}

		InputFlavor flavor = InputFlavor_MouseAndKeyboard;
		std::map<std::string, std::string> displayNames;

	private:
		std::map<std::string, std::shared_ptr<InputContext>> contexts_;
		std::vector<std::shared_ptr<InputContext>> stack_;
		InputEvent inputEvent_;
		ButtonEvent buttonEvent_;
	};
}
