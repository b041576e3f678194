/*
 * Fills a placed door from its level properties and carries the same nine values through a
 * snapshot. A placement changes only what it names, while a load replaces every field. SaveData
 * and LoadData ignore the save kind and the data version, so their two lists have to change
 * together.
 */
#include "Game/Entities/DoorComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void DoorComponent::ApplyProperties(const PropertyMap& properties)
	{
		// Each current value is passed as its own fallback, so a map that holds only
		// "ExitDistance" changes the distance and nothing else.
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

	void DoorComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WritePooledString(destinationLevel);
		out.WritePooledString(destinationEntity);
		out.WriteBool(notInGraph);
		out.WritePooledString(onEnterCue);
		out.WritePooledString(requiredQuest);
		out.WritePooledString(requiredUpgrade);
		out.WriteRaw4(exitDistance);
		out.WriteBool(ladder);
		out.WriteBool(hellEntrance);
	}

	void DoorComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		// Nothing in the data marks which field comes next: a changed order here or in SaveData
		// misreads everything after it.
		in.ReadPooledString(destinationLevel);
		in.ReadPooledString(destinationEntity);
		notInGraph = in.ReadBool();
		in.ReadPooledString(onEnterCue);
		in.ReadPooledString(requiredQuest);
		in.ReadPooledString(requiredUpgrade);
		in.ReadRaw4(exitDistance);
		ladder = in.ReadBool();
		hellEntrance = in.ReadBool();
	}
}
