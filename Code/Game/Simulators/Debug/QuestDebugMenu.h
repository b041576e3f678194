#pragma once

#include "Common/Engine/Debug/DebugMenu.h"

#include <memory>
#include <string>

namespace vek
{
	class MenuComponents;
	class QuestSimulator;
	class QuestState;

	// The testers' quest board: every quest with its status on the left; on
	// the right the selected quest's page, with its objectives while it is in
	// progress, buttons that set their progress, and buttons that unlock,
	// begin and complete the quest. Everything is asked of the quest
	// simulator, as the game's own scripts would; list and page are rebuilt
	// at the update after a press, never inside the button's own call.
	class QuestDebugMenu : public DebugMenu
	{
	public:
		static constexpr float HeaderHeight = 140.0f;
		static constexpr float RowHeight = 40.0f;

		// Selects the table's first quest, whose page follows at the first update.
		QuestDebugMenu(MenuComponents& components, QuestState& questState, QuestSimulator& questSimulator);
		~QuestDebugMenu() override;

		// The menu's own update, then the page and the list when they are due.
		void Update(UpdateContext& context) override;

		void RebuildList();
		void RebuildPage();
		// Objective j of the selected quest by its index now; the progress read
		// from the quest state now.
		void SetObjective(const std::string& quest, std::size_t objective, std::int32_t change, bool toCount,
			bool toZero);

		QuestState& questState;
		QuestSimulator& questSimulator;
		std::shared_ptr<DebugList> questList;
		std::shared_ptr<DebugList> questPage;
		std::string selectedQuest;
		bool listDirty = false;
		bool pageDirty = false;

	private:
		// Both rebuilt at the next update.
		void Changed();
	};
}
