// One simulation step of a particle effect: the motion of every particle
// should cost the same however many there are, with or without the noise
// force and the local acceleration of fixed-step mode.

#include "Common/Graphics/ParticleDefinition.h"
#include "Common/Graphics/ParticleEffect.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace
{
	std::string Param(const char* name, const char* value)
	{
		return std::string("<Parameter><Name>") + name + "</Name><Value>" + value + "</Value></Parameter>";
	}

	// Particles that never die, released as fast as allowed, with the extra
	// motion of the variant.
	vek::ParticleDefinition Definition(const std::string& extra)
	{
		const std::string xml = "<ParticleEffect><Name>bench</Name><Declaration>Emitter</Declaration><Parameters>" +
			Param("EmitterLoop", "1") + Param("EmitterSpawnRate", "0") + Param("ParticleInfinite", "1") +
			Param("ParticleLife", "3") + Param("ParticleGravityScale", "0.5") + Param("ParticleAirResistance", "0.2") +
			extra + "</Parameters></ParticleEffect>";
		pugi::xml_document document;
		document.load_string(xml.c_str());
		vek::ParticleDefinition definition;
		vek::ParticleParseContext context;
		definition.Parse(document.document_element(), context);
		return definition;
	}

	const std::string Plain;
	const std::string Turbulence = Param("ParticleTurbulenceStrength", "0.5");
	const std::string LocalAcceleration = Param("ParticleAccelerationLocalX", "20");

	// An effect holding count particles, no longer emitting.
	struct Filled
	{
		Filled(const std::string& extra, std::int64_t count) : definition(Definition(extra))
		{
			effect = std::make_unique<vek::ParticleEffect>(definition, textures, nullptr);
			while (static_cast<std::int64_t>(effect->GetParticles().size()) < count)
				effect->Step(vek::ParticleEffect::FixedStep);
			while (static_cast<std::int64_t>(effect->GetParticles().size()) > count)
				effect->RemoveParticle(0);
			effect->SetEmittersStopped(true);
		}

		vek::ParticleDefinition definition;
		vek::TextureMap textures;
		std::unique_ptr<vek::ParticleEffect> effect;
	};

	void StepMany(benchmark::State& state, const std::string& extra)
	{
		Filled filled(extra, 10000);
		for (auto _ : state)
			filled.effect->Step(vek::ParticleEffect::FixedStep);
		state.SetItemsProcessed(state.iterations() * 10000);
	}

	// The same particle steps as a hundred steps over 100.
	void StepFew(benchmark::State& state, const std::string& extra)
	{
		Filled filled(extra, 100);
		for (auto _ : state)
			for (int i = 0; i < 100; ++i)
				filled.effect->Step(vek::ParticleEffect::FixedStep);
		state.SetItemsProcessed(state.iterations() * 10000);
	}

	// Goal for each: a step over 10,000 particles within 2 times a hundred
	// steps over 100, since a particle's motion does not depend on the others;
	// 1.5 times for the two that measure about the same.
	BENCHMARK_CAPTURE(StepMany, plain, Plain)->Name("ParticleEffectStep/plain/ours")->Unit(benchmark::kMicrosecond);
	BENCHMARK_CAPTURE(StepFew, plain, Plain)
		->Name("ParticleEffectStep/plain/hundredTimes100<=2")
		->Unit(benchmark::kMicrosecond);
	BENCHMARK_CAPTURE(StepMany, turbulence, Turbulence)
		->Name("ParticleEffectStep/turbulence/ours")
		->Unit(benchmark::kMicrosecond);
	BENCHMARK_CAPTURE(StepFew, turbulence, Turbulence)
		->Name("ParticleEffectStep/turbulence/hundredTimes100<=1.5")
		->Unit(benchmark::kMicrosecond);
	BENCHMARK_CAPTURE(StepMany, local, LocalAcceleration)
		->Name("ParticleEffectStep/localacceleration/ours")
		->Unit(benchmark::kMicrosecond);
	BENCHMARK_CAPTURE(StepFew, local, LocalAcceleration)
		->Name("ParticleEffectStep/localacceleration/hundredTimes100<=1.5")
		->Unit(benchmark::kMicrosecond);
}
