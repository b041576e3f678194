#pragma once

#include "Common/Shared/StringPool.h"

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;
	struct UserInput;

	// Runs conversations. Built with the collection and the world, which it keeps; the
	// calls that the collection and the game make are virtual and change nothing until
	// the simulation itself is written, so that tests can put recording stand-ins in
	// its place.
	class ConversationSimulator
	{
	public:
		ConversationSimulator(SimulatorCollection& collection, GameWorld& world) : collection(collection), world(world)
		{}
		virtual ~ConversationSimulator() = default;
		ConversationSimulator(const ConversationSimulator&) = delete;
		ConversationSimulator& operator=(const ConversationSimulator&) = delete;

		virtual void Update(const UpdateContext& /*time*/) {}
		// The game offers it every input that reached it; the result is not used.
		virtual bool HandleInput(UserInput& /*input*/) { return false; }
		// The running conversation; empty while none runs (no quick save
		// meanwhile).
		virtual mapped_const_string_ref FindRunningConversation() const { return mapped_const_string_ref(); }
		virtual bool IsAutoStart(mapped_const_string_ref /*conversation*/) { return false; }
		virtual bool IsConversationRunning() const { return false; }
		virtual void StartConversation(mapped_const_string_ref /*conversation*/) {}

		SimulatorCollection& collection;
		GameWorld& world;
	};
}
