#include "Game/Simulators/PlayerSimulator.h"

namespace vek
{
	// The buddy companion comes with its own code.
	void PlayerSimulator::UpdateBuddy() {}
	void PlayerSimulator::OnConversationChanged() {}
}
