#pragma once

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/EntitySystem/Entity.h"
#include "Game/Script/ScriptNodesGame.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vek::test
{
	// A script simulator over the test world, and game nodes made by hand
	// with their fields set as their links and parameters would set them.
	class ScriptHandlerFixture : public SimulatorTestWorld
	{
	protected:
		template<class T>
		T& Make(const char* kind)
		{
			auto node = std::make_unique<T>();
			node->typeName = kind;
			T& made = *node;
			nodes_.push_back(std::move(node));
			return made;
		}

		// Calls the handler the simulator's table holds for the node's kind.
		bool Run(ScriptNode_WithCallback& node)
		{
			const auto found = scripts.handlers.find(node.typeName);
			EXPECT_NE(found, scripts.handlers.end()) << node.typeName;
			return found != scripts.handlers.end() && (scripts.*(found->second))(node);
		}

		// One wave's answers of the nodes, as '1' and '0' appended to their
		// strings.
		void Wave(const std::vector<ScriptNode_WithCallback*>& watched, std::vector<std::string>& answers)
		{
			answers.resize(watched.size());
			for (std::size_t i = 0; i < watched.size(); ++i)
				answers[i] += Run(*watched[i]) ? '1' : '0';
		}

		Entity& EntityOf(EntityId id) { return *Level().entitySystem.GetComponent<Entity>(id); }

		LogCapture log;
		ScriptSimulator scripts{Collection(), World()};

	private:
		std::vector<std::unique_ptr<ScriptNode_WithCallback>> nodes_;
	};
}
