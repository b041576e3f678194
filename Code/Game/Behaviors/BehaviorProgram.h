#pragma once

#include <string>
#include <vector>

namespace vek
{
	// One compiled behaviour program. So far it carries its name alone: the
	// main program is named after its behaviour, and the tree compiler fills in
	// the node templates.
	struct BehaviorProgram
	{
		std::string name;
	};

	// The programs of one behaviour: program 0 is its main tree, and every
	// handler program that an event node starts follows it. A component bound
	// to the behaviour keeps one state per program, in this order.
	struct BehaviorProgramSet
	{
		std::string name;
		std::vector<BehaviorProgram> programs;
	};
}
