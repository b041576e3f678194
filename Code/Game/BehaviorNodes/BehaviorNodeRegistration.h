#pragma once

namespace vek
{
	// Fills the behaviour node-kind registry with every kind and the
	// functions of the kinds built so far. The game's start-up calls it before
	// any behaviour definition loads, as do tests that run trees; a second
	// call does nothing.
	void RegisterBehaviorNodes();
}
