/*
 * Picks the environment index that should show and moves the level state's current/partner pair
 * and blend towards it. Entering a level sets the pair directly and starts its animation; each
 * update after that does one of three things, in this order: carry on a running cross-fade, leave
 * an environment that is no longer selected, or animate the current one towards its partner. A
 * destination of 0 or more marks a running cross-fade, and the same blend value serves both the
 * cross-fade and the animation, so it has to be back at 0 before a cross-fade may begin.
 */
#include "Game/Simulators/Presentation/FlashSimulator.h"

#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/SimplexNoise.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/EnvironmentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		float BlendTime()
		{
			// Stands in while no constants are loaded.
			static const Constants defaults;
			return (Constants::Current ? *Constants::Current : defaults).environmentBlendTime;
		}

		// Read as a number, so true and 1 both count.
		bool FlashingDisabled()
		{
			// Without a settings handler flashing counts as allowed.
			const SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr && settings->GetFloat("Game.DisableFlashing") != 0.0f;
		}

		// Moves the noise from -1..1 to 0..1, the scale the thresholds are compared on: -0.5
		// becomes 0.25.
		float Noise(float x) { return (SimplexNoise1D(x) + 1.0f) * 0.5f; }
	}

	const EnvironmentDefinition& FlashSimulator::DefinitionAt(int32_t index) const
	{
		const LevelDefinition* level = world.levelState.currentLevel;
		const auto& table = DefinitionTable<EnvironmentDefinition>::Instance();
		if (!level || index < 0 || static_cast<size_t>(index) >= level->environments.size())
			return table.GetDefault();
		return table.Get(level->environments[static_cast<size_t>(index)].name);
	}

	bool FlashSimulator::PlayerHasLight() const
	{
		// Without a profile's state nothing has put the lamp out.
		return !world.persistent || world.persistent->lamp > 0.0f;
	}

	int32_t FlashSimulator::SelectEnvironment() const
	{
		const LevelState& level = world.levelState;
		// An overlay's environment beats the area, the alarm and the lamp.
		if (level.overlayState.overlayEnvironment >= 0)
			return level.overlayState.overlayEnvironment;
		const LevelDefinition* definition = level.currentLevel;
		const int32_t area = level.environmentRequest.environment;
		if (area < 0)
		{
			// The alarm replaces the level's general environment but not that of an area, and it
			// comes before the lamp, so a dark level still shows its alarm.
			if (level.alarmState.on && definition)
			{
				const int32_t alarm = definition->FindEnvironmentOfKind(LevelDefinition::Alarm);
				if (alarm >= 0)
					return alarm;
			}
			if (PlayerHasLight() || !definition)
				return 0;
			// A negative result means the level has no dark environment; index 0 then stays on.
			return std::max(definition->FindEnvironmentOfKind(LevelDefinition::Dark), 0);
		}
		if (PlayerHasLight())
			return area;
		return level.environmentRequest.partner >= 0 ? level.environmentRequest.partner : area;
	}

	void FlashSimulator::OnLevelEntered()
	{
		// Without the program's generator (tools, tests) the clock starts at 0.
		Random* random = GetGlobalRandom();
		time_ = random ? random->NextUnit() * 1000.0f : 0.0f;
		LevelState::EnvironmentState& state = world.levelState.environmentState;
		// Equal indices mean there is nothing to blend, so the level opens without a cross-fade.
		state.current = state.partner = SelectEnvironment();
		Start();
	}

	void FlashSimulator::Start()
	{
		LevelState::EnvironmentState& state = world.levelState.environmentState;
		state.source = state.destination = -1;
		state.blend = 0.0f;
		// OnLevelEntered and Update both make the partner equal to current before calling, so
		// either early return below leaves the environment still.
		const EnvironmentDefinition& definition = DefinitionAt(state.current);
		if (definition.animateEnvironment.empty())
			return;
		if (definition.animatePhotosensitivityHazard && FlashingDisabled())
			return;
		const LevelDefinition* level = world.levelState.currentLevel;
		state.partner = level ? level->FindOverlayIndex(definition.animateEnvironment.c_str()) : -1;
		state.flashPeriod = definition.animateCycleLength;
		// A positive activation speed selects flashes triggered by noise; otherwise the blend
		// swings steadily, first upwards.
		state.flashRepeats = definition.animateFlashActivateSpeed > 0.0f;
		if (!state.flashRepeats)
			state.flashDirection = 1.0f;
	}

	void FlashSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		LevelState& level = world.levelState;
		LevelState::EnvironmentState& state = level.environmentState;
		time_ += dt;
		if (state.flashCooldown > 0.0f)
			state.flashCooldown -= dt;

		if (state.destination >= 0)
		{
			// While a cross-fade runs the selection is not looked at, so a newer choice waits
			// until this one has finished.
			state.current = state.source;
			state.partner = state.destination;
			float blendTime = DefinitionAt(state.destination).overrideTransitionTime;
			if (blendTime < 0.0f)
				blendTime = BlendTime();
			// A time still negative would never finish: switch at once.
			if (blendTime > 0.0f)
				state.blend += dt / blendTime;
			if (state.blend >= 1.0f || blendTime <= 0.0f)
			{
				// Start puts the blend back to 0 and clears the destination, which ends the
				// cross-fade on the new environment.
				state.current = state.partner = state.destination;
				Start();
			}
			return;
		}

		const int32_t selected = SelectEnvironment();
		if (selected != state.current)
		{
			// An animation is first faded back, at 1 per second.
			if (state.blend > 0.0f)
				state.blend = std::max(state.blend - dt, 0.0f);
			else
			{
				// The blend is 0 here, and the next update begins the cross-fade. If the old
				// selection comes back before this point, the animation simply goes on from its
				// reduced blend.
				state.source = state.current;
				state.destination = selected;
			}
			return;
		}
		if (state.partner == state.current || state.partner < 0)
			return;

		if (state.flashRepeats)
		{
			const EnvironmentDefinition& definition = DefinitionAt(state.current);
			const float activation = Noise(definition.animateFlashActivateSpeed * time_);
			if (definition.animateFlashActivateThreshold < std::fabs(activation))
			{
				// The cue is tested before the cooldown is refilled, so a burst that stays above
				// the threshold sounds once and not on every update.
				if (!definition.animateFlashCue.empty() && state.flashCooldown <= 0.0f &&
					collection.GetPlayerSimulator().messageState == 0)
					level.QueueFlatSound(definition.animateFlashCue);
				state.flashCooldown = definition.animateFlashDuration;
			}
			if (state.flashCooldown > 0.0f)
			{
				const float flash = Noise(definition.animateFlashSpeed * time_);
				if (definition.animateFlashThreshold < std::fabs(flash))
				{
					// The flash jumps to the partner at full blend and then fades back.
					state.flashDirection = -1.0f;
					state.blend = 1.0f;
				}
			}
		}

		if (state.flashDirection == 0.0f || state.flashPeriod == 0.0f)
			return;
		// One sweep takes half the period: with a period of 4 s and a step of 0.1 s the blend
		// moves by 0.05, so it needs 2 s up and 2 s down.
		const float w = state.blend + dt / (state.flashPeriod / 2.0f) * state.flashDirection;
		state.blend = w;
		if (w >= 0.0f && w <= 1.0f)
			return;
		state.blend = std::clamp(w, 0.0f, 1.0f);
		state.flashDirection = -state.flashDirection;
		// A flash does not rise again by itself.
		if (state.flashRepeats && state.flashDirection > 0.0f)
			state.flashDirection = 0.0f;
	}
}
