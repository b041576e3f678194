#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/TeleportComponentDefinition.h"

namespace vek
{
	class PhysicsComponent;
	class VisualEffectComponent;

	// An entity that vanishes and reappears on a tile near the player. The
	// movement simulator carries the teleport out; behaviour trees and boss
	// fights start it.
	//
	// Snapshot data: 19 bytes, elapsed and cooldownLeft as raw floats, the
	// target tile as two raw 32-bit integers and the three flags as bool
	// bytes; short data or a bool byte other than 0 and 1 throws
	// InputArchive::CorruptData.
	class TeleportComponent : public EntityComponent<TeleportComponent, TeleportComponentDefinition>
	{
	public:
		// The same entity's components, which the type depends on.
		VisualEffectComponent* visualEffect = nullptr;
		PhysicsComponent* physics = nullptr;

		// Seconds since the running teleport began, up to "FadeInDelay".
		float elapsed = 0.0f;
		// Seconds before the next random teleport may begin.
		float cooldownLeft = 0.0f;
		// Column and row of the tile teleported to.
		iVector2 targetTile;
		bool teleporting = false;
		// Set by the attack simulation; a teleport's start clears it.
		bool firedAlongAxis = false;
		// Set while a boss fight forbids random teleports.
		bool disabled = false;
		// The last search found no tile and said so: a tree that tries again
		// every few frames (while the entity's own shot keeps the tiles in
		// its line of fire) says it once, until a teleport starts. Not saved.
		bool refusalLogged = false;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
