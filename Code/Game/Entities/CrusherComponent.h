#pragma once

#include "Common/Containers/HashSetRH.h"
#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/CrusherComponentDefinition.h"

namespace vek
{
	class AnimationComponent;
	class PhysicsComponent;
	class PropertyMap;
	class RigidCharacterComponent;

	// A piston that anticipates, stomps out along its stomp direction, holds,
	// retracts and rests, either on a fixed cycle (with a per-instance phase)
	// or once each time a target comes near. The crusher simulation advances
	// it, the collision handling reports what the piston meets, and the rigid
	// character pass poses its "base" and "piston" bones.
	//
	// Snapshot data, the same at every save level and without a version of
	// its own, 51 bytes: basePosition and faceOffset as 8 raw bytes each,
	// cycleTime, strokeLength, stompSpeed, retractSpeed, proximityTimer,
	// totalTime, holdStartTime and retractEndTime as 4 raw bytes each, then
	// targetNear, triggered and forceUpdate as bool bytes. A load leaves
	// stomped and touchedEntities as they were. Short data or a bool byte
	// above 1 throws InputArchive::CorruptData.
	class CrusherComponent : public EntityComponent<CrusherComponent, CrusherComponentDefinition>
	{
	public:
		// The same entity's components, which the type depends on.
		PhysicsComponent* physics = nullptr;
		RigidCharacterComponent* rigidCharacter = nullptr;
		AnimationComponent* animation = nullptr;

		// The piston hit something in this cycle; its effect and quake have
		// been started. Cleared when a cycle ends.
		bool stomped = false;
		// The entity's position at rest; (0, 0) until the simulation takes it
		// when the component arrives.
		fpVector2 basePosition{0.0f, 0.0f};
		// From basePosition to the centre of the leading face.
		fpVector2 faceOffset{0.0f, 0.0f};
		// The cycle clock, seconds.
		float cycleTime = 0.0f;
		// How far the piston travels out, world units (two tiles unless a
		// level says otherwise).
		float strokeLength = 240.0f;
		// World units per second out and back. A crusher made at run time keeps
		// 0 until a snapshot sets them: only a level's placement reads them.
		float stompSpeed = 0.0f;
		float retractSpeed = 0.0f;
		// Cycle length of a timer-driven crusher, seconds. 0 is kept as given:
		// the simulation must not wrap a cycle of 0 or less.
		float totalTime = 0.0f;
		// Time gathered towards the next proximity check.
		float proximityTimer = 0.0f;
		// cycleTime at which the piston reached full extension, and at which
		// it was back at rest; 0 means not yet in this cycle.
		float holdStartTime = 0.0f;
		float retractEndTime = 0.0f;
		// Results of the last proximity checks.
		bool targetNear = false;
		bool triggered = false;
		// Keeps the crusher in the world's always-update list.
		bool forceUpdate = false;
		// Ids touched by the moving piston in the current stroke, each once.
		HashSetRH<EntityId> touchedEntities;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);
		// "TotalTime" (negative or missing: the definition's), then "Phase" as
		// a fraction of that cycle (timer crushers only), "Tiles" (2),
		// "ForceUpdate" (false when missing), "OverrideStompSpeed" and
		// "OverrideRetractSpeed" (negative or missing: the definition's).
		void ApplyProperties(const PropertyMap& properties) override;

		// The owner's direction normalised and turned a quarter turn, each
		// coordinate rounded to a whole number (halves away from zero): the
		// default direction (1, 0) stomps along (0, 1). Not normalised again,
		// so a diagonal gives (±1, ±1); a zero direction or no owner gives
		// (0, 0).
		fpVector2 GetStompDirection() const;
		// The moving piston met the entity: it is shoved when the stroke
		// ends. A piston at a standstill touches nothing.
		void AddTouchedEntity(EntityId id);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
