#pragma once

namespace vek
{
	// Gives the registry the read and execute functions of the eighteen ghost
	// kinds (ids 46 to 63), which drive and query the ghost simulation. Their
	// warnings come from this library's BehaviorGameGhost.cpp. Needs
	// RegisterBehaviorNodeKinds first.
	void RegisterBehaviorGameGhostNodes();
}
