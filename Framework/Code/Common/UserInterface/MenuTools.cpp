/*
 * Turns the named child instances of a sprite into a tree of widgets, and gives menus one place to
 * query their input actions. RegisterWidgetFactories fills a shared table of widget types, which
 * has to happen before BuildChildren reads it. For each child instance BuildChildren parses the
 * name into properties, picks a factory by the name's prefix and attaches the result to the item.
 * The input helpers pass fixed action names to InputHandler and hold no state.
 */
#include "Common/UserInterface/MenuTools.h"

#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/Animation.h"
#include "Common/UserInterface/Bar.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/CircularBar.h"
#include "Common/UserInterface/DynamicButtonList.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/FrameMenuItem.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/Panel.h"
#include "Common/UserInterface/Primitive.h"
#include "Common/UserInterface/ScrollArea.h"
#include "Common/UserInterface/Slider.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr std::string_view Separator = "__";
		// Shared by ConsumeMenuActions and IsAnyMenuActionDown, so an action added here changes
		// both. The "menu_info" action that OptionsKeyBinding reads is not listed and is therefore
		// not consumed.
		constexpr const char* MenuActions[] = {"menu_accept", "menu_cancel", "menu_left", "menu_right", "menu_up",
			"menu_down", "menu_pause"};
	}

	std::unordered_map<std::string, MenuTools::WidgetFactory>& MenuTools::WidgetFactories()
	{
		// Built on the first call, so code that runs during static initialisation can already
		// enter its types.
		static std::unordered_map<std::string, WidgetFactory> factories;
		return factories;
	}

	namespace
	{
		// A factory of T made never selectable, whatever T's own default.
		template <class T>
		MenuTools::WidgetFactory MakeNeverSelectableFactory()
		{
			return [](MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
					   const SpriteRef& sprite) -> std::shared_ptr<MenuItem> {
				// The flag is passed as a fifth constructor argument, so T must accept creation
				// flags; MakeFactory passes four and leaves the choice to T.
				return std::make_shared<T>(components, parent, properties, sprite, MenuItem::NeverSelectable);
			};
		}
	}

	void MenuTools::RegisterWidgetFactories()
	{
		auto& factories = WidgetFactories();
		factories["label"] = MakeNeverSelectableFactory<Label>();
		factories["button"] = MakeFactory<Button>();
		factories["bar"] = MakeNeverSelectableFactory<Bar>();
		factories["circularbar"] = MakeFactory<CircularBar>();
		factories["animation"] = MakeFactory<Animation>();
		factories["scrollarea"] = MakeFactory<ScrollArea>();
		factories["primitive"] = MakeFactory<Primitive>();
		factories["slider"] = MakeFactory<Slider>();
		factories["frame"] = MakeFactory<FrameMenuItem>();
		factories["buttonlist"] = MakeFactory<DynamicButtonList>();
		factories["dynimage"] = MakeFactory<DynamicImage>();
	}

	bool MenuTools::ParseInstanceName(MenuProperties& properties, const std::string& instanceName)
	{
		// Stands as the result when the name holds no separator. Properties already in the map are
		// not cleared here and would count as duplicates, so the caller has to pass an empty map.
		properties.name = instanceName;

		// Each hit resumes two characters on, so "___" counts once.
		std::vector<std::size_t> hits;
		for (std::size_t at = instanceName.find(Separator); at != std::string::npos;
			 at = instanceName.find(Separator, at + Separator.size()))
			hits.push_back(at);
		if (hits.empty())
			return false;

		// An upper bound, since segments without "$" and repeated keys add nothing.
		properties.Reserve(static_cast<std::uint32_t>(hits.size()));
		const std::string_view whole(instanceName);
		for (std::size_t i = 0; i < hits.size(); ++i)
		{
			// For "button_ok__align$ne__screen$2" the hits are 9 and 19: the first segment spans
			// 11 to 19 and reads "align$ne", the second runs from 21 to the end and reads
			// "screen$2".
			const std::size_t begin = hits[i] + Separator.size();
			const std::size_t end = i + 1 < hits.size() ? hits[i + 1] : whole.size();
			const std::string_view segment = whole.substr(begin, end - begin);
			const std::size_t dollar = segment.find('$');
			if (dollar == std::string_view::npos)
				continue;
			const std::string_view key = segment.substr(0, dollar);
			if (properties.Find(key) != nullptr)
			{
				VEK_LOG_WARNING("Duplicate property key \"" << key << "\" found in sprite instance \"" << instanceName
															 << "\".");
				continue;
			}
			properties.Set(key, Variant(std::string(segment.substr(dollar + 1))));
		}
		// A name that starts with the separator ends up empty here.
		properties.name = instanceName.substr(0, hits.front());
		return true;
	}

	void MenuTools::BuildChildren(MenuComponents& components, MenuItem* item)
	{
		if (!item->sprite)
			return;
		Sprite& sprite = *item->sprite.node;
		const auto& factories = WidgetFactories();
		// One object is refilled for every child, so a widget that needs a property after its
		// constructor returns must copy it.
		MenuProperties properties;
		for (std::int32_t i = 0; i < sprite.childCount; ++i)
		{
			Sprite& child = sprite.GetChild(i);
			properties.name.clear();
			properties.Clear();
			const std::string& instanceName = child.GetName();
			ParseInstanceName(properties, instanceName);
			// No owner is passed: the child sprite belongs to its root, which must outlive the
			// widget.
			const SpriteRef childRef(&child, nullptr);

			// The type is matched against the whole instance name, properties
			// included: the type, "_", and at least one more character.
			std::shared_ptr<MenuItem> widget;
			// The table has no fixed order, so at most one type may match. Requiring "_" right
			// after the type keeps "button" from taking "buttonlist_a", and a type name containing
			// "_" could make two entries match. "button_" alone is too short and becomes a Panel,
			// while "button__align$ne" makes a button.
			for (const auto& [type, factory] : factories)
			{
				if (type.size() + 1 < instanceName.size() && instanceName.compare(0, type.size(), type) == 0 &&
					instanceName[type.size()] == '_')
				{
					if (factory)
						widget = factory(components, item, properties, childRef);
					break;
				}
			}
			if (!widget)
				widget = std::make_shared<Panel>(components, item, properties, childRef, MenuItem::NeverSelectable);
			// Appending in instance order also sets the drawing order, with the last child on top
			// and first to be offered input.
			item->AddChild(widget);
		}
	}

	const FrameworkConstants& MenuTools::GetFrameworkConstants()
	{
		// Looked up on every call rather than cached, so a caller that asked before the
		// definitions were loaded gets the real record when it asks again.
		const auto& table = DefinitionTable<FrameworkConstants>::Instance();
		const FrameworkConstants* constants = table.Find(InternString("default"));
		return constants != nullptr ? *constants : DefinitionTable<FrameworkConstants>::GetFallback();
	}

	bool MenuTools::MenuAcceptPressed(const UserInput& input)
	{
		return InputHandler::WasActionPressed(input, "menu_accept");
	}

	bool MenuTools::MenuCancelPressed(const UserInput& input)
	{
		return InputHandler::WasActionPressed(input, "menu_cancel");
	}

	bool MenuTools::MenuLeftRepeated(const UserInput& input)
	{
		// The four directions ask WasActionRepeated, the same query MenuSelection uses for its
		// moves, while accept and cancel ask WasActionPressed.
		return InputHandler::WasActionRepeated(input, "menu_left");
	}

	bool MenuTools::MenuRightRepeated(const UserInput& input)
	{
		return InputHandler::WasActionRepeated(input, "menu_right");
	}

	bool MenuTools::MenuUpRepeated(const UserInput& input)
	{
		return InputHandler::WasActionRepeated(input, "menu_up");
	}

	bool MenuTools::MenuDownRepeated(const UserInput& input)
	{
		return InputHandler::WasActionRepeated(input, "menu_down");
	}

	void MenuTools::ConsumeMenuActions(UserInput& input)
	{
		for (const char* action : MenuActions)
			InputHandler::ConsumeActionDown(input, action);
	}

	bool MenuTools::IsAnyMenuActionDown(const UserInput& input)
	{
		// Every action is asked, as the consuming form asks them all.
		bool down = false;
		// The call stands to the left of the "||" on purpose: the other way round, the first
		// action found down would short-circuit the remaining calls.
		for (const char* action : MenuActions)
			down = InputHandler::IsActionDown(input, action) || down;
		return down;
	}
}
