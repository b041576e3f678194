#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <unordered_set>
#include <vector>

namespace vek
{
	class CrusherComponent;
	class GameWorld;
	class PhysicsComponent;
	class SimulatorCollection;
	struct UpdateContext;

	// Moves the crushers: pistons that anticipate, stomp out along their axis,
	// hold and shove what they touched, retract and rest, on a timer or when
	// something that triggers crushers comes near; and poses their "base" and
	// "piston" bones after physics. Main thread only.
	class CrusherSimulator
	{
	public:
		enum class Stage
		{
			Anticipating,
			Stomping,
			Holding,
			Retracting,
			Retracted,
		};

		// Hears every new crusher component.
		CrusherSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~CrusherSimulator() = default;
		CrusherSimulator(const CrusherSimulator&) = delete;
		CrusherSimulator& operator=(const CrusherSimulator&) = delete;

		virtual void Update(const UpdateContext& time);
		// The pose, once the bodies have moved.
		virtual void UpdateFrame();

		// Takes the rest position and the face offset, and files the whole
		// stroke with the cell system.
		void OnCrusherAdded(CrusherComponent& crusher);
		// The piston broke through a tile: it stops where it is, once a stroke.
		void OnStomp(CrusherComponent& crusher);
		// How far out the piston stands, world units along its axis.
		static float Extension(const CrusherComponent& crusher);
		// The stage the cycle clock and the extension give.
		static Stage StageOf(const CrusherComponent& crusher, float extension);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		void Act(CrusherComponent& crusher, Stage stage, float& extension, float dt);
		void Rest(CrusherComponent& crusher, Stage stage);
		void Shove(CrusherComponent& crusher, float dt);
		void Advance(CrusherComponent& crusher, Stage stage, float dt);
		void NewCycle(CrusherComponent& crusher);
		bool ProximityTriggered(CrusherComponent& crusher, float reach);
		void ResetAttack(CrusherComponent& crusher);

		std::vector<PhysicsComponent*> scratch_;
		// Crushers already reported for a period that cannot cycle.
		std::unordered_set<uint32_t> warnedPeriods_;
		std::vector<EventConnection> connections_;
	};
}
