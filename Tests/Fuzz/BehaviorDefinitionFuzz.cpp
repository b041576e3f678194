// libFuzzer entry point for one behaviour definition of a modder's bundle:
// every input is read as an XML document whose first element is parsed as a
// "Behavior" record, with every node kind and its read function registered.
// A crash, an overread, or a compiled index or frame that lies outside its
// program is a find; a read function's exception (which the table loader
// reports) is not.

#include "Fuzz/QuietLog.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Game/Definitions/BehaviorDefinition.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace
{
	using namespace vek;

	bool Inside(int32_t index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

	// Every node's frame lies in the program's data, every parent, child and
	// event child is a node of the program (node 0's parent is the count),
	// and every child names its parent back.
	bool ProgramHolds(const BehaviorProgram& program)
	{
		const std::size_t count = program.nodes.size();
		for (std::size_t i = 0; i < count; ++i)
		{
			const BehaviorNode& node = program.nodes[i];
			if (node.dataOffset < 0 || node.frameSize < 0 ||
				static_cast<std::size_t>(node.dataOffset) + static_cast<std::size_t>(node.frameSize) >
					program.data.size())
				return false;
			if (i == 0 ? static_cast<std::size_t>(node.parent) != count : !Inside(node.parent, i))
				return false;
			for (const int32_t child : node.children)
				if (!Inside(child, count) || static_cast<std::size_t>(child) <= i ||
					program.nodes[static_cast<std::size_t>(child)].parent != static_cast<int32_t>(i))
					return false;
			for (const int32_t child : node.eventChildren)
				if (!Inside(child, count) || std::find(node.children.begin(), node.children.end(), child) ==
												 node.children.end())
					return false;
		}
		return true;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
	static const bool registered = [] {
		fuzz::InstallQuietLog();
		RegisterBehaviorNodes();
		return true;
	}();
	(void)registered;
	pugi::xml_document document;
	if (!document.load_buffer(data, size))
		return 0;
	const pugi::xml_node element = document.first_child();
	if (!element)
		return 0;
	BehaviorDefinition record;
	record.name = InternString("fuzz_behavior");
	try
	{
		record.Parse(element);
	}
	catch (const std::exception&)
	{
		return 0;
	}
	for (const BehaviorProgram& program : record.programSet.programs)
		if (!ProgramHolds(program))
			__builtin_trap();
	return 0;
}
