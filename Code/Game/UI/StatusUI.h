#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vek
{
	// The HUD widgets as far as the game simulation drives them. So far each
	// keeps what it was told (and counts its one-off requests); the widgets
	// draw it once the HUD is written.

	// A need gauge ("attributebar_water", "attributebar_diesel",
	// "attributebar_boss"): glows when the need is refilled or found empty,
	// and the segment glows put out when a tank comes back from empty.
	class AttributeBarUI
	{
	public:
		explicit AttributeBarUI(std::string name) : name(std::move(name)) {}

		void PlayRefillGlow() { ++refillGlows; }
		void PlayEmptyGlow() { ++emptyGlows; }
		void ResetSegmentGlows() { ++segmentResets; }

		const std::string name;
		bool visible = false;
		float maximum = 1.0f;
		float value = 0.0f;
		float alpha = 1.0f;
		int32_t refillGlows = 0;
		int32_t emptyGlows = 0;
		int32_t segmentResets = 0;
		// The player update fades the bar from its base alpha; a value given
		// once (hasValue) is given again only when it changes.
		float baseAlpha = 1.0f;
		bool hasValue = false;
	};

	// "lightindicator_light": the lamp's fill, flashing when a pickup refills it.
	class LightIndicatorUI
	{
	public:
		void Flash() { ++flashes; }

		bool visible = false;
		float fill = 1.0f;
		int32_t flashes = 0;
	};

	// "healthbar_main": the health with its armour, the damage taken shown
	// as it comes.
	class HealthBarUI
	{
	public:
		void PresentDamage(float amount)
		{
			++damagePresentations;
			lastDamage = amount;
		}
		void Flash() { ++flashes; }

		float value = 0.0f;
		float armor = 0.0f;
		int32_t damagePresentations = 0;
		float lastDamage = 0.0f;
		int32_t flashes = 0;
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

		void ShowIcon(const std::string& ability, bool shown) { icons[ability].shown = shown; }
		void SetCharge(const std::string& ability, float charge) { icons[ability].charge = charge; }

		std::map<std::string, Icon> icons;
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
		// The experience meter: the filled share including the part counted
		// but not yet claimed, and the animations asked of the bar, in order.
		float progress = 0.0f;
		void PlayAnimation(const std::string& animation) { animations.push_back(animation); }
		std::vector<std::string> animations;
	};

	// "inventoryindicator_inventory": while the blink time is above 0 it
	// blinks at 4 Hz and counts the time down.
	class InventoryIndicator
	{
	public:
		float blinkTime = 0.0f;
	};

	// The HUD's status display, reached through GameUI::GetStatusUI: the
	// widgets above and the money and cog counters' presentations.
	class StatusUI
	{
	public:
		AttributeBarUI& GetWaterBar() { return water_; }
		AttributeBarUI& GetDieselBar() { return diesel_; }
		AttributeBarUI& GetBossBar() { return boss_; }
		LightIndicatorUI& GetLightIndicator() { return light_; }
		HealthBarUI& GetHealthBar() { return health_; }
		AbilityBarUI& GetAbilityBar() { return abilities_; }
		XPBarUI& GetXPBar() { return experience_; }
		InventoryIndicator& GetInventoryIndicator() { return inventory_; }

		// The money counter presents a change; with silent it counts without
		// its sound.
		void ShowMoneyChange(int32_t amount, bool silent)
		{
			moneyPending += amount;
			moneySilent = silent;
		}
		// The cog counter presents a change.
		void ShowCogsChange(int32_t amount) { cogsPending += amount; }

		int32_t moneyPending = 0;
		bool moneySilent = false;
		int32_t cogsPending = 0;
		// Set by the boss simulation while a boss fight runs.
		bool bossFight = false;

	private:
		AttributeBarUI water_{"attributebar_water"};
		AttributeBarUI diesel_{"attributebar_diesel"};
		AttributeBarUI boss_{"attributebar_boss"};
		LightIndicatorUI light_;
		HealthBarUI health_;
		AbilityBarUI abilities_;
		XPBarUI experience_;
		InventoryIndicator inventory_;
	};

	// The talk box as far as the player needs it: while one of its sub-panels
	// is visible at all, the player's controls are blocked.
	class TalkUI
	{
	public:
		// The largest visibility of the sub-panels, 0 (hidden) to 1.
		float panelVisibility = 0.0f;
		bool HasVisiblePanel() const { return panelVisibility > 0.0f; }
	};
}
