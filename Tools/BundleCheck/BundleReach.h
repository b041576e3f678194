#pragma once

#include "NameUse.h"

#include <ostream>
#include <string>
#include <vector>

namespace vek
{
	// One group of what the program registers and the bundle never uses.
	struct ReachGroup
	{
		std::string title;
		std::vector<std::string> names;
	};

	// From the data alone, over the tables a BundleCheck loaded and the names
	// it gathered: the component types no entity definition carries, the
	// behaviour node kinds no behaviour holds, the game's and the framework's
	// script node kinds no level's script holds, the sequence kinds nothing in
	// the data starts, the sound cues nothing names, and the records of the
	// tables that names point into which no level, outset, patch entity or
	// code name reaches. Each group lists in the program's order.
	std::vector<ReachGroup> FindUnreached(const std::vector<NameUse>& uses);

	// "<title> (<count>):", then one indented line per name, for each group.
	void ReportReach(const std::vector<ReachGroup>& groups, std::ostream& out);
}
