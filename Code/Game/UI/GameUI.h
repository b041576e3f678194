#pragma once

#include "Game/Medializers/LetterboxVisualizer.h"
#include "Game/UI/StatusUI.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace vek
{
	class BannerHandler;
	class ButtonsUI;
	class MenuComponents;
	class MinimapUI;
	class ObjectiveList;
	class ParticleManager;
	class PointerHandler;
	class PointerUI;
	class ScreenFadeHandler;
	class SellResourcesUI;
	struct DrawContext;
	struct UpdateContext;
	struct UserInput;

	// The in-game HUD's root, embedded in the game world. It holds the status
	// display (drawn once Init built its menu), the banner, screen-fade and
	// pointer handlers and the flags the game writes before every update.
	class GameUI
	{
	public:
		GameUI();
		~GameUI();
		GameUI(const GameUI&) = delete;
		GameUI& operator=(const GameUI&) = delete;

		// Creates the HUD's parts over the game's components, which the HUD
		// keeps for the parts it made.
		void Init(const std::shared_ptr<MenuComponents>& components);
		// The unscaled step: the status display, told first whether a game
		// menu is open, the pointers, the screen fades, the sell screen and
		// the button prompts.
		void Update(const UpdateContext& time);
		// cinematic: the letterboxed presentation of cutscenes.
		// The banners below the status display, the status display's menu,
		// then the sell screen over it.
		void Draw(DrawContext& context, bool cinematic);
		// The HUD parts drawn above the game menus: the banners above the
		// status display, the fades over the HUD, the banners above them.
		void DrawOverMenus(DrawContext& context);
		// The sell screen, while it shows a sale.
		bool HandleInput(UserInput& input);
		// The on-screen buttons see input before anything else of the game:
		// the button prompts and their skip hint.
		bool HandleButtonsInput(UserInput& input);

		// Made by Init; asking before is a programming error.
		std::shared_ptr<BannerHandler> bannerHandler;
		std::shared_ptr<ScreenFadeHandler> screenFadeHandler;
		// Made by the game over the world right after Init (it keeps the
		// world's pointer table); updated here after the status display.
		std::shared_ptr<PointerHandler> pointerHandler;
		// The pointers and interaction advertisements over the level. The
		// widget reads the world's entities, so it stands above this library:
		// the game makes it with the world and sets the two hooks through which
		// this root updates it (step, HUD fade) and draws it (layer bits: 2 the
		// advertisements, before the status display and its minimap; 1 the
		// pointers, after them). Without hooks nothing is done.
		std::shared_ptr<PointerUI> pointerUI;
		std::function<void(float dt, float hudAlpha)> updatePointerUI;
		std::function<void(DrawContext& context, uint32_t layers)> drawPointerUI;
		// The minimap's frame. It reads the world, so it stands above this
		// library too: the game makes it after Init and sets the hooks through
		// which this root updates it (step, HUD opacity) and draws it, between
		// the two pointer layers. While a game menu is open it is neither
		// updated nor drawn. Without hooks nothing is done.
		std::shared_ptr<MinimapUI> minimapUI;
		std::function<void(float dt, float hudAlpha)> updateMinimapUI;
		std::function<void(DrawContext& context)> drawMinimapUI;
		// The objective list of the HUD's menu; null while the HUD has none.
		std::shared_ptr<ObjectiveList> objectiveList;
		// The HUD's effects ("Effects/*.pe"), which its widgets play; null
		// without an asset cache.
		std::shared_ptr<ParticleManager> particleManager;
		// The presentation of a sale, which the selling script opens; made by
		// Init.
		std::shared_ptr<SellResourcesUI> sellResourcesUI;
		StatusUI& GetStatusUI() { return statusUI; }
		StatusUI statusUI;
		TalkUI talkUI;
		// Written by the game before every update: the game menus exist; the
		// player is frozen.
		bool menusOpen = false;
		bool playerFrozen = false;
		// Written by the game before every update from the running script: it
		// holds the player's input, and it hides the banners that hide in
		// cutscenes (those stand still while both are set).
		bool playerInputFrozen = false;
		bool hideBanners = false;
		// The button prompts and the skip hint. There from construction (over
		// menu services of its own, without a look), so that the death's skip
		// works where the HUD is never built; Init remakes it with its sprite.
		std::shared_ptr<ButtonsUI> buttonsUI;

		// The status display's inputs: the cutscene bars (made by Init), and
		// whether a game menu is open, written by the game before every update.
		std::shared_ptr<LetterboxVisualizer> letterbox;
		bool gameMenuOpen = false;
		// The cutscene bars are on; the lamp's reminder waits meanwhile.
		bool IsLetterboxShown() const { return letterbox && letterbox->on; }

	private:
		// What the button prompts are built over; they keep a reference.
		std::unique_ptr<MenuComponents> buttonsComponents_;
		// What the sell screen was built over.
		std::shared_ptr<MenuComponents> components_;
	};
}
