#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	class Entity;
	class GameWorld;
	class SimulatorCollection;
	class WeaponDefinition;

	// What the attack simulator's two source files share.
	namespace attack_detail
	{
		fpRect BoundsOf(const Entity& entity);
		fpVector2 CentreOf(const Entity& entity);
		// The movement's on-ground flag; false without a MovementComponent.
		bool OnGround(const Entity& entity);
		// An empty list counts as one cooldown of 0, so that the combo index
		// and its wrap stay in range.
		float CooldownAt(const WeaponDefinition& weapon, int32_t index);
		int32_t CooldownCount(const WeaponDefinition& weapon);
		// Volume and pitch 1; positional at the point, or without a position.
		void QueueSound(GameWorld& world, const mapped_const_string_ref& cue, const fpVector2* position);
		// Strength 1 at the point.
		void StartQuake(SimulatorCollection& collection, const mapped_const_string_ref& quake, const fpVector2& at);
	}
}
