#pragma once

#include "Common/Shared/StringPool.h"
#include "Game/Entities/BossScript.h"

namespace vek
{
	class AttackComponent;
	class EntitySystem;

	// What the boss simulator's files share.
	namespace BossParts
	{
		// The player dies below this health.
		inline constexpr float DeathHealth = 0.00001f;

		// The names the fights use, interned once.
		struct Names
		{
			mapped_const_string_ref touch = InternString("touch");
			mapped_const_string_ref ranged = InternString("ranged");
			mapped_const_string_ref rangedQuick = InternString("ranged_quick");
			mapped_const_string_ref moveLeft = InternString("move_left");
			mapped_const_string_ref moveRight = InternString("move_right");
			mapped_const_string_ref vulnerable = InternString("vulnerable");
			mapped_const_string_ref inAir = InternString("in_air");
			mapped_const_string_ref isMoving = InternString("is_moving");
			mapped_const_string_ref isDisabled = InternString("is_disabled");
			mapped_const_string_ref airForward = InternString("air_forward");
			mapped_const_string_ref airUp = InternString("air_up");
			mapped_const_string_ref airDown = InternString("air_down");
			mapped_const_string_ref rushForward = InternString("rush_forward");
			mapped_const_string_ref rushUp = InternString("rush_up");
			mapped_const_string_ref rushDown = InternString("rush_down");
			// What a boss's scattered orbs are made of.
			mapped_const_string_ref orbAll = InternString("orb_all");
			// The markers a boss teleports to at its fight's end, tried in
			// this order.
			mapped_const_string_ref safeSpots[3] = {
				InternString("safespot_1"), InternString("safespot_2"), InternString("safespot_3")};
		};
		const Names& GetNames();

		// The current phase, or an empty one once the fight is over (or for
		// an index that a bad save left out of range). Reading a phase builds
		// the boss's phases (BossPhases), so these take the script to change.
		const BossScriptPhase& CurrentPhase(BossScript& script);
		bool FightRuns(const BossScript& script);
		int32_t StepCount(BossScript& script);

		// Sets the disabled flag of the weapon when the component has it,
		// making the weapon's state when it has none yet.
		void SetWeaponDisabled(AttackComponent* attack, const mapped_const_string_ref& weapon, bool disabled);
	}
}
