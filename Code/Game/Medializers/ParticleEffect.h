#pragma once

#include "Common/Shared/Vector2.h"

namespace vek
{
	// One running particle effect of the world, shared between the particle
	// handler and whoever steers it. This neutral form holds nothing and has
	// always finished; the world presentation derives the real effect from it.
	class ParticleEffect
	{
	public:
		ParticleEffect() = default;
		virtual ~ParticleEffect() = default;
		ParticleEffect(const ParticleEffect&) = delete;
		ParticleEffect& operator=(const ParticleEffect&) = delete;

		virtual void SetPosition(const fpVector2& /*position*/) {}
		virtual fpVector2 GetPosition() const { return {0.0f, 0.0f}; }
		// Emission starts over: nothing accumulated towards the next
		// particle, the emission at its full rate and its timer at 0.
		virtual void RestartEmission() {}
		// The direction the emitters shoot along.
		virtual void SetDirection(const fpVector2& /*direction*/) {}
		// Drawn and emitted mirrored about the vertical axis.
		virtual void SetMirrored(bool /*mirrored*/) {}
		// Stopped emitters let the living particles die out; started again
		// they emit from where they are.
		virtual void SetEmittersStopped(bool /*stopped*/) {}
		// No emitter runs and the last particle has died.
		virtual bool IsFinished() const { return true; }
	};
}
