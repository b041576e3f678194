#pragma once

#include "Common/Shared/Event.h"
#include "Common/UserInterface/Menu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vek
{
	class GameSession;
	class IndicatorBar;
	class ProfileScrollArea;
	class ProfileSlot;
	struct LogoFade;

	// The three save slots on the road into the game ("menu_profile" of
	// "Menus/main_menus"): the player picks one to continue or to start a new
	// game in, or erases one after a yes/no question that cannot be answered
	// "yes" for its first 2 s. Every file is the session's business: the menu
	// reads the slots' summaries, makes a slot current and asks for an erase.
	// A choice and an erase take effect at the next update, outside the
	// button or popup that asked for them. Without "indicatorbar_bot" the
	// menu has no prompts; the slots and "menu_cancel" still work.
	class ProfileMenu : public Menu
	{
	public:
		static constexpr const char* LayoutName = "Menus/main_menus";
		static constexpr float EraseLockTime = 2.0f;

		ProfileMenu(MenuComponents& components, LogoFade* logoFade, GameSession* session);
		~ProfileMenu() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;

		// The back sound, then onBack.
		void Back();
		// Makes the slot the session's current profile; onChosen follows at
		// the next update.
		void ChooseSlot(std::int32_t slot);
		// The erase question for the slot selected now; "yes" erases that slot
		// whatever is selected when the answer comes.
		void AskErase();
		void EraseSlot(std::int32_t slot);
		void FillSlot(std::int32_t slot);
		void UpdatePrompts(std::int32_t slot);
		// The slot of the session's current profile.
		void SelectInitialSlot();
		// The index of the slot selected in the scroll area; -1 for none.
		std::int32_t GetSelectedSlot() const;

		std::function<void()> onChosen;
		std::function<void()> onBack;
		std::vector<EventConnection> popupConnections;
		GameSession* session;
		LogoFade* logoFade;
		// Bit i: slot i holds a save.
		std::uint32_t slotHasSave = 0;
		IndicatorBar* indicatorBar = nullptr;
		ProfileScrollArea* scrollArea = nullptr;
		std::vector<std::shared_ptr<ProfileSlot>> slots;
		std::int32_t pendingErase = -1;
		bool chosen = false;

	private:
		void MakeSlot(std::int32_t slot);
	};
}
