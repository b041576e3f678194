#pragma once

#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <memory>

namespace vek
{
	class ParticleEffect;

	// The owner of every particle effect in the level's world space. The game
	// world creates one in its constructor and the level state holds and
	// deletes it; for now it is only the handle and the entry that makes
	// effects, which the world presentation fills in.
	class WorldParticleHandler
	{
	public:
		WorldParticleHandler() = default;
		virtual ~WorldParticleHandler() = default;
		WorldParticleHandler(const WorldParticleHandler&) = delete;
		WorldParticleHandler& operator=(const WorldParticleHandler&) = delete;

		// An effect of the named definition; null when there is none. The
		// option bytes: keep it until it has finished even when the handler
		// holds the only reference; update it also off screen; the same and
		// also leave it out of the visibility tree; a byte stored unread.
		virtual std::shared_ptr<ParticleEffect> CreateEffect(mapped_const_string_ref /*definition*/,
			uint8_t /*keepUntilFinished*/, uint8_t /*alwaysUpdate*/, uint8_t /*alwaysVisible*/, uint8_t /*extra*/)
		{
			return nullptr;
		}
	};
}
