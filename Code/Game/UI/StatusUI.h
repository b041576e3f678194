#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/UI/TalkUI.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	class Menu;
	class MenuComponents;
	class MenuItem;
	class ObjectiveList;
	struct DrawContext;
	struct UserInput;
	namespace HudWidgets
	{
		class AbilityBarUI;
		class AttributeBarUI;
		class HealthBarUI;
		class InventoryIndicator;
		class LightIndicatorUI;
		class MappedToolStatusSlot;
		class XPBarUI;
	}
}

namespace vek
{
	class ISoundPlayer;
	class LetterboxVisualizer;
	class Persistent;

	// The HUD widgets as far as the game simulation drives them: each record
	// keeps what it was told (and counts its one-off requests). Once the
	// status display has built its menu, each holds a plain pointer to its
	// widget: one-off requests go to the widget at once, the fields at the
	// display's next update.

	// A need gauge ("attributebar_water", "attributebar_diesel",
	// "attributebar_boss"): glows when the need is refilled or found empty,
	// and the segment glows put out when a tank comes back from empty.
	class AttributeBarUI
	{
	public:
		explicit AttributeBarUI(std::string name) : name(std::move(name)) {}

		void PlayRefillGlow();
		void PlayEmptyGlow();
		void ResetSegmentGlows();

		const std::string name;
		bool visible = false;
		float maximum = 1.0f;
		float value = 0.0f;
		float alpha = 1.0f;
		int32_t refillGlows = 0;
		int32_t emptyGlows = 0;
		int32_t segmentResets = 0;
		// The status display's hiding (game menus, boss fights), apart from the
		// gauge's own visible flag.
		bool hidden = false;
		// Where on the screen the gauge is placed (the steam-pack gauge follows
		// the player).
		fpVector2 position{0.0f, 0.0f};
		// The player update fades the bar from its base alpha; a value given
		// once (hasValue) is given again only when it changes.
		float baseAlpha = 1.0f;
		bool hasValue = false;
		// The drawn gauge, or null (not owned).
		HudWidgets::AttributeBarUI* widget = nullptr;
	};

	// "lightindicator_light": the lamp's fill, flashing when a pickup refills it.
	class LightIndicatorUI
	{
	public:
		// The refill glow.
		void Flash();

		bool visible = false;
		float fill = 1.0f;
		int32_t flashes = 0;
		// The HUD's opacity: the indicator's sprite and its light bar's.
		float alpha = 1.0f;
		float barAlpha = 1.0f;
		HudWidgets::LightIndicatorUI* widget = nullptr;
	};

	// "healthbar_main": the health with its armour, the damage taken shown
	// as it comes.
	class HealthBarUI
	{
	public:
		// Before the health update that takes the hit, so that the icons that
		// held the lost health flash.
		void PresentDamage(float amount);
		// The player's gain: the icons it fills flash.
		void PresentHeal(float amount);
		// The low-health warning's glow.
		void Flash();

		float value = 0.0f;
		float armor = 0.0f;
		int32_t damagePresentations = 0;
		float lastDamage = 0.0f;
		int32_t healPresentations = 0;
		float lastHeal = 0.0f;
		int32_t flashes = 0;
		// The HUD's opacity.
		float alpha = 1.0f;
		HudWidgets::HealthBarUI* widget = nullptr;
	};

	// "abilitybar_main": ability icons by name, each with a charge 0 to 1.
	class AbilityBarUI
	{
	public:
		struct Icon
		{
			bool shown = false;
			float charge = 1.0f;
		};

		// Called for each icon every step: by name, with no string made once
		// the icon is in the map.
		void ShowIcon(std::string_view ability, bool shown) { Find(ability).shown = shown; }
		void SetCharge(std::string_view ability, float charge) { Find(ability).charge = charge; }

		std::map<std::string, Icon, std::less<>> icons;
		// The HUD's opacity.
		float alpha = 1.0f;
		HudWidgets::AbilityBarUI* widget = nullptr;

	private:
		Icon& Find(std::string_view ability)
		{
			auto found = icons.find(ability);
			if (found == icons.end())
				found = icons.emplace(std::string(ability), Icon{}).first;
			return found->second;
		}
	};

	// "xpbar_main": the experience into and to the next level, the level,
	// the maximum-level form and the full bar, and its pulse.
	class XPBarUI
	{
	public:
		int32_t experienceIntoLevel = 0;
		int32_t experienceForLevel = 0;
		int32_t pointsToGo = 0;
		int32_t level = 0;
		bool maxLevel = false;
		bool full = false;
		bool shown = false;
		float pulseRate = 0.0f;
		float pulseStrength = 0.0f;
		// Seconds the bar stays on screen.
		float displayTimer = 0.0f;
		// The HUD's opacity, and the share of its full width the bar takes (0
		// to 1) so that it fits a view narrower than the design's.
		float alpha = 1.0f;
		float widthFactor = 1.0f;
		// The experience meter: the filled share including the part counted
		// but not yet claimed, and the animations asked of the bar, in order.
		float progress = 0.0f;
		void PlayAnimation(const std::string& animation) { animations.push_back(animation); }
		std::vector<std::string> animations;
		// Set by the player simulation in each update that feeds experience
		// in: the cap effect keeps emitting. The display hands it on and
		// clears it.
		bool keepEffect = false;
		// The drawn bar, or null (not owned). The display hands it the values
		// that changed, the animations and a pulse as its shake (the pulse's
		// rate as the amplitude, its strength as the time), then clears the
		// animations and the pulse.
		HudWidgets::XPBarUI* widget = nullptr;
	};

	// "inventoryindicator_inventory": while the blink time is above 0 it
	// blinks at 4 Hz and counts the time down.
	class InventoryIndicator
	{
	public:
		float blinkTime = 0.0f;
		// The HUD's opacity, and the status display's hiding.
		float alpha = 1.0f;
		bool hidden = false;
		HudWidgets::InventoryIndicator* widget = nullptr;
	};

	// The HUD's status display, reached through GameUI::GetStatusUI: the
	// widgets above, and the money and cog counters with the animated
	// presentation of a change. A presentation holds its label for the
	// constants' delay, then counts (money) or fades (cogs) over its own time
	// while the counter catches up. During a conversation the currency panels
	// come up while something is presented and fade out a second after.
	// Everything here runs on the main thread.
	class StatusUI
	{
	public:
		// A text of the display with its opacity.
		struct Label
		{
			std::string text;
			float opacity = 1.0f;
		};

		// The boss bar and the light indicator are visible from the start.
		StatusUI();
		~StatusUI();
		StatusUI(const StatusUI&) = delete;
		StatusUI& operator=(const StatusUI&) = delete;

		// Takes the services the display reads (none is owned; each may be null,
		// the game's state and the letterbox for as long as the display lives),
		// writes the counters once and follows the screen size and the language.
		// With menu components whose sprite set "UI/ui" holds "ui_status" it
		// builds its menu and draws; without, it keeps the state alone.
		void Init(ISoundPlayer* soundPlayer, const Persistent* persistent, const LetterboxVisualizer* letterbox,
			MenuComponents* menuComponents = nullptr);

		AttributeBarUI& GetWaterBar() { return water_; }
		AttributeBarUI& GetDieselBar() { return diesel_; }
		AttributeBarUI& GetBossBar() { return boss_; }
		LightIndicatorUI& GetLightIndicator() { return light_; }
		HealthBarUI& GetHealthBar() { return health_; }
		AbilityBarUI& GetAbilityBar() { return abilities_; }
		XPBarUI& GetXPBar() { return experience_; }
		InventoryIndicator& GetInventoryIndicator() { return inventory_; }

		// The money counter presents a change; with silent it counts without
		// its sound. Changes in a row add up in one presentation, which starts
		// over.
		void ShowMoneyChange(int32_t amount, bool silent);
		// The cog counter presents a change; the count jumps once its label
		// starts to fade.
		void ShowCogsChange(int32_t amount);

		// The HUD's opacity, handed on to every widget; the steam-pack gauge
		// takes it times its factor.
		void SetAlpha(float alpha);
		float GetAlpha() const { return alpha_; }
		// While a game menu is open the objective list and the steam-pack gauge
		// are hidden and the experience bar is shown, refreshed as the menu opens.
		void SetGameMenuOpen(bool open);
		// The unscaled step: the currency panels and presentations, the
		// steam-pack gauge's place, the tool slots' tiers, then the hiding of
		// the inventory indicator and the boss bar.
		void Update(float dt);
		// The menu, then the buttons of the drawn tool slots once more on top.
		void Draw(DrawContext& context);
		// The pointer and buttons offered to the menu's items, as a menu does,
		// but without moving a selection: the HUD is nothing to move through,
		// and the menu directions are the player's to walk and dig with.
		bool HandleInput(UserInput& input);
		// The inventory row's full warning ran this update.
		bool IsInventoryFlashing() const;
		// Null until Init built it.
		const std::shared_ptr<Menu>& GetMenu() const { return menu_; }

		// One slot per owned tool upgrade, in the upgrade table's order,
		// without the ones the level suppresses. Made again when the upgrades
		// change.
		void RebuildToolSlots();
		// The experience bar's share of its width for the main view.
		void OnScreenSizeChanged();
		// Both counters are written again, in the new language.
		void OnLanguageChanged();

		// What is still held back from the counters.
		int32_t moneyPending = 0;
		// The money presentation's sound is off (ShowMoneyChange's silent).
		bool moneySilent = false;
		int32_t cogsPending = 0;
		// Set by the boss simulation while a boss fight runs.
		bool bossFight = false;

		// Written by the game before every update: a conversation runs; the
		// centre of the player's bounds on the screen, clamped to the view
		// (none without a player).
		bool conversationRunning = false;
		std::optional<fpVector2> playerScreenCentre;
		// The shop's money display during a conversation: 1 shown (a shop
		// question is asked), 3 closing (its answer came); 0 whenever no
		// conversation runs.
		int32_t shopMoneyState = 0;

		// "label_money", "label_money_presentation", "label_cogs",
		// "label_cogs_presentation".
		Label moneyLabel;
		Label moneyPresentationLabel;
		Label cogsLabel;
		Label cogsPresentationLabel;
		// The opacity of the "money" and "cogs" panels.
		float currencyPanelOpacity = 1.0f;
		// The objective list's opacity and hiding.
		float objectiveListAlpha = 1.0f;
		bool objectiveListHidden = false;
		// Scales the steam-pack gauge's opacity; nothing here raises it.
		float steamPackGaugeFactor = 0.0f;

		// A tool's slot: its upgrade, the tier whose icon it shows (kept equal
		// to the player's by the update), its icon and opacity.
		struct ToolSlot
		{
			mapped_const_string_ref upgrade;
			int32_t shownTier = 0;
			mapped_const_string_ref icon;
			bool enabled = true;
			float alpha = 1.0f;
			// The drawn slot, or null.
			std::shared_ptr<HudWidgets::MappedToolStatusSlot> widget;
		};
		std::vector<ToolSlot> toolSlots;

		// The currency panels during a conversation.
		enum class PanelState : int32_t
		{
			Off = 0,
			Showing = 2,
			FadingOut = 3,
		};
		PanelState GetPanelState() const { return panelState_; }
		float GetPanelFade() const { return panelFade_; }

	private:
		void UpdatePanelVisibility(float dt);
		void UpdatePresentation(float dt);
		void UpdateLabels();
		void RefreshExperienceBar();
		void PlayGainSound();
		void UpdateToolSlots();
		void BuildMenu(MenuComponents& components);
		// The records' fields onto the widgets.
		void PushToWidgets();
		void PushAlphas();
		void PushExperience();
		void LayoutToolSlots();

		ISoundPlayer* soundPlayer_ = nullptr;
		const Persistent* persistent_ = nullptr;
		const LetterboxVisualizer* letterbox_ = nullptr;
		std::vector<EventConnection> connections_;

		AttributeBarUI water_{"attributebar_water"};
		AttributeBarUI diesel_{"attributebar_diesel"};
		AttributeBarUI boss_{"attributebar_boss"};
		LightIndicatorUI light_;
		HealthBarUI health_;
		AbilityBarUI abilities_;
		XPBarUI experience_;
		InventoryIndicator inventory_;

		// What the counters show, -1 until first written.
		int32_t shownCogs_ = -1;
		int32_t shownCogsSpent_ = -1;
		int32_t shownMoney_ = -1;
		int32_t moneyTotal_ = 0;
		float moneyTimer_ = 0.0f;
		float cogsTimer_ = 0.0f;
		float gainSoundCooldown_ = 0.0f;
		bool tickPending_ = false;
		float alpha_ = 1.0f;
		bool gameMenuOpen_ = false;
		PanelState panelState_ = PanelState::Off;
		float panelFade_ = 0.0f;
		float panelHoldTimer_ = 0.0f;
		// What the experience bar was last given, so that only changes go to it.
		float pushedSpan_ = -1.0f;
		float pushedProgress_ = -1.0f;
		int32_t pushedLevel_ = -1;
		int32_t pushedToGo_ = -1;
		bool pushedMaxLevel_ = false;
		float pushedSpaceFactor_ = -1.0f;
		float pushedAlpha_ = -1.0f;

		// The drawn display: the menu "ui_status" and its parts (null without).
		std::shared_ptr<Menu> menu_;
		double totalTime_ = 0.0;
		ObjectiveList* objectiveList_ = nullptr;
		MenuItem* moneyPanel_ = nullptr;
		MenuItem* cogsPanel_ = nullptr;
		MenuItem* moneyLabel_ = nullptr;
		MenuItem* moneyPresentationLabel_ = nullptr;
		MenuItem* cogsLabel_ = nullptr;
		MenuItem* cogsPresentationLabel_ = nullptr;
	};
}
