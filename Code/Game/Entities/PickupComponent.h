#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/PickupComponentDefinition.h"

namespace vek
{
	class PhysicsComponent;
	class PropertyMap;

	// A pickup orb or placed pickup: its flight timers, the editor pickup it
	// was placed as and the bobbing time; the pickup simulation runs them.
	// Bind starts the four timers from the definition, also when the
	// component is added again under its id.
	//
	// Snapshot data, 22 bytes or more: scatter time, orbit time, time until
	// pull and random turn (4 raw bytes each), the editor pickup as a pooled
	// string, extra orb as a bool byte, bob time (4 raw bytes). The
	// acceleration time is not in it and keeps its value over a load. A bad
	// name, a bool byte above 1 or data ending early throws
	// InputArchive::CorruptData.
	class PickupComponent : public EntityComponent<PickupComponent, PickupComponentDefinition>
	{
	public:
		// The same entity's physics component, which the type depends on.
		PhysicsComponent* physics = nullptr;
		// While above 0 the pickup scatters and the random turn is drawn anew.
		float scatterTime = 0.0f;
		// Time the pickup still circles.
		float orbitTime = 0.0f;
		// Counts down; below 0 the pickup is pulled towards the player.
		float timeUntilPull = 0.0f;
		// Turn factor drawn at random while the pickup scatters.
		float randomTurn = 0.0f;
		// The editor pickup named by the placement's "EditorPickup" property;
		// empty for one spawned at run time, which is never an editor pickup.
		mapped_const_string_ref editorPickup;
		// One of a broken tile's drop but its first; it does not count
		// towards the pickups a level needs to be done.
		bool extraOrb = false;
		// Time the bobbing of an editor pickup has run.
		float bobTime = 0.0f;
		// Time the pull still accelerates; from the definition, never saved.
		float accelerationTime = 0.0f;

		// The pointers, then the four timers from the definition.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);
		// "EditorPickup"; when absent the name stays.
		void ApplyProperties(const PropertyMap& properties) override;

		// Any of the definition's eight heal and refill amounts is not 0:
		// such a pickup flies as an orb. False without a definition.
		bool HasRefill() const;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
