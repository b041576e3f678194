/*
 * Turns each entity's effect state into one render colour and one render offset, both handed to
 * the graphics simulation. Update walks the components of the step's update list, advances their
 * timers, then lets ApplyColor send the colour and sends the offset itself. SetPosition starts a
 * displacement between updates, which Update then shrinks. Displacement and shake share the one
 * offset, so both methods send their sum.
 */
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Presentation/GraphicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	namespace
	{
		// The program's generator; tests without a running system draw from
		// one of their own.
		Random& Draws()
		{
			// Built on the first call even when the global generator is the one returned.
			static Random fallback;
			Random* global = GetGlobalRandom();
			return global ? *global : fallback;
		}

		// The component's own time wins when above 0, then the definition's, then the default of a
		// freshly built definition.
		float FadeTime(const VisualEffectComponent& component)
		{
			if (component.invisibilityFadeTime > 0.0f)
				return component.invisibilityFadeTime;
			return component.definition ? component.definition->fadeTime : VisualEffectComponentDefinition{}.fadeTime;
		}

		// How far a step moves invisibility: the whole way when the fade
		// time is 0 or less (a definition may keep such a "FadeTime"), which
		// would otherwise divide by zero or run the fade backwards.
		float FadeStep(const VisualEffectComponent& component, float step)
		{
			const float time = FadeTime(component);
			// With a step of 1/60 s and a time of 0.5 s this is 1/30, so a full fade takes 30
			// steps.
			return time > 0.0f ? step / time : 1.0f;
		}
	}

	ComponentListHandle VisualEffectSimulator::CollectComponents() const
	{
		return ComponentList::Filter<VisualEffectComponent>(world.levelState.updateList);
	}

	VisualEffectComponent* VisualEffectSimulator::SetPosition(const fpVector2& displacement, EntityId entity)
	{
		auto* component = world.levelState.entitySystem.GetComponent<VisualEffectComponent>(entity);
		if (component == nullptr)
			return nullptr;
		component->displacement = displacement;
		// The current shake is added so that a push in the middle of a shake does not cancel it.
		collection.GetGraphicsSimulator().SetRenderOffset(entity, component->displacement + component->shakeOffset);
		return component;
	}

	void VisualEffectSimulator::ApplyColor(VisualEffectComponent& component)
	{
		float a = 1.0f;
		// A square blink, seven times a second.
		if (component.blinking)
			a = std::sin(component.blinkClock * 2.0f * std::numbers::pi_v<float> * 7.0f) > 0.0f ? 1.0f : 0.0f;
		float c = 0.0f;
		// The flash falls linearly: strength 0.5 with 0.1 s left of 0.4 s gives c = 0.125. The
		// test keeps a zero duration out of the division.
		if (component.flashDuration > 0.0f)
			c = component.flashStrength * std::clamp(component.flashTimer / component.flashDuration, 0.0f, 1.0f);
		const float alpha = component.invisibility > 0.0f ? (1.0f - component.invisibility) * a : a;
		// White blended towards red by the flash.
		collection.GetGraphicsSimulator().SetRenderColor(component.GetEntityId(), {1.0f, 1.0f - c, 1.0f - c, alpha});
	}

	void VisualEffectSimulator::Update(const UpdateContext& time)
	{
		const float step = time.timeStep;
		const ComponentListHandle components = CollectComponents();
		for (const ComponentList::Entry& entry : *components)
		{
			auto& effect = entry.Get<VisualEffectComponent>();
			bool colorChanged = false;
			if (effect.flashTimer > 0.0f)
			{
				// The step that reaches 0 still counts as a change, so that the last tint is
				// replaced by white.
				effect.flashTimer = std::max(effect.flashTimer - step, 0.0f);
				colorChanged = true;
			}
			if (effect.blinking)
			{
				effect.blinkClock += step;
				colorChanged = true;
			}

			if (effect.invisible)
			{
				effect.invisibility = std::min(effect.invisibility + FadeStep(effect, step), 1.0f);
				ApplyColor(effect);
			}
			else if (effect.invisibility > 0.0f)
			{
				effect.invisibility = std::max(effect.invisibility - FadeStep(effect, step), 0.0f);
				ApplyColor(effect);
			}
			else if (colorChanged)
				ApplyColor(effect);

			bool shakeChanged = false;
			if (effect.shakeTimer > 0.0f)
			{
				effect.shakeTimer = std::max(effect.shakeTimer - step, 0.0f);
				if (effect.shakeTimer > 0.0f && effect.shakeDuration > 0.0f)
				{
					// With a zero step the old offset stays, so the picture does not jitter while
					// time stands still.
					if (step > 0.0f)
					{
						const float e = MathTools::Interpolate(
							effect.shakeEasing, 1.0f - effect.shakeTimer / effect.shakeDuration);
						effect.shakeOffset = Draws().NextDirection() * (effect.shakeAmplitude * e);
					}
				}
				else
					effect.shakeOffset = {0.0f, 0.0f};
				shakeChanged = true;
			}

			if (effect.displacement.x != 0.0f || effect.displacement.y != 0.0f)
			{
				// 80 % kept per sixtieth of a second, whatever the step.
				const float keep = step > 0.0f ? std::pow(std::pow(0.8f, 60.0f), step) : 1.0f;
				// A displacement of 10 becomes 8 after 1/60 s and 6.4 after 1/30 s. Below 0.01 it
				// snaps to zero, and that zero is still sent below, which puts the picture back
				// exactly.
				effect.displacement *= keep;
				if (std::fabs(effect.displacement.x) + std::fabs(effect.displacement.y) < 0.01f)
					effect.displacement = {0.0f, 0.0f};
			}
			else if (!shakeChanged)
				continue;
			collection.GetGraphicsSimulator().SetRenderOffset(entry.id, effect.displacement + effect.shakeOffset);
		}
	}
}
