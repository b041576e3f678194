#include "Game/Core/GameWorld.h"

#include "Common/System/SystemComponents.h"
#include "Game/Medializers/WorldParticleHandler.h"

namespace vek
{
	GameWorld::GameWorld(SystemComponents& systemComponents, EnvironmentFader& environmentFader)
		: systemComponents(systemComponents), assetHandler(systemComponents.assetHandler),
		  environmentFader(environmentFader)
	{
		levelState.particles = std::make_unique<WorldParticleHandler>(assetHandler);
	}

	// The members go in reverse order of declaration: the checkpoint, the
	// menus' members, the HUD's, the persistent state, the level state with
	// its particle handler, storeEvent. Shared members that were never set
	// are empty and release nothing.
	GameWorld::~GameWorld() = default;
}
