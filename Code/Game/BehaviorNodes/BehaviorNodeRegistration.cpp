/*
 * Fills the node-kind registry once, even with concurrent callers: the kinds go in first, because
 * the libraries then set functions on entries that must exist.
 */
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"

#include "Game/BehaviorNodes/BehaviorGame.h"
#include "Game/BehaviorNodes/BehaviorGameGhost.h"
#include "Game/BehaviorNodes/BehaviorLeafs.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"

#include <mutex>

namespace vek
{
	void RegisterBehaviorNodes()
	{
		static std::once_flag once;
		std::call_once(once, [] {
			RegisterBehaviorNodeKinds();
			RegisterBehaviorLeafs();
			RegisterBehaviorGameNodes();
			RegisterBehaviorGameGhostNodes();
		});
	}
}
