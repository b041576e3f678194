#pragma once

#include "Common/Script/ScriptNode.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	// Makes a new node of one kind, with the base fields at their creation
	// values; the caller owns it.
	using ScriptNodeFactory = std::unique_ptr<ScriptNode> (*)();

	// The process-wide map from a kind's type name (a script entity's
	// "Definition") to its factory. Each library registers its kinds at
	// start-up from one explicit list (RegisterFrameworkScriptNodes for the
	// framework's); it is only read after that. Main thread.
	//
	// Adds the kind unless the name is taken: true when added, false when the
	// first registration of the name stays.
	bool RegisterScriptNode(const std::string& typeName, ScriptNodeFactory factory);
	// A new node of the kind with its typeName set, or null for a name nobody
	// registered.
	std::unique_ptr<ScriptNode> CreateScriptNode(std::string_view typeName);
	// The type names registered so far, sorted.
	std::vector<std::string> RegisteredScriptNodeNames();

	// The factory of a kind that needs nothing but its default constructor.
	template<class Node>
	std::unique_ptr<ScriptNode> MakeScriptNode()
	{
		return std::make_unique<Node>();
	}
}
