/*
 * Turns the live particles of an effect and its children into textured quads and measures the box
 * they cover. Draw checks the quality value and the tint, starts the bounds again at the emitter
 * position, has DrawParticles add its own particles, then draws the children and merges their
 * boxes. For each particle DrawParticles evaluates the definition's values, picks a texture cell,
 * blends between fixed steps and chains matrices, once per emitter copy where the segment type
 * asks for it. It reads the per-particle stores by one index, so they must stay equally long.
 */
#include "Common/Graphics/ITextureBatch.h"
#include "Common/Graphics/ParticleDefinition.h"
#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/ParticleMatrices.h"
#include "Common/Shared/MatrixTools.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// Products below read as the drawing rule does, a point going through
		// the left matrix first: Then(a, b) is a followed by b.
		fpMatrix4 Then(const fpMatrix4& first, const fpMatrix4& second) { return MatrixTools::Multiply(second, first); }

		const fpMatrix4& MirrorX()
		{
			static const fpMatrix4 mirror = [] {
				fpMatrix4 m = fpMatrix4::Identity();
				m.m[0][0] = -1.0f;
				return m;
			}();
			return mirror;
		}

		fpMatrix4 Translation(float x, float y)
		{
			fpMatrix4 m = fpMatrix4::Identity();
			m.m[3][0] = x;
			m.m[3][1] = y;
			return m;
		}

		// The rotation and scale rows of a quad.
		void SetQuadRows(fpMatrix4& q, float angle, float sx, float sy)
		{
			// The translation row is left alone, so a caller can restore angle and scale after a
			// transform without losing the position.
			const float c = std::cos(angle);
			const float s = std::sin(angle);
			q.m[0][0] = c * sx;
			q.m[0][1] = s * sx;
			q.m[0][2] = 0.0f;
			q.m[0][3] = 0.0f;
			q.m[1][0] = -s * sy;
			q.m[1][1] = c * sy;
			q.m[1][2] = 0.0f;
			q.m[1][3] = 0.0f;
			q.m[2][0] = 0.0f;
			q.m[2][1] = 0.0f;
			q.m[2][2] = 1.0f;
			q.m[2][3] = 0.0f;
		}

		// The product is an int, so it can't overflow, and the division rounds down: 128 by 128
		// gives 64, while 255 leaves the other channel as it is.
		uint8_t MultiplyChannel(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); }

		Color32 MultiplyRGBA8(const Color32& a, const Color32& b)
		{
			return {MultiplyChannel(a.r, b.r), MultiplyChannel(a.g, b.g), MultiplyChannel(a.b, b.b),
				MultiplyChannel(a.a, b.a)};
		}

		void Include(ParticleEffect::Bounds& bounds, float minX, float minY, float maxX, float maxY)
		{
			bounds.minX = std::min(bounds.minX, minX);
			bounds.minY = std::min(bounds.minY, minY);
			bounds.maxX = std::max(bounds.maxX, maxX);
			bounds.maxY = std::max(bounds.maxY, maxY);
		}
	}

	void ParticleEffect::Draw(ITextureBatch& batch) { Draw(batch, fpMatrix4::Identity()); }

	void ParticleEffect::Draw(ITextureBatch& batch, const fpMatrix4& parent)
	{
		const int32_t quality = GetParticleQualityLevel();
		if (definition_.qualityLevel > quality || state_->tint.a == 0)
			return;
		RebuildChildrenIfStale();
		bounds_ = Bounds{};
		// Seeding with the position keeps the box non-empty even when nothing is drawn.
		Include(bounds_, state_->positionX, state_->positionY, state_->positionX, state_->positionY);
		DrawParticles(batch, parent);
		for (auto child = children_.rbegin(); child != children_.rend(); ++child)
		{
			// A skipped child keeps the bounds of an earlier draw, so they must not be merged here
			// either.
			if ((*child)->definition_.qualityLevel > quality)
				continue;
			(*child)->Draw(batch, parent);
			const Bounds& b = (*child)->bounds_;
			if (!b.IsEmpty())
				Include(bounds_, b.minX, b.minY, b.maxX, b.maxY);
		}
	}

	void ParticleEffect::DrawParticles(ITextureBatch& batch, const fpMatrix4& parent)
	{
		if (texture_.IsEmpty() || particles_.empty())
			return;
		const ParticleDefinition& d = definition_;
		const ParticleCommon& shared = *state_;
		Random& random = GetParticleRandom();

		const fpMatrix4 base = d.relativeToParent ? Then(Translation(shared.positionX, shared.positionY), parent)
												  : Then(Translation(originX_, originY_), parent);
		const int32_t cellCount = d.textureCellsX * d.textureCellsY;
		const bool interpolate = fixedStep_ && previous_.size() == particles_.size();
		const float emitterT = EmitterLifeFraction();
		const int32_t transformCount = static_cast<int32_t>(transforms_.size());
		const int32_t copies = d.segmentSpawnType == 1 && transformCount > 0 ? transformCount : 1;
		const float sharedRotation = shared.flip && shared.flipTurnsRotation ? 3.14159265f - shared.rotation
																			 : shared.rotation;

		for (std::size_t i = 0; i < particles_.size(); ++i)
		{
			const Particle& particle = particles_[i];
			const Spawn& spawn = spawns_[i];
			const float p = spawn.lifetime > 0.0f ? particle.age / spawn.lifetime : 0.0f;

			const float s = d.scale.Evaluate(emitterT, p, random) * particle.scale * shared.scale;
			const float sx = d.scaleX.Evaluate(emitterT, p, random) * s;
			const float sy = d.scaleY.Evaluate(emitterT, p, random) * s;
			const Color32 colour = MultiplyRGBA8(shared.tint, d.particleColor.Evaluate(p));

			fpRect rect = texture_.region;
			if (cellCount > 1)
			{
				float k = d.textureFrameTimeline.Evaluate(emitterT, p, random);
				// Keeps a timeline at its end in the last cell: with 4 by 2 cells and frame start
				// 0, k = 1 becomes 0.99999, giving cell 7, column 3 of row 1. A sum beyond 1 wraps
				// round through the remainder.
				if (k >= 1.0f)
					k -= 0.00001f;
				const float frameStart = spawn.frameStart;
				const int32_t cell = static_cast<int32_t>((frameStart + k) * static_cast<float>(cellCount)) % cellCount;
				if (cell >= 0)
				{
					rect.width = texture_.region.width / static_cast<float>(d.textureCellsX);
					rect.height = texture_.region.height / static_cast<float>(d.textureCellsY);
					rect.x = texture_.region.x + static_cast<float>(cell % d.textureCellsX) * rect.width;
					rect.y = texture_.region.y + static_cast<float>(cell / d.textureCellsX) * rect.height;
				}
			}
			const fpVector2 pivot{d.textureAnchorX * rect.width, d.textureAnchorY * rect.height};
			// Distance from the pivot to the farther edge: anchor 0.5 gives half the width, anchor
			// 0 or 1 the whole width.
			const float hx = (std::fabs(d.textureAnchorX - 0.5f) + 0.5f) * rect.width;
			const float hy = (std::fabs(d.textureAnchorY - 0.5f) + 0.5f) * rect.height;

			float x = particle.x;
			float y = particle.y;
			float offsetX = particle.offsetX;
			float offsetY = particle.offsetY;
			if (interpolate)
			{
				const PreviousState& before = previous_[i];
				const float f = interpolation_;
				// Factor 0 gives the state before the last step, 1 the current one; rotation and
				// age are not blended.
				x = before.x + f * (x - before.x);
				y = before.y + f * (y - before.y);
				offsetX = before.offsetX + f * (offsetX - before.offsetX);
				offsetY = before.offsetY + f * (offsetY - before.offsetY);
			}

			for (int32_t j = 0; j < copies; ++j)
			{
				int32_t index = spawn.transform;
				// Segment type 1 stores one particle and draws it through every copy, beginning
				// with its own.
				if (copies > 1)
					index = (spawn.transform + j) % transformCount;
				if (index >= transformCount)
					index = -1;

				float angle = particle.rotation;
				// The angle is worked out per copy, because the local velocity looks different
				// from inside each one.
				if (d.orientToVelocity &&
					(particle.localVelocityX != 0.0f || particle.localVelocityY != 0.0f))
				{
					const fpVector2 direction = MotionDirection(static_cast<int32_t>(i), index);
					if (direction.x != 0.0f || direction.y != 0.0f)
						angle = std::atan2(direction.y, direction.x) + 1.5707964f;
				}

				fpMatrix4 q = fpMatrix4::Identity();
				SetQuadRows(q, angle, sx, sy);
				q.m[3][0] = x;
				q.m[3][1] = y;
				q.m[3][2] = shared.depth;
				q.m[3][3] = 1.0f;
				if (index >= 0)
				{
					q = Then(q, transforms_[static_cast<std::size_t>(index)]);
					// The copy still moves the quad's position, but its angle, scale and depth are
					// put back.
					if (d.segmentKeepRotation)
					{
						SetQuadRows(q, angle, sx, sy);
						q.m[3][2] = shared.depth;
					}
				}
				if (d.relativeToParent)
				{
					q = Then(q, ParticleRotation(sharedRotation));
					if (shared.flip)
						q = Then(q, MirrorX());
				}
				else if (spawn.flipSign < 0.0f)
					q = Then(q, MirrorX());
				q = Then(q, base);
				// Added after all matrices, so that neither copy, rotation, mirror nor parent
				// turns the gravity offset.
				q.m[3][0] += spawn.x + offsetX;
				q.m[3][1] += spawn.y + offsetY;

				batch.DrawTransformed(texture_, q, rect, colour, Color32::Black(), pivot, 0);

				// Half size of the upright box round the turned quad: 10 by 4 about its centre,
				// turned by 90 degrees, gives rx 2 and ry 5. With an off-centre pivot the box is
				// larger than the quad.
				const float rx = std::fabs(q.m[1][0]) * hy + std::fabs(q.m[0][0]) * hx;
				const float ry = std::fabs(q.m[1][1]) * hy + std::fabs(q.m[0][1]) * hx;
				const float cx = q.m[3][0];
				const float cy = q.m[3][1];
				Include(bounds_, cx - rx, cy - ry, cx + rx, cy + ry);
			}
		}
	}
}
