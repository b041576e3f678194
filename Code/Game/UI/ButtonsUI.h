#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Common/UserInterface/Menu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Indicator;

	// The HUD layer of tutorial button prompts: glyph-and-text indicators
	// stacked above the player and following it on screen, and the skip hint
	// of skippable scenes. Built from the sprite "ui_buttons" of "UI/ui"; its
	// child "indicator_skip" is the hint (absent without the sprite).
	//
	// Prompts live while somebody asks for them every update (ShowPrompt) and
	// fade out 0.1 s after the asking stops. A scene that may be skipped sets
	// deathShown every update and reads skipRequested: the first "skip" or
	// "menu_cancel" press shows the hint, a "skip" press within 3 s confirms.
	class ButtonsUI : public Menu
	{
	public:
		struct PromptEntry
		{
			std::string text;	 // already localised
			std::string controls;  // the input actions the glyphs show
			std::int32_t alignment = 0;
			float scale = 1.0f;
			// A different list of a higher priority replaces the shown one.
			std::int32_t priority = 1;
		};

		explicit ButtonsUI(MenuComponents& components);
		~ButtonsUI() override;

		// Keeps (or starts) the one prompt of the tutorial hints.
		void ShowPrompt(const std::string& controls, const std::string& text, std::int32_t priority);
		void SetPrompts(const std::vector<PromptEntry>& entries);

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		const std::vector<std::shared_ptr<Indicator>>& GetIndicators() const { return indicators_; }
		const std::vector<PromptEntry>& GetCurrentEntries() const { return current_; }
		float GetFadeAlpha() const { return fadeAlpha_; }
		float GetSkipHintTime() const { return skipHintTime_; }
		MenuItem* GetSkipHint() const { return skipHint_; }
		// Places the prompts as a draw at that fraction between the last two
		// updates does.
		void PositionPrompts(float fraction);

		// Where the prompts stand, in world units: the player's top centre,
		// raised; written every update by the tutorial simulation.
		fpVector2 anchor;
		// The camera's view of the previous and the current update (world
		// units) and the screen's viewport, which map the anchor to the
		// screen; written with the anchor. Equal views and screen map 1:1.
		fpRect previousView{0.0f, 0.0f, 1.0f, 1.0f};
		fpRect currentView{0.0f, 0.0f, 1.0f, 1.0f};
		fpRect screenViewport{0.0f, 0.0f, 1.0f, 1.0f};
		// Written by the HUD root every update; hidden prompts neither move
		// nor draw.
		bool hudHidden = false;
		// Written by the HUD root every update: while the game menus are open
		// the prompts hold as they are (no fading, no replacing) and are drawn
		// over the menus.
		bool menusOpen = false;
		// Scripted scenes hide the hint; presses still confirm a skip.
		bool skipHintSuppressed = false;
		// Skip available: set every update by a scene that may be skipped,
		// cleared by the input handling.
		bool deathShown = false;
		// Skip confirmed, for that scene to read.
		bool skipRequested = false;
		// Talk prompts are off (frozen player input); kept for the script side.
		bool talkIndicatorsDisabled = false;

	private:
		void RunFade(float dt);
		void Rebuild();
		// The shown prompts leave for retired_, the oldest kept ones beyond
		// its room dropped.
		void Retire();
		// A retired prompt that shows the entry and nothing else holds, ready
		// for the current device; null when there is none.
		std::shared_ptr<Indicator> TakeRetired(const PromptEntry& entry);
		void UpdateSkipHint(float dt);

		std::vector<std::shared_ptr<Indicator>> indicators_;
		// Prompts that faded out or were replaced, oldest first: walking back
		// to a door shows its prompt again, and building one lays out its
		// glyphs and label from the heap each time.
		std::vector<std::shared_ptr<Indicator>> retired_;
		std::vector<PromptEntry> own_{PromptEntry{}};
		std::vector<PromptEntry> current_;
		bool rebuildPending_ = false;
		fpVector2 previousAnchor_;
		fpVector2 currentAnchor_;
		std::int32_t anchorUpdate_ = -2;
		std::int32_t updateCount_ = 0;
		float fadeAlpha_ = 0.0f;
		float keepAlive_ = 0.0f;
		MenuItem* skipHint_ = nullptr;
		float skipHintTime_ = 0.0f;
	};
}
