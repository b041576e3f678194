#pragma once

#include "Common/Graphics/ParticleCommon.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/Matrix4.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace vek
{
	class ITextureBatch;
	class Random;
	struct ParticleDefinition;

	// The program-wide particle quality value: definitions with a higher
	// quality level neither run nor draw. The game keeps it equal to its
	// quality setting. 0 until set.
	int32_t GetParticleQualityLevel();
	void SetParticleQualityLevel(int32_t level);

	// The generator particles draw from: the program-wide one, or one of the
	// particle code's own where there is none.
	Random& GetParticleRandom();

	// One running instance of a particle definition: its live particles, its
	// emitter, the transforms of its emitter copies and one child effect per
	// child definition, which share its ParticleCommon. Made from a
	// definition, the texture map of the definition's folder and a shared
	// state; definition and map must outlive the effect. Main thread only.
	// The members the world's users call are virtual, so that tests can stand
	// a recording effect in for a real one.
	class ParticleEffect
	{
	public:
		// The simulation step of fixed-step mode: 1/60 s as a float.
		static constexpr float FixedStep = 0.016666668f;
		// Emitter copies are capped at one per degree: a file's segment count
		// beyond that would only exhaust memory.
		static constexpr int32_t MaxSegments = 360;

		struct Particle
		{
			float x = 0.0f;	// relative to the spawn point
			float y = 0.0f;
			float rotation = 0.0f;	// radians
			float scale = 1.0f;
			float age = 0.0f;
			// Moved by gravity and world acceleration, apart from the own motion.
			float offsetX = 0.0f;
			float offsetY = 0.0f;
			float localVelocityX = 0.0f;
			float localVelocityY = 0.0f;
		};

		struct Velocity
		{
			float x = 0.0f;
			float y = 0.0f;
			float angular = 0.0f;  // radians per second
		};

		struct Spawn
		{
			float x = 0.0f;	// (0, 0) for particles relative to the effect
			float y = 0.0f;
			int32_t transform = -1;	 // emitter copy, −1 for none
			float lifetime = 0.0f;
			float frameStart = 0.0f;
			float flipSign = 1.0f;
		};

		// Position and offset before the last fixed step, for drawing between
		// steps.
		struct PreviousState
		{
			float x = 0.0f;
			float y = 0.0f;
			float offsetX = 0.0f;
			float offsetY = 0.0f;
		};

		// The empty box is (+∞, +∞) to (−∞, −∞).
		struct Bounds
		{
			float minX = std::numeric_limits<float>::infinity();
			float minY = std::numeric_limits<float>::infinity();
			float maxX = -std::numeric_limits<float>::infinity();
			float maxY = -std::numeric_limits<float>::infinity();

			bool IsEmpty() const { return minX > maxX || minY > maxY; }
		};

		// Clears and restarts.
		ParticleEffect(const ParticleDefinition& definition, const TextureMap& textures,
			std::shared_ptr<ParticleCommon> state);
		virtual ~ParticleEffect();
		ParticleEffect(const ParticleEffect&) = delete;
		ParticleEffect& operator=(const ParticleEffect&) = delete;

		// The emitters start again, keeping the live particles and the emitter
		// age (a spent one-cycle emitter stays silent): new counters and spawn
		// delay, the texture looked up again (WARNING when it is missing),
		// fixed-step mode off, the emitter copies rebuilt, the children
		// restarted or made anew.
		void Restart();
		// No particle, no child, every counter and time 0, the origin (0, 0),
		// empty bounds, fixed-step mode off.
		void Clear();

		// Advances this effect and then its children by dt; nothing when dt is
		// not above 0 or the definition's quality level is above the quality
		// value. In fixed-step mode in steps of FixedStep.
		void Update(float dt);
		// The emitters are spent or stopped, no particle lives and every child
		// has finished; a group finishes with its children.
		virtual bool IsFinished() const;

		// Moves the emitter. A real move widens non-empty bounds to cover
		// themselves moved and calls the moved callback.
		virtual void SetPosition(const fpVector2& position);
		virtual fpVector2 GetPosition() const;
		// Emission starts over: nothing accumulated, the emission time scale 1,
		// the emitter age 0.
		virtual void RestartEmission();
		// The shared gravity vector.
		virtual void SetDirection(const fpVector2& direction);
		// Mirrors the effect (the shared flip).
		virtual void SetMirrored(bool mirrored);
		// Stopped emitters let the live particles die out.
		virtual void SetEmittersStopped(bool stopped);
		bool AreEmittersStopped() const;

		// Subtracted from the position where non-relative particles spawn and
		// added back where they are drawn. Changing it shifts the non-relative
		// particles already emitted along, so that they stay with an origin
		// that follows a moving object.
		void SetOrigin(float x, float y);
		fpVector2 GetOrigin() const { return {originX_, originY_}; }

		ParticleCommon& GetState() const { return *state_; }
		void SetRotation(float radians) { state_->rotation = radians; }
		void SetScale(float scale) { state_->scale = scale; }
		void SetDepth(float depth) { state_->depth = depth; }
		void SetFlipRotation(bool flipTurnsRotation) { state_->flipTurnsRotation = flipTurnsRotation; }
		// The tint as given; SetAlpha starts from it.
		void SetTint(const Color32& tint);
		// The tint becomes the colour SetTint gave at this alpha, premultiplied.
		void SetAlpha(float alpha);
		void SetMovedCallback(std::function<void()> callback) { moved_ = std::move(callback); }

		// Draws this effect and then its children, last to first, as textured
		// quads through the parent matrix (rows x, y, z, translation), and
		// rebuilds the bounds on the way; a batch that draws nothing still gets
		// the bounds. Nothing, bounds kept, above the quality value or while the
		// tint's alpha is 0.
		void Draw(ITextureBatch& batch);
		void Draw(ITextureBatch& batch, const fpMatrix4& parent);
		// The particles of this effect alone.
		void DrawParticles(ITextureBatch& batch, const fpMatrix4& parent);

		// What the last draw covered.
		const Bounds& GetBounds() const { return bounds_; }
		void SetBounds(const Bounds& bounds) { bounds_ = bounds; }

		// One simulation step: emission unless stopped, then the motion, ageing
		// and death of every particle.
		void Step(float dt);
		void Emit(float dt);
		// Inserts a particle by the sort rule and returns its index.
		int32_t SpawnParticle(float baseRotation, const fpVector2& spawnPoint, const fpVector2& velocity,
			int32_t transform);
		void RemoveParticle(int32_t index);
		bool CanEmit() const;
		// Starts an emitter cycle: its count rolled, its delay drawn, room
		// made for its particles.
		void ResetEmission();
		// The emitter age over the emitter life (0 for a life of 0 or less).
		float EmitterLifeFraction() const;

		const ParticleDefinition& GetDefinition() const { return definition_; }
		const PooledVector<std::shared_ptr<ParticleEffect>>& GetChildren() const { return children_; }
		const PooledVector<Particle>& GetParticles() const { return particles_; }
		const PooledVector<Velocity>& GetVelocities() const { return velocities_; }
		const PooledVector<Spawn>& GetSpawns() const { return spawns_; }
		const PooledVector<PreviousState>& GetPreviousStates() const { return previous_; }
		const PooledVector<fpMatrix4>& GetEmitterTransforms() const { return transforms_; }
		const Texture& GetTexture() const { return texture_; }
		bool IsFixedStep() const { return fixedStep_; }
		float GetInterpolation() const { return interpolation_; }
		double GetTotalTime() const { return totalTime_; }
		double GetSteppedTime() const { return steppedTime_; }
		float GetEmitterAge() const { return emitterAge_; }
		float GetSpawnAccumulator() const { return spawnAccumulator_; }
		float GetSpawnDelay() const { return spawnDelay_; }
		int32_t GetEmittedCount() const { return emittedCount_; }
		int32_t GetParticleLimit() const { return particleLimit_; }
		int32_t GetSegmentTurn() const { return segmentTurn_; }

	private:
		// The most particles a cycle's start makes room for.
		static constexpr int32_t MostReserved = 512;
		// Room for that many particles in each per-particle store.
		void ReserveParticles(std::size_t count);
		// Moves one particle through dt; false when it died and was removed.
		bool MoveParticle(int32_t index, float dt, float emitterT, Random& random);
		// The direction of motion of an oriented particle, its local velocity
		// seen from inside the emitter copy of the index (none below 0).
		fpVector2 MotionDirection(int32_t index) const;
		fpVector2 MotionDirection(int32_t index, int32_t transform) const;
		// After a reload changed the number of child records, the children
		// still point at records that are gone: they are made anew.
		void RebuildChildrenIfStale();
		// Previous states of every particle as they stand now.
		void RecordPreviousStates();
		void BuildEmitterTransforms();
		// One emitted particle with its own direction and speed.
		void EmitOne(float emitterT, float halfRange, float baseRotation, const fpVector2& spawnPoint,
			int32_t transform, Random& random);

		Bounds bounds_;
		double totalTime_ = 0.0;
		double steppedTime_ = 0.0;
		float spawnDelay_ = 0.0f;
		float emitterAge_ = 0.0f;
		float spawnAccumulator_ = 0.0f;
		int32_t emittedCount_ = 0;
		int32_t particleLimit_ = 0;
		float originX_ = 0.0f;
		float originY_ = 0.0f;
		const ParticleDefinition& definition_;
		// Effects are made and dropped with every shot and spark: the effect,
		// its shared state and all of this storage come from the object pools,
		// so that a warm game makes them without the heap.
		PooledVector<std::shared_ptr<ParticleEffect>> children_;
		PooledVector<Particle> particles_;
		PooledVector<Velocity> velocities_;
		PooledVector<Spawn> spawns_;
		// As long as the particles in fixed-step mode, empty otherwise.
		PooledVector<PreviousState> previous_;
		PooledVector<fpMatrix4> transforms_;
		// The inverse of each emitter copy, for oriented particles.
		PooledVector<fpMatrix4> inverseTransforms_;
		int32_t segmentTurn_ = -1;
		bool fixedStep_ = false;
		float interpolation_ = 0.0f;
		Texture texture_;
		std::function<void()> moved_;
		const TextureMap& textures_;
		std::shared_ptr<ParticleCommon> state_;
	};
}
