#include "Game/Simulators/InteractableSimulator.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Simulators/EffectSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

namespace vek
{
	void InteractableSimulator::SwitchOffForceGenerator(ForceGeneratorComponent& generator)
	{
		generator.on = false;
		if (generator.owner)
			collection.GetEffectSimulator().SetEffectsActive(*generator.owner, false);
	}
}
