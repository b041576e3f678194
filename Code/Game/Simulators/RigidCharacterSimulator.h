#pragma once

#include "Common/Shared/StringPool.h"

namespace vek
{
	class GameWorld;
	class RigidCharacterComponent;
	class RigidCharacterComponentDefinition;
	class SimulatorCollection;

	// Animates the skeletal characters. Built with the collection and the world, which
	// it keeps; the calls that the collection and the game make are virtual and change
	// nothing until the simulation itself is written, so that tests can put recording
	// stand-ins in its place.
	class RigidCharacterSimulator
	{
	public:
		RigidCharacterSimulator(SimulatorCollection& collection, GameWorld& world)
			: collection(collection), world(world)
		{}
		virtual ~RigidCharacterSimulator() = default;
		RigidCharacterSimulator(const RigidCharacterSimulator&) = delete;
		RigidCharacterSimulator& operator=(const RigidCharacterSimulator&) = delete;

		virtual void UpdateFrame(float /*frameTime*/, float /*interpolation*/) {}
		virtual void SetupCharacter(RigidCharacterComponent& /*target*/,
			const RigidCharacterComponentDefinition& /*definition*/, mapped_const_string_ref /*file*/)
		{}
		// Queues an animation request that changes only the playback speed of
		// the component's character.
		virtual void SetPlaybackSpeed(RigidCharacterComponent& /*target*/, float /*speed*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
