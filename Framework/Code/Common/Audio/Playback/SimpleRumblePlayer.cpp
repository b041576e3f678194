/*
 * Plays rumbles as timed sequences of pulses. Play looks up the definition, stores its progress
 * under a new handle and sends the first pulse at once; Update counts the time down and sends the
 * later ones. Stop and StopAll only drop the stored progress, so no further pulse follows, but
 * nothing is sent to cut short one already handed to the input handler.
 */
#include "Common/Audio/Playback/SimpleRumblePlayer.h"

#include "Common/Definitions/RumbleDefinition.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/Log.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	SimpleRumblePlayer::SimpleRumblePlayer(std::shared_ptr<InputHandler> inputHandler)
		: inputHandler_(std::move(inputHandler))
	{
	}

	// With strengths 0.8 and 0.4, a pulses strength of 1 and both pans at 1, the mean 0.6 is
	// halved to 0.3. Pans of -1 and 1 cancel out and take nothing away.
	float SimpleRumblePlayer::SourceStrength(const RumbleSource& source, const RumbleDefinition& definition)
	{
		const float pan = std::clamp(std::fabs((source.panA + source.panB) / 2.0f), 0.0f, 1.0f);
		return (source.strengthA + source.strengthB) / 2.0f * definition.pulsesStrength * (1.0f - 0.5f * pan);
	}

	void SimpleRumblePlayer::Output(const Active& rumble) const
	{
		const RumbleDefinition::Pulse& pulse = rumble.definition->pulses[static_cast<std::size_t>(rumble.pulse)];
		const float value = pulse.strength * rumble.strength;
		// A pulse without strength is not sent, yet Update still waits out its duration, so it
		// acts as a pause.
		if (value > 0.0f && pulse.duration > 0.0f && inputHandler_)
			inputHandler_->Rumble(value, pulse.duration);
	}

	std::uint32_t SimpleRumblePlayer::Play(const std::string& name, const RumbleSource& source)
	{
		if (!inputHandler_ || !IsGamepadFlavor(inputHandler_->GetInputFlavor()))
			return 0;
		const RumbleDefinition* definition =
			DefinitionTable<RumbleDefinition>::Instance().Find(InternStdString(name));
		if (!definition)
		{
			VEK_LOG_WARNING("Missing rumble definition " << name);
			return 0;
		}
		if (definition->pulses.empty() || definition->pulsesStrength <= 0.0f)
			return 0;
		// The handle wraps from the largest value to 1, because 0 tells the caller that nothing
		// started.
		lastHandle_ = lastHandle_ == 0xFFFFFFFFu ? 1 : lastHandle_ + 1;
		Active rumble;
		rumble.definition = definition;
		rumble.strength = SourceStrength(source, *definition);
		rumble.timeLeft = definition->pulses.front().duration;
		active_.Insert(lastHandle_, rumble);
		Output(rumble);
		return lastHandle_;
	}

	void SimpleRumblePlayer::Update(UpdateContext& update)
	{
		// Ended rumbles are removed after the walk, which erasing would disturb.
		ended_.clear();
		for (auto& [handle, rumble] : active_)
		{
			rumble.timeLeft -= update.timeStep;
			if (rumble.timeLeft > 0.0f)
				continue;
			++rumble.pulse;
			if (static_cast<std::size_t>(rumble.pulse) >= rumble.definition->pulses.size())
			{
				ended_.push_back(handle);
				continue;
			}
			// A 0.1 pulse after a step of 0.12 stands at -0.02, so a following 0.2 pulse gets
			// 0.18. If the sum is still not positive, the next Update moves on again.
			rumble.timeLeft += rumble.definition->pulses[static_cast<std::size_t>(rumble.pulse)].duration;
			Output(rumble);
		}
		for (const std::uint32_t handle : ended_)
			active_.erase(handle);
	}

	void SimpleRumblePlayer::SetSource(std::uint32_t handle, const RumbleSource& source)
	{
		// The new strength is heard from the next pulse on, as the current one is not sent again.
		// A handle that has ended is ignored.
		const auto found = active_.find(handle);
		if (found != active_.end())
			found->second.strength = SourceStrength(source, *found->second.definition);
	}

	void SimpleRumblePlayer::Stop(std::uint32_t handle) { active_.erase(handle); }

	void SimpleRumblePlayer::StopAll() { active_.clear(); }

	bool SimpleRumblePlayer::IsPlaying(std::uint32_t handle) const { return active_.contains(handle); }
}
