#pragma once

#include "Common/Shared/Event.h"
#include "Game/Menus/Screens/GameMenuScreen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Button;
	class DynamicButtonList;
	class Label;

	// The fifth screen of the game menus: options, difficulty, self-destruct,
	// the town portal home and the exit to the main menu, with a description
	// of the highlighted command. The list is rebuilt each time the screen is
	// shown, so a command's disabled state follows the game at that moment.
	// A disabled command can still be highlighted; pressing it does nothing.
	class SystemMenuScreen : public GameMenuScreen
	{
	public:
		SystemMenuScreen(GameComponents& components, SpriteManager* sprites, GameMenusUI& menus);
		~SystemMenuScreen() override;

		void OnShow() override;

		void Describe(const std::string& key);
		void OnOptions();
		void OnDifficulty();
		void OnDifficultyAnswer(int32_t answer);
		void OnSelfDestruct();
		void OnSelfDestructAnswer(int32_t answer);
		void OnTownPortal();
		void OnTownPortalAnswer(int32_t answer);
		void OnExit();
		void OnExitAnswer(int32_t answer);

		std::function<void()> openOptions;
		// One per popup shown, for the screen's whole life.
		std::vector<EventConnection> connections;
		DynamicButtonList* buttonList = nullptr;
		Label* descHeaderLabel = nullptr;
		Label* descriptionLabel = nullptr;
		Label* promptLabel = nullptr;
		Label* playtimeLabel = nullptr;
		std::shared_ptr<Button> selfDestructButton;
		std::shared_ptr<Button> townPortalButton;

	private:
		bool HasCheckpoint() const;
		bool IsPlayerFrozen() const;
	};
}
