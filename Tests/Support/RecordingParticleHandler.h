#pragma once

#include "Common/Graphics/ParticleDefinition.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Game/Medializers/WorldParticleHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace vek::test
{
	// Keeps what it was told; finished as the test sets it. Underneath it is
	// an effect of the empty definition, which emits nothing.
	class RecordingParticleEffect : public ParticleEffect
	{
	public:
		RecordingParticleEffect() : ParticleEffect(EmptyDefinition(), EmptyTextures(), nullptr) {}

		void SetPosition(const fpVector2& p) override { position = p; }
		fpVector2 GetPosition() const override { return position; }
		void RestartEmission() override { ++restarts; }
		void SetDirection(const fpVector2& d) override { direction = d; }
		void SetMirrored(bool m) override { mirrored = m; }
		void SetEmittersStopped(bool s) override { stopped = s; }
		bool IsFinished() const override { return finished; }

		fpVector2 position{0.0f, 0.0f};
		fpVector2 direction{0.0f, 0.0f};
		bool mirrored = false;
		bool stopped = false;
		bool finished = false;
		int restarts = 0;

	private:
		static const ParticleDefinition& EmptyDefinition()
		{
			static const ParticleDefinition definition;
			return definition;
		}
		static const TextureMap& EmptyTextures()
		{
			static const TextureMap textures;
			return textures;
		}
	};

	// Makes a recording effect for every name and keeps a reference to each,
	// with the options it was asked for.
	class RecordingParticleHandler : public WorldParticleHandler
	{
	public:
		struct Created
		{
			std::string definition;
			ParticleEffectRequest request;
			std::shared_ptr<RecordingParticleEffect> effect;
		};

		std::shared_ptr<ParticleEffect> CreateEffect(const ParticleEffectRequest& request) override
		{
			auto effect = std::make_shared<RecordingParticleEffect>();
			created.push_back({request.name.ToStdString(), request, effect});
			return effect;
		}

		std::vector<Created> created;
	};
}
