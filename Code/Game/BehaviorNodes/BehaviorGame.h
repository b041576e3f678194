#pragma once

#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <string_view>

namespace vek
{
	// The target slot a "Target" text names: 0 for "enemy", 1 for "none",
	// the default for anything else (compared exactly). Slot 0 holds the
	// entity's enemy; nothing fills slot 1, so a node asking for it means "no
	// target".
	uint8_t ParseTargetSlot(std::string_view text, uint8_t defaultSlot);

	// Where, seen from the entity, a target may stand.
	enum BehaviorDirectionFilter : uint8_t
	{
		DirectionForward = 0,
		DirectionFront = 1,
		DirectionBackward = 4,
		DirectionBack = 5,
		DirectionAny = 6,
	};

	// "forward", "front", "backward", "back" or "any"; any other text (the
	// empty one too) logs WARNING "Invalid direction "<text>" in behavior
	// node." and gives DirectionAny.
	uint8_t ParseDirectionFilter(std::string_view text);

	// Whether a target centred at target passes the filter for an entity
	// centred at centre facing along facingX: the facing side (or, for the
	// backward filters, the other side) with 0 counting for both, and for
	// forward and back within 60 units vertically. A facing x of 0 sees
	// both sides.
	bool TestDirectionFilter(uint8_t filter, const fpVector2& target, const fpVector2& centre, float facingX);

	// Gives the registry the read and execute functions of the game's own
	// leaf kinds that move the entity, sense targets, meet the terrain and
	// drive its picture and the camera. Their reads log from this library's
	// BehaviorGame.cpp. Needs RegisterBehaviorNodeKinds first.
	void RegisterBehaviorGameNodes();
}
