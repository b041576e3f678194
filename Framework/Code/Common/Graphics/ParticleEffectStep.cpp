// One simulation step of a particle effect: the emitter cycle, the spawning of
// new particles and the motion, turning, ageing and death of the live ones.

#include "Common/Graphics/ParticleDefinition.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Shared/MatrixTools.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/SimplexNoise.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vek
{
	namespace
	{
		constexpr float DegreesToRadians = 6.2831855f / 360.0f;
		constexpr float HalfPi = 1.5707964f;
		// The most particles, or rounds of them with every emitter copy, one
		// step releases.
		constexpr int MaxSpawnPasses = 100;
		// Keeps the start fraction below 1, so that it falls inside the last cell at most.
		constexpr float MaxFrameStart = 0.99999f;

		// c less its drag, never past 0: a drag beyond 1/dt stops the
		// component instead of reversing it (written so that NaN stays NaN).
		float Drag(float c, float resistance, float dt)
		{
			// With c = 10 and dt = 1/60, a resistance of 2 leaves about 9.67 and one of 120 leaves
			// 0. A negative resistance speeds the component up, to twice its value at most.
			const float limit = std::fabs(c);
			const float drag = c * resistance * dt;
			return c - std::fmax(-limit, std::fmin(drag, limit));
		}

		void Rotate(float& x, float& y, float radians)
		{
			const float c = std::cos(radians);
			const float s = std::sin(radians);
			// Both results need the old x and y, so the new x waits in nx until y is done.
			const float nx = x * c - y * s;
			y = y * c + x * s;
			x = nx;
		}

		float Noise(float u, float w, float z) { return (SimplexNoise3D(u, w, z) + 1.0f) * 0.5f; }
	}

	float ParticleEffect::EmitterLifeFraction() const
	{
		// Emit wraps the age only when emitterLoop is 0; with other values the age runs on and the
		// fraction passes 1.
		return definition_.emitterLife > 0.0f ? emitterAge_ / definition_.emitterLife : 0.0f;
	}

	bool ParticleEffect::CanEmit() const
	{
		// With emitterLoop 1 the emitter goes on past its life, but a limited count still holds,
		// because Emit rolls a new one only for emitterLoop 0.
		return GetParticleQualityLevel() >= definition_.qualityLevel && definition_.emitterLife > 0.0f &&
			(definition_.emitterCount.IsUnlimited() || emittedCount_ < particleLimit_) &&
			(emitterAge_ < definition_.emitterLife || definition_.emitterLoop == 1);
	}

	void ParticleEffect::ResetEmission()
	{
		Random& random = GetParticleRandom();
		spawnAccumulator_ = 0.0f;
		emittedCount_ = 0;
		particleLimit_ = definition_.emitterCount.Roll(random);
		spawnDelay_ = definition_.emitterSpawnDelay.Evaluate(0.0f, 0.0f, random);
		// One before the first copy, so that the first particle emitted in turn comes from copy 0.
		segmentTurn_ = -1;
		// Storage for the most particles a cycle can release, beside those
		// still alive, is taken as the cycle starts: a cycle rolling more
		// than the ones before would otherwise grow it in the middle of a
		// warm game's frame. Bounded, for a count no cycle reaches.
		if (!definition_.emitterCount.IsUnlimited())
			ReserveParticles(particles_.size() + std::size_t(std::clamp(definition_.emitterCount.Most(), 0, MostReserved)));
	}

	void ParticleEffect::ReserveParticles(std::size_t count)
	{
		// Only the particle store is asked for its capacity; the others are reserved along with
		// it.
		if (particles_.capacity() >= count)
			return;
		// At least doubled, as the storage grows one particle at a time, and
		// a power of two: each storage size is an object pool of its own, and
		// effects of every count then share a few of them rather than making
		// a new one (on the heap) for a count no effect had before.
		const std::size_t to = std::bit_ceil(std::max(count, particles_.capacity() * 2));
		// A capacity of 16 and a count of 20 reserve 32; a capacity of 4 and a count of 40 reserve
		// 64.
		particles_.reserve(to);
		velocities_.reserve(to);
		spawns_.reserve(to);
		if (fixedStep_)
			previous_.reserve(to);
	}

	void ParticleEffect::Step(float dt)
	{
		// Emission comes first, so new particles already move and age by this dt, and emitterT
		// below sees the advanced emitter age.
		if (!state_->stopped)
			Emit(dt);
		Random& random = GetParticleRandom();
		const float emitterT = EmitterLifeFraction();
		// A removed particle's index is taken over by one that has not moved yet, whether the
		// store was shifted or the last particle filled the gap. The index therefore advances only
		// past survivors, and the size is read again each time.
		for (int32_t j = 0; j < static_cast<int32_t>(particles_.size());)
			if (MoveParticle(j, dt, emitterT, random))
				++j;
	}

	void ParticleEffect::Emit(float dt)
	{
		const ParticleDefinition& d = definition_;
		if (d.group || !(d.emitterLife > 0.0f))
			return;
		if (spawnDelay_ > 0.0f)
		{
			// Neither the emitter age nor the accumulator moves while the delay runs. The step
			// that ends it goes on with its whole dt.
			spawnDelay_ -= dt;
			if (spawnDelay_ > 0.0f)
				return;
		}
		spawnAccumulator_ += state_->emissionTimeScale * dt;
		emitterAge_ += dt;
		if (emitterAge_ >= d.emitterLife && d.emitterLoop == 0)
		{
			// The overshoot carries into the new cycle: a life of 2 and an age of 2.5 leave 0.5.
			// The remainder also copes with a dt longer than several lives. The reset must come
			// before CanEmit, which would otherwise test the old count.
			emitterAge_ = std::fmod(emitterAge_, d.emitterLife);
			ResetEmission();
		}
		if (!CanEmit())
			return;

		Random& random = GetParticleRandom();
		const int32_t copies = static_cast<int32_t>(transforms_.size());
		for (int pass = 0; pass < MaxSpawnPasses; ++pass)
		{
			const float emitterT = EmitterLifeFraction();
			const float rate = d.emitterSpawnRate.Evaluate(emitterT, 0.0f, random);
			// The accumulator holds unspent emission time: at a steady rate of 4 the interval is
			// 0.25, so 0.6 releases two particles and keeps 0.1. A rate of 0 or less gives
			// interval 0, a burst that only the count or the pass cap ends.
			const float interval = rate > 0.0f ? 1.0f / rate : 0.0f;
			if (spawnAccumulator_ < interval || !CanEmit())
				break;
			// Stored less the origin, which DrawParticles adds back: position 120 with origin 100
			// gives 20.
			const fpVector2 spawnPoint = d.relativeToParent
				? fpVector2{0.0f, 0.0f}
				: fpVector2{state_->positionX - originX_, state_->positionY - originY_};
			const float halfRange = d.emitterRange.Evaluate(emitterT, 0.0f, random) * 0.5f;
			const float baseRotation = d.relativeToParent ? 0.0f : state_->rotation;
			int32_t transform = -1;
			if (copies > 0)
			{
				// Type 3 picks a random copy and type 2 takes them in turn: with three copies 0,
				// 1, 2, then 0 again. The rest start at copy 0; type 0 adds the other copies
				// below, and type 1 leaves them to DrawParticles.
				if (d.segmentSpawnType == 3)
					transform = random.NextInt(copies);
				else if (d.segmentSpawnType == 2)
				{
					transform = segmentTurn_ + 1 >= copies ? 0 : segmentTurn_ + 1;
					segmentTurn_ = transform;
				}
				else
					transform = 0;
			}
			EmitOne(emitterT, halfRange, baseRotation, spawnPoint, transform, random);
			// A round from all copies costs one interval and counts as one particle.
			spawnAccumulator_ -= interval;
			++emittedCount_;
			// All at once: one more particle from every other copy, outside the
			// count.
			if (d.segmentSpawnType == 0 && copies >= 2)
				for (int32_t i = 1; i < copies; ++i)
					EmitOne(emitterT, halfRange, baseRotation, spawnPoint, i, random);
		}
	}

	void ParticleEffect::EmitOne(float emitterT, float halfRange, float baseRotation, const fpVector2& spawnPoint,
		int32_t transform, Random& random)
	{
		const ParticleDefinition& d = definition_;
		// Degrees, spread evenly to both sides: a range of 60 turns by up to 30 either way.
		const float direction = d.emitterDirection.Evaluate(emitterT, 0.0f, random) +
			random.NextRange(-halfRange, halfRange);
		const float flipSign = state_->flip && !d.relativeToParent ? -1.0f : 1.0f;
		// Direction 0 points to negative y and 90 to positive x. The flip negates the angle before
		// the base rotation is added; relative particles skip it, since DrawParticles mirrors them
		// by the shared flip.
		const float angle = flipSign * (direction - 90.0f) * DegreesToRadians + baseRotation;
		const float speed = d.emitterInitialSpeed.Evaluate(emitterT, 0.0f, random);
		SpawnParticle(baseRotation, spawnPoint, {std::cos(angle) * speed, std::sin(angle) * speed}, transform);
	}

	int32_t ParticleEffect::SpawnParticle(float baseRotation, const fpVector2& spawnPoint, const fpVector2& velocity,
		int32_t transform)
	{
		const ParticleDefinition& d = definition_;
		Random& random = GetParticleRandom();
		const float emitterT = EmitterLifeFraction();
		const float lifetime = d.particleLife.Evaluate(emitterT, 0.0f, random);
		const float frameStart = std::fmin(std::fabs(d.textureFrameStart.Evaluate(emitterT, 0.0f, random)), MaxFrameStart);
		const float flipSign = state_->flip && !d.relativeToParent ? -1.0f : 1.0f;

		// The index decides the drawing order. Without a sort rule, or when no live particle is
		// younger than the new lifetime, the particle goes to the end.
		std::size_t k = particles_.size();
		if (d.blendMode != 2)
		{
			// Mode 2 inserts before the first particle whose age is below the new lifetime, mode 1
			// before the last such one: ages 0.5, 3, 1 and a lifetime of 2 give index 0 and index
			// 2.
			if (d.sortMode == 2)
			{
				for (std::size_t i = 0; i < particles_.size(); ++i)
					if (particles_[i].age < lifetime)
					{
						k = i;
						break;
					}
			}
			else if (d.sortMode == 1)
			{
				for (std::size_t i = particles_.size(); i-- > 0;)
					if (particles_[i].age < lifetime)
					{
						k = i;
						break;
					}
			}
		}

		const float ox = d.emitterOffsetX.Evaluate(emitterT, 0.0f, random);
		const float oy = d.emitterOffsetY.Evaluate(emitterT, 0.0f, random);
		const float a = baseRotation * flipSign;
		Particle particle;
		// The emitter offset turns with the base rotation: (10, 0) at a quarter turn becomes (0,
		// 10).
		particle.x = ox * std::cos(a) - oy * std::sin(a);
		particle.y = oy * std::cos(a) + ox * std::sin(a);
		particle.rotation = d.emitterInitialRotation.Evaluate(emitterT, 0.0f, random) * DegreesToRadians * flipSign +
			baseRotation;
		particle.scale = d.emitterInitialScale.Evaluate(emitterT, 0.0f, random);
		const float angular =
			d.emitterInitialRotationSpeed.Evaluate(emitterT, 0.0f, random) * DegreesToRadians * flipSign;

		// Every store takes its entry at the same index, since one index stands for one particle
		// in all of them.
		const auto at = static_cast<std::ptrdiff_t>(k);
		particles_.insert(particles_.begin() + at, particle);
		velocities_.insert(velocities_.begin() + at, Velocity{velocity.x, velocity.y, angular});
		const fpVector2 point = d.relativeToParent ? fpVector2{0.0f, 0.0f} : spawnPoint;
		spawns_.insert(spawns_.begin() + at, Spawn{point.x, point.y, transform, lifetime, frameStart, flipSign});
		// Starting from the spawn position keeps a draw between steps from sliding the particle in
		// from elsewhere.
		if (fixedStep_)
			previous_.insert(previous_.begin() + at, PreviousState{particle.x, particle.y, 0.0f, 0.0f});
		return static_cast<int32_t>(k);
	}

	void ParticleEffect::RemoveParticle(int32_t index)
	{
		const auto at = static_cast<std::size_t>(index);
		// The same condition as for sorted insertion: here order matters, so the later particles
		// shift down. Otherwise the last particle fills the gap, which costs the same however many
		// there are. The index must be a live one; it is not checked.
		if (definition_.blendMode != 2 && definition_.sortMode != 0)
		{
			const auto offset = static_cast<std::ptrdiff_t>(index);
			particles_.erase(particles_.begin() + offset);
			velocities_.erase(velocities_.begin() + offset);
			spawns_.erase(spawns_.begin() + offset);
			if (!previous_.empty())
				previous_.erase(previous_.begin() + offset);
			return;
		}
		particles_[at] = particles_.back();
		particles_.pop_back();
		velocities_[at] = velocities_.back();
		velocities_.pop_back();
		spawns_[at] = spawns_.back();
		spawns_.pop_back();
		// Empty outside fixed-step mode, where there is nothing to keep in line.
		if (!previous_.empty())
		{
			previous_[at] = previous_.back();
			previous_.pop_back();
		}
	}

	fpVector2 ParticleEffect::MotionDirection(int32_t index) const
	{
		return MotionDirection(index, spawns_[static_cast<std::size_t>(index)].transform);
	}

	fpVector2 ParticleEffect::MotionDirection(int32_t index, int32_t transform) const
	{
		const Particle& p = particles_[static_cast<std::size_t>(index)];
		const Velocity& v = velocities_[static_cast<std::size_t>(index)];
		if (p.localVelocityX == 0.0f && p.localVelocityY == 0.0f)
			return {v.x, v.y};
		// The own velocity lies inside the emitter copy and the local one outside it, so with a
		// copy the local one goes through the inverse before the two are added. Without a copy
		// both share one space.
		if (transform < 0 || transform >= static_cast<int32_t>(inverseTransforms_.size()))
			return {v.x + p.localVelocityX, v.y + p.localVelocityY};
		// The local velocity seen from inside the particle's emitter copy.
		const fpVector3 w = MatrixTools::TransformPoint(inverseTransforms_[static_cast<std::size_t>(transform)],
			{p.localVelocityX, p.localVelocityY, state_->depth});
		return {v.x + w.x, v.y + w.y};
	}

	bool ParticleEffect::MoveParticle(int32_t index, float dt, float e, Random& random)
	{
		const ParticleDefinition& d = definition_;
		const auto j = static_cast<std::size_t>(index);
		Particle& p = particles_[j];
		Velocity& v = velocities_[j];
		const Spawn& spawn = spawns_[j];
		// Taken before anything moves, as DrawParticles blends from this state to the new one.
		if (fixedStep_)
			previous_[j] = {p.x, p.y, p.offsetX, p.offsetY};

		const float t = p.age / spawn.lifetime;
		const float resistance = d.airResistance.Evaluate(e, t, random);
		const float turn = d.turn.Evaluate(e, t, random);
		const float ax = d.accelerationX.Evaluate(e, t, random);
		const float ay = d.accelerationY.Evaluate(e, t, random);
		const float gravity = d.gravityScale.Evaluate(e, t, random);
		// Turn is in degrees per 1/60 s: a value of 3 turns by 3 degrees in such a step, 180
		// degrees in a second. Flipped particles turn the other way.
		const float turnAngle = spawn.flipSign * turn * dt * 60.0f * DegreesToRadians;

		// The local motion: gravity and world acceleration.
		const float oldLx = p.localVelocityX;
		const float oldLy = p.localVelocityY;
		// Gravity counts in hundreds: a gravity of 1 at scale 2 adds 200 per second to the
		// velocity, on top of the plain acceleration.
		p.localVelocityX += (state_->gravityX * gravity * 100.0f + ax) * dt;
		p.localVelocityY += (state_->gravityY * gravity * 100.0f + ay) * dt;
		if (p.localVelocityX != 0.0f || p.localVelocityY != 0.0f)
		{
			if (resistance != 0.0f)
			{
				p.localVelocityX = Drag(p.localVelocityX, resistance, dt);
				p.localVelocityY = Drag(p.localVelocityY, resistance, dt);
			}
			if (turn != 0.0f)
				Rotate(p.localVelocityX, p.localVelocityY, turnAngle);
		}
		// The mean of old and new velocity is exact for constant acceleration: from rest, 10 over
		// 0.5 s gives velocity 5 and a way of 1.25.
		p.offsetX += (oldLx + p.localVelocityX) * 0.5f * dt;
		p.offsetY += (oldLy + p.localVelocityY) * 0.5f * dt;

		// The own motion along the particle's axes.
		const float c = d.accelerationLocalX.Evaluate(e, t, random);
		const float dd = d.accelerationLocalY.Evaluate(e, t, random);
		float accelX = 0.0f;
		float accelY = 0.0f;
		if (c != 0.0f || dd != 0.0f)
		{
			if (!fixedStep_)
			{
				// Particles of changing acceleration drift with the step length:
				// from now on they move in fixed steps.
				fixedStep_ = true;
				// The previous states must match the particles in number before the next particle
				// writes its own by index.
				RecordPreviousStates();
			}
			const float cr = std::cos(p.rotation);
			const float sr = std::sin(p.rotation);
			// At rotation 0 the local x axis is positive x and the local y axis negative y, so (5,
			// 2) accelerates by (5, -2). For particles oriented to their motion, positive local y
			// therefore speeds them up along their heading.
			accelX = c * cr + dd * sr;
			accelY = c * sr - dd * cr;
		}
		const float oldVx = v.x;
		const float oldVy = v.y;
		v.x += accelX * dt;
		v.y += accelY * dt;
		if (resistance != 0.0f)
		{
			v.x = Drag(v.x, resistance, dt);
			v.y = Drag(v.y, resistance, dt);
		}
		if (turn != 0.0f)
			Rotate(v.x, v.y, turnAngle);

		const float strength = d.turbulenceStrength.Evaluate(e, t, random);
		if (strength != 0.0f)
		{
			float qx = p.x;
			float qy = p.y;
			if (spawn.transform >= 0 && spawn.transform < static_cast<int32_t>(transforms_.size()) &&
				d.segmentSpawnType != 1)
			{
				const auto& m = transforms_[static_cast<std::size_t>(spawn.transform)].m;
				qx = m[1][0] * p.x + m[0][0] * p.y + m[2][0] + m[3][0];
				qy = m[0][1] * p.y + m[1][1] * p.x + m[2][1] + m[3][1];
			}
			// Relative particles sample the noise field round the emitter's current position, the
			// others round the point where they were born.
			const float baseX = d.relativeToParent ? state_->positionX : spawn.x;
			const float baseY = d.relativeToParent ? state_->positionY : spawn.y;
			const float k = d.turbulenceScale.Evaluate(e, t, random) * 0.01f;
			const float sx = k * (baseX + qx);
			const float sy = k * (baseY + qy);
			const float z = d.turbulenceSpeed.Evaluate(e, t, random) * 0.1f * static_cast<float>(totalTime_);
			// Scaled so that a step of 1/60 s applies the strength as given.
			const float force = strength * dt * 60.0f;
			// Four samples round the point give the slope of the noise: left less right pushes x,
			// up less down pushes y. The particle is driven towards lower values; left sum 1.3 and
			// right sum 0.9 add 0.4 times the force to x.
			const float upLeft = Noise(sx - 1.0f, sy - 1.0f, z);
			const float downLeft = Noise(sx - 1.0f, sy + 1.0f, z);
			const float upRight = Noise(sx + 1.0f, sy - 1.0f, z);
			const float downRight = Noise(sx + 1.0f, sy + 1.0f, z);
			v.x += ((downLeft + upLeft) - (downRight + upRight)) * force;
			v.y += ((upRight + upLeft) - (downRight + downLeft)) * force;
		}
		// Comes after turbulence, so the mean velocity already includes its push.
		p.x += (oldVx + v.x) * 0.5f * dt;
		p.y += (oldVy + v.y) * 0.5f * dt;

		if (d.orientToVelocity)
		{
			const fpVector2 direction = MotionDirection(index);
			// The quarter turn points the quad's negative y axis along the motion; moving towards
			// positive x gives 90 degrees. Angular speed plays no part here.
			p.rotation = std::atan2(direction.y, direction.x) + HalfPi;
		}
		else
		{
			v.angular += d.accelerationAngular.Evaluate(e, t, random) * DegreesToRadians * spawn.flipSign * dt;
			p.rotation += v.angular * dt;
		}

		p.age += dt;
		if (p.age >= spawn.lifetime)
		{
			if (!d.particleInfinite)
			{
				// Removal puts another particle at this index or shortens the stores, so p, v and
				// spawn must not be used afterwards.
				RemoveParticle(index);
				return false;
			}
			// An infinite particle starts its life again with the surplus: a lifetime of 2 and an
			// age of 2.25 leave 0.25. Position and velocity carry on.
			p.age -= spawn.lifetime;
		}
		return true;
	}
}
