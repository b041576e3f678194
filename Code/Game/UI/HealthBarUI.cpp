/*
 * Pours a health value into a row of icon items, one for each rounded unit of the maximum, and
 * flashes the glows inside them. SetHealth resizes the row and picks each icon's frame; the pulse
 * calls only read the value it stored, so a hit or a gain must be pulsed before SetHealth brings
 * in the new value. Each icon is held both as a child of the bar and in icons_, and its glow
 * pointers are borrowed from its item.
 */
#include "Game/UI/HealthBarUI.h"

#include "Common/Graphics/SpriteManager.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/UI/PulseGlow.h"
#include "Game/UI/WidgetParts.h"

#include <algorithm>
#include <cmath>

namespace vek::HudWidgets
{
	namespace
	{
		float Spacing()
		{
			const MenuDefinition* menu = DefinitionTable<MenuDefinition>::Instance().Find(InternString("default"));
			return menu ? menu->healthBarSpacing : MenuDefinition().healthBarSpacing;
		}

		void Pulse(PulseGlow* glow)
		{
			if (glow)
				glow->Pulse();
		}
	}

	HealthBarUI::HealthBarUI(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
		const SpriteRef& sprite)
		: MenuItem(components, parent, properties, sprite, 0)
	{
	}

	HealthBarUI::~HealthBarUI() { icons_.clear(); }

	void HealthBarUI::SetHealth(float value, float maximum)
	{
		bool changed = value != value_ || maximum != maximum_;
		value_ = value;
		maximum_ = maximum;

		// Rounds to the nearest unit: a maximum of 4.4 gives 4 icons, 4.5 gives 5, and a negative
		// one gives none.
		const std::size_t count = std::size_t(std::max(0.0f, maximum + 0.5f));
		while (icons_.size() > count)
		{
			Icon& last = icons_.back();
			RemoveChild(last.item.get());
			last.item->UpdateLayout();
			icons_.pop_back();
			changed = true;
		}
		SpriteManager* source = sprite ? sprite->manager : nullptr;
		const float spacing = Spacing();
		while (source != nullptr && icons_.size() < count)
		{
			const float k = float(icons_.size());
			const boost::intrusive_ptr<Sprite> look =
				source->CreateSpriteAt("bar_health_icon", fpVector2{screenRect.x + k * spacing, screenRect.y});
			// Without a look the row could never reach the count, so the loop must end here.
			if (!look)
				break;
			Icon icon;
			icon.item = std::make_shared<MenuItem>(*components, this, MenuProperties(), SpriteRef(look), 0);
			icon.item->alignment = 8;
			icon.item->UpdateLayout();
			icon.damageGlow = FindPart<PulseGlow>(*icon.item, "pulseglow_damage");
			icon.warningGlow = FindPart<PulseGlow>(*icon.item, "pulseglow_warning");
			icon.refillGlow = FindPart<PulseGlow>(*icon.item, "pulseglow_refill");
			icon.refillAllGlow = FindPart<PulseGlow>(*icon.item, "pulseglow_refill_all");
			icon.item->SetAnimatedBounds(false);
			AddChild(icon.item);
			icons_.push_back(std::move(icon));
			changed = true;
		}

		// The row is repainted only after a change, and a maximum of zero must not reach the
		// division below.
		if (icons_.empty() || !icons_.front().item->sprite || !changed || maximum <= 0.0f)
			return;
		const std::int64_t last = icons_.front().item->sprite->lastFrameIndex;
		const std::int64_t perIcon = last + 1;
		// Counts the filled frames over the whole row. With 4 icons of 5 frames, health 2.5 of 4
		// gives 12 of 20; less 5 for each icon before it and clamped, the icons show frames 4, 4,
		// 2 and 0.
		const std::int64_t total =
			std::int64_t(std::trunc(double(value) / double(maximum) * double(perIcon * std::int64_t(icons_.size()))));
		for (std::size_t i = 0; i < icons_.size(); ++i)
		{
			const std::int64_t frame = std::clamp<std::int64_t>(total - std::int64_t(i) * perIcon, 0, last);
			if (icons_[i].item->sprite)
				icons_[i].item->sprite->GotoFrame(std::uint32_t(frame));
		}
	}

	void HealthBarUI::PulseDamage(float amount)
	{
		const float v = value_;
		// Losing 1 from 3.5 starts at icon 2 and ends at icon 3, the two that held the lost
		// health.
		const float start = std::max(std::floor(v - amount), 0.0f);
		if (v <= start)
			return;
		for (std::size_t i = std::size_t(start); i < icons_.size(); ++i)
		{
			Pulse(icons_[i].damageGlow);
			if (!(v > float(i + 1)))
				break;
		}
	}

	void HealthBarUI::PulseRefill(float amount)
	{
		const float v = value_;
		// The value is -1 until the first SetHealth, and a negative start must not be turned into
		// an index.
		if (v < 0.0f)
			return;
		const float start = std::floor(v);
		// Gaining 1 at 1.5 flashes icons 1 and 2; a gain of 0 at exactly 2 flashes neither, though
		// the glows below still run.
		if (v + amount > start)
		{
			for (std::size_t i = std::size_t(start); i < icons_.size(); ++i)
			{
				Pulse(icons_[i].refillGlow);
				if (!(v + amount > float(i + 1)))
					break;
			}
		}
		for (Icon& icon : icons_)
			Pulse(icon.refillAllGlow);
	}

	void HealthBarUI::PulseWarning()
	{
		for (Icon& icon : icons_)
			Pulse(icon.warningGlow);
	}

	void HealthBarUI::SetAlpha(float alpha)
	{
		SetSpriteAlpha(*this, alpha);
		for (Icon& icon : icons_)
			SetSpriteAlpha(*icon.item, alpha);
	}

	void HealthBarUI::Update(UpdateContext& context)
	{
		MenuItem::Update(context);
		for (Icon& icon : icons_)
			FollowLayout(*icon.item);
	}
}
