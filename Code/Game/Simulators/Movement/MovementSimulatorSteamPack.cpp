// The player's steam pack: thrust while its button is held, paid for with
// water and diesel once the use passes the cost delay; the hover of the
// feather fall when the fuel runs out; and the scripted feather fall of a
// "SteamPack" sequence.

#include "Game/Core/GameWorld.h"
#include "Game/Definitions/PlayerMovementComponentDefinition.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"

#include "Common/EntitySystem/Entity.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// The name is interned on the first call and kept in a static, so the returned reference
		// stays valid.
		const mapped_const_string_ref& JetpackLoop()
		{
			static const mapped_const_string_ref name = InternString("jetpack");
			return name;
		}

		const mapped_const_string_ref& FeatherFallLoop()
		{
			static const mapped_const_string_ref name = InternString("jetpack_featherfall");
			return name;
		}
	}

	// Start, fuelled thrust, hover without fuel and scripted feather fall are tried in this order.
	// A thrust overwrites the vertical acceleration, so a later one wins over an earlier one. The
	// player, its definition, the physics and the entity in work must be set.
	void MovementSimulator::UpdateSteamPack(Work& work)
	{
		PlayerMovementComponent& player = *work.player;
		const PlayerMovementComponentDefinition& tuning = *player.definition;
		// Both are cleared for this step; ApplySteamPackThrust sets them again if any branch
		// thrusts.
		player.steampackThrusting = false;
		work.acceleration.y = 0.0f;
		Persistent* state = world.persistent.get();
		// Without persistent state no upgrade counts as owned, so the pack cannot start.
		const auto owns = [&](const mapped_const_string_ref& name) { return state && state->upgrades.HasUpgrade(name); };
		PlayerSimulator& playerSimulator = collection.GetPlayerSimulator();
		AudioSimulator& audio = collection.GetAudioSimulator();
		const EntityId id = work.entity->id;

		// A hook in flight, a hook jump or a liquid keep the pack from
		// starting; they do not stop one that runs.
		if (player.steampackInput && !player.steampackActive && !IsHookAlive(player) && player.hookJumpTime <= 0.0f &&
			work.physics->liquid == 0 && owns(PlayerNames::SteamPack()))
		{
			work.movement->EndJump();
			player.steampackStarted = true;
			player.steampackActive = true;
			// With no diesel left the flag stays set, so pressing again does not repeat the
			// overheat effect and the notice.
			if (state && state->steam > 0.0f)
				player.steampackOverheated = false;
			player.steampackSmokeTimer = 0.0f;
			player.steampackRefillTimer = 0.0f;
			player.steampackGaugeFade = 0.0f;
		}

		bool restCheck = false;
		// Only this stops a running pack in the air. It also opens the rest check below, which
		// needs ground or a wall.
		if (!player.steampackInput || player.ladder != 0)
		{
			player.steampackActive = false;
			restCheck = true;
		}
		else if (player.steampackActive && state)
		{
			player.steampackTime += work.dt;
			// The cost of this one step: a use of 10 with a step of 0.02 asks for 0.2. Water is
			// tested first, so when both are short only the water notice appears.
			const float water = tuning.steamPackWaterUse * work.dt;
			const float diesel = tuning.steamPackDieselUse * work.dt * playerSimulator.dieselFactor;
			bool fuelOut = true;
			if (water > state->water)
				playerSimulator.ShowNeedWater();
			else if (diesel > state->steam)
			{
				if (!player.steampackOverheated)
				{
					player.steampackOverheated = true;
					if (!tuning.steamPackOverheatEffect.empty())
						collection.GetBirthSimulator().SpawnEntity(tuning.steamPackOverheatEffect,
							fpVector2{work.position.x + work.bounds.x + work.bounds.width * 0.5f,
								work.position.y + work.bounds.y + work.bounds.height * 0.5f},
							fpVector2{1.0f, 0.0f});
					playerSimulator.ShowNeedDiesel();
					playerSimulator.UseDiesel(diesel);
				}
			}
			else
			{
				fuelOut = false;
				// A boost value below 1 counts as 1. The lift and the sideways push are scaled by
				// it, the counter thrust is not.
				const float boost = std::max(1.0f, state->upgrades.GetTierValues(PlayerNames::SteamPackBoost()).value);
				ApplySteamPackThrust(work.dt, player, work.acceleration, work.velocity,
					tuning.steamPackAcceleration * boost, 0.0f, tuning.steamPackAccelerationCounter,
					tuning.steamPackAccelerationX * boost);
				audio.PlayLoop(id, JetpackLoop(), 1.0f, 1.0f);
				// Thrust is free until the use passes the delay. The time is then set back to the
				// delay so that each further step passes it again and pays: with a delay of 0.5
				// and steps of 0.02, 0.52 pays and returns to 0.5.
				if (player.steampackTime > tuning.steamPackCostDelay)
				{
					player.steampackTime = tuning.steamPackCostDelay;
					playerSimulator.UseWater(water);
					playerSimulator.UseDiesel(diesel);
				}
			}
			if (fuelOut)
			{
				if (owns(PlayerNames::SteamPackFeatherFall()))
				{
					ApplySteamPackThrust(work.dt, player, work.acceleration, work.velocity,
						tuning.steamPackAccelerationHover, tuning.steamPackAccelerationHoverCounterThreshold,
						tuning.steamPackAccelerationHoverCounter, tuning.steamPackAccelerationHoverX);
					// The hover uses up whatever diesel is left, since it was too little for a
					// fuelled step.
					playerSimulator.UseDiesel(state->steam);
					audio.PlayLoop(id, FeatherFallLoop(), 1.0f, 1.0f);
				}
				restCheck = true;
			}
		}

		// Landing or touching a wall ends the flight only once the fuel ran
		// out or the button was let go; a fuelled thrust carries on.
		if (restCheck && (work.movement->onGround || player.wallSide != 0))
		{
			player.steampackActive = false;
			// Rest earns the free time back at the rate it was spent, down to 0; the cap above
			// limits how much there is to recover.
			player.steampackTime = std::max(0.0f, player.steampackTime - work.dt);
		}

		player.featherFalling = false;
		// Runs last and spends no fuel, so its lift replaces that of the pack. Its side thrust of
		// 0 leaves the horizontal acceleration unchanged.
		if (player.featherFallRequest && (player.featherFallWithoutUpgrade || owns(PlayerNames::SteamPack())))
		{
			ApplySteamPackThrust(work.dt, player, work.acceleration, work.velocity, player.featherFallAcceleration,
				0.0f, player.featherFallCounterAcceleration, 0.0f);
			audio.PlayLoop(id, FeatherFallLoop(), 1.0f, 1.0f);
			player.featherFalling = true;
			player.steampackRefillTimer = 0.0f;
			player.steampackGaugeFade = 0.0f;
		}
	}
}
