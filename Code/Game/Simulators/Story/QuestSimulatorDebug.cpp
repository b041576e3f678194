/*
 * Opens the quest cheat menu when the "quests" debug switch is set, handing it the stored quest
 * state and this simulator.
 */
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/DebugSwitchRegistry.h"
#include "Game/Core/GameWorld.h"
#include "Game/Simulators/Debug/DebugSimulator.h"
#include "Game/Simulators/Debug/QuestDebugMenu.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/QuestSimulator.h"
#include "Game/State/Persistent.h"

#include <memory>

namespace vek
{
	void QuestSimulator::ProcessDebugSwitches()
	{
		static const DebugSwitchKey questsKey(DebugSwitchKey::OneShot, "quests", "game cheats");
		if (DebugToolsBuilt() && !questsRegistration_)
			questsRegistration_ = std::make_shared<DebugSwitchRegistration>(questsKey, debugSwitches.quests);
		if (debugSwitches.quests == 0)
			return;
		// The switch is reset before the state check, so a request made without persistent state
		// is dropped and does not open the menu later.
		debugSwitches.quests = 0;
		if (!world.persistent)
			return;
		DebugSimulator& debug = collection.GetDebugSimulator();
		debug.SetMenu(std::make_unique<QuestDebugMenu>(debug.GetMenuComponents(), world.persistent->questState, *this));
	}
}
