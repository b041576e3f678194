/*
 * Draws a value as a row of bars, with the shown value gliding towards a target.
 * SetTargetAndMaximum stores the goal and has SetMaximum match the number of segments; Update then
 * moves displayed_ each frame, and SetValue spreads it over the segments. A negative displayed_
 * means that no value has been shown yet. Segments are made from the sprite manager of the bar's
 * own sprite, so without that sprite none can be added.
 */
#include "Game/UI/AttributeBarUI.h"

#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/UserInterface/Bar.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/UI/PulseGlow.h"
#include "Game/UI/WidgetParts.h"

#include <algorithm>

namespace vek::HudWidgets
{
	namespace
	{
		float Spacing()
		{
			// Without a "default" menu record, the spacing comes from a freshly constructed
			// MenuDefinition.
			const MenuDefinition* menu = DefinitionTable<MenuDefinition>::Instance().Find(InternString("default"));
			return menu ? menu->attributeBarSpacing : MenuDefinition().attributeBarSpacing;
		}
	}

	AttributeBarUI::AttributeBarUI(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
		const SpriteRef& sprite)
		: MenuItem(components, parent, properties, sprite, 0), segmentSprite_(properties.GetString("bar"))
	{
	}

	AttributeBarUI::~AttributeBarUI() { segments_.clear(); }

	bool AttributeBarUI::SetMaximum()
	{
		// Adding a half before cutting off rounds to the nearest whole: 2.4 gives 2 segments and
		// 2.5 gives 3. The starting maximum of -1 gives 0, as the max keeps a negative number out
		// of the unsigned conversion.
		const std::size_t count = std::size_t(std::max(0.0f, maximum_ + 0.5f));
		bool changed = false;
		while (segments_.size() > count)
		{
			Segment& last = segments_.back();
			RemoveChild(last.bar.get());
			last.bar->UpdateLayout();
			segments_.pop_back();
			changed = true;
		}
		SpriteManager* source = sprite ? sprite->manager : nullptr;
		if (source == nullptr)
			return changed;
		const float spacing = Spacing();
		while (segments_.size() < count)
		{
			const float k = float(segments_.size());
			// The first segment sits at the bar's own corner and each further one a spacing to the
			// right; with a spacing of 30 the third starts 60 along.
			const boost::intrusive_ptr<Sprite> look =
				source->CreateSpriteAt(segmentSprite_, fpVector2{screenRect.x + k * spacing, screenRect.y});
			// The loop waits for the count to grow, so a sprite that cannot be made must end it.
			// The next SetTargetAndMaximum tries again.
			if (!look)
				break;
			Segment segment;
			segment.bar = std::make_shared<Bar>(*components, this, MenuProperties(), SpriteRef(look));
			segment.bar->horizontal = true;
			segment.bar->alignment = 8;
			segment.bar->UpdateLayout();
			segment.emptyGlow = FindPart<PulseGlow>(*segment.bar, "pulseglow_empty");
			segment.refillGlow = FindPart<PulseGlow>(*segment.bar, "pulseglow_refill");
			AddChild(segment.bar);
			// Segments added while the bar is faded take on its current alpha, so they do not
			// stand out.
			if (sprite)
				SetSpriteAlpha(*segment.bar, sprite->color.a);
			segments_.push_back(std::move(segment));
			changed = true;
		}
		return changed;
	}

	void AttributeBarUI::SetTargetAndMaximum(float value, float maximum)
	{
		// Compared before the fields are overwritten, or no change would ever be seen.
		const bool changed = value != target_ || maximum != maximum_ || displayed_ < 0.0f;
		target_ = value;
		maximum_ = maximum;
		if (displayed_ < 0.0f)
			displayed_ = value;
		// SetMaximum stands first so that it runs whether or not the values changed; new segments
		// also need their fill set.
		if (SetMaximum() || changed)
			SetValue(displayed_);
	}

	void AttributeBarUI::SetValue(float displayedValue)
	{
		displayed_ = displayedValue;
		if (segments_.empty() || !segments_.front().bar->sprite)
			return;
		// A value of 2.4 over four segments gives 1, 1, 0.4 and 0.
		for (std::size_t j = 0; j < segments_.size(); ++j)
			segments_[j].bar->SetValue(std::clamp(displayedValue - float(j), 0.0f, 1.0f));
	}

	void AttributeBarUI::Update(UpdateContext& context)
	{
		const float dt = context.timeStep;
		// The max and min stop the step at the target. Falling from 3 to 1 with a time step of 0.1
		// shows 2.4 next. This also runs while the bar is invisible, so the value is up to date
		// when it appears.
		if (displayed_ > target_)
			SetValue(std::max(displayed_ - 6.0f * dt, target_));
		else if (displayed_ < target_)
			SetValue(std::min(displayed_ + 4.0f * dt, target_));
		MenuItem::Update(context);
		for (Segment& segment : segments_)
			FollowLayout(*segment.bar);
	}

	void AttributeBarUI::Draw(DrawContext& context)
	{
		if (visible)
			MenuItem::Draw(context);
	}

	void AttributeBarUI::SetAlpha(float alpha)
	{
		SetSpriteAlpha(*this, alpha);
		for (Segment& segment : segments_)
			SetSpriteAlpha(*segment.bar, alpha);
	}

	void AttributeBarUI::PulseEmpty()
	{
		if (!visible)
			return;
		for (Segment& segment : segments_)
		{
			if (segment.emptyGlow)
				segment.emptyGlow->Pulse();
		}
	}

	void AttributeBarUI::PulseRefill()
	{
		if (!visible)
			return;
		for (Segment& segment : segments_)
		{
			if (segment.refillGlow)
				segment.refillGlow->Pulse();
		}
	}

	void AttributeBarUI::StopEmptyPulse()
	{
		// An invisible bar ignores this call too, so its effects are left as they are.
		if (!visible)
			return;
		for (Segment& segment : segments_)
		{
			if (!segment.emptyGlow)
				continue;
			for (const std::shared_ptr<ParticleEffect>& effect : segment.emptyGlow->GetEffects())
				effect->SetEmittersStopped(true);
		}
	}
}
