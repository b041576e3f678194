#pragma once

#include "Common/Script/ScriptGraph.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Game/Sequences/Sequence.h"

#include <string>

namespace vek::test
{
	// Stand-ins for the objects the level state owns or shares, each adding
	// one to a counter of the test's when it is destroyed, so that a test sees
	// how often its owner deleted it.
	class CountingParticleHandler : public WorldParticleHandler
	{
	public:
		explicit CountingParticleHandler(int& destroyed) : destroyed_(destroyed) {}
		~CountingParticleHandler() override { ++destroyed_; }

	private:
		int& destroyed_;
	};

	class CountingScriptGraph : public ScriptGraph
	{
	public:
		explicit CountingScriptGraph(int& destroyed) : destroyed_(destroyed) {}
		~CountingScriptGraph() override { ++destroyed_; }

	private:
		int& destroyed_;
	};

	class CountingSequence : public Sequence
	{
	public:
		CountingSequence(int& destroyed, std::string type) : destroyed_(destroyed) { typeName = std::move(type); }
		~CountingSequence() override { ++destroyed_; }

	private:
		int& destroyed_;
	};
}
