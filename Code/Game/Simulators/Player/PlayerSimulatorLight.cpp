// The player's lamp: it burns down in dark levels, shrinks and flickers as it
// runs out, reminds the player when it is empty, and is tinted, widened and
// turned by the upgrades and the aim.

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/WeaponDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Pickup/PickupTools.h"
#include "Game/Simulators/Player/PlayerNames.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ConversationSimulator.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/State/Persistent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vek
{
	using namespace PlayerNames;

	namespace
	{
		constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

		const mapped_const_string_ref& NeedLightText()
		{
			static const mapped_const_string_ref name = InternString("need_light");
			return name;
		}

		// Into [0, 2π).
		float Wrap(float angle)
		{
			// fmod keeps the sign of its input, so a negative angle needs one turn added: -π/2
			// becomes 3π/2.
			angle = std::fmod(angle, TwoPi);
			return angle < 0.0f ? angle + TwoPi : angle;
		}
	}

	// Turns the light towards the aim by the shorter way round, at a limited speed. Both angles
	// are wrapped first, so their difference is less than one full turn either way and a single
	// correction is enough.
	void PlayerSimulator::TurnLightToAim(float dt)
	{
		if (Constants::Current == nullptr || !Constants::Current->directionalPlayerLight)
			return;
		PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->light == nullptr)
			return;
		LightComponent& light = *player->light;
		const float target = Wrap(std::atan2(player->aimDirection.y, player->aimDirection.x));
		const float angle = Wrap(light.rotation);
		float e = target - angle;
		// From 6.2 to 0.1 the plain difference is -6.1. Taking away -2π leaves about 0.18, a small
		// step over the zero mark instead of nearly a full turn back.
		if (std::fabs(e) > std::numbers::pi_v<float>)
			e -= std::copysign(TwoPi, e);
		// Two full turns a second, which is about 0.21 radians in a step of 1/60 s.
		const float maxTurn = 2.0f * TwoPi * dt;
		light.rotation = angle + (std::fabs(e) <= maxTurn ? e : std::copysign(maxTurn, e));
	}

	// Must run once per step, as it counts the timers down and burns the lamp. The early returns
	// are ordered: lit or frozen, then a running sequence, then no lamp, then an empty lamp, and
	// only a burning lamp reaches the tuning below.
	void PlayerSimulator::UpdateLight(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		if (buddyPingTimer > 0.0f)
			buddyPingTimer -= dt;
		TurnLightToAim(dt);
		PlayerComponent* player = FindPlayer();
		if (player == nullptr || player->light == nullptr || world.persistent == nullptr)
			return;
		LightComponent& light = *player->light;
		const PlayerUpgrades& upgrades = Upgrades();
		const float capacity = GetLampCapacity();
		// The upgrade gives a share of the capacity that does not burn away: 0.2 of a capacity of
		// 60 keeps 12. With 0 the lamp can run out.
		const float floor = upgrades.GetTierValues(LampInfiniteLight()).value * capacity;
		// The reminder's cooldown stands still under the letterbox, but runs on in lit levels.
		if (!world.hud.IsLetterboxShown())
			needLightReminderTimer -= dt;

		LevelState& level = world.levelState;
		EnvironmentFader& fader = world.environmentFader;
		// The light is full here and the charge is left alone, so the lamp does not burn in lit
		// levels or while the player is frozen.
		if (level.currentLevel == nullptr || !level.currentLevel->isDark || collection.IsPlayerFrozen())
		{
			light.radius = 1.0f;
			light.strength = 1.0f;
			fader.SetNoLight(false);
			return;
		}
		// Radius, strength and charge stay as they are during a sequence.
		if (HasRunningSequence(level.activeSequences))
			return;
		// This return also keeps the division by capacity further down from dividing by zero.
		if (capacity == 0.0f)
		{
			light.radius = 0.0f;
			light.strength = 0.0f;
			fader.SetNoLight(false);
			return;
		}

		Persistent& state = State();
		const float before = state.lamp;
		// The charge is in seconds. The clamp lands exactly on the floor, which is what lets the
		// code below compare with 0.0f. Capacity is applied last, so a charge above it is cut
		// down.
		state.lamp = std::min(std::max(state.lamp - dt, floor), capacity);
		const float lamp = state.lamp;
		fader.SetNoLight(lamp == 0.0f);
		static const Constants defaults;
		const Constants& constants = Constants::Current ? *Constants::Current : defaults;

		if (lamp == 0.0f)
		{
			light.radius = 0.0f;
			light.strength = 0.0f;
			if (player->owner)
			{
				// True only in the step in which the lamp goes out, so the sound is not repeated
				// while it stays empty.
				if (before > 0.0f)
					PlaySound(constants.needLightReminder.cue, player->owner->position);
				if (needLightReminderTimer <= 0.0f)
				{
					needLightReminderTimer = constants.needLightReminder.cooldown;
					world.hud.GetStatusUI().GetLightIndicator().Flash();
					const std::string text = PickupTools::Localise(NeedLightText().c_str());
					collection.GetBirthSimulator().SpawnText(WorldText(), GetTextAnchor(), text.c_str());
				}
			}
			// Offered every step while the lamp is out: the conversation
			// simulation keeps one queued offer per conversation and drops
			// unforced ones during a boss fight.
			if (!constants.needLightBuddyConversation.empty())
				collection.GetConversationSimulator().OfferBuddyConversation(
					constants.needLightBuddyConversation, 0, false);
			return;
		}

		const Constants::PlayerLight& tuning = constants.playerLight;
		const float increased = upgrades.GetTierValues(LampIncreasedArea()).value;
		const float fullRadius = increased != 0.0f ? tuning.radiusMax * increased : tuning.radiusMax;
		const float fraction = std::clamp(lamp / capacity, 0.0f, 1.0f);
		if (tuning.segments.empty())
			light.radius = tuning.GetRadius(fraction, fullRadius);
		else
			light.radius = tuning.StepRadius(light.radius, tuning.GetSegmentTarget(fraction));

		if (lamp <= tuning.flickerTime && tuning.flickerTime > 0.0f)
		{
			const float f = lamp / tuning.flickerTime;
			const float t = static_cast<float>(time.totalTime);
			const float s1 = std::sin(tuning.flickerFrequency1 * t + tuning.flickerPhase1);
			const float s2 = std::sin(tuning.flickerFrequency2 * t + tuning.flickerPhase2);
			const float a = std::fabs((1.0f - std::fabs(s2)) * s1);
			const float flicker = 1.0f - tuning.flickerIntensity * a;
			// The flicker gains weight as f falls from 1 to 0. With f 0.5, intensity 0.8, a 0.5
			// and falloff 4, flicker is 0.6 and the strength 0.5 * 0.6 + 0.25 = 0.55; the falloff
			// only dims once 4 * f drops below 1.
			light.strength = std::clamp(
				((1.0f - f) * flicker + f * f) * std::min(tuning.flickerFalloff * f, 1.0f), 0.0f, 1.0f);
		}
		else
			light.strength = 1.0f;

		// The tier value is a colour packed as 0xRRGGBB, which a float holds exactly up to 24
		// bits. 0xFF8000 gives 1.0, 0.5 and 0.0. Zero means no tint, and the definition's colour
		// returns.
		const int32_t tint = MathTools::TruncateToInt(upgrades.GetTierValues(LampTint()).value);
		if (tint != 0)
			light.color = {float((tint >> 16) & 0xFF) / 255.0f, float((tint >> 8) & 0xFF) / 255.0f,
				float(tint & 0xFF) / 255.0f};
		else if (light.definition)
			light.color = light.definition->color;

		if (player->attack)
			if (WeaponDefinition* aura = player->attack->FindOwnWeapon(LampDamagingLight()))
			{
				// The size is a full width, hence the half: 400 at a light radius of 0.75 gives an
				// aura of 150.
				const float radius = light.definition ? light.definition->size.x : 0.0f;
				aura->auraRadius = radius * light.radius * 0.5f;
			}
	}
}
