/*
 * Tells where the front end stands by casting the active screen to Menus or Ingame and testing its
 * state afresh on each call. The menu queries go through SettledMenus, which rules out loading and
 * screen changes, while the popup and cutscene queries start from ActiveMenus, which checks the
 * type alone. The pointers returned are borrowed from the screens.
 */
#include "Support/FrontEndStates.h"

#include "Common/Engine/Popup.h"
#include "Common/System/Core/System.h"
#include "Common/System/Core/SystemStates.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/CutscenePlayer/CutscenePlayer.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Menus/MainMenu.h"
#include "Menus/Menus.h"
#include "Menus/PopupMenu.h"
#include "Menus/PopupMenuMessage.h"
#include "Menus/ProfileMenu.h"

namespace vek::test
{
	namespace
	{
		// The menus with a menu up that takes input.
		Menus* SettledMenus()
		{
			Menus* menus = ActiveMenus();
			if (menus == nullptr || !menus->started || menus->loadingMenu || menus->nextMenu ||
				System::GetTransition().phase != SystemTransition::Idle)
				return nullptr;
			return menus;
		}
	}

	Menus* ActiveMenus()
	{
		return dynamic_cast<Menus*>(System::GetActiveScreen());
	}

	MainMenu* ShownMainMenu()
	{
		Menus* menus = SettledMenus();
		auto* main = menus != nullptr ? dynamic_cast<MainMenu*>(menus->currentMenu.get()) : nullptr;
		// A menu still fading in counts as not shown.
		return main != nullptr && main->fadeElapsed >= main->fadeDuration ? main : nullptr;
	}

	ProfileMenu* ShownProfileMenu()
	{
		Menus* menus = SettledMenus();
		auto* profiles = menus != nullptr ? dynamic_cast<ProfileMenu*>(menus->currentMenu.get()) : nullptr;
		// Slot 0 is a valid choice; a negative index means that none is selected.
		return profiles != nullptr && profiles->GetSelectedSlot() >= 0 ? profiles : nullptr;
	}

	const PopupMenuMessage* ShownPopupCard()
	{
		Menus* menus = ActiveMenus();
		// Neither started nor the transition phase is tested, so a card can count even while
		// SettledMenus gives null.
		if (menus == nullptr || !menus->popupMenu || GetPopups().empty())
			return nullptr;
		const auto* card = dynamic_cast<const PopupMenuMessage*>(menus->popupMenu->popupMenu.get());
		return card != nullptr && card->dim >= 1.0f ? card : nullptr;
	}

	Ingame* PlayingGame()
	{
		auto* game = dynamic_cast<Ingame*>(System::GetActiveScreen());
		return game != nullptr && game->IsLoaded() && game->GetGame() != nullptr &&
				game->GetScreenState() == Ingame::Playing
			? game
			: nullptr;
	}

	bool PlayingIn(const std::string& level)
	{
		const Ingame* game = PlayingGame();
		const LevelDefinition* current = game != nullptr ? game->GetGame()->GetWorld().levelState.currentLevel : nullptr;
		// No game in play and no current level both end here as false.
		return current != nullptr && current->name == InternString(level.c_str());
	}

	bool CutsceneShows()
	{
		const Menus* menus = ActiveMenus();
		// Here started must be false, the reverse of SettledMenus, so the two never hold for the
		// same state.
		if (menus == nullptr || menus->started || menus->loadingMenu || !menus->cutscenePlayer ||
			System::GetTransition().phase != SystemTransition::Idle)
			return false;
		const CutscenePlayer& player = *menus->cutscenePlayer;
		// OpenGL reserves texture name 0, so a nonzero glName is needed before the picture counts
		// as up.
		return player.ready && player.background.physical && player.background.physical->glName != 0;
	}
}
