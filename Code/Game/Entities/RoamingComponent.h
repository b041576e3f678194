#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/RoamingComponentDefinition.h"

namespace vek
{
	class MovementComponent;
	class PhysicsComponent;
	class PropertyMap;

	// A walking actor that wanders back and forth around a horizontal origin,
	// pausing between walks. The movement simulator drives it through the
	// walk-to order of the actor's MovementComponent.
	//
	// Snapshot data: 9 bytes, origin and timer as raw floats and the switch as
	// a bool byte; short data or a bool byte other than 0 and 1 throws
	// InputArchive::CorruptData.
	class RoamingComponent : public EntityComponent<RoamingComponent, RoamingComponentDefinition>
	{
	public:
		// The same entity's components, which the type depends on.
		MovementComponent* movement = nullptr;
		PhysicsComponent* physics = nullptr;

		// The centre of the roamed range, world x; 0 means not set yet (the
		// simulator takes the entity's x when the component arrives).
		float roamOrigin = 0.0f;
		// Seconds until the next walk is chosen.
		float roamTimer = 0.0f;
		// The conversation simulation switches it off for the characters it
		// places.
		bool enableRoaming = true;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);
		// "EnableRoaming"; absent keeps the value.
		void ApplyProperties(const PropertyMap& properties) override;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
