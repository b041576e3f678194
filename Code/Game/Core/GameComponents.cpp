/*
 * Adds the world and the simulators to the menu services; the game session keeps its null default
 * here.
 */
#include "Game/Core/GameComponents.h"

#include "Game/Definitions/MenuDefinition.h"

namespace vek
{
	GameComponents::GameComponents(const SystemComponents& system, const MenuDefinition& menuDefinition,
		GameWorld& world, SimulatorCollection& simulators)
		: MenuComponents(system, menuDefinition.defaultMenuSounds), world(&world), simulators(&simulators)
	{}

	GameComponents::~GameComponents() = default;
}
