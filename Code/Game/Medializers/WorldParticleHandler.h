#pragma once

namespace vek
{
	// The owner of every particle effect in the level's world space. The game
	// world creates one in its constructor and the level state holds and
	// deletes it; for now it is only that handle, which the world presentation
	// fills in.
	class WorldParticleHandler
	{
	public:
		WorldParticleHandler() = default;
		virtual ~WorldParticleHandler() = default;
		WorldParticleHandler(const WorldParticleHandler&) = delete;
		WorldParticleHandler& operator=(const WorldParticleHandler&) = delete;
	};
}
