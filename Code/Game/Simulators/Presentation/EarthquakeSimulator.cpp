/*
 * Keeps a list of running earthquakes and turns it into one camera offset per update.
 * TriggerEarthquake adds or restarts an entry; Update ages the entries, staggers movers, queues
 * rumble, asks for the sound loop and removes an entry once its duration and sound fade-out are
 * over. The strongest quake sets a target that the shared amplitude follows at a fixed rate, so
 * the shake swells and dies away smoothly even after the list is empty. That amplitude scales two
 * noise tracks for the horizontal and vertical offset.
 */
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/SimplexNoise.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/EarthquakeDefinition.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// Shake units per second by which the amplitude follows the strongest quake.
		constexpr float AmplitudeRate = 360.0f;
		// Seconds of stagger each update of a running quake renews.
		constexpr float StaggerTime = 0.2f;

		// The test is exact, so a quake placed right at the origin counts as having no source.
		bool IsNone(const fpVector2& position) { return position.x == 0.0f && position.y == 0.0f; }

		float Distance(const fpVector2& a, const fpVector2& b)
		{
			const float dx = a.x - b.x;
			const float dy = a.y - b.y;
			return std::sqrt(dx * dx + dy * dy);
		}

		// A fade time of 0 is instant: the whole volume at once.
		float Share(float fade, float time) { return time > 0.0f ? fade / time : 1.0f; }
	}

	// A unit value of 0.25 gives a phase of -1800; 0.5 gives 0, the same as the default.
	EarthquakeSimulator::EarthquakeSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// Each level's shake starts somewhere else in the noise; before the
		// program's generator exists (tools, tests) it starts at the middle.
		if (Random* random = GetGlobalRandom())
			noisePhase_ = random->NextUnit() * 7200.0f - 3600.0f;
	}

	// The pointer leads into the player entity itself, so use it at once and do not keep it across
	// updates.
	const fpVector2* EarthquakeSimulator::PlayerPosition() const
	{
		LevelState& level = world.levelState;
		if (!level.playerId)
			return nullptr;
		const Entity* player = level.entitySystem.GetComponent<Entity>(level.playerId);
		return player ? &player->position : nullptr;
	}

	void EarthquakeSimulator::QueueRumble(const EarthquakeDefinition& definition)
	{
		LevelState::RumbleRequest request;
		request.rumble = definition.rumble;
		request.flag = 0;
		request.strength = definition.rumbleStrength;
		world.levelState.rumbleRequests.push_back(request);
	}

	void EarthquakeSimulator::TriggerEarthquake(mapped_const_string_ref earthquake, float strength,
		std::optional<fpVector2> position)
	{
		const EarthquakeDefinition* definition = DefinitionTable<EarthquakeDefinition>::Instance().Find(earthquake);
		if (!definition)
		{
			VEK_LOG_ERROR("Missing Earthquake with ID=" << earthquake.ToStdString());
			return;
		}
		const fpVector2 source = position.value_or(fpVector2{0.0f, 0.0f});

		for (RunningEarthquake& quake : running_)
		{
			// Quakes are matched by definition, which keeps the list to one entry for each.
			if (quake.definition != definition)
				continue;
			quake.elapsed = 0.0f;
			// A restart queues no rumble itself; the next pulse comes after a full cooldown.
			quake.rumbleTimer = definition->rumbleCooldown;
			if (quake.ending)
			{
				// The fade-out turns into the same share of the fade-in.
				quake.ending = false;
				// With 1 of 2 seconds of fade-out left the share is 0.5, which in a 4 second
				// fade-in becomes 2 seconds, so the volume does not jump.
				quake.soundFade = Share(quake.soundFade, definition->soundFadeOut) * definition->soundFadeIn;
			}
			if (definition->falloffRange > 0.0f && !IsNone(source))
			{
				// The nearer source wins; without a player there is nothing to be near.
				const fpVector2* player = PlayerPosition();
				if (player && Distance(source, *player) < Distance(quake.source, *player))
					quake.source = source;
			}
			// The new strength replaces the old one even when it is weaker.
			quake.scale = strength;
			return;
		}

		RunningEarthquake quake;
		quake.source = source;
		quake.scale = strength;
		quake.definition = definition;
		running_.push_back(quake);
		if (!definition->rumble.empty())
			QueueRumble(*definition);
	}

	float EarthquakeSimulator::Strength(const RunningEarthquake& quake) const
	{
		const EarthquakeDefinition& definition = *quake.definition;
		float strength = definition.shakeAmplitude * quake.scale;
		if (definition.falloffRange <= 0.0f || IsNone(quake.source))
			return strength;
		// Without a player the quake is felt in full.
		const fpVector2* player = PlayerPosition();
		if (!player)
			return strength;
		const float u = Distance(quake.source, *player);
		// Distances past the clamp count as the clamp: with range 100 and clamp 50, a player at 80
		// still feels 1 - 0.5 * 0.5 = 0.75 of the strength.
		const float t = definition.falloffClamp > 0.0f && u > definition.falloffClamp ? definition.falloffClamp : u;
		if (t < definition.falloffRange)
		{
			const float r = t / definition.falloffRange;
			strength *= 1.0f - r * r;
		}
		else
			strength = 0.0f;
		// The cutoff looks at the real distance, so it ends the shake even where the clamp would
		// keep it up.
		if (definition.falloffCutoff > 0.0f && u > definition.falloffCutoff)
			strength = 0.0f;
		return strength;
	}

	void EarthquakeSimulator::PlaySound(const EarthquakeDefinition& definition, float share)
	{
		// The loop plays on the player; without one there is nobody to hear it.
		const EntityId player = world.levelState.playerId;
		if (!player)
			return;
		collection.GetAudioSimulator().PlayLoop(player, definition.soundId, definition.pitch, definition.volume * share);
	}

	void EarthquakeSimulator::Update(const UpdateContext& time)
	{
		const float dt = time.timeStep;
		float best = 0.0f;
		float bestSpeed = 0.0f;

		// The index moves on only for entries that stay; erasing one brings the next to the same
		// index.
		for (size_t i = 0; i < running_.size();)
		{
			RunningEarthquake& quake = running_[i];
			const EarthquakeDefinition& definition = *quake.definition;
			const bool sound = !definition.soundId.empty();
			quake.elapsed += dt;
			if (!quake.ending && quake.elapsed > definition.duration)
			{
				quake.ending = true;
				// soundFade changes meaning here from seconds faded in to seconds left, keeping
				// its share. Halfway through the fade-in, a 4 second fade-out starts with 2
				// seconds left.
				if (sound)
					quake.soundFade = definition.soundFadeOut * Share(quake.soundFade, definition.soundFadeIn);
			}

			if (!quake.ending)
			{
				if (definition.staggerAmount > 0.0f || definition.staggerSlowdown > 0.0f)
				{
					const ComponentListHandle moving =
						ComponentList::Filter<MovementComponent>(world.levelState.updateList);
					for (const ComponentList::Entry& entry : *moving)
					{
						// These values are overwritten, not added up, so with several quakes the
						// last staggering one in the list decides.
						MovementComponent& movement = entry.Get<MovementComponent>();
						movement.staggerTime = StaggerTime;
						movement.groundShake = std::clamp(definition.staggerSlowdown, 0.0f, 0.99f);
						movement.staggerAmplitude = definition.staggerMinAmount * definition.staggerAmount;
						movement.staggerRate = definition.staggerAmount;
					}
				}

				const float strength = Strength(quake);
				if (strength > best)
				{
					best = strength;
					bestSpeed = definition.shakeSpeed;
					// Kept in a member so the shake holds its direction while the amplitude dies
					// away.
					direction_ = definition.directionMask;
				}

				if (!definition.rumble.empty())
				{
					quake.rumbleTimer -= dt;
					if (quake.rumbleTimer <= 0.0f)
					{
						// Adding the cooldown keeps the overshoot: from -0.01 a cooldown of 0.5
						// leaves 0.49, so the pulses do not drift.
						quake.rumbleTimer += definition.rumbleCooldown;
						QueueRumble(definition);
					}
				}

				if (sound)
				{
					quake.soundFade = std::min(quake.soundFade + dt, definition.soundFadeIn);
					PlaySound(definition, Share(quake.soundFade, definition.soundFadeIn));
				}
				++i;
				continue;
			}

			// Without a sound there is nothing to fade, and the quake goes in the same update in
			// which it ends.
			if (sound && quake.soundFade - dt > 0.0f)
			{
				quake.soundFade -= dt;
				PlaySound(definition, Share(quake.soundFade, definition.soundFadeOut));
				++i;
				continue;
			}
			// The loop is no longer asked for and stops by itself.
			running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
		}

		// The update that brought the amplitude to 0 also wrote a zero offset, so stopping here
		// leaves no shake behind.
		if (best <= 0.0f && amplitude_ <= 0.0f)
			return;
		// The last speed stays while the amplitude dies away.
		if (bestSpeed > 0.0f)
			speed_ = bestSpeed;
		const float step = AmplitudeRate * dt;
		// At a time step of 1/60 the step is 6, so a target of 10 is reached as 6, then 10. The
		// min and max stop it from passing the target.
		amplitude_ = best > amplitude_ ? std::min(amplitude_ + step, best) : std::max(amplitude_ - step, best);
		noisePhase_ += speed_ * dt;
		// The expression comes to the negated noise, 0.5 giving -0.5. Sampling at the phase and at
		// its negative gives the two axes separate tracks.
		const float nx = 1.0f - 2.0f * (SimplexNoise1D(noisePhase_) + 1.0f) / 2.0f;
		const float ny = 1.0f - 2.0f * (SimplexNoise1D(-noisePhase_) + 1.0f) / 2.0f;
		world.levelState.camera.offset = {amplitude_ * nx * direction_.x, amplitude_ * ny * direction_.y};
	}
}
