#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/DoorComponentDefinition.h"

#include <string>

namespace vek
{
	class PropertyMap;

	// A door placed in a level: where it leads is a property of each placed
	// door, read from its placement's properties. The walk out of it when the
	// player arrives through it uses exitDistance and the definition's
	// "ExitWalkTime". Its snapshot data comes with the door's own code.
	class DoorComponent : public EntityComponent<DoorComponent, DoorComponentDefinition>
	{
	public:
		// May be empty: a door that leads nowhere.
		std::string destinationLevel;
		std::string destinationEntity;
		bool notInGraph = false;
		std::string onEnterCue;
		std::string requiredQuest;
		std::string requiredUpgrade;
		// How far in front of the door the arriving player stands, along the
		// door's direction; its sign says which way the player walks out.
		float exitDistance = 0.0f;
		bool ladder = false;
		bool hellEntrance = false;

		// "DestinationLevel", "DestinationEntity", "NotInGraph", "OnEnterCue",
		// "RequiredQuest", "RequiredUpgrade", "ExitDistance", "Ladder" and
		// "HellEntrance"; an absent one keeps its value.
		void ApplyProperties(const PropertyMap& properties) override;
	};
}
