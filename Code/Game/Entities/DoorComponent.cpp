#include "Game/Entities/DoorComponent.h"

#include "Common/Shared/Data/PropertyMap.h"

namespace vek
{
	void DoorComponent::ApplyProperties(const PropertyMap& properties)
	{
		destinationLevel = properties.GetString("DestinationLevel", destinationLevel);
		destinationEntity = properties.GetString("DestinationEntity", destinationEntity);
		notInGraph = properties.GetBool("NotInGraph", notInGraph);
		onEnterCue = properties.GetString("OnEnterCue", onEnterCue);
		requiredQuest = properties.GetString("RequiredQuest", requiredQuest);
		requiredUpgrade = properties.GetString("RequiredUpgrade", requiredUpgrade);
		exitDistance = properties.GetFloat("ExitDistance", exitDistance);
		ladder = properties.GetBool("Ladder", ladder);
		hellEntrance = properties.GetBool("HellEntrance", hellEntrance);
	}
}
