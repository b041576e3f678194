#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <vector>

namespace vek
{
	class Entity;
	class GameWorld;
	class GhostComponent;
	class PossessComponent;
	class Random;
	class SimulatorCollection;
	struct UpdateContext;

	// Runs the ghosts: each possessable object gets a ghost of its own when its
	// component is added; the ghost wanders around a roam centre on its
	// object, flies into the object when its behaviour tree starts a
	// possession, stays for the object's possession time and is then reset.
	// The ghost node kinds steer it through the calls below. Built with the
	// collection and the world, which it keeps; the calls that the collection,
	// the alarm and the nodes make are virtual so that tests can put recording
	// stand-ins in its place. Main thread only.
	//
	// Its random draws (headings, turns, the teleport's scatter) come from the
	// program-wide generator, or before the system has made one, from one of
	// its own.
	class GhostSimulator
	{
	public:
		// PossessState values.
		static constexpr int32_t Inactive = 0;
		static constexpr int32_t InProgress = 1;
		static constexpr int32_t Active = 2;

		// The entity type spawned as the ghost of every possessable object.
		static const mapped_const_string_ref& GhostType();

		// Hears the ghosts come and the possessable objects come and go.
		GhostSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~GhostSimulator() = default;
		GhostSimulator(const GhostSimulator&) = delete;
		GhostSimulator& operator=(const GhostSimulator&) = delete;

		// Every ghost in query order: velocity samples, roam centre and its
		// bounds, turning, speed, possession and movement.
		virtual void Update(const UpdateContext& time);

		// Steers towards the point for that many seconds.
		void SetDirectionBias(const fpVector2& point, GhostComponent& ghost, float time);
		// No move target; the animation hears "idle".
		void ClearMoveTarget(GhostComponent& ghost);
		// Starts (or stops) the possession of the ghost's object. False when
		// the object is gone; a start also while the alarm time runs, the
		// cooldown runs or a possession is under way; a stop when none is.
		virtual bool SetPossessing(GhostComponent& ghost, bool start, bool quick);
		// Ends any possession and puts the ghost back at its roam centre with
		// a new heading and its factors at 1.
		virtual void ResetGhost(GhostComponent& ghost);
		// Kills the object's ghost; the object is released and never gets
		// another.
		void KillGhost(PossessComponent& possess);
		// Moves the ghost to where its target is heading; its picture starts
		// from where it was.
		void TeleportGhost(GhostComponent& ghost);
		// Ahead of the target along its recent velocities, short of the first
		// solid tile on the way; the ghost's own position without a target.
		fpVector2 PredictTeleportPosition(GhostComponent& ghost);
		// The object's centre plus its definition's "Offset", turned with the
		// object's facing.
		fpVector2 GetPossessPoint(const PossessComponent& possess) const;

		void OnGhostAdded(GhostComponent& ghost);
		void OnPossessAdded(PossessComponent& possess);
		void OnPossessRemoved(PossessComponent& possess);

		SimulatorCollection& collection;
		GameWorld& world;

	protected:
		// For stand-ins that only record: the objects and ghosts that come
		// and go are no longer heard.
		void StopListening() { connections_.clear(); }

	private:
		// Where a possession in progress draws the ghost, and how hard.
		struct Pull
		{
			fpVector2 direction{0.0f, 0.0f};
			float weight = 0.0f;
			float speed = 0.0f;
		};

		void UpdateGhost(GhostComponent& ghost, float dt);
		void UpdateTurn(GhostComponent& ghost, float dt);
		// The pull of a possession in progress, its start when the object is
		// in reach, the cooldown; true while an active possession holds the
		// ghost inside its object.
		bool UpdatePossession(GhostComponent& ghost, PossessComponent* possess, const fpVector2& centre, float dt,
			Pull& pull);
		void Move(GhostComponent& ghost, const fpVector2& centre, const Pull& pull);
		void UpdateRoamCentre(GhostComponent& ghost);
		Entity* FindEntity(EntityId id);
		// The entity in target slot 0 of the ghost's behaviour.
		Entity* FindTarget(const GhostComponent& ghost);
		void RaiseEvents(EntityId entity, uint32_t events);

		std::vector<EventConnection> connections_;
	};

	// The generator the ghosts draw from (see GhostSimulator).
	Random& GhostRandom();
}
