/*
 * Runs at most one time effect and turns it into timeScale: eased from 1 to the definition's
 * factor, held there, then eased back. Activate installs an effect, Update steps it through its
 * phases on unscaled time, and Stop drops it at once.
 */
#include "Game/Simulators/World/TimeEffectSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/TimeEffectDefinition.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// elapsed over the phase's length; a length of 0 or less is over at once.
		float PhaseProgress(float elapsed, float length) { return length > 0.0f ? elapsed / length : 1.0f; }

		float Eased(MathTools::InterpolationMethodEnum kind, float t)
		{
			// Clamped so that a curve that overshoots cannot push the scale past 1 or the factor.
			return std::clamp(MathTools::Interpolate(kind, t), 0.0f, 1.0f);
		}
	}

	TimeEffectSimulator::~TimeEffectSimulator() = default;

	void TimeEffectSimulator::Activate(mapped_const_string_ref name)
	{
		const TimeEffectDefinition* definition = DefinitionTable<TimeEffectDefinition>::Instance().Find(name);
		if (definition == nullptr)
		{
			VEK_LOG_ERROR("Missing TimeEffect definition '" << name << "'");
			return;
		}
		if (activeEffect_)
		{
			const TimeEffectDefinition& active = *activeEffect_->definition;
			if (&active == definition)
			{
				VEK_LOG_WARNING("Can't activate time effect '" << name << "' as it is already active.");
				return;
			}
			// Equal priority is refused too: against an active 5, only 6 or more takes over.
			if (active.prio >= definition->prio)
			{
				VEK_LOG_WARNING("Can't activate time effect '" << name
					<< "' as another with higher or equal priority ('" << active.name << "') is already active.");
				return;
			}
		}
		// The one it replaces ends at once, without easing out.
		activeEffect_ = std::make_unique<ActiveTimeEffect>();
		activeEffect_->definition = definition;
	}

	void TimeEffectSimulator::Stop()
	{
		activeEffect_.reset();
		timeScale = 1.0f;
	}

	void TimeEffectSimulator::Update(const UpdateContext& time)
	{
		const double now = time.totalTime;
		if (firstUpdate_)
		{
			firstUpdate_ = false;
			previousTime_ = now;
		}
		// Subtracted in double before narrowing, which keeps small steps exact at large total
		// times. The first update yields 0.
		unscaledStep = static_cast<float>(now - previousTime_);
		previousTime_ = now;
		timeScale = 1.0f;
		if (!activeEffect_)
			return;

		ActiveTimeEffect& effect = *activeEffect_;
		const TimeEffectDefinition& definition = *effect.definition;
		// While the signal is awaited the hold does not age, so its duration counts from the
		// signal, not from the start of the hold.
		const bool waitsForSignal = definition.requireSignalToEnd && !effect.endSignalled;
		if (!waitsForSignal || effect.phase == ActiveTimeEffect::EasingIn)
			effect.elapsed += unscaledStep;
		if (effect.phase == ActiveTimeEffect::EasingOut && effect.elapsed >= definition.outTransitionTime)
		{
			activeEffect_.reset();
			return;
		}

		const float factor = definition.factor;
		float scale = 1.0f;
		switch (effect.phase)
		{
		case ActiveTimeEffect::EasingIn:
		{
			const float t = PhaseProgress(effect.elapsed, definition.inTransitionTime);
			// With a factor of 0.2, halfway along the curve gives -0.8 * 0.5 + 1 = 0.6.
			scale = (factor - 1.0f) * Eased(definition.inEasing, t) + 1.0f;
			if (t >= 1.0f)
			{
				effect.elapsed = 0.0f;
				effect.phase = ActiveTimeEffect::Holding;
			}
			break;
		}
		case ActiveTimeEffect::Holding:
			scale = factor;
			if (PhaseProgress(effect.elapsed, definition.duration) >= 1.0f && !waitsForSignal)
			{
				effect.elapsed = 0.0f;
				effect.phase = ActiveTimeEffect::EasingOut;
			}
			break;
		default:
		{
			const float t = PhaseProgress(effect.elapsed, definition.outTransitionTime);
			scale = (1.0f - factor) * Eased(definition.outEasing, t) + factor;
			break;
		}
		}
		// Scales below 0.1 stop time completely: 0.05 becomes 0.
		timeScale = scale < 0.1f ? 0.0f : scale;
	}
}
