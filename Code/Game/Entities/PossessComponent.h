#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/PossessComponentDefinition.h"

namespace vek
{
	class PropertyMap;

	// An object a ghost can possess. The ghost simulator spawns its ghost when
	// it is added and links the two.
	//
	// Snapshot data, the same at every save level and without a version of its
	// own: ghostReleased and permanentAlarm as bool bytes, ghost as a varint,
	// roamAreaOffset as 8 raw bytes and roamAreaScale as 4 (15 bytes while the
	// ghost's id is below 128). Short data, a bool byte above 1 or an overlong
	// varint throws InputArchive::CorruptData.
	class PossessComponent : public EntityComponent<PossessComponent, PossessComponentDefinition>
	{
	public:
		// The ghost spawned for this object; 0 for none.
		EntityId ghost = 0;
		// The ghost was removed for good; no new one is spawned. Whoever sets
		// it also sets ghost to 0.
		bool ghostReleased = false;
		// An alarm its behaviour raises is held until it is ended.
		bool permanentAlarm = false;
		// From the object's bounds centre to its ghost's roam centre (and
		// spawn point), world units.
		fpVector2 roamAreaOffset{0.0f, 0.0f};
		// The ghost's roam scale while it belongs to this object.
		float roamAreaScale = 1.0f;

		// "RoamAreaOffset", "RoamAreaScale", then "PermanentAlarm" (a missing
		// one sets false).
		void ApplyProperties(const PropertyMap& properties) override;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
