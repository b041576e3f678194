/*
 * Shows one input prompt and answers its action, by key or by pointer. SetPrompt creates or keeps
 * the indicator, HandleInput refreshes it and fires the callbacks, and Update turns the current
 * look into a tint and a glow strength. Draw settles the look from the button's state first, then
 * paints the label, the glow and, on top, the prompt shrunk to the button's width.
 */
#include "Menus/IndicatorBarButton.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Frame.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/UserInterface/Indicator.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/MenuDefinition.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// The indicator's own alignment: the row ends at its position.
		constexpr std::int32_t PromptIndicatorAlignment = 3;
		constexpr float PressGlow = IndicatorBarButton::MaxGlow * 0.8f;
		constexpr float PulseGlow = IndicatorBarButton::MaxGlow * 0.85f;

		// The loader keeps the bare handler pointer, so the handler must still exist whenever the
		// loader is called. Without a handler it yields an empty texture.
		FrameTextureLoader GlowLoader(MenuComponents& components)
		{
			TextureHandler* textures = components.GetTextureHandler();
			return [textures](const std::string& name) {
				return textures != nullptr ? textures->LoadTexture(name.c_str()) : Texture{};
			};
		}

		Color4 Times(const Color4& a, const Color4& b) { return Color4{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
	}

	IndicatorBarButton::IndicatorBarButton(MenuComponents& menuComponents, std::int32_t newDisplayOnly,
		bool newPeekInput)
		: Button(menuComponents, nullptr, MenuProperties(), SpriteRef()), displayOnly(newDisplayOnly),
		  peekInput(newPeekInput)
	{
		creationFlags |= NeverSelectable;
		unselectable = true;
		glowFrame = std::make_unique<Frame>(
			GlowLoader(menuComponents), Color32::White(), "Textures/IndicatorBar/button", fpRect{}, 0);
	}

	IndicatorBarButton::~IndicatorBarButton()
	{
		onPress = nullptr;
		onRelease = nullptr;
	}

	float IndicatorBarButton::MeasureIndicator() const { return indicator ? indicator->GetBounds().width : 0.0f; }

	float IndicatorBarButton::GetNaturalWidth() const
	{
		// Zero without a prompt, so that such a button takes up no room in a centred bar.
		return indicator ? MeasureIndicator() + IndicatorPadding : 0.0f;
	}

	void IndicatorBarButton::SetPrompt(const std::string& newAction, const std::string& text,
		std::int32_t newAlignment)
	{
		bool changed = newAction != action;
		// A prompt needs both an action and a text. With only the action given, the indicator goes
		// but the action is still stored below, so HandleInput goes on answering it.
		if (newAction.empty() || text.empty())
		{
			changed = changed || indicator;
			indicator.reset();
		}
		else if (!indicator || indicator->GetControls() != newAction || indicator->labelText != text)
		{
			indicator = std::make_unique<Indicator>(*components, newAction, text, PromptIndicatorAlignment, 0);
			indicator->color = color;
			changed = true;
		}
		// The same prompt again (a bar reapplies all its prompts when one of
		// them changes) keeps a press's look and glow.
		if (changed)
		{
			look = LookIdle;
			activeTime = 0.0f;
			glow = 0.0f;
		}
		indicatorAlignment = newAlignment;
		action = newAction;
	}

	void IndicatorBarButton::PlaceIndicator()
	{
		if (!indicator)
			return;
		const fpRect bounds = indicator->GetBounds();
		// The indicator's position need not be the corner of its bounds, so the distance between
		// them is added back. With position (100, 40) and bounds starting at (30, 28) the offset
		// is (70, 12); an aligned corner at (200, 500) then gives the position (270, 512).
		const fpVector2 offset = indicator->position - fpVector2{bounds.x, bounds.y};
		const fpVector2 corner = ApplyAlignment(screenRect, fpVector2{bounds.width, bounds.height}, indicatorAlignment);
		indicator->SetPosition(corner + offset);
	}

	bool IndicatorBarButton::HandleInput(UserInput& input)
	{
		if (indicator)
		{
			// A refresh can change the prompt's width. The scale then returns to 1, and Draw
			// decides anew whether it must shrink. This stands before the displayOnly test so that
			// buttons that only display follow too.
			const float before = MeasureIndicator();
			indicator->Refresh(input);
			if (MeasureIndicator() != before)
			{
				indicator->scale = 1.0f;
				indicator->Layout();
				PlaceIndicator();
			}
		}
		if (displayOnly == 1)
			return false;
		if (!action.empty() && !frozen)
		{
			// Consuming clears every event flag of the action, so a release is
			// read before anything is consumed.
			if (InputHandler::WasActionPressed(input, action))
			{
				// A peeking button leaves the event in the input but still reports it as handled.
				if (!peekInput)
					InputHandler::ConsumeActionPressed(input, action);
				if (onPress)
					onPress();
				else
					Activate();
				return true;
			}
			if (onRelease)
			{
				if (InputHandler::WasActionReleased(input, action))
				{
					if (!peekInput)
						InputHandler::ConsumeActionReleased(input, action);
					onRelease();
					return true;
				}
			}
		}
		const bool handled = Button::HandleInput(input);
		const fpVector2 p = input.pointer;
		// Follows Button::HandleInput, which needs these flags itself. The right and bottom edges
		// are outside: between buttons at 0 to 300 and 300 to 600, a pointer at 300 belongs to the
		// second.
		if (p.x >= screenRect.x && p.x < screenRect.Right() && p.y >= screenRect.y && p.y < screenRect.Bottom())
		{
			// Nothing behind the bar reacts to a click on it.
			input.tap = false;
			input.leftPressed = false;
			input.hover = false;
			input.pointerActive = false;
		}
		return handled;
	}

	void IndicatorBarButton::UpdateLook()
	{
		// Added to a look below, so each hover look must directly follow its plain one in the
		// enum. Frozen outranks active, and active outranks toggled.
		const std::int32_t hover = hovered ? 1 : 0;
		if (frozen)
			look = (selected ? LookFrozenSelected : LookFrozen) + hover;
		else if (pressed || activeTime > 0.0f)
			look = LookActive;
		else if (toggled)
			look = (selected ? LookToggledSelected : LookToggled) + hover;
		else
			look = LookIdle + hover;
	}

	void IndicatorBarButton::Update(UpdateContext& context)
	{
		Button::Update(context);
		const double now = context.totalTime;
		// Zero means that no pulse is planned. Toggling plans one after PulseDelay, and a press
		// drops the plan so that the wait begins again.
		if (!toggled)
			pulseStart = 0.0;
		else if (pulseStart == 0.0)
			pulseStart = now + PulseDelay;
		else if (pressed)
			pulseStart = 0.0;

		if (indicator)
		{
			const MenuDefinition& menus = DefinitionTable<MenuDefinition>::Instance().GetDefault();
			Color4 tint = look == LookActive ? menus.indicatorBarButtonColorActive
											 : menus.indicatorBarButtonColorInactive;
			if (look == LookFrozen)
				tint.a = 0.4f;
			indicator->color = Times(tint, color);
			indicator->Update(context.timeStep);
		}

		const float dt = context.timeStep;
		if (look == LookActive)
		{
			// A press without any glow left jumps to PressGlow; otherwise the glow grows with time
			// until the clamp below stops it at MaxGlow.
			glow = glow <= 0.0f ? PressGlow : glow + dt;
		}
		else if (look >= LookToggled && look <= LookToggledSelectedHover && pulseStart != 0.0 && now >= pulseStart)
		{
			// Maps the sine from -1..1 to 0..1. At pulseStart the target is half of PulseGlow, and
			// a glow of 0 goes halfway there, to a quarter.
			const float target =
				static_cast<float>((std::sin(4.0 * (now - pulseStart)) + 1.0) / 2.0) * PulseGlow;
			glow += (target - glow) * 0.5f;
		}
		else
		{
			glow -= dt;
		}
		glow = std::clamp(glow, 0.0f, MaxGlow);
	}

	void IndicatorBarButton::Draw(DrawContext& context)
	{
		if (hidden || clipped)
			return;
		UpdateLook();
		Label::Draw(context);
		if (glow > 0.0f && context.quadBatch != nullptr)
		{
			// Fades from transparent white to the button's colour. At half glow a red of 0.2
			// becomes 0.6, and an alpha of 1 becomes 0.5.
			const float f = glow / MaxGlow;
			const Color4 c{f * color.r + 1.0f - f, f * color.g + 1.0f - f, f * color.b + 1.0f - f, f * color.a};
			glowFrame->color = c.ToPremultipliedColor32();
			const fpRect& r = screenRect;
			glowFrame->rect = fpRect{r.x + GlowInset, r.y + GlowInset, r.width - 2.0f * GlowInset,
				r.height - 2.0f * GlowInset};
			glowFrame->Draw(*context.quadBatch);
		}
		if (!indicator)
			return;
		if (GetNaturalWidth() > screenRect.width)
		{
			// Measured at full scale first, because the present width may already be a shrunken
			// one. A natural width of 400 in a button 300 wide gives the scale 0.75.
			indicator->scale = 1.0f;
			indicator->Layout();
			const float natural = MeasureIndicator() + IndicatorPadding;
			indicator->scale = natural > 0.0f ? screenRect.width / natural : 1.0f;
			indicator->Layout();
		}
		// Must follow the scaling, which changes the bounds used for the alignment.
		PlaceIndicator();
		indicator->Draw(context);
	}
}
