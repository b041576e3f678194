#pragma once

#include "Common/UserInterface/MenuItem.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace vek
{
	class FrameworkConstants;
	class MenuComponents;
	struct UserInput;

	namespace MenuTools
	{
		// Makes a widget from the builder's four arguments; an empty pointer
		// means no widget (the builder then makes a panel).
		using WidgetFactory = std::function<std::shared_ptr<MenuItem>(
			MenuComponents& components, MenuItem* parent, const MenuProperties& properties, const SpriteRef& sprite)>;

		// The program-wide table of widget types by type name (names hold no
		// "_"). Filled at start-up before the first menu is built; other
		// libraries enter their own types by name.
		std::unordered_map<std::string, WidgetFactory>& WidgetFactories();

		// The factory that constructs T from the builder's arguments.
		template <class T>
		WidgetFactory MakeFactory()
		{
			return [](MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
					   const SpriteRef& sprite) -> std::shared_ptr<MenuItem> {
				return std::make_shared<T>(components, parent, properties, sprite);
			};
		}

		// Enters the framework's widget types into the table: "label" and "bar"
		// (never selectable), "button", "circularbar", "animation",
		// "scrollarea", "primitive", "slider", "frame", "buttonlist" and
		// "dynimage". An existing entry of one of those names is replaced, and a
		// type entered later under one of them replaces it in turn. Called once
		// at start-up, before the first menu is built; the game enters its own
		// types afterwards.
		void RegisterWidgetFactories();

		// Fills the properties from a sprite instance name: everything before the
		// first "__" is the name, and each "__key$value" segment after it a
		// property (a segment without "$" is skipped; the value may be empty and
		// hold further "$"). A key given twice logs a WARNING and keeps its first
		// value. True when the name holds at least one "__".
		bool ParseInstanceName(MenuProperties& properties, const std::string& instanceName);

		// Builds the item's children from its sprite's child instances, in
		// instance order, whether or not they are on the current frame: a
		// registered type name followed by "_" and more makes that widget,
		// anything else a never-selectable Panel.
		void BuildChildren(MenuComponents& components, MenuItem* item);

		// The constants in force ("default"), or the record's defaults before
		// the definitions are loaded.
		const FrameworkConstants& GetFrameworkConstants();

		// The menu actions of this update.
		bool MenuAcceptPressed(const UserInput& input);
		bool MenuCancelPressed(const UserInput& input);
		bool MenuLeftRepeated(const UserInput& input);
		bool MenuRightRepeated(const UserInput& input);
		bool MenuUpRepeated(const UserInput& input);
		bool MenuDownRepeated(const UserInput& input);
		// Takes all seven menu actions away from later readers.
		void ConsumeMenuActions(UserInput& input);
		bool IsAnyMenuActionDown(const UserInput& input);
	}
}
