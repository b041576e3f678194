/*
 * Runs one effect from a shared ParticleDefinition, with a tree of child effects that use the same
 * ParticleCommon. Update remakes the children if their number no longer fits the definition,
 * advances the particles through Step, by fixed steps or by the whole frame time, and then updates
 * the children. Setters that write the shared state reach the children at once, while the origin
 * and restarts are passed down by calls.
 */
#include "Common/Graphics/ParticleEffect.h"

#include "Common/Graphics/ParticleDefinition.h"
#include "Common/Graphics/ParticleMatrices.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MatrixTools.h"
#include "Common/Shared/Random.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		int32_t qualityLevel = 0;

		constexpr float DegreesToRadians = 6.2831855f / 360.0f;

		// The mirror across the line at theta.
		fpMatrix4 Mirror(float theta)
		{
			// A reflection matrix uses the doubled angle: theta 0 gives c = 1 and s = 0, which
			// keeps x and negates y.
			const float c = std::cos(2.0f * theta);
			const float s = std::sin(2.0f * theta);
			fpMatrix4 m = fpMatrix4::Identity();
			m.m[0][0] = c;
			m.m[0][1] = s;
			m.m[1][0] = s;
			m.m[1][1] = -c;
			return m;
		}
	}

	int32_t GetParticleQualityLevel() { return qualityLevel; }
	void SetParticleQualityLevel(int32_t level) { qualityLevel = level; }

	Random& GetParticleRandom()
	{
		static Random own;
		// Asked on each call, so a global generator set later takes over from the local one.
		Random* global = GetGlobalRandom();
		return global ? *global : own;
	}

	ParticleEffect::ParticleEffect(const ParticleDefinition& definition, const TextureMap& textures,
		std::shared_ptr<ParticleCommon> state)
		: definition_(definition), textures_(textures), state_(state ? std::move(state) : MakePooledShared<ParticleCommon>())
	{
		// Clear empties children_, so for a definition with children Restart takes the branch that
		// creates them.
		Clear();
		Restart();
	}

	ParticleEffect::~ParticleEffect() = default;

	void ParticleEffect::Restart()
	{
		ResetEmission();

		if (!definition_.textureName.empty())
		{
			// A failed lookup keeps the texture from an earlier start; the warning comes only when
			// there is none at all.
			const auto found = textures_.find(definition_.textureName);
			if (found != textures_.end())
				texture_ = found->second;
			if (texture_.IsEmpty())
				VEK_LOG_WARNING("Particle effect " << definition_.name.c_str() << " is missing texture "
												   << definition_.textureName);
		}

		fixedStep_ = false;
		previous_.clear();
		BuildEmitterTransforms();

		if (children_.size() == definition_.children.size())
		{
			for (const std::shared_ptr<ParticleEffect>& child : children_)
				child->Restart();
		}
		else
		{
			children_.clear();
			for (const ParticleDefinition& child : definition_.children)
				children_.push_back(MakePooledShared<ParticleEffect>(child, textures_, state_));
		}
	}

	void ParticleEffect::BuildEmitterTransforms()
	{
		transforms_.clear();
		// Segments sit at the middles of equal slices. With centre 0, range 180 and count 4 the
		// step is 90 and the angles are -135, -45, 45 and 135. The cap applies before mirroring,
		// so the list can reach twice MaxSegments. Without segments or mirror it stays empty.
		const int32_t segments = std::min(definition_.segmentCount, MaxSegments);
		if (segments > 1)
		{
			const float step = 2.0f * definition_.segmentRange / static_cast<float>(segments);
			for (int32_t j = 0; j < segments; ++j)
			{
				const float degrees = definition_.segmentCenter - definition_.segmentRange +
					(static_cast<float>(j) + 0.5f) * step;
				transforms_.push_back(ParticleRotation(degrees * DegreesToRadians));
			}
		}
		else if (definition_.mirror)
			transforms_.push_back(fpMatrix4::Identity());
		if (definition_.mirror)
		{
			// For a mirror centre of 0 the angle is -90 degrees, so c is about -1 and the matrix
			// negates x and keeps y.
			const fpMatrix4 mirror = Mirror((definition_.mirrorCenter - 90.0f) * DegreesToRadians);
			// The loop appends to the list it reads, so the size is fixed beforehand; otherwise it
			// would not end.
			const std::size_t plain = transforms_.size();
			for (std::size_t i = 0; i < plain; ++i)
				transforms_.push_back(MatrixTools::Multiply(mirror, transforms_[i]));  // the copy, then the mirror
		}
		inverseTransforms_.clear();
		for (const fpMatrix4& transform : transforms_)
			inverseTransforms_.push_back(MatrixTools::Inverse(transform));
	}

	// The shared state is left alone, so position and tint survive. The children are remade by the
	// next Update or Restart.
	void ParticleEffect::Clear()
	{
		particles_.clear();
		velocities_.clear();
		spawns_.clear();
		previous_.clear();
		children_.clear();
		bounds_ = Bounds{};
		totalTime_ = 0.0;
		steppedTime_ = 0.0;
		emitterAge_ = 0.0f;
		spawnAccumulator_ = 0.0f;
		emittedCount_ = 0;
		particleLimit_ = 0;
		spawnDelay_ = 0.0f;
		segmentTurn_ = -1;
		fixedStep_ = false;
		originX_ = 0.0f;
		originY_ = 0.0f;
	}

	void ParticleEffect::RebuildChildrenIfStale()
	{
		if (children_.size() == definition_.children.size())
			return;
		children_.clear();
		for (const ParticleDefinition& child : definition_.children)
			children_.push_back(MakePooledShared<ParticleEffect>(child, textures_, state_));
	}

	void ParticleEffect::Update(float dt)
	{
		RebuildChildrenIfStale();
		// The negated test also turns away NaN. Returning here skips the children too: at quality
		// 0 an effect of level 1 halts with its whole subtree.
		if (!(dt > 0.0f) || definition_.qualityLevel > GetParticleQualityLevel())
			return;
		totalTime_ += dt;
		if (fixedStep_)
		{
			while (static_cast<float>(totalTime_ - steppedTime_) >= FixedStep)
			{
				Step(FixedStep);
				steppedTime_ += FixedStep;
			}
			// The loop leaves less than one step. If 2.5 steps were due, two have run and the
			// value is 0.5.
			interpolation_ = static_cast<float>(totalTime_ - steppedTime_) / FixedStep;
		}
		else
		{
			Step(dt);
			// Step can switch to fixed stepping. The frame's time is then counted as still
			// outstanding, and the current positions are recorded so that previous_ matches
			// particles_ by index.
			if (fixedStep_)
			{
				interpolation_ = 0.0f;
				steppedTime_ = totalTime_ - dt;
				RecordPreviousStates();
			}
		}
		for (const std::shared_ptr<ParticleEffect>& child : children_)
		{
			child->SetOrigin(originX_, originY_);
			child->Update(dt);
		}
	}

	void ParticleEffect::RecordPreviousStates()
	{
		previous_.resize(particles_.size());
		for (std::size_t i = 0; i < particles_.size(); ++i)
		{
			const Particle& p = particles_[i];
			previous_[i] = {p.x, p.y, p.offsetX, p.offsetY};
		}
	}

	bool ParticleEffect::IsFinished() const
	{
		if (!definition_.group)
		{
			// Stopping skips the emitter checks, so just the remaining particles and the children
			// can keep the effect unfinished. A looping emitter (mode 0) with a positive life does
			// not finish until it is stopped.
			if (!state_->stopped)
			{
				if (definition_.emitterLoop == 0 && definition_.emitterLife > 0.0f)
					return false;
				if (definition_.emitterLoop != 0 && CanEmit())
					return false;
				if (definition_.particleInfinite)
					return false;
			}
			if (!particles_.empty())
				return false;
		}
		// Children left behind by a reload are remade at the next update.
		if (children_.size() != definition_.children.size())
			return false;
		for (const std::shared_ptr<ParticleEffect>& child : children_)
			if (!child->IsFinished())
				return false;
		return true;
	}

	void ParticleEffect::SetPosition(const fpVector2& position)
	{
		const float dx = position.x - state_->positionX;
		const float dy = position.y - state_->positionY;
		if (dx == 0.0f && dy == 0.0f)
			return;
		if (!bounds_.IsEmpty())
		{
			// Joins the old box with the moved one, as some particles may stay behind: 10 to 20
			// moved by 5 becomes 10 to 25.
			bounds_.minX = std::min(bounds_.minX, bounds_.minX + dx);
			bounds_.minY = std::min(bounds_.minY, bounds_.minY + dy);
			bounds_.maxX = std::max(bounds_.maxX, bounds_.maxX + dx);
			bounds_.maxY = std::max(bounds_.maxY, bounds_.maxY + dy);
		}
		state_->positionX = position.x;
		state_->positionY = position.y;
		if (moved_)
			moved_();
	}

	fpVector2 ParticleEffect::GetPosition() const { return {state_->positionX, state_->positionY}; }

	void ParticleEffect::RestartEmission()
	{
		// Live particles and emittedCount_ are kept. The time scale is shared and so resets for
		// the children as well, but their ages do not.
		spawnAccumulator_ = 0.0f;
		state_->emissionTimeScale = 1.0f;
		emitterAge_ = 0.0f;
	}

	void ParticleEffect::SetDirection(const fpVector2& direction)
	{
		// The vector is stored as the shared gravity with its length, not normalised.
		state_->gravityX = direction.x;
		state_->gravityY = direction.y;
	}

	void ParticleEffect::SetMirrored(bool mirrored) { state_->flip = mirrored; }
	void ParticleEffect::SetEmittersStopped(bool stopped) { state_->stopped = stopped; }

	bool ParticleEffect::AreEmittersStopped() const { return state_->stopped; }

	void ParticleEffect::SetOrigin(float x, float y)
	{
		originX_ = x;
		originY_ = y;
	}

	void ParticleEffect::SetTint(const Color32& tint)
	{
		state_->tint = tint;
		state_->baseTint = tint;
	}

	void ParticleEffect::SetAlpha(float alpha)
	{
		const Color32& base = state_->baseTint;
		// The given alpha replaces the base's own. A base of 200, 100, 50 at alpha 0.5 gives about
		// 100, 50, 25, and a second call with 0.5 gives the same instead of halving again.
		state_->tint = Color4{base.r / 255.0f, base.g / 255.0f, base.b / 255.0f, alpha}.ToPremultipliedColor32();
	}
}
