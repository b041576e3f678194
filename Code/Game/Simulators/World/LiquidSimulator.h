#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Containers/HashSetRH.h"
#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class ForegroundLiquidDefinition;
	class GameWorld;
	class LiquidComponent;
	class SimulatorCollection;
	struct UpdateContext;

	// Moves the surfaces of the foreground liquids that level scripts spawn,
	// from one height to another along an easing curve with the body's
	// bottom kept in place, and keeps the surface particle effects of the
	// liquids near the camera. A liquid region drawn as a liquid gets a random
	// texture phase when added. Main thread only.
	//
	// The calls are virtual so that tests can put recording stand-ins in its
	// place.
	class LiquidSimulator
	{
	public:
		// One moving foreground liquid. Its entity going away only makes it
		// inert; it is never erased.
		struct ForegroundLiquidState
		{
			const ForegroundLiquidDefinition* definition = nullptr;
			// World y where the current move began and where it ends.
			float startLevel = 0.0f;
			float targetLevel = 0.0f;
			// Spawned across the whole level: only moved, never resized.
			bool fullLevel = false;
			// World units per second.
			float speed = 0.0f;
			// An easing kind; 12 or more holds the start level to the end.
			int32_t easing = 0;
			float elapsed = 0.0f;
			float duration = 0.0f;
		};

		// Hears every new liquid component.
		LiquidSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~LiquidSimulator() = default;
		LiquidSimulator(const LiquidSimulator&) = delete;
		LiquidSimulator& operator=(const LiquidSimulator&) = delete;

		virtual void Update(const UpdateContext& time);

		// A foreground liquid over the whole level from the position (from
		// the view's left edge when its surface faces up), excluded from
		// snapshots; 0 for an unknown name or when nothing was spawned.
		EntityId SpawnForegroundLiquid(mapped_const_string_ref name, const fpVector2& position);
		// The same over the rectangle as given, kept in snapshots.
		EntityId SpawnForegroundLiquidInRect(mapped_const_string_ref name, const fpRect& rectangle);
		// A move to the bottom of the body, or to the target's y, at the
		// speed (0: at the next update). A target below the bottom of a body
		// spawned in a rectangle ends the move at the bottom: the body has no
		// height left to give. Nothing for an id without a state or a liquid
		// that is gone.
		void DrainForegroundLiquid(EntityId id, int32_t easing, float speed);
		void MoveForegroundLiquidTo(EntityId id, const fpVector2& target, int32_t easing, float speed);
		// True for an id without a state too, and for a liquid gone before
		// its move ended: nothing is left to wait for.
		bool IsForegroundLiquidDone(EntityId id) const;
		bool IsAnyForegroundLiquidMoving() const;
		// Some foreground liquid that still exists and was given a move has
		// its surface more than half a unit off where the move ends: it is
		// rising or draining.
		virtual bool IsAnyLiquidFlowing() const;
		// The world y of the highest surface over the foreground liquids that
		// still exist; FLT_MAX without one.
		float GetHighestSurfaceY() const;
		// The same over every liquid entity of the level, foreground or not.
		float GetTopSurface() const;

		void OnLiquidAdded(LiquidComponent& liquid);

		// The state of a foreground liquid; null for none.
		const ForegroundLiquidState* FindForegroundLiquid(EntityId id) const;

		SimulatorCollection& collection;
		GameWorld& world;
		// The camera rectangle at the end of the last update.
		fpRect previousCamera{};

	private:
		// The move of the state runs and its liquid still exists.
		bool IsMoving(EntityId id, const ForegroundLiquidState& state) const;
		EntityId Spawn(mapped_const_string_ref name, const fpRect& area, bool fullLevel);
		void StartMove(EntityId id, int32_t easing, float speed, const float* target);
		void MoveSurface(EntityId id, ForegroundLiquidState& state, float step);
		void EnsureSurfaceEffects(LiquidComponent& liquid);

		HashMapRH<EntityId, ForegroundLiquidState> foregroundLiquids_{1.0f, 11};
		HashSetRH<EntityId> seenLiquids_{1.0f, 11};
		// This update's liquids while they are gathered; kept so that its
		// buckets are not allocated again every update.
		HashSetRH<EntityId> currentLiquids_{1.0f, 11};
		std::vector<EventConnection> connections_;
	};
}
