#pragma once

#include "Common/UserInterface/MenuItem.h"

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Bar;
	class PulseGlow;
}

namespace vek::HudWidgets
{
	// "attributebar": a gauge drawn as a row of segments, one per whole unit
	// of its maximum, each a horizontal Bar of the sprite named by the
	// property "bar", "AttributeBarSpacing" apart. The shown value runs after
	// the target: down at 6 units a second, up at 4; the first value shows at
	// once. Invisible, it neither draws nor pulses.
	class AttributeBarUI : public MenuItem
	{
	public:
		struct Segment
		{
			std::shared_ptr<Bar> bar;
			PulseGlow* emptyGlow = nullptr;
			PulseGlow* refillGlow = nullptr;
		};

		AttributeBarUI(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~AttributeBarUI() override;

		void SetTargetAndMaximum(float value, float maximum);
		// The segment count follows the stored maximum (rounded); true when
		// segments were made or removed.
		bool SetMaximum();
		// Segment j shows clamp(value - j, 0, 1).
		void SetValue(float displayedValue);

		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		void SetAlpha(float alpha);
		void PulseEmpty();
		void PulseRefill();
		// The empty glows' effects stop emitting and die out by themselves.
		void StopEmptyPulse();

		const std::vector<Segment>& GetSegments() const { return segments_; }
		float GetDisplayedValue() const { return displayed_; }
		float GetTarget() const { return target_; }

		bool visible = false;

	private:
		std::vector<Segment> segments_;
		std::string segmentSprite_;
		float target_ = -1.0f;
		float maximum_ = -1.0f;
		float displayed_ = -1.0f;
	};
}
