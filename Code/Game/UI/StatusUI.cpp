/*
 * Runs the in-game status HUD in two layers: plain records holding the values, alphas and
 * counters, and optional widgets built from the sprite "ui_status" that show them. Update first
 * advances the records (currency panel, counting presentations, tool slots), then copies them into
 * the widgets and lets the menu animate. Without a menu the records still advance, while input and
 * drawing do nothing. Init must come first, as it stores the player state the labels and tool
 * slots read and builds the menu the slots are added to. Money and cogs changes are held as
 * pending amounts and subtracted from the real balance, so the counters catch up gradually.
 */
#include "Game/UI/StatusUI.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Graphics/SpriteSet.h"
#include "Common/UserInterface/CircularBar.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/Menu.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuInputScope.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/LineLookup.h"
#include "Common/System/SystemEvents.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Medializers/LetterboxVisualizer.h"
#include "Game/State/Persistent.h"
#include "Game/UI/AbilityBarUI.h"
#include "Game/UI/AttributeBarUI.h"
#include "Game/UI/HealthBarUI.h"
#include "Game/UI/IndicatorMenuItem.h"
#include "Game/UI/InventoryIndicator.h"
#include "Game/UI/LightIndicatorUI.h"
#include "Game/UI/MappedToolStatusSlot.h"
#include "Game/UI/ObjectiveList.h"
#include "Game/UI/PulseGlow.h"
#include "Game/UI/WidgetParts.h"
#include "Game/UI/XPBarUI.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek
{
	namespace
	{
		// Looked up at each call, so a Constants::Current that is set or replaced later takes
		// effect at once. Until there is one, a default-constructed block serves.
		const Constants::StatusUI& Tuning()
		{
			static const Constants::StatusUI defaults;
			return Constants::Current ? Constants::Current->statusUI : defaults;
		}

		// The localised line formatted with the number. Without any language
		// loaded (tools, tests) the key stands in for the line, as elsewhere in
		// the HUD, rather than a warning every frame.
		std::string FormatLine(const char* key, int32_t value)
		{
			if (GetLineLookup() == nullptr)
				return std::string(key) + " " + std::to_string(value);
			return (Format::FromLine(key) % value).str();
		}

		// The presentation label's line for a pending amount: the plain line for
		// a gain, the negative one with the absolute value for a loss, nothing
		// for none.
		std::string PresentationLine(const char* gainKey, const char* lossKey, int32_t pending)
		{
			if (pending >= 1)
				return FormatLine(gainKey, pending);
			// Negating the smallest int32 would overflow, so that one value is shown as
			// 2147483647. A pending -20 goes into the negative line as 20.
			if (pending < 0)
				return FormatLine(lossKey, pending == std::numeric_limits<int32_t>::min()
						? std::numeric_limits<int32_t>::max()
						: -pending);
			return std::string();
		}

		// The share of a presentation's counting time still left. A time of 0
		// counts at once instead of dividing by it.
		float Remaining(float timer, float time)
		{
			// The timer may have run below 0, which counts as nothing left. A timer of 0.5 with a
			// time of 2 gives 0.25.
			return time > 0.0f ? std::max(timer, 0.0f) / time : 0.0f;
		}

		// Sums and differences of currency are formed in 64 bits and clamped here, so they stop at
		// the int32 limits instead of wrapping: 2147483000 + 1000 becomes 2147483647.
		int32_t ToInt32(int64_t value)
		{
			return static_cast<int32_t>(std::clamp<int64_t>(
				value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
		}

		// The menu's part of that name and kind; a missing one is named in the
		// log and left out.
		template <class T>
		T* Part(const Menu& menu, const char* partName)
		{
			return HudWidgets::FindPart<T>(menu, partName);
		}

		// The text is set only when the item really is a Label, but the opacity is applied to
		// whatever item the sprite has there.
		void ShowLabel(MenuItem* item, const StatusUI::Label& label)
		{
			if (item == nullptr)
				return;
			if (Label* text = dynamic_cast<Label*>(item))
				text->SetText(label.text);
			HudWidgets::SetSpriteAlpha(*item, label.opacity);
		}

		void SetBarAlpha(HudWidgets::AttributeBarUI* bar, float alpha)
		{
			if (bar)
				bar->SetAlpha(alpha);
		}
	}

	// The counter goes up even without a widget, so a request leaves its trace in the record when
	// no menu was built. The other glow, flash and present methods below do the same.
	void AttributeBarUI::PlayRefillGlow()
	{
		++refillGlows;
		if (widget)
			widget->PulseRefill();
	}

	void AttributeBarUI::PlayEmptyGlow()
	{
		++emptyGlows;
		if (widget)
			widget->PulseEmpty();
	}

	void AttributeBarUI::ResetSegmentGlows()
	{
		++segmentResets;
		if (widget)
			widget->StopEmptyPulse();
	}

	void LightIndicatorUI::Flash()
	{
		++flashes;
		if (widget && widget->refillGlow)
			widget->refillGlow->Pulse();
	}

	// The amount is kept in the record as well as passed on, so the last hit can be read back
	// without a widget.
	void HealthBarUI::PresentDamage(float amount)
	{
		++damagePresentations;
		lastDamage = amount;
		if (widget)
			widget->PulseDamage(amount);
	}

	void HealthBarUI::PresentHeal(float amount)
	{
		++healPresentations;
		lastHeal = amount;
		if (widget)
			widget->PulseRefill(amount);
	}

	void HealthBarUI::Flash()
	{
		++flashes;
		if (widget)
			widget->PulseWarning();
	}

	StatusUI::StatusUI()
	{
		// The boss bar counts as visible from the start. Whether it shows in play is decided by
		// its hidden flag, which Update derives from bossFight and the game menu.
		boss_.visible = true;
		light_.visible = true;
	}

	StatusUI::~StatusUI()
	{
		// The records outlive nothing they point to.
		for (ToolSlot& slot : toolSlots)
			slot.widget.reset();
		menu_.reset();
	}

	void StatusUI::Init(ISoundPlayer* soundPlayer, const Persistent* persistent, const LetterboxVisualizer* letterbox,
		MenuComponents* menuComponents)
	{
		soundPlayer_ = soundPlayer;
		persistent_ = persistent;
		letterbox_ = letterbox;
		// The menu has to exist before RebuildToolSlots below, which takes the sheet from it and
		// adds the slot widgets as its children. Without components the HUD runs on its records
		// alone.
		if (menuComponents)
			BuildMenu(*menuComponents);
		// A step of 0 seconds moves no timer but settles the panel state and writes the first
		// label texts, so the records are valid before the first Update.
		UpdatePanelVisibility(0.0f);
		UpdatePresentation(0.0f);
		// Old connections are dropped before new ones are made, so a repeated Init does not pile
		// up handlers.
		connections_.clear();
		if (SystemEvents* events = SystemEvents::Instance())
			connections_.push_back(events->screenSizeChanged.Connect([this] { OnScreenSizeChanged(); }));
		if (LocalizationHandler* localization = LocalizationHandler::Instance())
			connections_.push_back(localization->languageChanged.Connect([this] { OnLanguageChanged(); }));
		RebuildToolSlots();
		// Called directly because the signal only reports later changes; the experience bar needs
		// its width factor from the start.
		OnScreenSizeChanged();
		PushAlphas();
	}

	void StatusUI::BuildMenu(MenuComponents& components)
	{
		// These pointers refer to parts of the menu that is released below, so they are cleared
		// first. If the build then stops early, the null checks elsewhere skip the widgets.
		water_.widget = boss_.widget = diesel_.widget = nullptr;
		light_.widget = nullptr;
		health_.widget = nullptr;
		abilities_.widget = nullptr;
		inventory_.widget = nullptr;
		experience_.widget = nullptr;
		// PushExperience sends only what differs from these remembered values. Resetting them
		// makes it send the state again to a newly built bar.
		pushedSpan_ = pushedProgress_ = pushedSpaceFactor_ = pushedAlpha_ = -1.0f;
		pushedLevel_ = pushedToGo_ = -1;
		pushedMaxLevel_ = false;
		menu_.reset();
		if (components.assetHandler == nullptr)
			return;
		const std::shared_ptr<SpriteManager> sheet = components.assetHandler->Get<SpriteManager>(InternString("UI/ui"));
		// A sheet without the status sprite is treated like no sheet at all: menu_ stays null and
		// no part is searched for.
		if (!sheet || !sheet->GetSet() || sheet->GetSet()->FindDefinition("ui_status") == nullptr)
			return;
		menu_ = std::make_shared<Menu>(components, "UI/ui", "ui_status");
		const Menu& menu = *menu_;
		objectiveList_ = Part<ObjectiveList>(menu, "objectivelist_main");
		health_.widget = Part<HudWidgets::HealthBarUI>(menu, "healthbar_main");
		abilities_.widget = Part<HudWidgets::AbilityBarUI>(menu, "abilitybar_main");
		water_.widget = Part<HudWidgets::AttributeBarUI>(menu, "attributebar_water");
		boss_.widget = Part<HudWidgets::AttributeBarUI>(menu, "attributebar_boss");
		diesel_.widget = Part<HudWidgets::AttributeBarUI>(menu, "attributebar_diesel");
		light_.widget = Part<HudWidgets::LightIndicatorUI>(menu, "lightindicator_light");
		inventory_.widget = Part<HudWidgets::InventoryIndicator>(menu, "inventoryindicator_inventory");
		experience_.widget = Part<HudWidgets::XPBarUI>(menu, "xpbar_main");
		if (experience_.widget)
			experience_.widget->particles = GetHudParticleManager();
		if (inventory_.widget)
			inventory_.widget->SetPersistent(persistent_);
		if (boss_.widget)
			boss_.widget->visible = true;
		if (light_.widget)
			light_.widget->visible = true;
		cogsPanel_ = Part<MenuItem>(menu, "cogs");
		moneyPanel_ = Part<MenuItem>(menu, "money");
		if (cogsPanel_)
		{
			// The labels are looked up inside their own panel rather than in the whole menu, so a
			// panel the sprite lacks skips its labels too.
			cogsLabel_ = HudWidgets::FindPart<MenuItem>(*cogsPanel_, "label_cogs");
			cogsPresentationLabel_ = HudWidgets::FindPart<MenuItem>(*cogsPanel_, "label_cogs_presentation");
		}
		if (moneyPanel_)
		{
			moneyLabel_ = HudWidgets::FindPart<MenuItem>(*moneyPanel_, "label_money");
			moneyPresentationLabel_ = HudWidgets::FindPart<MenuItem>(*moneyPanel_, "label_money_presentation");
		}
	}

	bool StatusUI::IsInventoryFlashing() const { return inventory_.widget && inventory_.widget->IsFlashing(); }

	void StatusUI::ShowMoneyChange(int32_t amount, bool silent)
	{
		const Constants::StatusUI& tuning = Tuning();
		// A change that arrives during a running count adds to what is still uncounted: 25 left
		// and a gain of 50 give 75. Gains and losses offset each other, so 30 left and a loss of
		// 50 give -20 and the negative line.
		moneyPending = ToInt32(int64_t(moneyPending) + amount);
		// The count scales this starting amount by the time left, so it must be taken again
		// whenever the pending amount is changed from outside the count.
		moneyTotal_ = moneyPending;
		moneyTimer_ = tuning.GetMoneyPresentationDuration();
		gainSoundCooldown_ = 0.0f;
		// Drops a tick still owed by an earlier gain. UpdatePresentation sounds only for gains or
		// an owed tick, so a loss counts silently.
		tickPending_ = false;
		moneySilent = silent;
		moneyPresentationLabel.text = PresentationLine("menu_statusui_currency_money_presentation",
			"menu_statusui_currency_money_presentation_negative", moneyPending);
	}

	// Adds up like the money change, but keeps no starting total, because cogs are released in one
	// step rather than counted down.
	void StatusUI::ShowCogsChange(int32_t amount)
	{
		const Constants::StatusUI& tuning = Tuning();
		cogsPending = ToInt32(int64_t(cogsPending) + amount);
		cogsTimer_ = tuning.GetCogsPresentationDuration();
		gainSoundCooldown_ = 0.0f;
		cogsPresentationLabel.opacity = alpha_;
		cogsPresentationLabel.text = PresentationLine("menu_statusui_currency_cogs_presentation",
			"menu_statusui_currency_cogs_presentation_negative", cogsPending);
	}

	void StatusUI::SetAlpha(float alpha)
	{
		// Setting the same alpha again is free. The records therefore take the HUD alpha only when
		// it really changes.
		if (alpha == alpha_)
			return;
		alpha_ = alpha;
		objectiveListAlpha = alpha;
		health_.alpha = alpha;
		abilities_.alpha = alpha;
		water_.alpha = alpha;
		boss_.alpha = alpha;
		light_.alpha = alpha;
		light_.barAlpha = alpha;
		// The steam-pack gauge has a factor of its own on top of the HUD alpha: 0.5 with a factor
		// of 0.5 gives 0.25.
		diesel_.alpha = alpha * steamPackGaugeFactor;
		inventory_.alpha = alpha;
		experience_.alpha = alpha;
		for (ToolSlot& slot : toolSlots)
			slot.alpha = alpha;
		PushAlphas();
	}

	// Copies the alphas from the records to the widgets that exist. The experience bar is left out
	// because PushExperience sends its alpha along with its other changes.
	void StatusUI::PushAlphas()
	{
		if (objectiveList_)
			objectiveList_->opacity = objectiveListAlpha;
		if (health_.widget)
			health_.widget->SetAlpha(health_.alpha);
		if (abilities_.widget)
			abilities_.widget->SetAlpha(abilities_.alpha);
		SetBarAlpha(water_.widget, water_.alpha);
		SetBarAlpha(boss_.widget, boss_.alpha);
		SetBarAlpha(diesel_.widget, diesel_.alpha);
		if (light_.widget)
		{
			HudWidgets::SetSpriteAlpha(*light_.widget, light_.alpha);
			if (CircularBar* bar = light_.widget->lightBar)
			{
				bar->alpha = light_.barAlpha;
				HudWidgets::SetSpriteAlpha(*bar, light_.barAlpha);
			}
		}
		if (inventory_.widget)
			inventory_.widget->SetAlpha(inventory_.alpha);
		for (ToolSlot& slot : toolSlots)
		{
			if (slot.widget)
				HudWidgets::SetSpriteAlpha(*slot.widget, slot.alpha);
		}
	}

	void StatusUI::SetGameMenuOpen(bool open)
	{
		// Only a change of state starts the experience bar's show or hide animation. Repeated
		// calls with the same value just set the hidden flags again.
		const bool opening = open && !gameMenuOpen_;
		const bool closing = !open && gameMenuOpen_;
		// Must be set before PushExperience below, which reads it to choose the silent progress
		// change. Otherwise opening the menu would animate the bar as if experience had just been
		// gained.
		gameMenuOpen_ = open;
		objectiveListHidden = open;
		diesel_.hidden = open;
		if (opening)
		{
			RefreshExperienceBar();
			experience_.shown = true;
			if (HudWidgets::XPBarUI* bar = experience_.widget)
			{
				PushExperience();
				bar->SettleEffect();
				bar->Show(true);
			}
		}
		else if (closing)
		{
			experience_.shown = false;
			if (HudWidgets::XPBarUI* bar = experience_.widget)
				bar->Hide(true);
		}
	}

	void StatusUI::Update(float dt)
	{
		// Runs before the presentation, which reads the panel state to decide whether to wait and
		// which opacity to use.
		UpdatePanelVisibility(dt);
		UpdatePresentation(dt);
		// In a conversation the currency panel can stay visible while the rest of the HUD is faded
		// out: alpha 0 with a fade of 0.75 shows it at 0.75.
		currencyPanelOpacity = panelState_ != PanelState::Off ? std::max(alpha_, panelFade_) : alpha_;
		// The steam-pack gauge hangs beside the player.
		if (playerScreenCentre)
			diesel_.position = *playerScreenCentre + Tuning().steampackUIOffset;
		if (gameMenuOpen_)
			experience_.shown = true;
		UpdateToolSlots();
		inventory_.hidden = gameMenuOpen_ || bossFight;
		boss_.hidden = !bossFight || gameMenuOpen_;

		// The records are complete at this point, so a HUD without a menu can stop here.
		if (!menu_)
			return;
		totalTime_ += dt;
		// The widgets get this frame's values before the menu updates, so their animations run
		// toward the current state and not the previous one.
		PushToWidgets();
		UpdateContext step{dt, totalTime_};
		menu_->Update(step);
		// The row counts its warning down; the record follows it.
		if (inventory_.widget)
			inventory_.blinkTime = std::max(inventory_.widget->fullTime, 0.0f);
	}

	void StatusUI::PushToWidgets()
	{
		PushAlphas();
		if (objectiveList_)
			objectiveList_->hidden = objectiveListHidden;
		if (HudWidgets::HealthBarUI* bar = health_.widget)
			bar->SetHealth(health_.value, health_.armor);
		if (HudWidgets::AbilityBarUI* bar = abilities_.widget)
		{
			for (const auto& [ability, icon] : abilities_.icons)
			{
				// Shown or not is sent for each icon, the fill only for the shown ones, as a
				// hidden icon has no charge to display.
				bar->SetAbilityShown(ability.c_str(), icon.shown);
				if (icon.shown)
					bar->SetAbilityFill(ability.c_str(), icon.charge);
			}
		}
		for (AttributeBarUI* record : {&water_, &boss_, &diesel_})
		{
			HudWidgets::AttributeBarUI* bar = record->widget;
			if (bar == nullptr)
				continue;
			bar->visible = record->visible;
			bar->hidden = record->hidden;
			if (record->visible)
				bar->SetTargetAndMaximum(record->value, record->maximum);
		}
		// The steam-pack gauge hangs beside the player.
		if (diesel_.widget && playerScreenCentre)
		{
			HudWidgets::AttributeBarUI& gauge = *diesel_.widget;
			// The record holds the wanted screen position only. The size is taken from the gauge's
			// current rectangle, so placing it does not resize it.
			gauge.PlaceAtAbsoluteRect(
				{diesel_.position.x, diesel_.position.y, gauge.screenRect.width, gauge.screenRect.height});
			// The gauge follows a moving point, so its layout is renewed each frame, but not while
			// its alpha factor makes it invisible.
			if (steamPackGaugeFactor > 0.0f)
				gauge.MarkLayoutDirty();
		}
		if (HudWidgets::LightIndicatorUI* light = light_.widget)
		{
			light->visible = light_.visible;
			if (light->lightBar)
				light->lightBar->value = light_.fill;
		}
		if (HudWidgets::InventoryIndicator* row = inventory_.widget)
		{
			// The blink time makes a round trip: it is written to the row here, counted down by
			// the menu's update and read back in Update. Without the read-back each push would
			// restart the warning.
			row->fullTime = inventory_.blinkTime;
			row->hidden = inventory_.hidden;
		}
		PushExperience();
		ShowLabel(moneyLabel_, moneyLabel);
		ShowLabel(moneyPresentationLabel_, moneyPresentationLabel);
		ShowLabel(cogsLabel_, cogsLabel);
		ShowLabel(cogsPresentationLabel_, cogsPresentationLabel);
		for (MenuItem* panel : {moneyPanel_, cogsPanel_})
		{
			if (panel)
				HudWidgets::SetSpriteAlpha(*panel, currencyPanelOpacity);
		}
		LayoutToolSlots();
	}

	// Stacks the slots upward from the bottom edge of the menu, the first slot lowest. With a
	// height of 1080 and slots 60 high they land at y 1020, then 960. Needs a menu; both callers
	// check for it.
	void StatusUI::LayoutToolSlots()
	{
		float y = menu_->designRect.height;
		for (ToolSlot& slot : toolSlots)
		{
			HudWidgets::MappedToolStatusSlot* item = slot.widget.get();
			if (item == nullptr)
				continue;
			item->enabled = slot.enabled;
			// The tier's picture is set only when the tier changes, not on each frame.
			if (item->shownTier != slot.shownTier)
			{
				item->shownTier = slot.shownTier;
				item->ShowTier(slot.shownTier);
			}
			// An unbound slot is skipped before y moves, so it leaves no gap in the column.
			if (item->IsUnbound())
				continue;
			y -= item->localRect.height;
			// The layout is redone only for a slot that really moved. The small tolerance keeps
			// float noise from triggering it.
			if (std::fabs(item->localRect.x) > 0.00001f || std::fabs(item->localRect.y - y) > 0.00001f)
			{
				item->localRect.x = 0.0f;
				item->localRect.y = y;
				item->UpdateLayout();
			}
			HudWidgets::FollowLayout(*item);
		}
	}

	bool StatusUI::HandleInput(UserInput& input)
	{
		if (!menu_)
			return false;
		MenuInputScope scope(*menu_, input);
		// The qualified call goes straight to MenuItem's handling and bypasses an override in
		// Menu. The scope above must stay alive until it returns.
		return menu_->MenuItem::HandleInput(input);
	}

	void StatusUI::Draw(DrawContext& context)
	{
		if (!menu_)
			return;
		menu_->Draw(context);
		// The drawn slots' buttons go over the rest of the HUD layer.
		for (const ToolSlot& slot : toolSlots)
		{
			HudWidgets::MappedToolStatusSlot* item = slot.widget.get();
			if (item && !item->hidden && !item->clipped && item->enabled && !item->IsUnbound() && item->button)
				item->button->Draw(context);
		}
	}

	// Makes one slot for each upgrade the player owns, in table order. UpdateToolSlots only
	// refreshes existing slots, so a newly gained or newly suppressed upgrade needs another call
	// of this.
	void StatusUI::RebuildToolSlots()
	{
		for (ToolSlot& slot : toolSlots)
		{
			// The menu has the widgets as children too, so clearing the slots alone would leave
			// the old ones in it.
			if (slot.widget && menu_)
				menu_->RemoveChild(slot.widget.get());
		}
		toolSlots.clear();
		if (!persistent_)
			return;
		// Null without a menu. The slots are then made as records without a widget, and the later
		// steps skip the missing widget.
		SpriteManager* sheet = menu_ && menu_->sprite ? menu_->sprite->manager : nullptr;
		const PlayerUpgrades& upgrades = persistent_->upgrades;
		for (const UpgradeDefinition& upgrade : DefinitionTable<UpgradeDefinition>::Instance())
		{
			// Skips upgrades that have no name, are suppressed for this player or have not reached
			// tier 1.
			if (upgrade.name.empty() ||
				std::find(upgrades.suppressed.begin(), upgrades.suppressed.end(), upgrade.name) !=
					upgrades.suppressed.end() ||
				upgrades.GetTier(upgrade) < 1)
				continue;
			ToolSlot slot;
			slot.upgrade = upgrade.name;
			if (!upgrade.tiers.empty())
				slot.icon = upgrade.tiers.front().icon;
			if (sheet != nullptr)
			{
				slot.widget =
					std::make_shared<HudWidgets::MappedToolStatusSlot>(*menu_->components, menu_.get(), sheet, upgrade);
				slot.widget->alignment = 6;
				menu_->AddChild(slot.widget);
			}
			toolSlots.push_back(slot);
		}
		UpdateToolSlots();
		if (menu_)
			LayoutToolSlots();
	}

	void StatusUI::UpdateToolSlots()
	{
		const DefinitionTable<UpgradeDefinition>& table = DefinitionTable<UpgradeDefinition>::Instance();
		for (ToolSlot& slot : toolSlots)
		{
			slot.alpha = alpha_;
			slot.enabled = true;
			const UpgradeDefinition* upgrade = table.Find(slot.upgrade);
			// A removed definition or missing player state reads as tier 0. A tier above 0 thus
			// implies that the upgrade was found, which the icon lookup below relies on.
			const int32_t tier = upgrade && persistent_ ? persistent_->upgrades.GetTier(*upgrade) : 0;
			if (tier == slot.shownTier)
				continue;
			slot.shownTier = tier;
			// Tiers count from 1; one past the definition's reads as its last.
			if (tier > 0 && !upgrade->tiers.empty())
				slot.icon = upgrade->tiers[std::min(std::size_t(tier), upgrade->tiers.size()) - 1].icon;
		}
	}

	void StatusUI::OnScreenSizeChanged()
	{
		const std::vector<Viewport>& views = GetViewports();
		if (views.empty())
			return;
		const Viewport& view = views.front();
		// A view not set up yet keeps the factor it has.
		if (view.pixelWidth <= 0 || view.pixelHeight <= 0 || view.virtualSize.x <= 0.0f || view.virtualSize.y <= 0.0f)
			return;
		const float aspect = float(view.pixelWidth) / float(view.pixelHeight);
		const float reference = view.virtualSize.x / view.virtualSize.y;
		// Narrower screens shrink the experience bar in proportion, wider ones leave it at full
		// width. 1280 x 1024 pixels (1.25) against a virtual 1920 x 1080 (1.78) gives about 0.70.
		experience_.widthFactor = std::clamp(aspect / reference, 0.0f, 1.0f);
	}

	void StatusUI::OnLanguageChanged()
	{
		// Forgetting the shown numbers makes UpdateLabels format both lines again in the new
		// language, though the amounts have not changed.
		shownCogsSpent_ = -1;
		shownMoney_ = -1;
	}

	void StatusUI::UpdatePanelVisibility(float dt)
	{
		const float direction = panelState_ == PanelState::Showing ? 1.0f : -1.0f;
		// The fade moves by 2 per second, so a full fade takes half a second. It uses the state
		// from the previous call; the transitions follow below.
		panelFade_ = std::clamp(panelFade_ + dt * 2.0f * direction, 0.0f, 1.0f);
		if (panelHoldTimer_ > 0.0f)
			panelHoldTimer_ -= dt;

		if (!conversationRunning)
			shopMoneyState = 0;
		// The end of a conversation switches the panel off at once, without the fading state, and
		// its opacity falls back to the HUD alpha.
		if (!conversationRunning)
			panelState_ = PanelState::Off;
		else if (cogsPending != 0 || moneyPending != 0)
		{
			panelState_ = PanelState::Showing;
			// Renewed on each call while an amount is pending, so the hold starts when the count
			// is over: the panel stays for 1 second, fades for half a second and is then off.
			panelHoldTimer_ = 1.0f;
		}
		else if (panelState_ == PanelState::Showing && panelHoldTimer_ <= 0.0f)
			panelState_ = PanelState::FadingOut;
		else if (panelState_ == PanelState::FadingOut && panelFade_ <= 0.0f)
			panelState_ = PanelState::Off;
	}

	void StatusUI::UpdatePresentation(float dt)
	{
		const Constants::StatusUI& tuning = Tuning();
		gainSoundCooldown_ = std::max(gainSoundCooldown_ - dt, 0.0f);

		// While the panel is up for a conversation, the presentation labels ignore the HUD alpha,
		// so they stay readable when the HUD itself is faded out.
		float opacity = 1.0f;
		bool advance = true;
		if (panelState_ == PanelState::Off)
		{
			// Outside a conversation the presentations wait while a cutscene
			// frames the view.
			advance = letterbox_ != nullptr && !letterbox_->on;
			opacity = alpha_;
		}

		// A pending amount left after the timer is out (a presentation without
		// any time) is released, rather than held from the counter for good.
		if (advance && (cogsTimer_ > 0.0f || cogsPending != 0))
		{
			cogsTimer_ -= dt;
			// The presentation first holds at full opacity. It fades during the last
			// cogsPresentationTime seconds, and the whole cogs amount is released with one sound
			// on the first step of that fade.
			if (cogsTimer_ <= tuning.cogsPresentationTime)
			{
				cogsPresentationLabel.opacity = Remaining(cogsTimer_, tuning.cogsPresentationTime) * opacity;
				if (cogsPending != 0)
				{
					cogsPending = 0;
					PlayGainSound();
				}
			}
			else
				cogsPresentationLabel.opacity = opacity;
		}

		if (advance && (moneyTimer_ > 0.0f || moneyPending != 0))
		{
			moneyTimer_ = std::max(moneyTimer_ - dt, 0.0f);
			if (moneyTimer_ <= tuning.moneyPresentationTime)
			{
				const float remaining = Remaining(moneyTimer_, tuning.moneyPresentationTime);
				const int32_t before = moneyPending;
				// Money runs up gradually: a total of 100 with a quarter of the time left leaves
				// 25 pending, so the counter stands 25 below the balance. Truncation rounds toward
				// 0 for gains and losses alike, and at time 0 nothing is left.
				const int32_t counted = ToInt32(int64_t(std::trunc(double(moneyTotal_) * double(remaining))));
				// Keeps the pending amount on its own side of 0, so the counter cannot run past
				// the real balance.
				moneyPending = before > 0 ? std::max(counted, 0) : std::min(counted, 0);
				moneyPresentationLabel.opacity = remaining * opacity;
				if (!moneySilent && (before > 0 || tickPending_))
				{
					const int32_t money = persistent_ ? persistent_->money : 0;
					// Compares with the number still on display, as UpdateLabels runs only at the
					// end. A tick is thus owed only when the visible number is about to change.
					if (ToInt32(int64_t(money) - moneyPending) != shownMoney_)
						tickPending_ = true;
					// Ticks closer together than the minimum interval merge into one. An owed tick
					// stays marked and sounds once the cooldown is over, if the count is still
					// running.
					if (tickPending_ && gainSoundCooldown_ <= 0.0f)
					{
						PlayGainSound();
						tickPending_ = false;
						gainSoundCooldown_ = tuning.currencyPresentationSoundMinInterval + gainSoundCooldown_;
					}
				}
			}
			else
				moneyPresentationLabel.opacity = opacity;
		}

		UpdateLabels();
	}

	// Shows the balances less what is still pending, and cogs also less those in use: 12 cogs with
	// 2 pending and 4 in use show 6. The texts are formatted only when a number changed.
	void StatusUI::UpdateLabels()
	{
		if (!persistent_)
			return;
		const int32_t cogsShown = ToInt32(int64_t(persistent_->cogs) - cogsPending);
		const int32_t cogsSpent = persistent_->upgrades.cogsInUse;
		if (cogsSpent != shownCogsSpent_ || cogsShown != shownCogs_)
		{
			cogsLabel.text = FormatLine("menu_statusui_currency_cogs", ToInt32(int64_t(cogsShown) - cogsSpent));
			shownCogs_ = cogsShown;
			shownCogsSpent_ = cogsSpent;
		}
		const int32_t moneyShown = ToInt32(int64_t(persistent_->money) - moneyPending);
		if (moneyShown != shownMoney_)
		{
			moneyLabel.text = FormatLine("menu_statusui_currency_money", moneyShown);
			shownMoney_ = moneyShown;
		}
	}

	void StatusUI::RefreshExperienceBar()
	{
		if (!persistent_)
			return;
		const ExperienceDefinition& table = DefinitionTable<ExperienceDefinition>::Instance().GetDefault();
		const std::vector<int32_t>& thresholds = table.experienceLevels;
		const int64_t total = persistent_->experience;
		const int32_t level = persistent_->GetPlayerLevel();
		// An index outside the table reads as the largest int32 rather than past the end. The
		// values are 64 bits wide, so the differences below cannot overflow before they are
		// clamped.
		const auto threshold = [&](int64_t index) -> int64_t {
			return index >= 0 && index < int64_t(thresholds.size()) ? thresholds[std::size_t(index)]
																	 : std::numeric_limits<int32_t>::max();
		};
		experience_.level = level;
		if (!table.IsTopLevel(persistent_->experience))
		{
			// The level is the index of the threshold it starts at. With thresholds 0, 100, 250,
			// level 1 and 160 points, the bar stands at 60 of 150 with 90 to go, a progress of
			// 0.4.
			const int64_t current = threshold(level);
			const int64_t next = threshold(int64_t(level) + 1);
			experience_.experienceIntoLevel = ToInt32(total - current);
			experience_.experienceForLevel = ToInt32(next - current);
			experience_.pointsToGo = ToInt32(next - total);
			experience_.maxLevel = false;
			experience_.full = false;
		}
		else
		{
			// At the top level there is no next threshold, so a filled bar of 1 out of 1 stands in
			// for it.
			experience_.experienceIntoLevel = 1;
			experience_.experienceForLevel = 1;
			experience_.pointsToGo = 0;
			experience_.maxLevel = true;
			experience_.full = true;
		}
		// Two equal thresholds would give a level of no width; it counts as full instead of
		// dividing by 0.
		experience_.progress = experience_.experienceForLevel > 0
			? std::clamp(float(experience_.experienceIntoLevel) / float(experience_.experienceForLevel), 0.0f, 1.0f)
			: 1.0f;
	}

	// Sends the experience record to its bar, but only the values that differ from those last
	// sent, so the bar's animations are not restarted each frame.
	void StatusUI::PushExperience()
	{
		HudWidgets::XPBarUI* bar = experience_.widget;
		if (bar == nullptr)
			return;
		XPBarUI& record = experience_;
		if (record.alpha != pushedAlpha_)
		{
			pushedAlpha_ = record.alpha;
			bar->SetAlpha(record.alpha);
		}
		if (record.widthFactor != pushedSpaceFactor_)
		{
			pushedSpaceFactor_ = record.widthFactor;
			bar->spaceFactor = record.widthFactor;
			bar->Relayout();
		}
		// The points to go are not compared at the top level, where they are not displayed.
		if (record.maxLevel != pushedMaxLevel_ || record.level != pushedLevel_ ||
			(!record.maxLevel && record.pointsToGo != pushedToGo_))
		{
			pushedMaxLevel_ = record.maxLevel;
			pushedLevel_ = record.level;
			pushedToGo_ = record.pointsToGo;
			if (record.maxLevel)
				bar->SetMaxLevel(record.level);
			else
				bar->SetLevel(record.level, record.pointsToGo);
		}
		// The last level and the level-up's hold show a full bar.
		const float span = record.maxLevel ? 1.0f : float(record.experienceForLevel);
		// The bar wants points, the record holds a share: 0.4 of a span of 150 becomes 60.
		const float progress = record.maxLevel || record.full ? span : record.progress * span;
		if (span != pushedSpan_ || progress != pushedProgress_)
		{
			pushedSpan_ = span;
			pushedProgress_ = progress;
			// Under the game menus the bar only shows where the experience stands.
			if (gameMenuOpen_)
				bar->SetProgressSilently(span, progress);
			else
				bar->SetProgress(span, progress);
		}
		for (const std::string& animation : record.animations)
		{
			if (animation == "intro")
				bar->Show(false);
			else if (animation.rfind("level_up_", 0) == 0)
			{
				if (bar->levelUpPanel)
					bar->levelUpPanel->PlayAnimation(animation, false);
				// Only the intro marks the level-up panel as shown; another "level_up_" animation
				// clears the mark.
				bar->levelUpShown = animation == "level_up_intro";
			}
			else
				bar->PlayAnimation(animation, false);
		}
		// The names are a queue of requests, each played once. Left in place, they would start
		// again on the next push.
		record.animations.clear();
		// A pulse is a level-up: the bar shakes and its glow lights.
		if (record.pulseRate > 0.0f)
		{
			// The record's pulseRate serves as the shake's amplitude and pulseStrength as its
			// time. Both are cleared afterwards, so one request gives one shake.
			bar->shakeAmplitude = record.pulseRate;
			bar->shakeTime = record.pulseStrength;
			if (bar->pulseGlow)
				bar->pulseGlow->Pulse();
			record.pulseRate = 0.0f;
			record.pulseStrength = 0.0f;
		}
		bar->keepEffect = record.keepEffect;
		// The request holds for a single push. Whoever wants the effect kept must set it again
		// before each one.
		record.keepEffect = false;
	}

	// Cogs and money share this one cue. An empty cue or a missing sound player means silence.
	void StatusUI::PlayGainSound()
	{
		const mapped_const_string_ref& cue = Tuning().moneyGainSound;
		if (soundPlayer_ && !cue.empty())
			soundPlayer_->Play(cue.ToStdString(), 0, fpVector3{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0);
	}
}
