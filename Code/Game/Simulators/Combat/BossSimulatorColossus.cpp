/*
 * Drives the Colossus through her fight, one frame at a time, from state kept in her component.
 * While Active she works through a list of actions, an initial one and then a repeating one, and
 * SelectNextColossusAction moves her from one entry to the next. A hit in that state costs her no
 * health but makes her fall; the disabled frame brings her down to the lava or the ground and runs
 * the vulnerable window. The window's end makes her Recovering, and ResetColossusCycle returns her
 * to Active with the next action. The phase's steps come first: her actions wait while steps are
 * running.
 */
#include "Game/Simulators/Combat/BossSimulator.h"

#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/AttackSimulator.h"
#include "Game/Simulators/Combat/BossSimulatorParts.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Level/TileAreaDamageRequest.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/Presentation/OverlaySimulator.h"
#include "Game/Simulators/Presentation/VisualEffectSimulator.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/LiquidSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/UI/PointerHandler.h"
#include "Game/World/Tileset.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	using namespace BossParts;

	namespace
	{
		// Her state, kept in the component's stage.
		enum ColossusState : int32_t
		{
			// The one state in which actions are selected: SelectNextColossusAction does nothing
			// in the others.
			Active = 0,
			// Entered from Active by a hit. Gravity is on in this state alone, and it ends on
			// reaching the lava or on coming to rest on tiles.
			Falling = 1,
			// Also used when she lies on solid ground above the lava; the bobbing then stays off
			// because the surface is too low.
			InLava = 2,
			// From the end of the window until the cycle is reset. The disabled frame still runs
			// then, so the window can finish closing.
			Recovering = 3,
		};

		// The component's general-purpose flags, by what they hold for her.
		constexpr std::size_t Attacking = 0;
		// The aim bone is on its way back to rest. The override is cleared on arrival, not before,
		// so the bone does not jump.
		constexpr std::size_t AimResetPending = 1;
		// Makes the next ColossusRocket call look through the living projectiles. Without it a
		// rocket that was fired counts as still out, and no search is made.
		constexpr std::size_t RecheckProjectiles = 2;

		constexpr float HalfTurn = std::numbers::pi_v<float>;
		// Serves two tests: an angle in radians that AimAt no longer corrects, and a downward
		// speed at which a fall counts as stopped.
		constexpr float Settled = 0.00001f;
		constexpr int32_t TileDamageLimit = 9999;
		constexpr float TileSize = 120.0f;

		float Radians(float degrees)
		{
			return degrees * (2.0f * HalfTurn / 360.0f);
		}

		// Into [−π, π).
		float Wrap(float angle)
		{
			// fmod keeps the sign of its first operand, so a negative result is moved up by a full
			// turn. For −3.5 the remainder is −0.358, which becomes 5.925 and then 2.783, the same
			// direction.
			float wrapped = std::fmod(angle + HalfTurn, 2.0f * HalfTurn);
			if (wrapped < 0.0f)
				wrapped += 2.0f * HalfTurn;
			return wrapped - HalfTurn;
		}

		float Sign(float value)
		{
			return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
		}

		fpVector2 CentreOf(const Entity& entity)
		{
			// The bounds are relative to the entity's position, so both must be added to get a
			// point in the world.
			return {entity.position.x + entity.bounds.x + entity.bounds.width * 0.5f,
				entity.position.y + entity.bounds.y + entity.bounds.height * 0.5f};
		}

		fpRect BoxOf(const Entity& entity)
		{
			return {entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y, entity.bounds.width,
				entity.bounds.height};
		}

		float Length(const fpVector2& v)
		{
			return std::sqrt(v.x * v.x + v.y * v.y);
		}

		const BossPhase& DefinitionPhase(const BossColossusComponent& colossus)
		{
			// Callers keep a reference to the phase, so the fallback has to outlive the call. Its
			// lists are empty, which leaves a boss without a definition with no action to select.
			static const BossPhase empty;
			return colossus.definition ? colossus.definition->GetPhase(colossus.script.phaseIndex) : empty;
		}

		const std::vector<std::shared_ptr<const BossAction>>& CurrentList(const BossColossusComponent& colossus)
		{
			const BossPhase& phase = DefinitionPhase(colossus);
			// The flag is set when the initial list runs out, so code that changes it must fetch
			// the list again and not hold on to the old one.
			return colossus.repeatActions ? phase.actionsRepeat : phase.actionsInitial;
		}

		uint32_t NextRandom()
		{
			Random* global = GetGlobalRandom();
			// The boss script's generator stands in when no global one is set, so a number is
			// returned either way.
			return (global ? *global : BossScriptRandom()).Next();
		}
	}

	// ---- The frame ----

	void BossSimulator::UpdateColossus(BossColossusComponent& colossus, float dt)
	{
		const EntityId id = colossus.GetEntityId();
		BossScript& script = colossus.script;
		UpdateShieldEffect(id, colossus.fight, script, dt);
		// A step index of −1 means that no steps are running, and only then may she act. Past the
		// last step the phase is over.
		if (script.stepIndex != -1)
		{
			if (script.stepIndex < StepCount(script))
				RunSteps(id, script, dt);
			// Tested after RunSteps and not as its alternative, so steps that finish now change
			// the phase in the same frame. If the change is refused, the index stays past the end
			// and this test tries again next frame.
			if (script.stepIndex >= StepCount(script))
				ColossusEnterNextPhase(colossus);
		}
		else if (CurrentPhase(script).shielded && PlayerAlive(DeathHealth) && colossus.definition)
		{
			if (!colossus.definition->pointer.empty() && colossus.owner && world.hud.pointerHandler)
				world.hud.pointerHandler->ShowPointer(colossus.definition->pointer, id, BoxOf(*colossus.owner));
			// The stage is read once here: a cycle reset during the disabled frame gives her first
			// active frame on the next update.
			if (colossus.stage == Active)
				ColossusActiveFrame(colossus, dt);
			else
				ColossusDisabledFrame(colossus, dt);
		}

		// The tail runs every frame, whatever the phase.
		const bool falling = colossus.stage == Falling;
		// She hovers by having no gravity. The multiplier is worked out from the stage on each
		// update, so the code that changes the stage need not set it.
		if (colossus.physics && colossus.physics->physicalObject)
			collection.GetPhysicsSimulator().SetGravityMultiplier(*colossus.physics, falling ? 1.0f : 0.0f);
		AnimationSimulator& animation = collection.GetAnimationSimulator();
		// Phase indices start at 0, so this holds from the third phase on, except while she lies
		// disabled.
		animation.SetEntityInput(id, GetNames().inAir, script.phaseIndex > 1 && colossus.stage != InLava);
		animation.SetEntityInput(id, GetNames().isDisabled, falling || colossus.stage == InLava);
		ShowBossBar(script, colossus.health, CurrentPhase(script).shielded);
	}

	void BossSimulator::ColossusActiveFrame(BossColossusComponent& colossus, float dt)
	{
		const EntityId id = colossus.GetEntityId();
		VisualEffectSimulator& visuals = collection.GetVisualEffectSimulator();
		if (colossus.physics && colossus.physics->physicalObject)
			collection.GetPhysicsSimulator().SetCrushing(*colossus.physics, false);
		// Takes back the bobbing offset that the disabled frame may have left on her and on a
		// player standing on her.
		visuals.SetPosition({0.0f, 0.0f}, id);
		if (world.levelState.playerId != 0)
			visuals.SetPosition({0.0f, 0.0f}, world.levelState.playerId);
		colossus.fight.shieldOn = true;

		// A negative countdown means that none is running. A delay of 0 still counts: at a frame
		// time of 0.016 it falls to −0.016 and the overlay comes in this frame.
		// GenerateTileOverlay sets it back to −1, so it comes once.
		if (colossus.countdown >= 0.0f)
		{
			colossus.countdown -= dt;
			if (colossus.countdown <= 0.0f)
				GenerateTileOverlay(colossus);
		}
		// The flag is tested first, so the aim is not pulled to rest during an attack, which
		// clears it. Target 0 means the rest direction.
		if (colossus.actionFlags[AimResetPending] && AimAt(colossus, 0, false, dt))
		{
			if (colossus.rigidCharacter)
				collection.GetRigidCharacterSimulator().ClearBoneOverride(*colossus.rigidCharacter,
					colossus.definition->aimBone);
			colossus.actionFlags[AimResetPending] = false;
		}
		// The delay stops the action and its clock, while the overlay countdown and the aim's
		// return above go on. The frame in which it runs out still returns, so the action
		// continues one frame later.
		if (colossus.actionDelay > 0.0f)
		{
			colossus.actionDelay -= dt;
			return;
		}
		colossus.actionTime += dt;
		const BossAction* action = CurrentColossusAction(colossus);
		if (action == nullptr)
			return;
		// Runs before the idle time is tested, because a rocket under way sets actionBusy and so
		// keeps the idle from ending, however long its clock has run.
		if (action->type == BossAction::Idle && static_cast<const BossActionIdle*>(action)->tryRocket)
			ColossusRocket(colossus, *static_cast<const BossActionIdle*>(action), dt);
		// The rocket may have moved her on to the next action: its kind is read
		// from the action it began with, as the lists never change.
		if (colossus.actionBusy)
			return;
		switch (action->type)
		{
		case BossAction::Idle:
		{
			const bool easy = world.persistent && world.persistent->header.easyMode;
			const float m = easy ? colossus.definition->idleTimeEasyMultiplier : 1.0f;
			// The pointer is compared because the rocket may already have selected another action,
			// which must not be skipped as well. An idle time of 2 s with an easy multiplier of
			// 1.5 lasts 3 s.
			if (CurrentColossusAction(colossus) == action &&
				colossus.actionTime >= static_cast<const BossActionIdle*>(action)->time * m)
				SelectNextColossusAction(colossus);
			break;
		}
		case BossAction::Attack:
		{
			const BossActionAttack& attack = *static_cast<const BossActionAttack*>(action);
			AcquireTarget(colossus.fight);
			// An attack has two parts told apart by this flag: turning the aim until the weapon
			// starts, then following the target until the weapon has cooled down. Without an
			// attack component the second part ends at once.
			if (colossus.actionFlags[Attacking])
			{
				if (colossus.attack && colossus.attack->IsWeaponCoolingDown(attack.weapon))
					AimAt(colossus, colossus.fight.target, false, dt);
				else
					SelectNextColossusAction(colossus);
			}
			else
				StartAimedAttack(colossus, colossus.fight.target, attack.weapon, dt);
			if (attack.move)
				ColossusAttackMove(colossus, dt);
			break;
		}
		case BossAction::Rush:
			ColossusRushFrame(colossus, *static_cast<const BossActionRush*>(action), dt);
			break;
		case BossAction::Animation:
			if (colossus.actionTime >= static_cast<const BossActionAnimation*>(action)->time)
				SelectNextColossusAction(colossus);
			break;
		default:
			break;
		}
	}

	// Drifts toward the target during an attack, sideways only. She speeds up while the target is
	// wholly to one side of her and she faces it; otherwise, or without a target, she slows down
	// along her present direction.
	void BossSimulator::ColossusAttackMove(BossColossusComponent& colossus, float dt)
	{
		const Entity* self = colossus.owner;
		const Entity* target = world.levelState.entitySystem.GetComponent<Entity>(colossus.fight.target);
		if (self == nullptr || colossus.physics == nullptr || !colossus.physics->physicalObject)
			return;
		const BossColossusComponentDefinition& definition = *colossus.definition;
		float wanted = 0.0f;
		if (target)
		{
			const fpRect mine = BoxOf(*self);
			const fpRect theirs = BoxOf(*target);
			// Compares edges, not centres: with her box starting at 500 and the target's ending at
			// 160 she moves left. Once the boxes overlap sideways neither case holds and she
			// brakes instead of pushing on.
			if (mine.x >= theirs.x + theirs.width && self->direction.x < 0.0f)
				wanted = -1.0f;
			else if (mine.x + mine.width <= theirs.x && self->direction.x > 0.0f)
				wanted = 1.0f;
		}
		fpVector2 velocity = colossus.physics->motion.velocity;
		if (wanted != 0.0f)
			velocity.x += wanted * definition.attackMoveAcceleration * dt;
		else
		{
			// A zero speed has no direction to slow down along.
			const float speed = Length(velocity);
			if (speed <= 1.0f)
				velocity = {0.0f, 0.0f};
			else
			{
				const float step = definition.attackMoveDeceleration * dt;
				velocity = {velocity.x - velocity.x / speed * step, velocity.y - velocity.y / speed * step};
			}
		}
		const float speed = Length(velocity);
		// Scales both parts alike, so the cap keeps the direction: (600, 800) has speed 1000 and
		// becomes (300, 400) under a cap of 500.
		if (speed > definition.attackMoveMaxSpeed && speed > 0.0f)
			velocity = {velocity.x * definition.attackMoveMaxSpeed / speed,
				velocity.y * definition.attackMoveMaxSpeed / speed};
		collection.GetPhysicsSimulator().SetVelocity(velocity, *colossus.physics);
	}

	// Fires a rocket from within an idle action, spread over many frames: wait for earlier
	// projectiles, take over the idle, aim, follow the target while attacking, wait for the
	// cooldown, then hand control back. It is called again each frame and finds its place from
	// actionBusy, Attacking and queuedAction.
	void BossSimulator::ColossusRocket(BossColossusComponent& colossus, const BossActionIdle& idle, float dt)
	{
		// queuedAction holds the list index of the idle whose rocket is still out, or −1 for none.
		bool busy = colossus.queuedAction != -1;
		if (colossus.actionFlags[RecheckProjectiles])
		{
			colossus.actionFlags[RecheckProjectiles] = false;
			busy = false;
			const std::vector<mapped_const_string_ref>& tracked = colossus.definition->trackedProjectiles;
			EntitySystem& entities = world.levelState.entitySystem;
			const ComponentListHandle projectiles = entities.GetAll<ProjectileComponent>();
			for (const auto& entry : *projectiles)
			{
				// Matches by definition name alone, whoever fired the projectile, so one living
				// tracked projectile is enough to hold the next rocket back.
				const Entity* entity = entities.GetComponent<Entity>(entry.id);
				if (entity && entity->definition &&
					std::find(tracked.begin(), tracked.end(), entity->definition->name) != tracked.end())
				{
					busy = true;
					break;
				}
			}
		}
		if (busy)
			return;
		// The idle that fired has been waiting for its own projectiles and they are gone, so it
		// ends instead of firing a second time.
		if (colossus.queuedAction == colossus.actionIndex)
		{
			colossus.queuedAction = -1;
			SelectNextColossusAction(colossus);
			return;
		}
		// The first frame of a new rocket. It drops the old target and stops the aim's return to
		// rest, which would work against the aiming below.
		if (!colossus.actionBusy)
		{
			colossus.actionBusy = true;
			colossus.fight.target = 0;
			colossus.actionFlags[AimResetPending] = false;
			colossus.actionFlags[Attacking] = false;
			colossus.queuedAction = -1;
		}
		AcquireTarget(colossus.fight);
		const mapped_const_string_ref rocket = DefinitionPhase(colossus).rocketAttack;
		if (!colossus.actionFlags[Attacking])
		{
			StartAimedAttack(colossus, colossus.fight.target, rocket, dt);
			return;
		}
		if (colossus.attack && colossus.attack->IsAttacking())
		{
			AimAt(colossus, colossus.fight.target, false, dt);
			return;
		}
		if (colossus.attack && colossus.attack->IsWeaponCoolingDown(rocket))
			return;
		colossus.actionBusy = false;
		// Stored before the selection below moves actionIndex on. If that selection wraps round to
		// the start of the list, it clears the value again.
		colossus.queuedAction = colossus.actionIndex;
		colossus.actionFlags[AimResetPending] = true;
		colossus.actionDelay = colossus.definition->rocketAttackActionDelay;
		if (!idle.holdAfterRocket)
			SelectNextColossusAction(colossus);
	}

	// A rush is a series of straight runs. A zero moveTarget means she is between runs and decides
	// whether to start another; otherwise the current run is carried on.
	void BossSimulator::ColossusRushFrame(BossColossusComponent& colossus, const BossActionRush& rush, float dt)
	{
		if (colossus.moveTarget.x == 0.0f && colossus.moveTarget.y == 0.0f)
		{
			// Asked before another run starts, so hits made by the earlier runs can end the series
			// early, with an idle time added.
			if (IsRushAborted(colossus))
			{
				colossus.actionDelay += static_cast<float>(colossus.definition->rushAbortIdle);
				SelectNextColossusAction(colossus);
			}
			else if (rush.count < 1 || colossus.actionCount < rush.count)
			{
				// A count below 1 sets no limit on the number of runs, and a time of 0 none on
				// their duration. The time is tested between runs, so it does not cut short one
				// that is under way.
				if (rush.time > 0.0f && colossus.actionTime >= rush.time)
					SelectNextColossusAction(colossus);
				else
					StartRush(colossus, rush);
			}
			else
				SelectNextColossusAction(colossus);
		}
		else
		{
			const int32_t result = UpdateRush(colossus, rush, dt);
			if (result != 0)
			{
				// Must come before the additions below, because EndRush assigns actionDelay. With
				// a full cooldown of 1 s, 0.5 s extra for the hit and 1 s for the wall she waits
				// 2.5 s.
				EndRush(colossus, rush);
				if (result == 2)
				{
					++colossus.rushCount;
					colossus.actionDelay += rush.extraDamageCooldown;
					if (rush.wallBullyDistance > 0.0f && rush.wallBullyCooldown > 0.0f && colossus.owner)
					{
						// Pinned against a wall she cannot break: she waits longer.
						const Entity& self = *colossus.owner;
						// Looks for the tile at the given distance ahead of her centre, along the
						// run that just ended. From x = 1000 facing right, a distance of 130 gives
						// 1130 / 120 = 9.4 and so column 9. floor also keeps negative positions in
						// the right cell.
						const fpVector2 centre = CentreOf(self);
						const iVector2 cell{static_cast<int32_t>(std::floor(
												(centre.x + self.direction.x * rush.wallBullyDistance) / TileSize)),
							static_cast<int32_t>(
								std::floor((centre.y + self.direction.y * rush.wallBullyDistance) / TileSize))};
						const LevelDefinition* levelDefinition = world.levelState.currentLevel;
						// Without a level the limit is 0, so a solid tile of hardness 0 or more
						// counts as unbreakable.
						const int32_t limit = levelDefinition ? levelDefinition->minimapBedrockHardness : 0;
						const TilesetTile* kind = collection.GetLevelSimulator().FindTileKind(cell);
						if (kind && kind->solid && kind->hardness >= limit)
							colossus.actionDelay += rush.wallBullyCooldown;
					}
				}
				else if (!rush.target.empty() && colossus.owner)
				{
					// After a run at a named entity that ended without a hit she turns to the
					// player, whom the run did not face.
					const Entity* player =
						world.levelState.entitySystem.GetComponent<Entity>(world.levelState.playerId);
					if (player)
						colossus.owner->direction = {Sign(CentreOf(*player).x - CentreOf(*colossus.owner).x), 0.0f};
				}
			}
		}
		// Her facing follows the run, straight up and down included. When the run ends moveTarget
		// is zero and the last facing stays, which the wall test above relies on.
		if ((colossus.moveTarget.x != 0.0f || colossus.moveTarget.y != 0.0f) && colossus.owner)
			colossus.owner->direction = colossus.moveTarget;
	}

	void BossSimulator::ColossusDisabledFrame(BossColossusComponent& colossus, float dt)
	{
		const EntityId id = colossus.GetEntityId();
		// Goes first because it may change the stage: the tests below must see the new one, or she
		// could bob or land after the window has closed.
		UpdateVulnerableWindow(id, colossus.fight, colossus.script, dt);
		const BossColossusComponentDefinition& definition = *colossus.definition;
		Entity* entity = colossus.owner;
		if (entity == nullptr)
			return;
		const float lava = collection.GetLiquidSimulator().GetTopSurface();
		const fpVector2 centre = CentreOf(*entity);
		// The height that bobs at the surface. y grows downward, so a greater y lies deeper and
		// subtracting the offset gives a point above her centre.
		const float y = centre.y - definition.lavaBobOffset;
		const bool submerged = y > lava;
		VisualEffectSimulator& visuals = collection.GetVisualEffectSimulator();

		// Bobbing needs the surface near or above that point. With a centre at 1000, an offset of
		// 40 and an amplitude of 10 the point is 960, and the surface must be at 970 or less.
		if (colossus.stage == InLava && lava <= y + definition.lavaBobAmplitude)
		{
			const float b =
				std::sin(definition.lavaBobFrequency * colossus.fight.windowTime) * definition.lavaBobAmplitude;
			// Shifts the picture and not the body, so physics and collisions do not feel the
			// bobbing.
			visuals.SetPosition({0.0f, b}, id);
			const EntityId playerId = world.levelState.playerId;
			const PhysicsComponent* player = world.levelState.entitySystem.GetComponent<PhysicsComponent>(playerId);
			// The player stands on her when the body supporting it is hers. It then gets the same
			// shift, so its feet stay on her; otherwise the shift is set to zero, which also
			// clears one left from before it jumped off.
			const bool standing = player && player->physicalObject && colossus.physics &&
				colossus.physics->physicalObject &&
				player->physicalObject->supportObject == colossus.physics->physicalObject.get();
			if (playerId != 0)
				visuals.SetPosition({0.0f, standing ? b : 0.0f}, playerId);
		}
		if (colossus.stage != Falling)
			return;
		// Done on each falling frame, so she breaks her way down. True means that something below
		// was not broken.
		const bool hit = SmashTilesBelow(colossus);
		BirthSimulator& birth = collection.GetBirthSimulator();
		if (submerged && !definition.landLiquidEffect.empty())
			birth.SpawnEntity(definition.landLiquidEffect, {entity->position.x, lava}, {1.0f, 0.0f});
		else if ((submerged || hit) && !definition.landEffect.empty())
			birth.SpawnEntity(definition.landEffect, entity->position, {1.0f, 0.0f});
		const float vy = colossus.physics ? colossus.physics->motion.velocity.y : 0.0f;
		// Lava stops her at once. Tiles do so only when she no longer moves down, since a blocked
		// tile at the edge of her box need not hold her up.
		if (submerged || (hit && vy <= Settled))
		{
			colossus.stage = InLava;
			if (colossus.physics && colossus.physics->physicalObject)
			{
				PhysicsSimulator& physics = collection.GetPhysicsSimulator();
				// Stays on while she is disabled; the cycle reset and the active frame switch it
				// off.
				physics.SetCrushing(*colossus.physics, true);
				physics.SetVelocity({0.0f, 0.0f}, *colossus.physics);
			}
			if (!definition.disabledQuake.empty())
				collection.GetEarthquakeSimulator().TriggerEarthquake(definition.disabledQuake, 1.0f, centre);
		}
	}

	// ---- Actions ----

	void BossSimulator::SelectNextColossusAction(BossColossusComponent& colossus)
	{
		// One pass over the lists without an action taken ends the selection,
		// as an empty list does: every action may be skipped.
		int32_t passed = 0;
		// ResetGround and skipped actions continue this loop, so one call can pass several entries
		// before it settles on one that takes time.
		while (colossus.stage == Active && colossus.definition)
		{
			if (colossus.physics && colossus.physics->physicalObject)
				collection.GetPhysicsSimulator().SetVelocity({0.0f, 0.0f}, *colossus.physics);
			// Callers set the index to −1 to start a list, so that this step brings it to the
			// first entry.
			++colossus.actionIndex;
			if (colossus.actionIndex >= static_cast<int32_t>(CurrentList(colossus).size()))
			{
				// The initial list runs once, then the repeating one takes over. The queued index
				// belonged to the pass that just ended and would match the wrong entry, so it is
				// dropped.
				colossus.repeatActions = true;
				colossus.queuedAction = -1;
				colossus.actionIndex = 0;
				if (CurrentList(colossus).empty())
					return;
			}
			const int32_t limit = static_cast<int32_t>(
				DefinitionPhase(colossus).actionsInitial.size() + DefinitionPhase(colossus).actionsRepeat.size());
			if (++passed > limit)
			{
				// Two initial and three repeating entries allow five tries; the sixth ends here.
				// The index past the end makes CurrentColossusAction return null, so she does
				// nothing until something selects again.
				colossus.actionIndex = static_cast<int32_t>(CurrentList(colossus).size());
				return;
			}
			const BossAction& action = *CurrentList(colossus)[static_cast<std::size_t>(colossus.actionIndex)];
			VEK_LOG_INFO("Colossus boss selected action: " << static_cast<int32_t>(action.type));
			switch (action.type)
			{
			case BossAction::Idle:
				// After too many rush hits, idles, rushes and animations are passed over, which
				// brings her straight to the next attack. The continue belongs to the while loop,
				// not to the switch.
				if (IsRushAborted(colossus))
					continue;
				colossus.actionTime = 0.0f;
				colossus.actionFlags[AimResetPending] = true;
				return;
			case BossAction::Attack:
				// An attack clears the hits counted by earlier rushes, and with them the skipping
				// of the other actions.
				colossus.rushCount = 0;
				colossus.actionTime = 0.0f;
				colossus.actionCount = 0;
				colossus.fight.target = 0;
				colossus.actionFlags[Attacking] = false;
				colossus.actionFlags[AimResetPending] = false;
				return;
			case BossAction::Rush:
				if (IsRushAborted(colossus))
					continue;
				PrepareRush(colossus, static_cast<const BossActionRush&>(action));
				return;
			case BossAction::Animation:
				if (IsRushAborted(colossus))
					continue;
				StartAnimationAction(colossus, static_cast<const BossActionAnimation&>(action));
				return;
			case BossAction::ResetGround:
			{
				const BossActionResetGround& reset = static_cast<const BossActionResetGround&>(action);
				// Takes no time of its own: it starts the countdown, which the active frame runs
				// down while the following actions go on.
				colossus.countdown = reset.delay;
				colossus.countdownAction = reset.overlay;
				if (reset.clearProjectiles)
					ExpireLinkedProjectiles(colossus.GetEntityId());
				continue;
			}
			default:
				return;
			}
		}
	}

	const BossAction* BossSimulator::CurrentColossusAction(const BossColossusComponent& colossus) const
	{
		const auto& list = CurrentList(colossus);
		// The index is −1 before the first selection and equals the size after one that found
		// nothing; both give null.
		if (colossus.actionIndex < 0 || colossus.actionIndex >= static_cast<int32_t>(list.size()))
			return nullptr;
		return list[static_cast<std::size_t>(colossus.actionIndex)].get();
	}

	bool BossSimulator::IsRushAborted(const BossColossusComponent& colossus)
	{
		const BossColossusComponentDefinition& definition = *colossus.definition;
		if (colossus.rushCount >= definition.rushAbortHitCount)
			return true;
		const HealthComponent* player = PlayerHealth();
		// A player low on health ends rushes sooner. With limits of 3 hits, or 1 hit at a health
		// of 2 or less, a single hit on a player with 2 health is enough.
		return colossus.rushCount >= definition.rushAbortHealthHitCount && player &&
			player->health <= definition.rushAbortHealthThreshold;
	}

	void BossSimulator::PrepareRush(BossColossusComponent& colossus, const BossActionRush& rush)
	{
		colossus.actionTime = 0.0f;
		colossus.actionCount = 0;
		colossus.fight.target = rush.target.empty() ? 0 : FindNamedEntity(rush.target.c_str());
		colossus.moveTarget = {0.0f, 0.0f};
		// aimPoint remembers the direction of the last run. Zero tells StartRush that there was
		// none, so the first run picks its axis by distance.
		colossus.aimPoint = {0.0f, 0.0f};
		colossus.cooldown = 0.0f;
		colossus.actionFlags[AimResetPending] = true;
	}

	void BossSimulator::StartRush(BossColossusComponent& colossus, const BossActionRush& rush)
	{
		// Counted even when no target is found below, so a rush with a limited count still comes
		// to its end.
		++colossus.actionCount;
		if (colossus.physics && colossus.physics->physicalObject)
			collection.GetPhysicsSimulator().SetVelocity({0.0f, 0.0f}, *colossus.physics);
		// Covers a rush without a named target, one whose named entity was not found, and a target
		// dropped because it died. A dead player is not taken.
		if (colossus.fight.target == 0)
			if (const HealthComponent* player = PlayerHealth(); player && player->health > 0.0f)
				colossus.fight.target = world.levelState.playerId;
		EntitySystem& entities = world.levelState.entitySystem;
		const Entity* target = entities.GetComponent<Entity>(colossus.fight.target);
		if (target == nullptr || colossus.owner == nullptr)
			return;
		const fpVector2 d{target->position.x - CentreOf(*colossus.owner).x,
			target->position.y - CentreOf(*colossus.owner).y};
		fpVector2 direction{0.0f, 0.0f};
		// Runs alternate between the axes: after a vertical one comes a horizontal one and the
		// other way round. This closes the distance along both, as a single run cannot go
		// diagonally.
		const fpVector2 previous = colossus.aimPoint;
		if (previous.y != 0.0f)
			direction = {Sign(d.x), 0.0f};
		else if (previous.x != 0.0f)
			direction = {0.0f, Sign(d.y)};
		if (direction.x == 0.0f && direction.y == 0.0f)
		{
			// The first run, or one whose alternate axis has no distance left. Toward the player
			// the longer axis wins: (300, −200) gives a run to the right. With a named target it
			// is the vertical one.
			if (rush.target.empty() && std::fabs(d.x) > std::fabs(d.y))
				direction = {Sign(d.x), 0.0f};
			else
				direction = {0.0f, Sign(d.y)};
		}
		colossus.moveTarget = direction;
		colossus.aimPoint = direction;
		colossus.actionPoint = colossus.owner->position;
		const EntityId id = colossus.GetEntityId();
		AnimationSimulator& animation = collection.GetAnimationSimulator();
		animation.SetEntityInput(id, GetNames().isMoving, true);
		const Names& names = GetNames();
		const bool named = !rush.attackName.empty();
		if (direction.y < 0.0f)
			animation.TriggerEntityInput(id, named ? names.rushUp : names.airUp);
		else if (direction.y > 0.0f)
			animation.TriggerEntityInput(id, named ? names.rushDown : names.airDown);
		else
			animation.TriggerEntityInput(id, named ? names.rushForward : names.airForward);
	}

	// Ends the run with 1 when the target is gone, dead or passed, when she is stuck, near the
	// lava on the way down, or has no usable weapon; with 2 when the weapon has hit the target;
	// otherwise 0.
	int32_t BossSimulator::UpdateRush(BossColossusComponent& colossus, const BossActionRush& rush, float dt)
	{
		EntitySystem& entities = world.levelState.entitySystem;
		const Entity* target = entities.GetComponent<Entity>(colossus.fight.target);
		Entity* self = colossus.owner;
		if (target == nullptr || self == nullptr)
			return 1;
		const fpVector2 centre = CentreOf(*self);
		if (colossus.moveTarget.y > 0.0f &&
			centre.y + colossus.definition->lavaRushOffset > collection.GetLiquidSimulator().GetTopSurface())
			return 1;
		if (const HealthComponent* health = entities.GetComponent<HealthComponent>(colossus.fight.target);
			health && health->health <= 0.0f)
		{
			// Dropped so that the next StartRush looks for a target again instead of keeping the
			// dead one.
			colossus.fight.target = 0;
			return 1;
		}
		const fpVector2 d{target->position.x - centre.x, target->position.y - centre.y};
		// The distance changes sign once she is past the target: running right at x = 1210 toward
		// 1200 gives −10 and ends the run. Being exactly level gives 0, which differs too.
		if ((colossus.moveTarget.x != 0.0f && Sign(d.x) != Sign(colossus.moveTarget.x)) ||
			(colossus.moveTarget.y != 0.0f && Sign(d.y) != Sign(colossus.moveTarget.y)))
			return 1;
		const fpVector2 moved{self->position.x - colossus.actionPoint.x, self->position.y - colossus.actionPoint.y};
		colossus.actionPoint = self->position;
		const float movedSquared = moved.x * moved.x + moved.y * moved.y;
		// Less than one unit moved since the last frame counts as stuck. The time adds up over
		// such frames in a row, and one frame of real movement starts it again.
		if (movedSquared < 1.0f)
			colossus.cooldown += dt;
		else
			colossus.cooldown = 0.0f;
		if (colossus.cooldown > rush.failTime)
			return 1;

		if (colossus.physics && colossus.physics->physicalObject)
		{
			fpVector2 velocity = colossus.physics->motion.velocity;
			velocity.x += dt * rush.acceleration * colossus.moveTarget.x;
			velocity.y += dt * rush.acceleration * colossus.moveTarget.y;
			const float speed = Length(velocity);
			if (speed > rush.maxSpeed && speed > 0.0f)
				velocity = {velocity.x * rush.maxSpeed / speed, velocity.y * rush.maxSpeed / speed};
			collection.GetPhysicsSimulator().SetVelocity(velocity, *colossus.physics);
		}
		const EntityId id = colossus.GetEntityId();
		AudioSimulator& audio = collection.GetAudioSimulator();
		// A rush without an attack just moves her. It cannot return 2, so it does not add to the
		// hits that abort rushes.
		if (rush.attackName.empty())
		{
			if (movedSquared > 1.0f && !colossus.definition->moveAudioLoop.empty())
				audio.PlayLoop(id, colossus.definition->moveAudioLoop, 1.0f, 1.0f);
			return 0;
		}
		if (movedSquared > 1.0f && !colossus.definition->rushAudioLoop.empty())
			audio.PlayLoop(id, colossus.definition->rushAudioLoop, 1.0f, 1.0f);
		if (colossus.attack == nullptr)
			return 1;
		// Asked for in every frame of the run; whether it struck is read from the weapon's list of
		// hit targets below, not from this call.
		collection.GetAttackSimulator().StartAttack(*colossus.attack, rush.attackName, 0);
		const AttackComponent::WeaponInfo* info = colossus.attack->FindWeaponInfo(rush.attackName);
		if (info == nullptr)
		{
			VEK_LOG_WARNING("Missing weapon info for weapon: " << rush.attackName.c_str());
			return 1;
		}
		if (std::find(info->hitTargets.begin(), info->hitTargets.end(), colossus.fight.target) !=
			info->hitTargets.end())
			return 2;
		return 0;
	}

	void BossSimulator::EndRush(BossColossusComponent& colossus, const BossActionRush& rush)
	{
		colossus.moveTarget = {0.0f, 0.0f};
		colossus.cooldown = 0.0f;
		// A short rush earns a short pause. With a cooldown of 4 s, full after 2 s, a run ending
		// at 0.5 s costs 1 s. The clock started with the whole rush, so later runs pause longer. A
		// time of 0 gives the full cooldown.
		const float f = rush.timeBeforeFullCooldown > 0.0f
			? std::clamp(colossus.actionTime / rush.timeBeforeFullCooldown, 0.0f, 1.0f)
			: 1.0f;
		colossus.actionDelay = rush.cooldown * f;
		if (colossus.physics && colossus.physics->physicalObject)
			collection.GetPhysicsSimulator().SetVelocity({0.0f, 0.0f}, *colossus.physics);
		if (colossus.attack && colossus.attack->HasWeapon(rush.attackName))
			if (AttackComponent::WeaponInfo* info = colossus.attack->FindWeaponInfo(rush.attackName))
				collection.GetAttackSimulator().StopWeapon(colossus.GetEntityId(), *info);
		collection.GetAnimationSimulator().SetEntityInput(colossus.GetEntityId(), GetNames().isMoving, false);
	}

	void BossSimulator::StartAnimationAction(BossColossusComponent& colossus, const BossActionAnimation& animation)
	{
		const EntityId id = colossus.GetEntityId();
		if (!animation.animation.empty())
			collection.GetAnimationSimulator().TriggerEntityInput(id, animation.animation);
		if (!animation.sound.empty() && colossus.owner)
		{
			LevelState::AudioRequest request;
			request.cue = animation.sound;
			request.position = CentreOf(*colossus.owner);
			world.levelState.QueueAudioRequest(request);
		}
		// Starts the clock that the active frame compares with the animation's time to end the
		// action.
		colossus.actionTime = 0.0f;
	}

	// Called again each frame until the weapon starts: it waits out the cooldown, turns her to the
	// target, and fires once AimAt reports that the aim is near enough.
	void BossSimulator::StartAimedAttack(BossColossusComponent& colossus, EntityId target,
		mapped_const_string_ref weapon, float dt)
	{
		if (colossus.attack)
			if (const AttackComponent::WeaponInfo* info = colossus.attack->FindWeaponInfo(weapon);
				info && info->cooldown > 0.0f)
				return;
		const Entity* aimed = world.levelState.entitySystem.GetComponent<Entity>(target);
		if (aimed && colossus.owner)
			colossus.owner->direction = {Sign(CentreOf(*aimed).x - CentreOf(*colossus.owner).x), 0.0f};
		colossus.actionFlags[AimResetPending] = false;
		if (!AimAt(colossus, target, false, dt))
			return;
		// Set before the weapon is tried, because a failed start selects the next action, and an
		// attack selected there clears the flag for itself.
		colossus.actionFlags[Attacking] = true;
		if (StartColossusWeapon(colossus, weapon))
			++colossus.actionCount;
		else
			SelectNextColossusAction(colossus);
	}

	bool BossSimulator::StartColossusWeapon(BossColossusComponent& colossus, mapped_const_string_ref weapon)
	{
		// Refuses without a target, which makes the caller move on to the next action instead of
		// waiting for a player that may be dead.
		if (!AcquireTarget(colossus.fight) || colossus.attack == nullptr)
			return false;
		return collection.GetAttackSimulator().StartAttack(*colossus.attack, weapon, colossus.fight.target);
	}

	// Turns the aim bone by one frame's share toward the target, or toward straight ahead without
	// one. The angle is kept in actionValue as if she faced right, so turning round mirrors the
	// aim and keeps its height.
	bool BossSimulator::AimAt(BossColossusComponent& colossus, EntityId target, bool immediate, float dt)
	{
		Entity* self = colossus.owner;
		if (self == nullptr || colossus.definition == nullptr)
			return true;
		const BossColossusComponentDefinition& definition = *colossus.definition;
		const EntityId id = colossus.GetEntityId();
		RigidCharacterSimulator& bones = collection.GetRigidCharacterSimulator();
		const fpVector2 bone =
			colossus.rigidCharacter ? bones.GetBonePosition(id, definition.aimBone) : CentreOf(*self);
		const float base = std::atan2(self->direction.y, self->direction.x) + Radians(definition.baseAngle);
		const float s = self->directionMode == int32_t(DirectionMode::Flip) && self->direction.x < 0.0f ? -1.0f : 1.0f;
		const Entity* aimed = world.levelState.entitySystem.GetComponent<Entity>(target);
		float w = s > 0.0f ? 0.0f : HalfTurn;
		if (aimed)
		{
			const fpRect box = BoxOf(*aimed);
			// The point of the target's box nearest to the bone, so a large target is aimed at
			// where it is closest and not at its centre.
			const float nx = std::clamp(bone.x, box.x, box.x + box.width);
			const float ny = std::clamp(bone.y, box.y, box.y + box.height);
			w = std::atan2(ny - bone.y, nx - bone.x);
		}
		const float maximum = Radians(definition.maximumAimAngle);
		const float c = ClampAngle(w, base, maximum);
		// Mirrors the stored angle for a flipped boss: 0.5 becomes 2.64. The line that stores it
		// back applies the same formula, which undoes itself.
		float current = s > 0.0f ? colossus.actionValue : HalfTurn - colossus.actionValue;
		// Wrapped so that the bone turns the short way: from −3.0 to 3.0 the plain difference is
		// 6, but the turn is −0.283.
		const float diff = Wrap(c - current);
		bool settled = false;
		if (immediate)
			current = w;
		else
		{
			// Without a largest deviation there is nothing to interpolate over.
			const float interpolation =
				maximum > 0.0f ? std::fabs(diff) / maximum * definition.aimSpeedInterpolationMultiplier : 0.0f;
			// The further off, the faster. Half the largest deviation with a multiplier of 2 gives
			// 0.5 × 2 + 1, twice the base speed, which falls back to the base speed as the aim
			// closes in.
			const float speed = (interpolation + 1.0f) * Radians(definition.aimSpeed);
			// The step is capped by what is left, so a long frame cannot swing the bone past its
			// goal.
			if (diff > Settled)
				current += std::min(dt * speed, diff);
			else if (diff < -Settled)
				current -= std::min(dt * speed, -diff);
			else
				settled = true;
		}
		if (colossus.rigidCharacter)
		{
			// The override is relative to the base angle, not to the world. Its sign depends on
			// the flip, since a mirrored figure turns the other way.
			const float r = (current - base) * -s;
			const float cr = std::cos(r);
			const float sr = std::sin(r);
			const float rotation[12] = {cr, sr, 0.0f, -sr, cr, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
			bones.SetBoneOverride(*colossus.rigidCharacter, definition.aimBone, rotation);
		}
		colossus.actionValue = s > 0.0f ? current : HalfTurn - current;
		const float tolerance = Radians(aimed ? definition.fireAngularTolerance : definition.resetAimAngularTolerance);
		// The tolerance is measured against the unlimited angle w. A target outside the allowed
		// range might not come within it, so a bone that has nothing left to turn also counts as
		// done.
		return settled || std::fabs(Wrap(w - current)) <= tolerance;
	}

	bool BossSimulator::SmashTilesBelow(BossColossusComponent& colossus)
	{
		const Entity* self = colossus.owner;
		if (self == nullptr || colossus.definition == nullptr)
			return false;
		fpRect box = BoxOf(*self);
		// The position stays the same, so the box grows at its lower edge alone and reaches the
		// tiles just under her.
		box.height += colossus.definition->tileDamageInflation;
		box.width = std::max(box.width, 0.0f);
		box.height = std::max(box.height, 0.0f);
		TileAreaDamageRequest request;
		request.damage.percentAmount = 1.0f;
		request.damage.tileHardness = 2;
		request.sourceId = colossus.GetEntityId();
		request.direction = {0.0f, 1.0f};
		request.maxTiles = TileDamageLimit;
		// Blocked is the one result reported as true; both having broken tiles and having found
		// none let the fall go on.
		return collection.GetLevelSimulator().DamageTilesInRect(box, request) == TileDamageResult::Blocked;
	}

	void BossSimulator::GenerateTileOverlay(BossColossusComponent& colossus)
	{
		// Ended before the early returns, so a phase without overlays does not come back here each
		// frame.
		colossus.countdown = -1.0f;
		const std::vector<int32_t>& overlays = DefinitionPhase(colossus).overlays;
		if (world.levelState.level.overlays.empty() || overlays.empty())
			return;
		// Keeps the cycle going round, also when the index was left by a phase with a longer list.
		// With overlays 4, 7, 9 and index 2 it gives 9, then index 3 is out of range and 4
		// follows.
		if (colossus.randomAction < 0 || colossus.randomAction >= static_cast<int32_t>(overlays.size()))
			colossus.randomAction = 0;
		int32_t overlay = overlays[static_cast<std::size_t>(colossus.randomAction)];
		// An overlay named by the ResetGround action goes before the cycle's own and is used once.
		// The cycle still moves on by one.
		if (colossus.countdownAction != -1)
		{
			overlay = colossus.countdownAction;
			colossus.countdownAction = -1;
		}
		VEK_LOG_INFO("Generating tile overlay #" << overlay);
		collection.GetOverlaySimulator().EnableOverlay(overlay);
		++colossus.randomAction;
	}

	void BossSimulator::ExpireLinkedProjectiles(EntityId boss)
	{
		const ComponentListHandle projectiles = world.levelState.entitySystem.GetAll<ProjectileComponent>();
		for (const auto& entry : *projectiles)
		{
			ProjectileComponent& projectile = entry.Get<ProjectileComponent>();
			if (projectile.ownerId != boss || projectile.definition == nullptr)
				continue;
			// Raises age and distance to their limits but lowers neither. The projectiles are not
			// removed here, so the list does not change while it is walked.
			projectile.age = std::max(projectile.age, projectile.definition->expireTime);
			projectile.distance = std::max(projectile.distance, projectile.definition->expireDistance);
		}
	}

	// ---- Her shares of the shared rules ----

	void BossSimulator::ColossusEnterNextPhase(BossColossusComponent& colossus)
	{
		colossus.actionIndex = -1;
		colossus.queuedAction = -1;
		colossus.repeatActions = false;
		colossus.rushCount = 0;
		EnterNextPhase(colossus.GetEntityId(), colossus.fight, colossus.script);
		// Read after EnterNextPhase, since the definition's phase is looked up by the script's
		// phase index. Read earlier, the random start would come from the old phase's list.
		const std::vector<int32_t>& overlays = DefinitionPhase(colossus).overlays;
		// Scales a 32-bit number to an index without a division: 0x80000000 with 3 entries gives
		// 1. The product needs 64 bits, and the result stays below the size.
		colossus.randomAction =
			overlays.empty() ? 0 : static_cast<int32_t>(static_cast<uint64_t>(NextRandom()) * overlays.size() >> 32);
	}

	void BossSimulator::OnColossusDamaged(BossColossusComponent& colossus, const DamageRequest&, bool fromPlayer)
	{
		const EntityId id = colossus.GetEntityId();
		BossFightState& fight = colossus.fight;
		BossScript& script = colossus.script;
		// A hit on an active boss knocks her down, whatever its size or source. Only hits after
		// that count toward the phase's threshold and the damage cap.
		if (colossus.stage == Active)
		{
			// Drops what the interrupted action left behind, so that no delay, queued rocket,
			// pending overlay or aim reset carries over into the next cycle.
			colossus.actionDelay = 0.0f;
			colossus.queuedAction = -1;
			colossus.countdownAction = -1;
			colossus.stage = Falling;
			colossus.actionFlags[AimResetPending] = false;
			colossus.actionFlags[RecheckProjectiles] = false;
			colossus.actionBusy = false;
			colossus.countdown = -1.0f;
			if (colossus.definition)
			{
				const BossColossusComponentDefinition& definition = *colossus.definition;
				if (!definition.disabledSignalStart.empty())
					RaiseScriptSignal(definition.disabledSignalStart);
				if (!definition.disabledEnvironment.empty() && world.levelState.currentLevel)
				{
					world.levelState.environmentRequest.environment =
						world.levelState.currentLevel->FindOverlayIndex(definition.disabledEnvironment.c_str());
					world.levelState.environmentRequest.partner = -1;
				}
			}
			// Puts the aim at rest in one step, as the active frame that would turn it back
			// gradually does not run while she is disabled.
			AimAt(colossus, 0, true, 0.0f);
			collection.GetAnimationSimulator().SetEntityInput(id, GetNames().isMoving, false);
			collection.GetAttackSimulator().StopAttacks(id);
			SmashTilesBelow(colossus);
			// Gives back the damage of the hit that felled her, so the cycle's losses are counted
			// from the vulnerable part alone.
			collection.GetHealthSimulator().SetHealth(id, colossus.cycleStartHealth);
			return;
		}
		const BossScriptPhase& phase = CurrentPhase(script);
		// Reaching the threshold goes before the cap: the phase's steps have started, so closing
		// the window early is no longer needed.
		if (CheckDamageTrigger(id, fight, script, fromPlayer))
		{
			if (!phase.shieldReturnAttack.empty() && colossus.attack)
				collection.GetAttackSimulator().StartAttack(*colossus.attack, phase.shieldReturnAttack, fight.target);
			return;
		}
		const float cap = DefinitionPhase(colossus).disabledDamageCap;
		// The cap is on the loss in one cycle, not on a single hit: starting at 20, a cap of 6
		// ends the window at a health of 14. A cap of 0 sets no limit.
		if (cap != 0.0f && colossus.health && colossus.cycleStartHealth - colossus.health->health >= cap)
			fight.endWindow = true;
	}

	void BossSimulator::GrowColossusWindow(BossColossusComponent& colossus, float& close, float& end)
	{
		if (colossus.health && colossus.health->health != colossus.cycleStartHealth)
		{
			// A fixed addition once this cycle has cost her health, not scaled by the loss. Both
			// times move together, so the closing part keeps its length: 5 and 6 with an addition
			// of 2 become 7 and 8.
			const float addition = DefinitionPhase(colossus).disabledTimeDamageAddition;
			close += addition;
			end += addition;
		}
		if (colossus.definition && !colossus.definition->disabledSoundLoop.empty())
			collection.GetAudioSimulator().PlayLoop(colossus.GetEntityId(), colossus.definition->disabledSoundLoop,
				1.0f, 1.0f);
	}

	void BossSimulator::EndColossusWindow(BossColossusComponent& colossus, bool)
	{
		// Ends the bobbing and the landing tests, which look for the two earlier stages, and
		// leaves the window's own update running.
		colossus.stage = Recovering;
		const mapped_const_string_ref signal = DefinitionPhase(colossus).disabledSignalEnd;
		if (!signal.empty())
			RaiseScriptSignal(signal);
	}

	void BossSimulator::ResetColossusCycle(BossColossusComponent& colossus, bool keepActionOrder)
	{
		const EntityId id = colossus.GetEntityId();
		SetWeaponDisabled(colossus.attack, GetNames().touch, !CurrentPhase(colossus.script).shielded);
		// Must come before the selection at the end, which does nothing in another stage.
		colossus.stage = Active;
		if (colossus.health)
			colossus.cycleStartHealth = colossus.health->health;
		// The selection below leaves this delay alone, so the new action is chosen now but waits
		// until the delay has run out.
		colossus.actionDelay = colossus.definition ? colossus.definition->postDisabledActionDelay : 0.0f;
		if (colossus.physics && colossus.physics->physicalObject)
			collection.GetPhysicsSimulator().SetCrushing(*colossus.physics, false);
		const BossPhase& phase = DefinitionPhase(colossus);
		if (!phase.lavaLevel.empty())
			RaiseScriptSignal(phase.lavaLevel);
		if (!phase.environment.empty() && world.levelState.currentLevel)
		{
			world.levelState.environmentRequest.environment =
				world.levelState.currentLevel->FindOverlayIndex(phase.environment.c_str());
			world.levelState.environmentRequest.partner = -1;
		}
		// Her own shots and the ones linked to her go the same way.
		ExpireLinkedProjectiles(id);
		if (!keepActionOrder)
		{
			// A fresh order starts with the repeating list, as the initial one belongs to the
			// start of a phase. With the order kept, the selection goes on after the interrupted
			// action: from index 2 to 3.
			colossus.actionIndex = -1;
			colossus.repeatActions = true;
			colossus.queuedAction = -1;
		}
		SelectNextColossusAction(colossus);
	}

	void BossSimulator::PrepareColossus(BossColossusComponent& colossus)
	{
		// Before the first selection; a loaded fight keeps the loaded state.
		colossus.actionIndex = -1;
		// Zero means that no cycle has begun. Without this a first hit would set her health to 0,
		// as the knock-down restores it from this value.
		if (colossus.health && colossus.cycleStartHealth == 0.0f)
			colossus.cycleStartHealth = colossus.health->health;
	}
}
