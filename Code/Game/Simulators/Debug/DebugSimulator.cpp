#include "Game/Simulators/Debug/DebugSimulator.h"

#include "Common/Engine/Debug/DebugListMenu.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Core/GameWorld.h"

#include <utility>

namespace vek
{
	namespace
	{
		// Counts a call into a menu for as long as it runs.
		class InsideMenu
		{
		public:
			explicit InsideMenu(int32_t& depth) : depth_(depth) { ++depth_; }
			~InsideMenu() { --depth_; }
			InsideMenu(const InsideMenu&) = delete;
			InsideMenu& operator=(const InsideMenu&) = delete;

		private:
			int32_t& depth_;
		};
	}

	DebugSimulator::DebugSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{}

	DebugSimulator::~DebugSimulator()
	{
		CloseMenu();
		retired_.clear();
		menu_.reset();
	}

	void DebugSimulator::Dispose(std::unique_ptr<Menu> menu)
	{
		if (!menu)
			return;
		if (insideMenu_ > 0)
			retired_.push_back(std::move(menu));
		else
			menu.reset();
	}

	void DebugSimulator::Update(const UpdateContext& time)
	{
		retired_.clear();
		if (!menu_)
			return;
		if (menu_->closed)
		{
			pick_ = nullptr;
			menu_.reset();
			return;
		}
		UpdateContext step = time;
		const InsideMenu inside(insideMenu_);
		menu_->Update(step);
	}

	bool DebugSimulator::HasOpenMenu() const
	{
		return menu_ && !menu_->closed;
	}

	bool DebugSimulator::HandleMenuInput(UserInput& input)
	{
		if (!HasOpenMenu())
			return false;
		const InsideMenu inside(insideMenu_);
		// The menu may be replaced while it handles the input; it stays alive
		// in the retired list until the next update.
		Menu& menu = *menu_;
		return menu.HandleInput(input);
	}

	void DebugSimulator::DrawMenu(DrawContext& view)
	{
		if (!HasOpenMenu())
			return;
		const InsideMenu inside(insideMenu_);
		Menu& menu = *menu_;
		menu.Draw(view);
	}

	void DebugSimulator::CloseMenu()
	{
		pick_ = nullptr;
		Dispose(std::move(menu_));
	}

	DebugListMenu* DebugSimulator::OpenDebugListMenu(const std::string& title, const std::vector<std::string>& entries,
		PickCallback pick)
	{
		auto list = std::make_unique<DebugListMenu>(GetMenuComponents(), entries, title);
		DebugListMenu* made = list.get();
		made->onSelect = [this, made](const std::string& entry) { OnPick(made, entry); };
		SetMenu(std::move(list));
		pick_ = std::move(pick);
		return made;
	}

	MenuComponents& DebugSimulator::GetMenuComponents()
	{
		if (!components_)
			components_ = std::make_unique<MenuComponents>(world.systemComponents, MenuSounds{});
		return *components_;
	}

	void DebugSimulator::SetMenu(std::unique_ptr<Menu> menu)
	{
		pick_ = nullptr;
		std::unique_ptr<Menu> before = std::move(menu_);
		menu_ = std::move(menu);
		Dispose(std::move(before));
	}

	void DebugSimulator::OnPick(const Menu* from, const std::string& entry)
	{
		if (!pick_ || from != menu_.get())
			return;
		const InsideMenu inside(insideMenu_);
		// Moved out first: the callback may open the next list with a callback
		// of its own. The entry is copied, since it may belong to the menu the
		// callback replaces.
		PickCallback pick = std::move(pick_);
		pick_ = nullptr;
		const std::string picked = entry;
		if (pick(picked) && menu_.get() == from)
			menu_->PlayOutro();
	}
}
