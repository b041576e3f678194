#pragma once

#include "Common/Engine/Popup.h"
#include "Common/Engine/Surfaces/StateSurface.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Common/System/Core/SystemStates.h"
#include "Desktop/Graphics/Texture.h"
#include "Menus/LogoFade.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek
{
	class Asset;
	class CutsceneDefinition;
	class CutscenePlayer;
	class LoadingMenu;
	class MainMenu;
	class Menu;
	class MenuComponents;
	class PopupMenu;
	class SystemComponents;

	// The view the front end's own fade and the game's user interface draw on.
	inline constexpr std::int32_t UiDrawLayer = 0;

	// The front end, system state 3: it loads the menus' resources in the
	// background behind a loading screen, shows one menu at a time (a second
	// one waits until the first has played its outro), hosts the popups and
	// sends {1, 4} to enter the game or {4, 0} to leave the program. A
	// cutscene may play behind the menus: its events open the credits, the
	// ranking and the menus, and its end enters the game once the menus ran.
	//
	// The worker's jobs never touch this object: they fill a record of their
	// own, which the main thread's completion copies in while the front end
	// still exists, so a front end destroyed during its loading is forgotten.
	class Menus : public StateSurface
	{
	public:
		// postDefinitionLoad queues the loading of the menus' definitions;
		// versionText gives the build's version text for the options.
		Menus(SystemRequestSink sink, SystemComponents* components, const std::function<void()>& postDefinitionLoad,
			std::function<std::string()> versionText = {});
		~Menus() override;

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
		// The dim behind the current menu follows dimCurrent.
		void FrameUpdate(DrawContext& frame) override;

		// The menu becomes the next screen: at once without a current one,
		// else after the current one's outro. ERROR "Cannot open new menu,
		// transition in progress." while another already waits.
		void OpenMenu(const std::shared_ptr<Menu>& menu);
		void StartMainMenu();
		void OpenProfileMenu();
		void OpenOptionsMenu();
		void OpenExtrasMenu();
		void OpenContactMenu();
		void OpenCreditsMenu();
		void OpenRankingMenu();
		void OnCreditsClosed();
		void OnRankingClosed();

		// The road into the game for the current save slot: a damaged one
		// shows a notice, an empty one the difficulty popup, any other starts.
		void OnProfileChosen();
		void ShowDifficultyPopup();
		// -1 (backed out) does nothing; 1 is easy, 0 normal.
		void OnDifficultyChosen(std::int32_t result);
		void StartGame();
		void Quit();
		// Keeps the selection of the menu being left under the remembered
		// name and gives the new menu what was kept under its own name.
		void RememberSelection(const std::shared_ptr<Menu>& menu, const std::string& name);

		void OnResourcesLoaded();
		void BeginFrontEnd();
		// The cutscene's end: into the game once the menus began, else they begin.
		void OnCutsceneEnd();

		// The debug switch "skipMainMenu" of "system": straight into the
		// current slot at the first entry.
		inline static bool skipMainMenu = false;
		// Whether the main menu was entered before in this run.
		inline static bool mainMenuEntered = false;
		// Whether the menus' definitions were loaded in this run.
		inline static bool definitionsLoaded = false;

		SystemRequestSink sink;
		SystemComponents* systemComponents;
		std::function<std::string()> versionText;
		LogoFade logoFade;
		std::vector<EventConnection> connections;
		std::shared_ptr<Menu> currentMenu;
		std::shared_ptr<Menu> nextMenu;
		float transitionTimer = 0.0f;
		std::int32_t transitionMode = 0;
		std::shared_ptr<LoadingMenu> loadingMenu;
		bool loaded = false;
		bool fadeAllLayers = true;
		std::int32_t uiLayer = UiDrawLayer;
		std::shared_ptr<MenuComponents> components;
		std::unique_ptr<PopupMenu> popupMenu;
		// The cutscene behind the menus; none when no cutscene plays.
		std::unique_ptr<CutscenePlayer> cutscenePlayer;
		std::unordered_map<std::string, std::int32_t> selectionMemory;
		std::string rememberedName;
		Texture logoTexture;
		Texture backgroundTexture;
		// The asset sets "common", "menus" and "movie_player", held while the
		// front end runs.
		std::vector<std::shared_ptr<Asset>> assetSets;
		PopupPtr difficultyPopup;
		bool dimCurrent = false;
		bool dimNext = false;
		bool endGame = false;
		bool inputBlocked = false;
		bool started = false;
		float dimValue = 0.0f;

		// What the worker's jobs found, for OnResourcesLoaded.
		struct Loaded
		{
			std::vector<std::shared_ptr<Asset>> assetSets;
			bool endGame = false;
			// The cutscene behind the menus, found in its table; none when the
			// menus run without one.
			const CutsceneDefinition* cutscene = nullptr;
			mapped_const_string_ref cutsceneName;
			Texture background;
			Texture logo;
		};
		// On the worker, after the definitions: the save slots scanned, the
		// end-game setting, the cutscene's definition and the two textures
		// (which the main thread drops when a cutscene plays). Reads and
		// writes only the session and the record.
		static void LoadResources(SystemComponents* components, Loaded& loaded);

	private:
		void DrawTexture(DrawContext& context, const Texture& texture, bool logo) const;

		std::shared_ptr<Loaded> loading_ = std::make_shared<Loaded>();
		// Lets the completions know whether the front end still exists.
		std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
	};
}
