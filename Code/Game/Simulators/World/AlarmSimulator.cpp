/*
 * Keeps the alarm record of the level state running: Update counts the clocks down or up and asks
 * SetAlarm for the change once one has run out, and SetAlarm is the single place where the alarm
 * switches. A switch restarts the clocks, marks the behaviours with an event and, at the end of an
 * alarm, also resets ghosts and possessed things. Script signals touch only the persistent count
 * of raised alarms. The fader is told the result at the end of each Update, so it follows a switch
 * made earlier in the same call.
 */
#include "Game/Simulators/World/AlarmSimulator.h"

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Simulators/Actors/GhostSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/State/Persistent.h"

#include <string>

namespace vek
{
	namespace
	{
		// The behaviour event an alarm change raises.
		constexpr uint32_t AlarmChangedEvent = 128;

		// Asks for the global generator on each call, so one that is set later takes over from the
		// fallback.
		Random& Draws()
		{
			static Random fallback;
			Random* global = GetGlobalRandom();
			return global ? *global : fallback;
		}

		// Gives a default definition while no level is set, so callers can read the alarm times
		// without a null test.
		const LevelDefinition& Level(const GameWorld& world)
		{
			static const LevelDefinition none;
			return world.levelState.currentLevel ? *world.levelState.currentLevel : none;
		}
	}

	AlarmSimulator::AlarmSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// The script simulator must already be available from the collection here. The handler
		// captures this, so its connection is kept as a member.
		connections_.push_back(collection.GetScriptSimulator().signalEvent.Connect(
			[this](const mapped_const_string_ref& signal) { OnScriptSignal(signal); }));
	}

	// The fader belongs to the world, which must therefore still exist at this point.
	AlarmSimulator::~AlarmSimulator() { world.environmentFader.SetAlarm(false); }

	void AlarmSimulator::SetAlarm(bool on, bool held)
	{
		LevelState::AlarmState& alarm = world.levelState.alarmState;
		// Only a raise is held back by the cooldown; a request to end the alarm passes.
		if (on && alarm.cooldown > 0.0f)
			return;
		if (alarm.on == on)
			return;
		alarm.on = on;
		alarm.held = held;
		const LevelDefinition& level = Level(world);
		if (on)
		{
			// The length is drawn once per raise. Update counts it down only while the alarm is
			// not held.
			alarm.remaining = level.alarmDuration + Draws().NextFloat(level.alarmDurationRandom);
			if (world.persistent)
				++world.persistent->alarmTriggerCount;
		}
		else
			alarm.cooldown = level.alarmCooldown;
		// Both go back to 0 on either switch, because 0 in nextAutomaticAlarm tells Update to draw
		// a new wait.
		alarm.quietTime = 0.0f;
		alarm.nextAutomaticAlarm = 0.0f;

		EntitySystem& entities = world.levelState.entitySystem;
		const ComponentListHandle behaviors = entities.GetAll<BehaviorComponent>();
		// The bit is ORed in, so other events already noted for the entity stay.
		for (const ComponentList::Entry& entry : *behaviors)
			if (entry.Get<BehaviorComponent>().enabled)
				world.levelState.behaviorEvents[entry.id] |= AlarmChangedEvent;
		if (on)
			return;

		const ComponentListHandle ghosts = entities.GetAll<GhostComponent>();
		for (const ComponentList::Entry& entry : *ghosts)
			if (entry.Get<GhostComponent>().possessState != 0)
				collection.GetGhostSimulator().ResetGhost(entry.Get<GhostComponent>());
		// Possessed things start their behaviour over once the alarm is gone.
		const ComponentListHandle possessed = entities.GetAll<PossessComponent>();
		for (const ComponentList::Entry& entry : *possessed)
			if (auto* behavior = entities.GetComponent<BehaviorComponent>(entry.id))
				behavior->resetRequested = true;
	}

	void AlarmSimulator::Update(const UpdateContext& time)
	{
		const float step = time.timeStep;
		LevelState::AlarmState& alarm = world.levelState.alarmState;
		// An alarm that ends in this branch starts its cooldown, which is first counted down in
		// the next update.
		if (alarm.on && alarm.remaining > 0.0f)
		{
			if (!alarm.held)
			{
				alarm.remaining -= step;
				if (alarm.remaining <= 0.0f)
					SetAlarm(false, false);
			}
		}
		else
		{
			if (alarm.cooldown > 0.0f)
				alarm.cooldown -= step;
			const LevelDefinition& level = Level(world);
			if (level.alarmAutoActivationTime > 0.0f || level.alarmAutoActivationTimeRandom > 0.0f)
			{
				// The wait is drawn once and kept until the alarm switches again. With a time of
				// 30, a random part of 10 and a draw of 0.5 it is 35.
				if (alarm.nextAutomaticAlarm == 0.0f)
					alarm.nextAutomaticAlarm =
						level.alarmAutoActivationTime + level.alarmAutoActivationTimeRandom * Draws().NextUnit();
				// Quiet time also grows during the cooldown, so the two overlap: a wait of 35
				// after a cooldown of 10 ends at 35, not 45.
				alarm.quietTime += step;
				// Refused during the cooldown, so it is asked again every
				// update until the cooldown has passed.
				if (alarm.quietTime >= alarm.nextAutomaticAlarm)
					SetAlarm(true, false);
			}
		}

		// The alarm music stops while the player is dead; the alarm itself
		// runs on.
		const HealthComponent* health =
			world.levelState.playerId ? world.levelState.entitySystem.GetComponent<HealthComponent>(world.levelState.playerId)
									  : nullptr;
		// A missing player or one without health counts as dead.
		const bool playerAlive = health && health->health >= 0.00001f;
		world.environmentFader.SetAlarm(alarm.on && playerAlive);
	}

	void AlarmSimulator::OnScriptSignal(const mapped_const_string_ref& signal)
	{
		if (!world.persistent)
			return;
		const std::string name = signal.ToStdString();
		if (name == "reset_alarm_trigger_count")
			world.persistent->alarmTriggerCount = 0;
		else if (name == "zevivav_stealth_achievement_check")
		{
			// The limit itself still earns the achievement: with a limit of 3, three alarms pass
			// and four do not. Default constants supply it when none are loaded.
			const int32_t most =
				Constants::Current ? Constants::Current->achievements.maxZevivavAlarm : Constants{}.achievements.maxZevivavAlarm;
			if (world.persistent->alarmTriggerCount <= most)
				AchievementSystem::Unlock("ach_zevivav_stealth");
		}
	}
}
