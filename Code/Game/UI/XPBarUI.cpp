/*
 * Runs the drawn experience bar: its fill, two labels, a particle effect at the end of the fill
 * and a shake. SetProgress sets the fill, brings a hidden bar in and restarts the display time;
 * Update counts that down and calls Hide when it runs out. The first Update records where the bar
 * and its labels rest, and Relayout and the shake work from those records, so neither moves
 * anything earlier. For the effect to keep emitting, keepEffect has to be set again before each
 * Update.
 */
#include "Game/UI/XPBarUI.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Shared/SimplexNoise.h"
#include "Common/UserInterface/Bar.h"
#include "Common/UserInterface/Label.h"
#include "Game/Definitions/Constants.h"
#include "Game/UI/PulseGlow.h"
#include "Game/UI/WidgetParts.h"

#include <algorithm>
#include <cmath>

namespace vek::HudWidgets
{
	namespace
	{
		// Below this share of the room the labels leave the bar's side and sit
		// in its lower corners, at this size.
		constexpr float CompactFactor = 0.83f;
		// Amplitude lost per second: a shake of 0.6 dies out after half a second, even with shake
		// time left.
		constexpr float ShakeDecay = 1.2f;
		constexpr float ShakeSpeed = 50.0f;
		// The effect adds light; the batch goes back to plain blending after it.
		constexpr std::int32_t AdditiveBlend = 6;
		constexpr std::int32_t NormalBlend = 1;
		// Surface alignment codes: anchored top-left and top-right.
		constexpr std::int32_t AlignNorthWest = 8;
		constexpr std::int32_t AlignNorthEast = 2;

		void Place(MenuItem& item, std::int32_t alignment, const fpRect& rect)
		{
			item.alignment = alignment;
			item.localRect = rect;
			item.UpdateLayout();
			item.MarkLayoutDirty();
		}
	}

	XPBarUI::XPBarUI(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
		const SpriteRef& sprite)
		: MenuItem(components, parent, properties, sprite, 0)
	{
		// A part the sprite lacks stays null, so the uses of these pointers below are guarded.
		bar = FindPart<Bar>(*this, "bar_xp");
		if (bar)
			bar->horizontal = true;
		levelLabel = FindPart<Label>(*this, "label_level");
		toNextLabel = FindPart<Label>(*this, "label_xpnext");
		pulseGlow = FindPart<PulseGlow>(*this, "pulseglow_full");
		levelUpPanel = FindPart<MenuItem>(*this, "panel_level_up");
		if (levelUpPanel)
		{
			if (Label* label = FindPart<Label>(*levelUpPanel, "label_level_up"))
				label->SetTextKey("xp_bar_level_up");
		}
		MarkLayoutDirty();
	}

	XPBarUI::~XPBarUI() = default;

	float XPBarUI::DisplayTimeMin() const
	{
		// Without constants the time is 0, and Update's countdown does not start from it.
		return Constants::Current ? Constants::Current->experienceMeter.displayTimeMin : 0.0f;
	}

	// With a bar at x 100, 200 wide and filled to 0.25, this gives x 150, halfway down the bar.
	fpVector2 XPBarUI::FillEnd() const
	{
		const fpRect& r = bar ? bar->screenRect : screenRect;
		const float fill = bar ? bar->value : 0.0f;
		return {r.x + fill * r.width, r.y + r.height * 0.5f};
	}

	void XPBarUI::PlaceEffect()
	{
		if (capEffect)
			capEffect->SetPosition(FillEnd());
	}

	void XPBarUI::SetProgress(float span, float progress)
	{
		if (span <= 0.0f)
			return;
		progress = std::clamp(progress, 0.0f, span);
		// The same values again neither extend the display time nor restart the effect.
		if (progress == lastProgress && span == lastSpan)
			return;
		lastProgress = progress;
		lastSpan = span;
		if (bar)
			bar->SetValue(progress / span);
		if (shown == 0 && displayTimer <= 0.0f)
		{
			PlayAnimation("intro", false);
			Relayout();
			shown = 1;
			StopShake();
		}
		displayTimer = DisplayTimeMin();
		// Update drops a finished effect, so it may have to be made anew; one still alive just
		// emits again.
		if (!capEffect)
		{
			if (particles)
				capEffect = particles->CreateEffect("experience_cap");
			// SetAlpha reaches only an effect that exists at the time, so a new one takes the
			// opacity from the sprite.
			if (capEffect && sprite)
				capEffect->SetAlpha(sprite->color.a);
		}
		else
		{
			capEffect->SetEmittersStopped(false);
			capEffect->RestartEmission();
		}
		PlaceEffect();
	}

	// Moves the fill without showing the bar or touching its timer. lastProgress and lastSpan stay
	// as they are, so the next SetProgress still compares with the values it last took itself.
	void XPBarUI::SetProgressSilently(float span, float progress)
	{
		if (span <= 0.0f)
			return;
		progress = std::clamp(progress, 0.0f, span);
		if (bar)
			bar->SetValue(progress / span);
		PlaceEffect();
	}

	void XPBarUI::SetLevel(int32_t level, int32_t toNext)
	{
		if (levelLabel)
		{
			levelLabel->SetTextKey("menu_xp_level");
			levelLabel->SetArgumentValue(0, level);
		}
		if (toNextLabel)
		{
			// Undoes the hiding by SetMaxLevel.
			toNextLabel->hidden = false;
			toNextLabel->SetTextKey("menu_xp_tonext");
			toNextLabel->SetArgumentValue(0, toNext);
		}
		Relayout();
	}

	void XPBarUI::SetMaxLevel(int32_t level)
	{
		if (levelLabel)
		{
			levelLabel->SetTextKey("menu_xp_level");
			levelLabel->SetArgumentValue(0, level);
		}
		if (toNextLabel)
			toNextLabel->hidden = true;
		Relayout();
	}

	void XPBarUI::Show(bool instant)
	{
		// Already on show: only the time is renewed, so repeated calls do not restart the intro.
		if (shown != 0 || displayTimer > 0.0f)
		{
			displayTimer = DisplayTimeMin();
			return;
		}
		StopShake();
		if (instant)
		{
			if (HasLabel("idle"))
				GotoLabel("idle");
			displayTimer = DisplayTimeMin();
		}
		else
			PlayAnimation("intro", false);
		Relayout();
		shown = 1;
	}

	void XPBarUI::Hide(bool instant)
	{
		// SetProgress and Show play the intro only with shown and the timer both at zero, so both
		// are cleared here.
		displayTimer = 0.0f;
		if (shown != 0)
		{
			if (!instant)
				PlayAnimation("outro", false);
			else if (HasLabel("intro"))
				GotoLabel("intro");
			shown = 0;
			Relayout();
		}
		StopShake();
		if (capEffect)
			capEffect->SetEmittersStopped(true);
	}

	void XPBarUI::SettleEffect()
	{
		PlaceEffect();
		if (capEffect)
			capEffect->SetEmittersStopped(true);
	}

	void XPBarUI::SetAlpha(float alpha)
	{
		SetSpriteAlpha(*this, alpha);
		// The casts give the list one element type; missing parts are skipped.
		for (MenuItem* part : {static_cast<MenuItem*>(bar), static_cast<MenuItem*>(levelLabel),
				 static_cast<MenuItem*>(toNextLabel), static_cast<MenuItem*>(pulseGlow)})
		{
			if (part)
				SetSpriteAlpha(*part, alpha);
		}
		if (capEffect)
			capEffect->SetAlpha(alpha);
		Relayout();
	}

	// Scales from the recorded rectangles, not the current ones, so repeated calls do not shrink
	// the labels further. At a factor of 0.9 a level label at x 10, 100 wide, goes to x 20, 90
	// wide: its right edge stays at 110, while the other label keeps its left edge.
	void XPBarUI::Relayout()
	{
		if (!initialised)
			return;
		const float s = std::max(spaceFactor, CompactFactor);
		const fpRect& l = levelLabelRect;
		const fpRect& n = toNextLabelRect;
		if (levelLabel)
			Place(*levelLabel, levelLabelAlignment,
				{l.x + (1.0f - s) * l.width, l.y, l.width * s, l.height * s});
		if (toNextLabel)
			Place(*toNextLabel, toNextLabelAlignment, {n.x, n.y, n.width * s, n.height * s});
		if (spaceFactor >= CompactFactor)
			return;
		// Too narrow for the labels beside the bar: they go under its corners.
		const float width = designRect.width;
		const float height = designRect.height;
		if (levelLabel)
			Place(*levelLabel, AlignNorthWest, {0.0f, height, l.width * s, l.height * s});
		if (toNextLabel)
			Place(*toNextLabel, AlignNorthEast, {width - n.width * s, height, n.width * s, n.height * s});
	}

	void XPBarUI::StopShake()
	{
		shakeAmplitude = 0.0f;
		shakeTime = 0.0f;
		if (!initialised)
			return;
		// Already at rest: the layout is left alone, which matters because UpdateShake ends here
		// whenever no shake runs.
		if (std::fabs(localRect.x - basePosition.x) >= 0.00001f || std::fabs(localRect.y - basePosition.y) >= 0.00001f)
		{
			localRect.x = basePosition.x;
			localRect.y = basePosition.y;
			UpdateLayout();
			MarkLayoutDirty();
		}
	}

	void XPBarUI::UpdateShake(float dt)
	{
		shakeTime -= dt;
		if (dt > 0.0f && shakeTime > 0.0f && shakeAmplitude > 0.0f)
		{
			shakeAmplitude -= ShakeDecay * dt;
			shakePhase += ShakeSpeed * dt;
			const float a = shakeAmplitude;
			// Offsets are taken from the resting place, so they do not add up. Reading the noise
			// at opposite phases gives each axis its own motion.
			localRect.x = basePosition.x - a * SimplexNoise1D(shakePhase);
			localRect.y = basePosition.y - a * SimplexNoise1D(-shakePhase);
			UpdateLayout();
			MarkLayoutDirty();
			return;
		}
		StopShake();
	}

	void XPBarUI::Update(UpdateContext& context)
	{
		const float dt = context.timeStep;
		if (!initialised)
		{
			MenuItem::Update(context);
			basePosition = {localRect.x, localRect.y};
			if (levelLabel)
			{
				levelLabelRect = levelLabel->localRect;
				levelLabelAlignment = levelLabel->alignment;
			}
			if (toNextLabel)
			{
				toNextLabelRect = toNextLabel->localRect;
				toNextLabelAlignment = toNextLabel->alignment;
			}
			// Set before Relayout, which would otherwise return at once.
			initialised = true;
			Relayout();
			return;
		}
		// Hidden and still: nothing moves.
		if (!animPlaying && displayTimer <= 0.0f)
		{
			// Cleared here too, so that a request made while the bar is still does not carry over
			// to a later update.
			keepEffect = false;
			return;
		}
		if (displayTimer > 0.0f)
		{
			displayTimer -= dt;
			if (displayTimer <= 0.0f)
				Hide(false);
		}
		if (capEffect)
		{
			// Stops the emission only; particles already out live on until the effect reports
			// itself finished.
			if (!keepEffect)
				capEffect->SetEmittersStopped(true);
			PlaceEffect();
			capEffect->Update(dt);
			if (capEffect->IsFinished())
				capEffect.reset();
		}
		// The end cap shows only on a partly filled bar, not at exactly 0 or 1.
		if (bar && bar->endCap)
			bar->endCap->hidden = bar->value <= 0.0f || bar->value >= 1.0f;
		UpdateShake(dt);
		MenuItem::Update(context);
		keepEffect = false;
	}

	void XPBarUI::Draw(DrawContext& context)
	{
		if (!visible)
			return;
		MenuItem::Draw(context);
		if (context.viewIndex != 0 || !capEffect || !context.quadBatch)
			return;
		GenericBatch& batch = *context.quadBatch;
		// The blend mode is given to Begin, so the batch, open on entry, is closed first and left
		// open again for what draws next.
		batch.End();
		batch.Begin(fpMatrix4::Identity(), AdditiveBlend);
		capEffect->Draw(batch);
		batch.End();
		batch.Begin(fpMatrix4::Identity(), NormalBlend);
	}
}
