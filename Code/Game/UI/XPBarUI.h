#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Common/UserInterface/MenuItem.h"

#include <cstdint>
#include <memory>

namespace vek
{
	class Bar;
	class Label;
	class ParticleEffect;
	class ParticleManager;
	class PulseGlow;
}

namespace vek::HudWidgets
{
	// "xpbar": the experience bar of the status display. A fill ("bar_xp")
	// with the experience inside the current level, the level
	// ("label_level") and what the next one still needs ("label_xpnext"), the
	// effect "experience_cap" at the fill's end while experience flows in, a
	// shake and a level-up panel ("panel_level_up") when a level is reached.
	// The bar only shows what it is told: shown by new progress (or by the
	// status display while the game menus are open), it hides itself when
	// its display time runs out.
	class XPBarUI : public MenuItem
	{
	public:
		XPBarUI(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~XPBarUI() override;

		// The span of the current level (its threshold to the next) and the
		// progress inside it, clamped to the span. New values (a span above 0
		// and either value changed) fill the bar, show it when it is hidden
		// and its display time has run out, restart the display time and make
		// or restart the cap effect at the fill's end.
		void SetProgress(float span, float progress);
		// The fill alone: the bar is not shown and no effect is made; one
		// already there follows the fill's end.
		void SetProgressSilently(float span, float progress);
		// "menu_xp_level" with the level, "menu_xp_tonext" with the amount.
		void SetLevel(int32_t level, int32_t toNext);
		// The last level: "menu_xp_level" alone, the to-next label hidden.
		void SetMaxLevel(int32_t level);
		// instant: no intro, the sprite jumps to its idle look. The display
		// time starts over either way.
		void Show(bool instant);
		// instant: no outro, the sprite jumps back to the start of its intro.
		// The shake stops and the effect stops emitting.
		void Hide(bool instant);
		// The effect moves to the fill's end and stops emitting.
		void SettleEffect();
		// The opacity of the bar's sprites, the labels, the effect and the glow.
		void SetAlpha(float alpha);
		// Places the labels for spaceFactor; nothing before the first update.
		void Relayout();

		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// Where the fill ends, in view units.
		fpVector2 FillEnd() const;
		const std::shared_ptr<ParticleEffect>& GetCapEffect() const { return capEffect; }
		bool IsShown() const { return shown != 0; }
		float GetDisplayTimer() const { return displayTimer; }
		fpVector2 GetBasePosition() const { return basePosition; }

		// The HUD's particle set the cap effect comes from; given by the status
		// display, none without one.
		ParticleManager* particles = nullptr;
		// Set by the driver in each update that feeds experience in: the
		// effect keeps emitting. Cleared by every update.
		bool keepEffect = false;
		// Horizontal room 0 to 1, written by the status display before
		// Relayout.
		float spaceFactor = 1.0f;
		// The position shake of the whole bar: its amplitude (falls by 1.2 a
		// second) and the seconds it lasts.
		float shakeAmplitude = 0.0f;
		float shakeTime = 0.0f;
		// Drawn at all.
		bool visible = true;

		// The parts, each null when the sprite lacks it.
		Bar* bar = nullptr;
		Label* levelLabel = nullptr;
		Label* toNextLabel = nullptr;
		PulseGlow* pulseGlow = nullptr;
		MenuItem* levelUpPanel = nullptr;
		// The level-up panel has played "level_up_intro".
		bool levelUpShown = false;

	private:
		void PlaceEffect();
		void StopShake();
		void UpdateShake(float dt);
		float DisplayTimeMin() const;

		bool initialised = false;
		float lastProgress = -1.0f;
		float lastSpan = -1.0f;
		float displayTimer = 0.0f;
		int32_t shown = 0;
		float shakePhase = 0.0f;
		fpVector2 basePosition;
		fpRect levelLabelRect;
		fpRect toNextLabelRect;
		int32_t levelLabelAlignment = 0;
		int32_t toNextLabelAlignment = 0;
		std::shared_ptr<ParticleEffect> capEffect;
	};
}
