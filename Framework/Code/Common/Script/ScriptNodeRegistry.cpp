/*
 * Turns type names into new script nodes through one shared map of factory functions. Registering
 * fills the map and creating or listing reads it, so a kind must be registered before its name can
 * yield a node.
 */
#include "Common/Script/ScriptNodeRegistry.h"

#include <algorithm>
#include <unordered_map>

namespace vek
{
	namespace
	{
		// The transparent hash, together with std::equal_to<>, lets find take a string_view
		// without building a std::string.
		struct NameHash
		{
			using is_transparent = void;
			std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
		};

		// Made on first use, so that registering never depends on the order in
		// which statics of different files come to life.
		std::unordered_map<std::string, ScriptNodeFactory, NameHash, std::equal_to<>>& Registry()
		{
			static std::unordered_map<std::string, ScriptNodeFactory, NameHash, std::equal_to<>> registry;
			return registry;
		}
	}

	bool RegisterScriptNode(const std::string& typeName, ScriptNodeFactory factory)
	{
		return Registry().emplace(typeName, factory).second;
	}

	std::unique_ptr<ScriptNode> CreateScriptNode(std::string_view typeName)
	{
		const auto& registry = Registry();
		const auto found = registry.find(typeName);
		if (found == registry.end())
			return nullptr;
		std::unique_ptr<ScriptNode> node = found->second();
		node->typeName = std::string(typeName);
		return node;
	}

	std::vector<std::string> RegisteredScriptNodeNames()
	{
		std::vector<std::string> names;
		for (const auto& entry : Registry())
			names.push_back(entry.first);
		// The map's own order is unspecified, so sorting is what makes the result repeatable.
		std::sort(names.begin(), names.end());
		return names;
	}
}
