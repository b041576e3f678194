// The player's needs: health, lamp light, water and diesel, kept within the
// capacities the owned upgrades give, with the HUD gauges' glows and the refill
// sounds.

#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/EntitySystem/Entity.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"

#include <algorithm>

namespace vek
{
	using namespace PlayerNames;

	// The ceiling is read from the armour's tier on each call and not kept in a field, so Heal,
	// RefillHealth and the health bar all follow a changed tier at once. The lamp and water
	// capacities work the same way.
	float PlayerSimulator::GetMaxHealth() const
	{
		return Upgrades().GetTierValues(Armor()).value;
	}

	float PlayerSimulator::GetLampCapacity() const
	{
		return Upgrades().GetTierValues(Lamp()).value;
	}

	float PlayerSimulator::GetWaterCapacity() const
	{
		return Upgrades().GetTierValues(WaterTank()).value;
	}

	bool PlayerSimulator::HasUpgradedLamp() const
	{
		// The game state is tested first, so no tier is looked up without one. Tier 1 does not
		// count as upgraded, only tier 2 and above.
		return world.persistent && Upgrades().GetTierByName(Lamp()) > 1;
	}

	bool PlayerSimulator::AddLight(float amount)
	{
		Persistent& state = State();
		// This must stand before the addition, because afterwards an empty lamp can no longer be
		// told from a burning one. Topping up a lamp that still has light stays silent.
		if (amount > 0.0f && state.lamp <= 0.0f && Constants::Current)
			if (const PlayerComponent* player = FindPlayer(); player && player->owner)
				PlaySound(Constants::Current->needLightReminder.refillCue, player->owner->position);
		const float before = state.lamp;
		state.lamp = std::min(state.lamp + amount, GetLampCapacity());
		// The result tells whether the level changed: at capacity 10, a lamp at 9 given 3 ends at
		// 10 and returns true, while a full lamp returns false.
		return state.lamp != before;
	}

	void PlayerSimulator::UseLight(float amount)
	{
		Persistent& state = State();
		state.lamp = std::max(state.lamp - amount, 0.0f);
	}

	bool PlayerSimulator::AddWater(float amount)
	{
		if (IsPlayerDead() || amount <= 0.0f)
			return false;
		Persistent& state = State();
		const float before = state.water;
		state.water = std::min(state.water + amount, GetWaterCapacity());
		// The glow plays for each accepted call, even when the tank is already full; only the
		// return value tells whether water was added.
		world.hud.GetStatusUI().GetWaterBar().PlayRefillGlow();
		return state.water != before;
	}

	void PlayerSimulator::UseWater(float amount)
	{
		// A negative cost is ignored, as it would otherwise fill the tank past its capacity.
		if (amount > 0.0f)
			State().water = std::max(State().water - amount, 0.0f);
	}

	bool PlayerSimulator::AddDiesel(float amount)
	{
		if (IsPlayerDead())
			return false;
		Persistent& state = State();
		const float before = state.steam;
		state.steam = std::min(state.steam + amount, 1.0f);
		// UpdateFuel adds diesel in small amounts step after step, so the glow is tied to the
		// moment the gauge leaves empty and is not started again on every step.
		if (before <= 0.0f && state.steam > 0.0f)
		{
			AttributeBarUI& bar = world.hud.GetStatusUI().GetDieselBar();
			bar.ResetSegmentGlows();
			bar.PlayRefillGlow();
		}
		return state.steam != before;
	}

	void PlayerSimulator::UseDiesel(float amount)
	{
		if (amount > 0.0f)
			State().steam = std::max(State().steam - amount, 0.0f);
	}

	bool PlayerSimulator::Heal(float amount)
	{
		const PlayerComponent* player = FindPlayer();
		if (player == nullptr || IsPlayerDead())
			return false;
		return collection.GetHealthSimulator().Heal(world.levelState.playerId, amount, GetMaxHealth());
	}

	void PlayerSimulator::RefillHealth()
	{
		const float capacity = GetMaxHealth();
		// The component is set only if the player exists, but the state's own health is filled
		// either way, and both get the same number.
		if (FindPlayer())
			collection.GetHealthSimulator().SetHealth(world.levelState.playerId, capacity);
		State().health = capacity;
	}

	void PlayerSimulator::RefillLight()
	{
		State().lamp = GetLampCapacity();
	}

	void PlayerSimulator::RefillWater()
	{
		State().water = GetWaterCapacity();
	}

	// Does one step of a gradual refill and has to be called again each step. UpdateSafeZone and
	// UpdateFuel both drive it; once the target is reached it returns early and asks for no more
	// sound.
	void PlayerSimulator::RefillWaterOverTime(float target, float dt)
	{
		const Constants* constants = Constants::Current;
		PlayerComponent* player = FindPlayer();
		if (constants == nullptr || player == nullptr || player->owner == nullptr)
			return;
		Persistent& state = State();
		target = std::min(target, GetWaterCapacity());
		if (state.water >= target)
			return;
		const float pumpValue = Upgrades().GetTierValues(WaterTankPump()).value;
		// A pump value below 1 counts as 1, so it cannot slow the refill. A rate of 2 per second
		// with pump 1.5 and a step of 0.1 s adds 0.3.
		const float pump = pumpValue > 1.0f ? pumpValue : 1.0f;
		const float step = constants->waterRefillPS * pump * dt;
		// Taken before AddWater, so the loop's pitch follows the level at the start of the step.
		// With water at 0 or more, the early return has already ruled out a target of 0 here.
		const float fill = state.water / target;
		AddWater(std::min(target - state.water, step));

		const Constants::WaterRefillAudio& audio = constants->waterRefillAudio;
		// The last step adds exactly what was missing, so the tank lands on
		// the target itself.
		if (state.water == target && !audio.done.empty() && !player->waterRefillDone)
		{
			// The flag keeps the sound from repeating when water is used and refilled on the spot;
			// UpdateFuel clears it once the body has left the liquid.
			player->waterRefillDone = true;
			PlaySound(audio.done, BoundsCentre(*player->owner));
		}
		collection.GetAudioSimulator().PlayLoop(player->GetEntityId(), audio.loop, 1.0f + audio.pitchUp * fill, 1.0f);
	}

	void PlayerSimulator::ShowNeedWater()
	{
		if (needWaterCooldown > 0.0f)
			return;
		needWaterCooldown = 1.0f;
		if (const PlayerComponent* player = FindPlayer(); player && player->owner)
		{
			const LocalizationHandler* localization = LocalizationHandler::Instance();
			const std::string text = localization ? localization->GetString(NeedWaterText().c_str()) : NeedWaterText().ToStdString();
			collection.GetBirthSimulator().SpawnText(WorldText(), GetTextAnchor(), text.c_str());
			PlaySound(WeaponUseFailed(), BoundsCentre(*player->owner));
		}
		world.hud.GetStatusUI().GetWaterBar().PlayEmptyGlow();
	}

	void PlayerSimulator::ShowNeedDiesel()
	{
		if (needDieselCooldown > 0.0f)
			return;
		needDieselCooldown = 1.0f;
		world.hud.GetStatusUI().GetDieselBar().PlayEmptyGlow();
	}

	void PlayerSimulator::SetDeflectCooldown(float seconds)
	{
		// Left and total start out equal, so the icon's charge of 1 - left / total begins at 0.
		// With 4 seconds set and 1 left it stands at 0.75.
		State().timedEffectLeft = seconds;
		State().timedEffectTotal = seconds;
	}

	float PlayerSimulator::GetDieselDropChance() const
	{
		return world.persistent && State().steam < 1.0f ? dieselDropChance : 0.0f;
	}
}
