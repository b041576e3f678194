#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/DoorComponentDefinition.h"

#include <cstdint>
#include <string>

namespace vek
{
	class PropertyMap;

	// A door placed in a level: where it leads is a property of each placed
	// door, read from its placement's properties. The walk out of it when the
	// player arrives through it uses exitDistance and the definition's
	// "ExitWalkTime".
	//
	// Snapshot data, the same at every save kind, in the order of the
	// properties: destinationLevel, destinationEntity (pooled strings),
	// notInGraph (bool byte), onEnterCue, requiredQuest, requiredUpgrade
	// (pooled strings), exitDistance (4 raw bytes), ladder and hellEntrance
	// (bool bytes); 12 bytes for a door without properties. A name holding a
	// NUL ("String containing null"), another bad name, a bool byte above 1
	// or data ending early throws InputArchive::CorruptData.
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

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
