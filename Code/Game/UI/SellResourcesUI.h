#pragma once

#include "Common/Shared/Random.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Common/UserInterface/Menu.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vek
{
	class DynamicImage;
	class GameUI;
	class Label;
	class ParticleEffect;
	class ResourceDefinition;
	class SpriteManager;
	struct SellResourcesSettings;

	// One kind of resource on the sell screen: its inventory icon (in
	// "dynimage_resource" and its shadow "dynimage_shadow") and the units
	// left in "label_stack", over the sprite "ui_sell_resources_stack" of the
	// screen's sheet. Made anew for every sale.
	class SellResourcesStack : public MenuItem
	{
	public:
		SellResourcesStack(MenuComponents& components, MenuItem* parent, SpriteManager* source,
			const ResourceDefinition& resource, std::int32_t count);
		~SellResourcesStack() override;

		// Grows the resource image by s about the rectangle it had at the first
		// call (kept from then on); 1 gives that rectangle back.
		void ScaleResourceImage(float s);
		// The centres of the resource image and of the label in screen units;
		// the stack's own centre where the sprite lacks the part.
		fpVector2 GetImageCentre() const;
		fpVector2 GetLabelCentre() const;

		const ResourceDefinition& resource;
		// Units left to sell.
		std::int32_t count = 0;
		DynamicImage* resourceImage = nullptr;
		Label* label = nullptr;
		// The image's absolute rectangle at the first scaling; all 0 before.
		fpRect savedImageRect;
		// The image's size as the sprite gives it.
		float imageWidth = 0.0f;
		float imageHeight = 0.0f;
	};

	// The HUD's presentation of a sale: every kind of resource the player
	// sells pops in as a stack, then the stacks are counted down unit by unit
	// while the money runs up, with a sound of rising pitch, rumble and
	// particle bursts per unit and a final effect, sound and shake. It only
	// shows the sale; the script that opened it waits for state Done, closes
	// it with its outro and pays. A confirmed skip of the button prompts ends
	// it at once. Built from the sprite "ui_sell_resources" of "UI/sell" with
	// the children "panel_window", "panel_resources", "label_money" and
	// "label_bonus"; the tuning is the "SellResourcesUI" block of the menu
	// definition "default", read again at every use. Main thread only.
	class SellResourcesUI : public Menu
	{
	public:
		enum State : std::int32_t
		{
			Closed = 0,
			Intro = 1,
			Lineup = 2,
			Tally = 3,
			Done = 4,
		};

		// An effect waiting for its start or playing, at a point of the screen
		// before the shake; with a sound (and its rumble) that many seconds
		// after its start, and a shake of that length with the sound.
		struct PendingEffect
		{
			float x = 0.0f;
			float y = 0.0f;
			std::shared_ptr<ParticleEffect> effect;
			float shakeLength = 0.0f;
			float startDelay = 0.0f;
			float soundDelay = 0.0f;
			mapped_const_string_ref sound;
			bool soundPlayed = false;
		};

		// What the screen is drawn from, and the cues (each also a rumble) and
		// lines it plays and shows.
		static constexpr const char* SheetName = "UI/sell";
		static constexpr const char* SpriteName = "ui_sell_resources";
		static constexpr const char* StackSpriteName = "ui_sell_resources_stack";
		static constexpr const char* PopUpCue = "resources_pop_up";
		static constexpr const char* SellCue = "sell";
		static constexpr const char* SellGemCue = "sell_gem";
		static constexpr const char* StackTextKey = "menu_sell_resources_stack";
		static constexpr const char* MoneyTextKey = "menu_currency_money";

		// The sound and rumble players come from the components; the HUD root
		// gives the particle manager and the button prompts, and outlives it.
		SellResourcesUI(MenuComponents& components, GameUI& hud);
		~SellResourcesUI() override;

		// Starts a sale of the carried resources (name, count) at the bonus
		// factor (0.1 is shown as 10 %). Names the resource table lacks are
		// left out, with a WARNING. Meant for the Closed state.
		void Open(const std::vector<std::pair<mapped_const_string_ref, std::int32_t>>& resources, float bonus);
		// Back to Closed, without stacks or effects.
		void Reset();
		std::int32_t GetState() const { return state_; }

		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
		// The menu's layout, moved by the current shake.
		void Layout() override;

		const std::vector<std::shared_ptr<SellResourcesStack>>& GetStacks() const { return stacks_; }
		const std::vector<PendingEffect>& GetPendingEffects() const { return pending_; }
		std::int32_t GetMoney() const { return money_; }
		std::int32_t GetRemaining() const { return remaining_; }
		float GetSpeedFactor() const { return speedFactor_; }
		fpVector2 GetShakeOffset() const { return shakeOffset_; }
		float GetShakeAmplitude() const { return shakeAmplitude_; }
		float GetShakeTimer() const { return shakeTimer_; }
		// The absolute rectangle of "panel_resources" when the screen was built.
		const fpRect& GetResourcesPanelRect() const { return panelRect_; }

	private:
		void BuildStacks();
		void UpdateLineup(float dt, const SellResourcesSettings& tuning);
		void UpdateTally(const SellResourcesSettings& tuning);
		void SellOneUnit(SellResourcesStack& stack, const SellResourcesSettings& tuning);
		void UpdatePendingEffects(float dt);
		void UpdateShake(float dt);
		void ShowMoney();
		// Queues the named effect at the point; false when it has no name or the
		// particle manager cannot make it.
		bool AddEffect(mapped_const_string_ref name, fpVector2 at, float startDelay);
		void PlayCueAndRumble(const std::string& name, float pitch);
		Random& ShakeRandom();

		GameUI& hud_;
		MenuItem* window_ = nullptr;
		MenuItem* resourcesPanel_ = nullptr;
		Label* moneyLabel_ = nullptr;
		Label* bonusLabel_ = nullptr;
		// One entry per unit to sell.
		std::vector<const ResourceDefinition*> resources_;
		std::vector<std::shared_ptr<SellResourcesStack>> stacks_;
		std::vector<PendingEffect> pending_;
		fpRect panelRect_;
		float shakeTimer_ = 0.0f;
		float shakeDuration_ = 0.0f;
		float shakeAmplitude_ = 0.0f;
		fpVector2 shakeOffset_;
		std::int32_t state_ = Closed;
		std::int32_t remaining_ = 0;
		std::int32_t tallyTotal_ = 0;
		std::int32_t money_ = 0;
		float timer_ = 0.0f;
		float speedFactor_ = 1.0f;
		// Drawn from when the program has no generator of its own.
		Random ownRandom_;
	};
}
