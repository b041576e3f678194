#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class DebugListMenu;
	struct DrawContext;
	class GameWorld;
	class Menu;
	class MenuComponents;
	class SimulatorCollection;
	struct UpdateContext;
	struct UserInput;

	// Owns the one debug menu open over the running level, keeps it updated,
	// deletes it once it has closed and routes a pick in a list menu to the
	// callback of the tool that opened it. Main thread only.
	//
	// A menu is never deleted inside one of its own calls: one replaced or
	// closed while the simulator is inside its input, update, drawing or pick
	// (a pick whose callback opens the next list) waits in a retired list and
	// goes at the start of the next update.
	class DebugSimulator
	{
	public:
		using PickCallback = std::function<bool(const std::string& entry)>;

		// No menu, no callback.
		DebugSimulator(SimulatorCollection& collection, GameWorld& world);
		// Closes the open menu.
		virtual ~DebugSimulator();
		DebugSimulator(const DebugSimulator&) = delete;
		DebugSimulator& operator=(const DebugSimulator&) = delete;

		// Updated by the game before the collection's fixed step: deletes the
		// retired menus and a menu that has closed, else updates the open one.
		virtual void Update(const UpdateContext& time);
		// A menu is open and has not closed.
		virtual bool HasOpenMenu() const;
		// An open menu takes every input.
		virtual bool HandleMenuInput(UserInput& input);
		// Over the last view.
		virtual void DrawMenu(DrawContext& view);
		// Deletes the open menu and drops the pick callback.
		virtual void CloseMenu();
		// A list menu of the entries under the title, replacing an open menu
		// at once; a pick calls pick with the entry's text, once: true closes
		// the menu, false keeps it open with no callback until a list is
		// opened again. The menu stays the simulator's.
		virtual DebugListMenu* OpenDebugListMenu(const std::string& title, const std::vector<std::string>& entries,
			PickCallback pick);
		// Makes another debug menu the open one, replacing an open menu at
		// once (null closes it). The pick callback is dropped.
		void SetMenu(std::unique_ptr<Menu> menu);
		// The open menu, closed or not; null when there is none.
		Menu* GetMenu() const { return menu_.get(); }
		// Whether a pick callback waits.
		bool HasPickCallback() const { return static_cast<bool>(pick_); }
		// What the debug menus are built with, made on first use.
		MenuComponents& GetMenuComponents();

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		// The selection handler of every list menu opened here. A pick from a
		// menu that is no longer the open one reaches nobody.
		void OnPick(const Menu* from, const std::string& entry);
		// Deletes the menu, or retires it while one of its calls runs.
		void Dispose(std::unique_ptr<Menu> menu);

		// Made from the system components on the first list.
		std::unique_ptr<MenuComponents> components_;
		PickCallback pick_;
		std::unique_ptr<Menu> menu_;
		std::vector<std::unique_ptr<Menu>> retired_;
		// Depth of the calls into a menu running now.
		int32_t insideMenu_ = 0;
	};
}
