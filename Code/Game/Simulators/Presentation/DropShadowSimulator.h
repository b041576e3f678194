#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class DropShadowComponent;
	class GameWorld;
	class PhysicalObject;
	class SimulatorCollection;

	// Places the drop shadows of the entities updated this step: on the
	// ground centred under the entity, in the air projected onto the ground
	// straight below and shrunk and faded with the height, narrowed at walls
	// and ledges, and marks whether a ledge lies ahead of the entity or behind
	// it (which the movement turns into animation inputs). Main thread only.
	class DropShadowSimulator
	{
	public:
		// What the probes may stand on: block, tile map, world bounds,
		// automaton, golem and static solids; the second adds ladders.
		static constexpr uint32_t HardGroundMask = 0x1C032;
		static constexpr uint32_t HardGroundOrLadderMask = 0x1D032;

		// Hears every new drop-shadow component.
		DropShadowSimulator(SimulatorCollection& collection, GameWorld& world);
		virtual ~DropShadowSimulator() = default;
		DropShadowSimulator(const DropShadowSimulator&) = delete;
		DropShadowSimulator& operator=(const DropShadowSimulator&) = delete;

		virtual void Update();
		// Looks the shadow's picture up among the loaded textures.
		void OnComponentAdded(DropShadowComponent& component);
		// Places one shadow; Update runs it for each component in list order.
		void Place(DropShadowComponent& component);

		// One probe through the level's physics: true with the distance to the
		// first body of the mask within maxDistance, the ignored object never
		// counting; false with maxDistance. Virtual so that tests can lay the
		// ground out by hand; false without a physics world.
		virtual bool SweepPoint(const fpVector2& start, const fpVector2& direction, float maxDistance, uint32_t mask,
			const PhysicalObject* ignore, float& outDistance);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		std::vector<EventConnection> connections_;
	};
}
