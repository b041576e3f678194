#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"

#include <vector>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;
	struct UpdateContext;

	// The level's alarm: raised by behaviour programs or, after a random
	// quiet time, by the level itself; it runs for the level's "Alarm"
	// "Duration" (plus a random part) unless held, then cools down before it
	// can sound again. Its state is the level state's alarm record; the times
	// come from the level definition. The environment fader hears whether the
	// alarm music should play, and the persistent state counts the raised
	// alarms for the stealth achievement. Main thread only.
	class AlarmSimulator
	{
	public:
		// Listens to the script simulation's signals.
		AlarmSimulator(SimulatorCollection& collection, GameWorld& world);
		// Switches the fader's alarm off.
		virtual ~AlarmSimulator();
		AlarmSimulator(const AlarmSimulator&) = delete;
		AlarmSimulator& operator=(const AlarmSimulator&) = delete;

		virtual void Update(const UpdateContext& time);
		// Raises (on) or ends the alarm. A raise during the cooldown, or a
		// request for the state the alarm is already in, does nothing.
		void SetAlarm(bool on, bool held);
		// "reset_alarm_trigger_count" and "zevivav_stealth_achievement_check";
		// other signals mean nothing here.
		void OnScriptSignal(const mapped_const_string_ref& signal);

		SimulatorCollection& collection;
		GameWorld& world;

	private:
		std::vector<EventConnection> connections_;
	};
}
