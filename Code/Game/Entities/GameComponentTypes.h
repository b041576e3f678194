#pragma once

namespace vek
{
	// Registers every component type of the program, the framework's entity
	// record at its row, in the order that numbers them. Called once, before
	// ECComponentType::FinalizeRegistration.
	void RegisterGameComponentTypes();
}
