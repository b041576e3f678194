// The player's upkeep after what other simulators start: letting go of the
// hook, the walk out of a door, the ride through a teleporter, carrying a
// character, the hook rope's ends and the slip effect of a dodged squeeze.

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/RigidCharacter.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/InterpolatedEntityComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/RopeComponent.h"
#include "Game/Sequences/SequenceExitDoor.h"
#include "Game/Sequences/SequenceList.h"
#include "Game/Sequences/SequenceZevivavTeleport.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/SequenceSimulator.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/Simulators/World/EntitySimulator.h"
#include "Game/State/Persistent.h"

#include <cmath>

namespace vek
{
	using namespace PlayerNames;

	namespace
	{
		// Moves the player's longer actions on by one step at a time and matches what is drawn and
		// heard to them. The hook, door and teleport updates look the player up anew on each call
		// and compare the present state with fields kept from earlier steps, or with timers held
		// in the running sequence. Carrying is a pair of calls, StartCarry and StopCarry, with
		// UpdateCarryAnimation choosing the animation in between. The rope update works on
		// interpolated positions instead of step positions, so it takes an interpolation factor
		// rather than a time step.
		const mapped_const_string_ref& HookResetSound()
		{
			// A function-local static is set up on the first call, so the string is interned once
			// and not during program start.
			static const mapped_const_string_ref name = InternString("player_hook_reset");
			return name;
		}
		const mapped_const_string_ref& SlipHorizontal()
		{
			static const mapped_const_string_ref name = InternString("wenla_slip_horizontal");
			return name;
		}
		const mapped_const_string_ref& SlipVertical()
		{
			static const mapped_const_string_ref name = InternString("wenla_slip_vertical");
			return name;
		}

		// The sequence of the type when it is the current one (the first
		// unfinished); a sequence waiting behind another does not run yet.
		template<class T>
		T* CurrentSequence(LevelState& level, const char* typeName)
		{
			// The cast gives null both when no such sequence runs and when the object found under
			// the name is of another class, so callers need only one test.
			return dynamic_cast<T*>(FindRunningSequence(level.activeSequences, typeName));
		}

		// Default-constructed constants stand in while Constants::Current is null. The pointer is
		// read on every call, so a later change of it is picked up.
		const Constants& Tuning()
		{
			static const Constants defaults;
			return Constants::Current ? *Constants::Current : defaults;
		}
	}

	void PlayerSimulator::UpdateHook()
	{
		PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->owner == nullptr || player->playerMovement == nullptr)
			return;
		LevelState& level = world.levelState;
		PlayerMovementComponent& movement = *player->playerMovement;
		// An id of 0 means no hook. An id that is not 0 may still find no entity, so the pointer
		// needs its own test.
		const Entity* hook = movement.hook != 0 ? level.entitySystem.GetComponent<Entity>(movement.hook) : nullptr;
		const ProjectileComponent* projectile = hook ? hook->GetComponentIfPresent<ProjectileComponent>() : nullptr;
		// A hook already on its way back is left alone; only one still going out or holding can be
		// released here.
		if (hook && projectile && !projectile->returning)
		{
			// The order of the tests matters. The button state comes first, a charging hook jump
			// then counts as holding even with the button up, and the side test comes last so that
			// it overrules both. With hookDirection (1, 0), the player's centre at x 10 and the
			// hook at x 8, the dot product is -2 and the hook is let go.
			bool held = false;
			if (player->attack && !player->attack->weapons.empty())
				if (const AttackComponent::WeaponInfo* info = player->attack->FindWeaponInfo(Hook()))
					held = info->held;
			if (movement.hookJumpCharge > 0.0f)
				held = true;
			// A hook that has flown past the player's side cannot pull it on.
			if (Dot(hook->position - BoundsCentre(*player->owner), movement.hookDirection) < 0.0f)
				held = false;
			// Any running sequence lets the hook go, even while the button is held.
			if (HasRunningSequence(level.activeSequences) || !held)
				collection.GetMovementSimulator().ReleaseHook(movement);
		}

		const bool attached = IsHookWeaponActive();
		// The sound plays only on the step where the weapon goes from active to inactive, because
		// hookAttachedLastStep is overwritten right after.
		if (hookAttachedLastStep && !attached)
			PlaySound(HookResetSound(), BoundsCentre(*player->owner));
		hookAttachedLastStep = attached;

		// The hook is looked up again instead of reusing the pointer from above, since ReleaseHook
		// may have run in between. The tool visual is refreshed only when the answer differs from
		// the last step.
		const bool out = movement.hook != 0 && level.entitySystem.GetComponent<ProjectileComponent>(movement.hook);
		if (out != hookOut)
			RefreshToolVisual();
		hookOut = out;
	}

	void PlayerSimulator::UpdateExitDoorSequence(float dt)
	{
		LevelState& level = world.levelState;
		LevelState::ExitDoorRequest& request = level.exitDoorRequest;
		// The request is copied into a new sequence and cleared at once, so that one request
		// starts one sequence and not another on each step.
		if (request.pending)
		{
			SequenceExitDoor& started = collection.GetSequenceSimulator().AddExitDoor();
			started.walkTime = request.walkTime;
			started.walkVelocity = {float(request.directionX), float(request.directionY)};
			request.pending = false;
		}
		// The sequence just added may still wait behind another one. Its walk time does not run
		// down until it is the current one.
		SequenceExitDoor* sequence = CurrentSequence<SequenceExitDoor>(level, "exit_door");
		if (sequence == nullptr)
			return;
		PlayerComponent* player = FindPlayer();
		if (sequence->walkTime > 0.0f)
		{
			// The step that takes the time to zero or below still walks, and the next one
			// finishes. With 0.25 left and steps of 0.1 the time goes 0.15, 0.05, -0.05, and the
			// fourth step sets done. The input is written again on every walking step.
			sequence->walkTime -= dt;
			if (player && player->movement)
				player->movement->moveInput = {int32_t(sequence->walkVelocity.x), int32_t(sequence->walkVelocity.y)};
			return;
		}
		// A player arriving through a floor or ceiling door faces neither way.
		if (player && player->owner && player->owner->direction.x == 0.0f)
			collection.GetEntitySimulator().SetDirection(*player->owner, {1.0f, 0.0f});
		sequence->done = true;
	}

	void PlayerSimulator::UpdateTeleportSequence(float dt)
	{
		LevelState& level = world.levelState;
		SequenceZevivavTeleport* sequence = CurrentSequence<SequenceZevivavTeleport>(level, "zevivav_teleport");
		if (sequence == nullptr)
			return;
		// This test stands before the switch that sets state 3, so hiding begins on the step after
		// that change. It also stands before the timer's return, so it is repeated while the last
		// delay runs.
		if (sequence->state > 2)
			hidePlayer = true;
		// Each state waits out the timer set by the one before. The step that uses up the timer
		// returns too, so the next state acts one step later.
		if (sequence->timer > 0.0f)
		{
			sequence->timer -= dt;
			return;
		}
		const Constants::ZevivavTeleporter& tuning = Tuning().zevivavTeleporter;
		PlayerComponent* player = FindPlayer();
		Entity* entity = player ? player->owner : nullptr;
		// The states advance without a player as well; only the move and the effect are skipped,
		// so the sequence still reaches done.
		switch (sequence->state)
		{
		case 0:
			// The offset must be taken before the entity moves. From (100, 50) to a teleporter at
			// (300, 50) it is (-200, 0), which added to the new position gives the old one.
			if (entity)
			{
				// The drawn player stays where it was while the entity jumps.
				collection.GetVisualEffectSimulator().SetPosition(
					entity->position - sequence->teleporterPosition, entity->id);
				collection.GetEntitySimulator().SetPosition(*entity, sequence->teleporterPosition);
			}
			sequence->state = 1;
			sequence->timer = tuning.initialDelay;
			break;
		case 1:
			if (entity && !tuning.effect.empty())
				collection.GetBirthSimulator().SpawnEntity(tuning.effect, BoundsCentre(*entity), {1.0f, 0.0f});
			sequence->state = 2;
			sequence->timer = tuning.hideDelay;
			break;
		case 2:
			sequence->state = 3;
			sequence->timer = tuning.endDelay;
			break;
		default:
			sequence->done = true;
			break;
		}
	}

	RigidCharacterComponent* PlayerSimulator::GetPlayerRigidCharacter() const
	{
		const PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->owner == nullptr)
			return nullptr;
		return player->owner->GetComponentIfPresent<RigidCharacterComponent>();
	}

	// Owning the hook is not enough: its weapon info must also have active time left. UpdateHook
	// compares this answer between steps to find the moment the hook lets go.
	bool PlayerSimulator::IsHookWeaponActive() const
	{
		const PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->attack == nullptr || !player->attack->HasWeapon(Hook()))
			return false;
		const AttackComponent::WeaponInfo* info = player->attack->FindWeaponInfo(Hook());
		return info && info->activeTime > 0.0f;
	}

	bool PlayerSimulator::StartCarry(
		mapped_const_string_ref attachment, mapped_const_string_ref character, mapped_const_string_ref input)
	{
		PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->carrying)
			return false;
		RigidCharacterComponent* rigid = GetPlayerRigidCharacter();
		if (rigid == nullptr)
			return false;
		RigidCharacterSimulator& characters = collection.GetRigidCharacterSimulator();
		characters.AttachCharacter(*rigid, CarrySlot(), character, attachment);
		// Success is judged by looking for the attachment in the slot. Up to here no field of the
		// player has changed, so a failed attachment leaves its speed and carry state alone.
		if (!rigid->character || rigid->character->FindAttachment(CarrySlot().c_str()) == nullptr)
			return false;
		const Constants::PlayerCarry& carry = Tuning().playerCarry;
		characters.PlayAttachedAnimation(*rigid, CarrySlot(), carry.idleAnimation, carry.transitionTime);
		player->carrying = true;
		// This matches the idle animation just started, so UpdateCarryAnimation switches to
		// walking once the player is fast enough.
		player->carryWalking = false;
		// The input's name is kept so that StopCarry can switch the same one off.
		player->carryAnimationInput = input;
		player->walkSpeedMultiplier = carry.walkSpeedMultiplier;
		player->maxSpeedMultiplier = carry.maxSpeedMultiplier;
		AnimationComponent* animation = player->owner ? player->owner->GetComponentIfPresent<AnimationComponent>() : nullptr;
		if (animation == nullptr)
			return false;
		collection.GetAnimationSimulator().SetInput(input, true, *animation);
		return true;
	}

	void PlayerSimulator::StopCarry()
	{
		PlayerComponent* player = FindPlayer();
		if (player == nullptr || !player->carrying)
			return;
		player->carrying = false;
		// The input has to be switched off before its name is cleared below. An empty name means
		// there is none to switch off.
		if (AnimationComponent* animation =
				player->owner ? player->owner->GetComponentIfPresent<AnimationComponent>() : nullptr;
			animation && !player->carryAnimationInput.empty())
			collection.GetAnimationSimulator().SetInput(player->carryAnimationInput, false, *animation);
		player->carryAnimationInput = mapped_const_string_ref();
		// The multipliers return to 1, not to values saved at the start, so a change made to them
		// elsewhere during a carry is lost here.
		player->walkSpeedMultiplier = 1.0f;
		player->maxSpeedMultiplier = 1.0f;
		if (RigidCharacterComponent* rigid = GetPlayerRigidCharacter(); rigid && rigid->character)
			rigid->character->RemoveAttachment(CarrySlot().c_str());
	}

	void PlayerSimulator::UpdateCarryAnimation()
	{
		PlayerComponent* player = FindPlayer();
		RigidCharacterComponent* rigid = GetPlayerRigidCharacter();
		if (player == nullptr || !player->carrying || rigid == nullptr || player->physics == nullptr)
			return;
		const Constants::PlayerCarry& carry = Tuning().playerCarry;
		// Only sideways speed counts, in either direction: -5 gives 5 and walks, while a straight
		// fall gives 0 and idles.
		const float speed = std::fabs(player->physics->motion.velocity.x);
		RigidCharacterSimulator& characters = collection.GetRigidCharacterSimulator();
		// carryWalking lets each animation start only on a change; without it the animation would
		// be started anew on every step. Exactly 4 counts as walking.
		if (speed >= 4.0f && !player->carryWalking)
		{
			characters.PlayAttachedAnimation(*rigid, CarrySlot(), carry.walkAnimation, carry.transitionTime);
			player->carryWalking = true;
		}
		else if (speed < 4.0f && player->carryWalking)
		{
			characters.PlayAttachedAnimation(*rigid, CarrySlot(), carry.idleAnimation, carry.transitionTime);
			player->carryWalking = false;
		}
	}

	void PlayerSimulator::UpdateHookRopeOrigin(float interpolation)
	{
		PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->owner == nullptr || player->playerMovement == nullptr ||
			player->playerMovement->hook == 0)
			return;
		EntitySystem& entities = world.levelState.entitySystem;
		const Entity* hook = entities.GetComponent<Entity>(player->playerMovement->hook);
		RopeComponent* rope = hook ? hook->GetComponentIfPresent<RopeComponent>() : nullptr;
		if (rope == nullptr)
			return;
		// The step position is the fallback for a hook without interpolation or without a recorded
		// step.
		fpVector2 far = hook->position;
		if (const auto* interpolated = hook->GetComponentIfPresent<InterpolatedEntityComponent>();
			interpolated && interpolated->lastStep != InterpolatedEntityComponent::NoHistory)
			far = interpolated->Interpolate(interpolation).position;

		const Entity& entity = *player->owner;
		fpVector2 near;
		const RigidCharacterComponent* rigid = GetPlayerRigidCharacter();
		const mapped_const_string_ref& bone = Tuning().hookshotOriginBone;
		// The tests run from left to right, so the bone is looked up only when there is a
		// character and a bone name. The point in near may be used only if the whole chain holds.
		const bool fromBone = rigid && rigid->character && !bone.empty() &&
			rigid->character->FindBonePosition(bone.c_str(), near);
		if (!fromBone)
		{
			fpVector2 drawn = entity.position;
			// Without a step recorded yet the entity stands where it is drawn.
			if (const auto* interpolated = entity.GetComponentIfPresent<InterpolatedEntityComponent>();
				interpolated && interpolated->lastStep != InterpolatedEntityComponent::NoHistory)
				drawn = interpolated->Interpolate(interpolation).position;
			// The centre's offset from the entity is moved to the drawn position. With the entity
			// at (10, 10), its centre at (10, 14) and drawn at (8, 10), the rope starts at (8,
			// 14).
			near = drawn + (BoundsCentre(entity) - entity.position);
		}
		// The rope is a straight line of two points, the player's end first; any points it held
		// before are replaced.
		rope->points.resize(2);
		rope->points[0] = near;
		rope->points[1] = far;
	}

	void PlayerSimulator::ShowSlipEffect(bool hurt, const fpVector2& contactPoint)
	{
		if (hurt || world.persistent == nullptr)
			return;
		const auto& reflexes = Upgrades().GetTierValues(LampLightningReflexes());
		// The sum decides, so one positive value is enough when the other is 0.
		if (reflexes.value + reflexes.value2 <= 0.0f)
			return;
		const PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->owner == nullptr)
			return;
		const fpVector2 d = contactPoint - player->owner->position;
		// The longer axis of the offset from the entity's position, not its bounds centre, picks
		// the effect: (3, 1) gives the horizontal one. A tie such as (2, 2) gives the vertical
		// one.
		const mapped_const_string_ref& effect = std::fabs(d.x) > std::fabs(d.y) ? SlipHorizontal() : SlipVertical();
		collection.GetBirthSimulator().SpawnEntity(effect, contactPoint, {1.0f, 0.0f});
	}
}
