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
	// display, the talk box, the button prompts, the minimap, the pointers,
	// the sell screen, the banner, screen-fade and pointer handlers and the
	// flags the game writes before every update. Every call skips the parts
	// not made yet, so a world whose level is still being built (or a test)
	// may update and draw it before Init.
	class GameUI
	{
	public:
		// The time the HUD takes to fade fully in or out.
		static constexpr float HudFadeTime = 0.3f;

		GameUI();
		~GameUI();
		GameUI(const GameUI&) = delete;
		GameUI& operator=(const GameUI&) = delete;

		// Creates the HUD's parts over the game's components, which the HUD
		// keeps for the parts it made. Each new part is made before the one it
		// replaces goes, so what the old one shares (the effect table) stays.
		void Init(const std::shared_ptr<MenuComponents>& components);
		// The unscaled step: the HUD fade and its opacity onto the widgets, the
		// menus-open flags, then the status display, the talk box, the pointer
		// requests, the banners, the screen fades, the button prompts and the
		// letterbox; while no game menu is open also the minimap, the pointers
		// and the sell screen, which otherwise stand still.
		void Update(const UpdateContext& time);
		// The first pass, under the game menus. cinematic: the letterboxed
		// presentation of cutscenes, which switches the bars on and leaves the
		// pointers out. The fades under the HUD; unless the menus are open the
		// pointers' advertisements, the minimap, the pointers, the button
		// prompts and the sell screen; then the letterbox, the talk box, the
		// banners below the status display and the status display.
		void Draw(DrawContext& context, bool cinematic);
		// The second pass, over the game menus: the banners above the status
		// display, the fades over the HUD, the banners above them, and while
		// the menus are open the button prompts.
		void DrawOverMenus(DrawContext& context);
		// Offered in turn to the talk box, the status display, the minimap and
		// the sell screen; true at the first that takes it.
		bool HandleInput(UserInput& input);
		// The on-screen buttons see input before anything else of the game:
		// the button prompts and their skip hint.
		bool HandleButtonsInput(UserInput& input);
		// Eases the letterbox in while it is on and out while it is off; part
		// of Update, so the bars follow the flag of the frame drawn before.
		void UpdateLetterbox(float dt);

		// The HUD's opacity, (hudFade / HudFadeTime) squared.
		float GetHudAlpha() const;

		// Made by Init and null before it; the simulations ask for them only
		// once the level is built.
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
		std::function<bool(UserInput& input)> handleMinimapInput;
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
		// The conversations' talk box; the game hands it its drawn box after
		// every Init.
		TalkUI talkUI;
		// Written by the game before every update: the game menus exist; the
		// player is frozen.
		bool menusOpen = false;
		bool playerFrozen = false;
		// The HUD's fade clock, 0 to HudFadeTime seconds: it runs up while the
		// player is free and the letterbox off, down otherwise. It starts at 0,
		// so the HUD fades in over the first updates, and carries over from
		// level to level.
		float hudFade = 0.0f;
		// Written by the game before every update from the running script: it
		// holds the player's input, and it hides the banners that hide in
		// cutscenes (those stand still while both are set).
		bool playerInputFrozen = false;
		bool hideBanners = false;
		// The button prompts and the skip hint. There from construction (over
		// menu services of its own, without a look), so that the death's skip
		// works where the HUD is never built; Init remakes it with its sprite,
		// over the HUD's services when it is given them.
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
