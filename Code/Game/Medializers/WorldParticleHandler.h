#pragma once

#include "Common/Shared/StringPool.h"
#include "Game/Medializers/FrameView.h"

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

		// The steps of each drawn frame, which the visualizer's preparation
		// calls in this order: advance the effects the view shows (those that
		// freeze in cutscenes stay still while one runs), release the slots
		// that nobody else holds any more, and start the effects made since
		// the last frame.
		virtual void UpdateVisible(const FrameView& /*view*/, const FrameValues& /*frame*/, bool /*inCutscene*/) {}
		virtual void RecycleSlots() {}
		virtual void ActivatePending(const FrameValues& /*frame*/) {}
	};
}
