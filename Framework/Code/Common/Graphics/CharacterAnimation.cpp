#include "Common/Graphics/CharacterAnimation.h"

#include "Common/Shared/Vector2.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vek
{
	namespace
	{
		constexpr uint64_t FullMask = ~uint64_t(0);

		// Whether the mask drives the bone; only a full mask reaches the bones
		// from 64 on, which have no bit.
		bool Drives(uint64_t mask, uint32_t bone)
		{
			return mask == FullMask || (bone < 64 && ((mask >> bone) & 1) != 0);
		}

		bool Covers(const CharacterAnimation::PlayRecord& record)
		{
			return !record.queued && record.weight == 1.0f && record.fadeTimer == 0.0f && record.fadeTarget < 0.0f &&
				record.boneMask == FullMask;
		}

		// Every bone of every fading layer turns its two columns each update.
		// With the library's acos and sincos, two lengths and two divisions a
		// column, one after another, that was most of a large character's
		// update, waiting on each step's latency. The columns turn here four
		// at a time (two bones) in the lanes of one vector, through
		// polynomials that keep single precision (a few units in the last
		// place); which way a column lies differs lane to lane, so the
		// octant's choices are masks, not branches.
		using Float4 = float __attribute__((vector_size(16)));
		using Int4 = int32_t __attribute__((vector_size(16)));

		constexpr float Pi = 3.14159265358979f;

		// A vector as two halves of eight bytes, a bone's translation each.
		using Halves = uint64_t __attribute__((vector_size(16)));

		Float4 Splat(float value) { return Float4{value, value, value, value}; }
		Int4 Splat(int32_t value) { return Int4{value, value, value, value}; }

		// a where the mask is set, else b.
		Float4 Select(Int4 mask, Float4 a, Float4 b)
		{
			return std::bit_cast<Float4>((std::bit_cast<Int4>(a) & mask) | (std::bit_cast<Int4>(b) & ~mask));
		}

		// v where the mask is set, else 0.
		Float4 Where(Int4 mask, Float4 v) { return std::bit_cast<Float4>(std::bit_cast<Int4>(v) & mask); }

		// Whether the mask is set in any lane, and in all of them: most pairs
		// take one side of a choice in every lane, and skip the other.
		int MaskBits(Int4 mask)
		{
#if defined(__SSE__)
			return _mm_movemask_ps(std::bit_cast<__m128>(mask));
#else
			return (mask[0] < 0 ? 1 : 0) | (mask[1] < 0 ? 2 : 0) | (mask[2] < 0 ? 4 : 0) | (mask[3] < 0 ? 8 : 0);
#endif
		}
		bool Any(Int4 mask) { return MaskBits(mask) != 0; }
		bool All(Int4 mask) { return MaskBits(mask) == 0xF; }

		Float4 Min(Float4 a, Float4 b)
		{
#if defined(__SSE__)
			return std::bit_cast<Float4>(_mm_min_ps(std::bit_cast<__m128>(a), std::bit_cast<__m128>(b)));
#else
			return Select(a < b, a, b);
#endif
		}

		Float4 Max(Float4 a, Float4 b)
		{
#if defined(__SSE__)
			return std::bit_cast<Float4>(_mm_max_ps(std::bit_cast<__m128>(a), std::bit_cast<__m128>(b)));
#else
			return Select(a > b, a, b);
#endif
		}

		Float4 Abs(Float4 v) { return std::bit_cast<Float4>(std::bit_cast<Int4>(v) & Splat(0x7FFFFFFF)); }

		// The magnitude of a with the sign of b.
		Float4 CopySign(Float4 a, Float4 b)
		{
			return std::bit_cast<Float4>(
				(std::bit_cast<Int4>(a) & Splat(0x7FFFFFFF)) | (std::bit_cast<Int4>(b) & Splat(int32_t(0x80000000u))));
		}

		Float4 Sqrt(Float4 v)
		{
#if defined(__SSE__)
			return std::bit_cast<Float4>(_mm_sqrt_ps(std::bit_cast<__m128>(v)));
#else
			return Float4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
		}

		// The angle of (x, y) from the x axis, in [-pi, pi], for y not zero:
		// the arc tangent of low / high in [0, 1], the part above tan(pi/8)
		// shifted by an eighth turn onto [-tan(pi/8), tan(pi/8)], then moved
		// to its octant.
		Float4 AngleOf(Float4 y, Float4 x)
		{
			const Float4 ax = Abs(x);
			const Float4 ay = Abs(y);
			const Int4 steep = ay > ax;
			const Float4 low = Min(ax, ay);
			const Float4 high = Max(ay, ax);
			const Int4 shifted = low > high * 0.414213562f;
			const Float4 r = (low - Where(shifted, high)) / (high + Where(shifted, low));
			const Float4 z = r * r;
			Float4 angle = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) *
					z * r +
				r + Where(shifted, Splat(Pi / 4.0f));
			angle += Where(steep, Pi / 2.0f - 2.0f * angle);
			angle += Where(x < 0.0f, Pi - 2.0f * angle);
			return CopySign(angle, y);
		}

		// The cosine and sine of angles of a few turns at most: reduced by the
		// nearest quarter turn (taken off in three parts, so the rest keeps
		// its bits) to [-pi/4, pi/4], where short polynomials suffice; an odd
		// quarter swaps the two (the cosine becoming minus the sine), the
		// third and fourth negate both.
		void CosSin(Float4 angle, Float4& cosine, Float4& sine)
		{
			const Int4 quarter = __builtin_convertvector(angle * 0.636619772f + CopySign(Splat(0.5f), angle), Int4);
			const Float4 quarters = __builtin_convertvector(quarter, Float4);
			const Float4 r = ((angle - quarters * 1.5703125f) - quarters * 4.837512969970703125e-4f) -
				quarters * 7.54978995489188216e-8f;
			const Float4 z = r * r;
			const Float4 s = r + r * z * ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f);
			const Float4 c =
				1.0f - 0.5f * z + z * z * ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f);
			const Float4 odd = __builtin_convertvector(quarter & Splat(1), Float4);
			const Float4 sign = 1.0f - 2.0f * __builtin_convertvector((quarter >> 1) & Splat(1), Float4);
			cosine = (c - odd * (s + c)) * sign;
			sine = (s + odd * (c - s)) * sign;
		}

		// The signed angle from each lane's column p to q, 0 for parallel or
		// opposite columns.
		Float4 AngleBetween(Float4 px, Float4 py, Float4 qx, Float4 qy)
		{
			const Float4 cross = px * qy - py * qx;
			return Where(cross != 0.0f, AngleOf(cross, px * qx + py * qy));
		}

		// Each lane's column p turned by the rotation (c, s) and its length
		// moved from |p| toward |q| (of length lengthQ) by t; a column too
		// short to have a direction moves in a straight line.
		void Turn(Float4 px, Float4 py, Float4 qx, Float4 qy, Float4 lengthQ, Float4 c, Float4 s, float t,
			Float4& outX, Float4& outY)
		{
			const Float4 lengthP = Sqrt(px * px + py * py);
			const Float4 scale = (lengthP + t * (lengthQ - lengthP)) / lengthP;
			outX = (px * c - py * s) * scale;
			outY = (px * s + py * c) * scale;
			const Int4 straight = lengthP * lengthQ < 0.00001f;
			if (Any(straight))
			{
				outX = Select(straight, px + (qx - px) * t, outX);
				outY = Select(straight, py + (qy - py) * t, outY);
			}
		}

		// Each lane's column a (of length lengthA) moved toward b (of length
		// lengthB) by t, its length and direction interpolated apart.
		void LerpColumn(Float4 ax, Float4 ay, Float4 lengthA, Float4 bx, Float4 by, Float4 lengthB, float t,
			Float4& outX, Float4& outY, Float4& outLength)
		{
			const Float4 x = ax + (bx - ax) * t;
			const Float4 y = ay + (by - ay) * t;
			const Float4 length = Sqrt(x * x + y * y);
			outLength = lengthA + (lengthB - lengthA) * t;
			const Float4 scale = outLength / length;
			outX = x * scale;
			outY = y * scale;
			const Int4 directed = length > 0.0f;
			if (!All(directed))
			{
				outX = Where(directed, outX);
				outY = Where(directed, outY);
			}
		}

		// The linear parts (a, b, c, d first) of two poses or keys as lanes:
		// x holds a, c of the first and a, c of the second; y the b and d.
		void Columns(const float* first, const float* second, Float4& x, Float4& y)
		{
			Float4 one;
			Float4 two;
			std::memcpy(&one, first, sizeof(one));
			std::memcpy(&two, second, sizeof(two));
			x = __builtin_shufflevector(one, two, 0, 2, 4, 6);
			y = __builtin_shufflevector(one, two, 1, 3, 5, 7);
		}

		// Two translations as lanes: x and y of the first, then of the second.
		Float4 Translations(const void* first, const void* second)
		{
			uint64_t one;
			uint64_t two;
			std::memcpy(&one, first, sizeof(one));
			std::memcpy(&two, second, sizeof(two));
			return std::bit_cast<Float4>(Halves{one, two});
		}

		// Writes lane pair k of the columns x and y and of the translations
		// into the pose: the inverse of Columns and Translations.
		void Place(CharacterAnimation::Pose& pose, Float4 x, Float4 y, Float4 translations, int k)
		{
			const Float4 linear =
				k == 0 ? __builtin_shufflevector(x, y, 0, 4, 1, 5) : __builtin_shufflevector(x, y, 2, 6, 3, 7);
			std::memcpy(pose.data(), &linear, sizeof(linear));
			const Halves halves = std::bit_cast<Halves>(translations);
			const uint64_t translation = halves[k];
			std::memcpy(pose.data() + 4, &translation, sizeof(translation));
		}

		// The column lengths of two linear parts as lanes, in the order of
		// Columns.
		Float4 Lengths(const std::array<float, 2>& first, const std::array<float, 2>& second)
		{
			return Translations(first.data(), second.data());
		}

		// The lanes of the first bone of a pair when bit 0 is set, of the
		// second when bit 1 is.
		Int4 PairMask(unsigned bits)
		{
			static constexpr Int4 masks[4] = {{0, 0, 0, 0}, {-1, -1, 0, 0}, {0, 0, -1, -1}, {-1, -1, -1, -1}};
			return masks[bits & 3];
		}
	}

	CharacterAnimation::CharacterAnimation() = default;

	CharacterAnimation::CharacterAnimation(const RigidCharacterDefinition* definition) : definition_(definition)
	{
		if (!definition_)
			return;
		pose_.assign(definition_->bones.size(), Pose{1, 0, 0, 1, 0, 0});
		driven_.resize(pose_.size());
		allBones_.resize(pose_.size());
		for (std::size_t bone = 0; bone < allBones_.size(); ++bone)
			allBones_[bone] = static_cast<uint32_t>(bone);
		const std::size_t visibilitySize = definition_->parts.size() + definition_->locators.size();
		visibility_.assign(visibilitySize, false);
		clearSet_.assign(visibilitySize, false);
		records_.reserve(8);
		noInterpolation_ = InternString("nointerp");
	}

	CharacterAnimation::~CharacterAnimation() = default;

	float CharacterAnimation::Duration(const PlayRecord& record) const
	{
		if (record.nested)
			return record.animation < nestedPlayers.size() && nestedPlayers[record.animation]
				? nestedPlayers[record.animation]->longestDuration_
				: 0.0f;
		return definition_->animations[record.animation].duration;
	}

	bool CharacterAnimation::IsFinished(const PlayRecord& record) const
	{
		return (record.speed > 0.0f && record.time >= Duration(record)) || (record.speed < 0.0f && record.time <= 0.0f);
	}

	uint32_t CharacterAnimation::FrameAt(float time, uint32_t count) const
	{
		// Truncated toward zero; what is not below the last frame as an unsigned
		// number (negative frames included) is the last frame.
		const double frame = std::trunc(static_cast<double>(time * definition_->frameRate));
		if (!(frame >= 0.0) || frame >= static_cast<double>(count - 1u))
			return count - 1u;
		return static_cast<uint32_t>(frame);
	}

	bool CharacterAnimation::FindAnimation(mapped_const_string_ref name, uint32_t& index) const
	{
		const std::optional<uint32_t> found = RigidCharacterDefinition::Find(definition_->animationNames, name);
		if (!found || definition_->animations[*found].frameCount == 0)
			return false;
		index = *found;
		return true;
	}

	void CharacterAnimation::Play(const PlayParameters& parameters)
	{
		if (!definition_)
			return;
		PlayRecord record;
		record.layer = parameters.layer;
		if (parameters.animation.empty())
		{
			if (parameters.nestedIndex >= nestedPlayers.size() || !nestedPlayers[parameters.nestedIndex])
				return;
			record.nested = true;
			record.animation = parameters.nestedIndex;
			record.time = parameters.startTime;
		}
		else
		{
			if (!FindAnimation(parameters.animation, record.animation) &&
				!FindAnimation(parameters.fallbackAnimation, record.animation))
				return;
			const RigidCharacterDefinition::Animation& animation = definition_->animations[record.animation];
			const PlayRecord* top = nullptr;
			for (const PlayRecord& other : records_)
				if (other.layer == parameters.layer)
					top = &other;
			if (parameters.matchTime)
				record.time = top ? top->time : 0.0f;
			else
				record.time = parameters.startTime < 0.0f ? parameters.startTime + animation.duration : parameters.startTime;
			if (!(animation.duration > 0.0f))
				record.time = 0.0f;
			record.frame = FrameAt(record.time, animation.frameCount);
		}

		record.boneMask = parameters.boneMask;
		if (!parameters.bones.empty())
		{
			record.boneMask = 0;
			for (mapped_const_string_ref bones : parameters.bones)
				record.boneMask |= OrTokenMasks(const_string_range(bones.c_str()),
					[this](const_string_range bone) { return definition_->GetBoneMask(bone); });
		}
		record.speed = parameters.speed;
		record.fadeMethod = parameters.fadeMethod;
		record.fadeTimer = -parameters.fadeInTime;
		record.fadeTarget = parameters.fadeInTime == 0.0f ? -1.0f : -parameters.fadeInTime;
		record.weight = parameters.weight;
		record.fadeOutTime = parameters.fadeOutTime;
		record.queued = parameters.queued;
		record.poseOnly = parameters.poseOnly;
		record.mode = parameters.mode;

		const auto where = std::upper_bound(records_.begin(), records_.end(), record.layer,
			[](uint32_t layer, const PlayRecord& other) { return layer < other.layer; });
		records_.insert(where, record);
	}

	void CharacterAnimation::Modify(const PlayParameters& parameters, uint32_t flags)
	{
		if (!definition_)
			return;
		uint32_t animation = 0;
		const bool swap = (flags & ModifyAnimation) != 0 && FindAnimation(parameters.animation, animation);
		for (PlayRecord& record : records_)
		{
			if (record.layer != parameters.layer)
				continue;
			if (flags & ModifyMode)
				record.mode = parameters.mode;
			if (swap && !record.nested)
				record.animation = animation;
			if (flags & ModifyTime)
			{
				const float duration = Duration(record);
				record.time = parameters.startTime < 0.0f ? parameters.startTime + duration : parameters.startTime;
				if (!(duration > 0.0f))
					record.time = 0.0f;
			}
			if (!record.nested && (flags & (ModifyTime | ModifyAnimation)))
				record.frame = FrameAt(record.time, definition_->animations[record.animation].frameCount);
			if (flags & ModifySpeed)
				record.speed = parameters.speed;
			if ((flags & ModifyFadeIn) && record.queued)
			{
				record.fadeTimer = -parameters.fadeInTime;
				record.fadeTarget = parameters.fadeInTime == 0.0f ? -1.0f : -parameters.fadeInTime;
			}
			if ((flags & ModifyFadeMethod) && record.queued)
				record.fadeMethod = parameters.fadeMethod;
			if ((flags & ModifyFadeOut) && record.fadeTarget < 0.0f)
				record.fadeOutTime = parameters.fadeOutTime;
			if (flags & ModifyWeight)
				record.weight = parameters.weight;
		}
	}

	void CharacterAnimation::StopAnimation(const StopParameters& parameters, uint32_t flags)
	{
		const bool allLayers = (flags & AllLayers) != 0;
		const bool given = (flags & FadeOut) != 0;
		const bool removeAll = (flags & StopNow) != 0 || (given && !(parameters.fadeOutTime > 0.0f));
		std::erase_if(records_, [&](PlayRecord& record) {
			if (!allLayers && record.layer != parameters.layer)
				return false;
			if (removeAll || record.queued)
				return true;
			if ((flags & StopUnfaded) && !(record.fadeOutTime > 0.0f))
				return true;
			const float fade = given ? parameters.fadeOutTime : record.fadeOutTime;
			// Without a fade-out time the record could never finish fading.
			if (!(fade > 0.0f))
				return true;
			if (record.fadeTarget < 0.0f && record.fadeTimer == 0.0f)
			{
				record.fadeTarget = fade;
			}
			else if (record.fadeTarget < 0.0f || record.fadeTimer > fade)
			{
				// The fade level carries over into the new fade.
				record.fadeTimer = record.fadeTimer / record.fadeTarget * fade;
				record.fadeTarget = fade;
			}
			return false;
		});
	}

	bool CharacterAnimation::IsLayerFinished(uint32_t layer, bool whenEmpty) const
	{
		const PlayRecord* top = nullptr;
		for (const PlayRecord& record : records_)
			if (record.layer == layer)
				top = &record;
		if (!top)
			return whenEmpty;
		return top->mode == Stop && IsFinished(*top);
	}

	mapped_const_string_ref CharacterAnimation::GetBaseAnimationName() const
	{
		const PlayRecord* top = nullptr;
		for (const PlayRecord& record : records_)
			if (record.layer == 0)
				top = &record;
		if (!top || top->nested)
			return {};
		return definition_->animations[top->animation].name;
	}

	void CharacterAnimation::Update(float dt)
	{
		if (!definition_)
			return;

		// Nested players, from the top down to the first record that hides
		// what lies below it.
		longestDuration_ = 0.0f;
		uint32_t updated = 0;
		for (std::size_t i = records_.size(); i-- > 0;)
		{
			const PlayRecord& record = records_[i];
			if (record.nested && record.animation < nestedPlayers.size() && nestedPlayers[record.animation])
			{
				CharacterAnimation& nested = *nestedPlayers[record.animation];
				const uint32_t bit = uint32_t(1) << (record.animation % 32);
				if (!(updated & bit))
				{
					nested.Update(dt);
					updated |= bit;
				}
				longestDuration_ = std::max(longestDuration_, nested.longestDuration_);
			}
			if (Covers(record) && !(record.mode == OnceRemove && IsFinished(record)))
				break;
		}

		// Records that are done, compacted in place. The scan for a newer
		// record of the layer reads records not yet moved.
		std::size_t kept = 0;
		for (std::size_t i = 0; i < records_.size(); ++i)
		{
			const PlayRecord& record = records_[i];
			bool drop = (record.mode == OnceRemove && IsFinished(record)) ||
				(record.fadeTarget > 0.0f && record.fadeTimer == record.fadeTarget);
			for (std::size_t j = i + 1; !drop && j < records_.size() && records_[j].layer == record.layer; ++j)
			{
				if (records_[j].queued)
					break;
				drop = records_[j].fadeTimer == 0.0f && records_[j].fadeTarget < 0.0f;
			}
			if (!drop)
				records_[kept++] = record;
		}
		records_.resize(kept);

		for (std::size_t i = 0; i < records_.size(); ++i)
			Advance(records_[i], i, dt);
		Evaluate();
	}

	void CharacterAnimation::Advance(PlayRecord& record, std::size_t index, float dt)
	{
		if (record.queued)
		{
			const PlayRecord* before = index > 0 ? &records_[index - 1] : nullptr;
			if (before && before->layer == record.layer && !(before->fadeTarget > 0.0f) && before->mode != Stop &&
				before->mode != Loop)
				return;
			record.queued = false;
		}

		record.fadeTimer = std::min(record.fadeTimer + dt, record.fadeTarget > 0.0f ? record.fadeTarget : 0.0f);
		if (record.mode != Stop)
			record.time += record.speed * dt;
		const float duration = Duration(record);
		longestDuration_ = std::max(longestDuration_, duration);

		if (!(duration > 0.0f))
			record.time = 0.0f;  // nothing to play through, and no division by 0
		else if (record.mode == Loop)
		{
			if (record.speed < 0.0f && record.time < 0.0f)
				record.time = duration - std::fmod(-record.time, duration);
			else if (record.speed >= 0.0f)
				record.time = std::fmod(record.time, duration);
		}
		else if (record.fadeTarget < 0.0f && record.fadeOutTime > 0.0f &&
			((record.speed > 0.0f && record.time + record.fadeOutTime > duration) ||
				(record.speed < 0.0f && record.time - record.fadeOutTime < 0.0f)))
		{
			record.fadeTarget = record.fadeOutTime;
			record.fadeTimer = 0.0f;
		}
		else if (record.mode == OnceStop && IsFinished(record))
			record.mode = Stop;

		if (record.nested)
			return;
		const RigidCharacterDefinition::Animation& animation = definition_->animations[record.animation];
		const float frames = record.time * definition_->frameRate;
		record.fraction = std::fmod(frames, 1.0f);
		const uint32_t frame = FrameAt(record.time, animation.frameCount);
		if (frame != record.frame && frameLabelCallback)
		{
			// Labels come from the record fading in, or from a layer at rest.
			bool report = record.fadeTimer != 0.0f && record.fadeTarget < 0.0f;
			if (!report)
			{
				report = true;
				for (const PlayRecord& other : records_)
					if (other.layer == record.layer && other.fadeTimer != 0.0f)
						report = false;
			}
			if (report)
			{
				const uint32_t count = animation.frameCount;
				const uint32_t step = record.speed >= 0.0f ? 1u : count - 1u;
				for (uint32_t at = record.frame; at != frame;)
				{
					at = (at + step) % count;
					const mapped_const_string_ref label = definition_->frames[animation.firstFrame + at].label;
					if (!label.empty() && label != noInterpolation_)
						frameLabelCallback(label, record.layer);
				}
			}
		}
		record.frame = frame;
	}

	float CharacterAnimation::Weight(const PlayRecord& record) const
	{
		const float level = MathTools::Interpolate(record.fadeMethod, 1.0f - record.fadeTimer / record.fadeTarget);
		return std::clamp(record.weight * level, 0.0f, 1.0f);
	}

	void CharacterAnimation::Evaluate()
	{
		std::size_t base = records_.size();
		for (std::size_t i = records_.size(); i-- > 0;)
			if (Covers(records_[i]))
			{
				base = i;
				break;
			}
		if (base == records_.size())
		{
			// The rest pose: the first frame's keys, one per bone.
			for (std::size_t bone = 0; bone < pose_.size(); ++bone)
			{
				const uint32_t key = definition_->boneKeys[bone];
				const fpVector2 translation = definition_->translations[key & 0xFFFF];
				const std::array<float, 4>& linear = definition_->linearParts[key >> 16];
				pose_[bone] = {linear[0], linear[1], linear[2], linear[3], translation.x, translation.y};
			}
			base = 0;
		}
		for (std::size_t i = base; i < records_.size(); ++i)
			if (!records_[i].queued)
				Blend(records_[i], Weight(records_[i]));

		const RigidCharacterDefinition::BitSet& start =
			definition_->visibilitySets.empty() ? clearSet_ : definition_->visibilitySets[0];
		std::copy(start.begin(), start.end(), visibility_.begin());
		currentFrame_ = 0;
		const std::size_t partCount = definition_->parts.size();
		for (const PlayRecord& record : records_)
		{
			if (record.queued || record.poseOnly || Weight(record) < 0.00001f)
				continue;
			const RigidCharacterDefinition::BitSet* set = &clearSet_;
			if (record.nested)
				set = &nestedPlayers[record.animation]->visibility_;
			else
			{
				const uint32_t frame = definition_->animations[record.animation].firstFrame + record.frame;
				if (!definition_->visibilitySets.empty())
					set = &definition_->visibilitySets[definition_->frames[frame].visibilitySet];
				if (!definition_->frameSprites.empty())
					currentFrame_ = frame;
			}
			if (record.boneMask == FullMask)
			{
				// A set of the same size copies a word at a time; a nested
				// player's set may be of another size: bit by bit.
				if (set->size() == visibility_.size())
				{
					visibility_ = *set;
					continue;
				}
				const std::size_t common = std::min(set->size(), visibility_.size());
				for (std::size_t i = 0; i < common; ++i)
					visibility_[i] = (*set)[i];
				continue;
			}
			for (std::size_t part = 0; part < partCount && part < set->size(); ++part)
				if (Drives(record.boneMask, definition_->parts[part].bone))
					visibility_[part] = (*set)[part];
			for (std::size_t locator = 0; locator < definition_->locators.size(); ++locator)
				if (partCount + locator < set->size() && Drives(record.boneMask, definition_->locators[locator].bone))
					visibility_[partCount + locator] = (*set)[partCount + locator];
		}
	}

	void CharacterAnimation::Blend(const PlayRecord& record, float weight)
	{
		if (weight == 0.0f)
			return;
		const CharacterAnimation* nested = record.nested ? nestedPlayers[record.animation].get() : nullptr;
		const RigidCharacterDefinition& d = *definition_;
		uint32_t current = 0;
		uint32_t next = 0;
		bool interpolate = false;
		if (!nested)
		{
			const RigidCharacterDefinition::Animation& animation = d.animations[record.animation];
			current = animation.firstFrame + record.frame;
			next = animation.firstFrame + std::min(record.frame + 1, animation.frameCount - 1);
			interpolate = next != current && record.fraction != 0.0f && d.frames[next].label != noInterpolation_;
		}

		// The bones the record drives, then two at a time in the lanes of
		// vectors: their samples, moved toward the next frame, then the pose
		// set to them or turned toward them.
		const std::size_t bonesSampled = nested ? std::min(pose_.size(), nested->pose_.size()) : pose_.size();
		const uint32_t boneCount = static_cast<uint32_t>(bonesSampled);
		const uint64_t mask = record.boneMask;
		const uint32_t* driven = allBones_.data();
		std::size_t count = boneCount;
		if (mask != FullMask)
		{
			uint32_t* const some = driven_.data();
			count = 0;
			for (uint32_t bone = 0; bone < boneCount; ++bone)
				if (Drives(mask, bone))
					some[count++] = bone;
			driven = some;
		}

		// The tables read for every bone, in locals: the pose is written
		// through pointers the compiler must otherwise assume may change the
		// definition's vectors, and it would read each of them again per bone.
		const float fraction = record.fraction;
		Pose* const pose = pose_.data();
		const Pose* const nestedPose = nested ? nested->pose_.data() : nullptr;
		const uint32_t* const currentKeys = nested ? nullptr : d.boneKeys.data() + d.frames[current].firstBoneKey;
		const uint32_t* const nextKeys = nested ? nullptr : d.boneKeys.data() + d.frames[next].firstBoneKey;
		const fpVector2* const translations = d.translations.data();
		const std::array<float, 4>* const linearParts = d.linearParts.data();
		const std::array<float, 2>* const linearLengths = d.linearLengths.data();
		// A lone last bone fills the second pair of lanes with itself and is
		// written once.
		const std::size_t pairs = (count + 1) / 2;
		const auto second = [&](std::size_t n) { return driven[2 * n + 1 < count ? 2 * n + 1 : 2 * n]; };
		// The pairs are scratch for this one blend, shared by every player on
		// the thread: they are over-aligned for the pools, and a vector per
		// player would be a heap block per character spawned. It grows to the
		// largest character once and then stays.
		static thread_local std::vector<TurningPair> scratch;
		if (scratch.size() < pairs)
			scratch.resize(pairs);
		TurningPair* const turning = scratch.data();
		bool lerps = false;
		for (std::size_t n = 0; n < pairs; ++n)
		{
			TurningPair& to = turning[n];
			const uint32_t bones[2] = {driven[2 * n], second(n)};
			to.lerps = false;
			if (nested)
			{
				const Pose& a = nestedPose[bones[0]];
				const Pose& b = nestedPose[bones[1]];
				Columns(a.data(), b.data(), to.qx, to.qy);
				to.lengthQ = Sqrt(to.qx * to.qx + to.qy * to.qy);
				to.translations = Translations(a.data() + 4, b.data() + 4);
				continue;
			}
			const uint32_t keys[2] = {currentKeys[bones[0]], currentKeys[bones[1]]};
			const uint32_t nextKeysOf[2] = {nextKeys[bones[0]], nextKeys[bones[1]]};
			const uint32_t moved[2] = {keys[0] & 0xFFFF, keys[1] & 0xFFFF};
			const uint32_t nextMoved[2] = {nextKeysOf[0] & 0xFFFF, nextKeysOf[1] & 0xFFFF};
			to.translations = Translations(&translations[moved[0]], &translations[moved[1]]);
			const unsigned shifts =
				interpolate ? unsigned(moved[0] != nextMoved[0]) | unsigned(moved[1] != nextMoved[1]) << 1 : 0u;
			if (shifts != 0)
			{
				const Float4 towards = Translations(&translations[nextMoved[0]], &translations[nextMoved[1]]);
				to.translations =
					Select(PairMask(shifts), to.translations + (towards - to.translations) * fraction, to.translations);
			}
			const uint32_t linear[2] = {keys[0] >> 16, keys[1] >> 16};
			const uint32_t nextLinear[2] = {nextKeysOf[0] >> 16, nextKeysOf[1] >> 16};
			Columns(linearParts[linear[0]].data(), linearParts[linear[1]].data(), to.qx, to.qy);
			to.lengthQ = Lengths(linearLengths[linear[0]], linearLengths[linear[1]]);
			const unsigned changes =
				interpolate ? unsigned(linear[0] != nextLinear[0]) | unsigned(linear[1] != nextLinear[1]) << 1 : 0u;
			if (changes != 0)
			{
				Columns(linearParts[nextLinear[0]].data(), linearParts[nextLinear[1]].data(), to.nx, to.ny);
				to.lengthN = Lengths(linearLengths[nextLinear[0]], linearLengths[nextLinear[1]]);
				to.changes = PairMask(changes);
				to.lerps = true;
				lerps = true;
			}
		}

		// The steps below in passes of their own over the pairs, so that each
		// one's latency hides behind the other pairs' work: one long chain per
		// pair, from the keys through the angle and its sine to the new
		// columns, kept the processor waiting.
		if (lerps)
			for (std::size_t n = 0; n < pairs; ++n)
			{
				TurningPair& to = turning[n];
				if (!to.lerps)
					continue;
				Float4 x;
				Float4 y;
				Float4 length;
				LerpColumn(to.qx, to.qy, to.lengthQ, to.nx, to.ny, to.lengthN, fraction, x, y, length);
				// Only the bones whose linear part changes take the
				// interpolated columns; the others keep their key's.
				if (All(to.changes))
				{
					to.qx = x;
					to.qy = y;
					to.lengthQ = length;
					continue;
				}
				to.qx = Select(to.changes, x, to.qx);
				to.qy = Select(to.changes, y, to.qy);
				to.lengthQ = Select(to.changes, length, to.lengthQ);
			}

		if (weight == 1.0f)
		{
			for (std::size_t n = 0; n < pairs; ++n)
			{
				const TurningPair& from = turning[n];
				Place(pose[driven[2 * n]], from.qx, from.qy, from.translations, 0);
				if (2 * n + 1 < count)
					Place(pose[driven[2 * n + 1]], from.qx, from.qy, from.translations, 1);
			}
			return;
		}
		for (std::size_t n = 0; n < pairs; ++n)
		{
			TurningPair& to = turning[n];
			Columns(pose[driven[2 * n]].data(), pose[second(n)].data(), to.px, to.py);
			to.angle = AngleBetween(to.px, to.py, to.qx, to.qy);
		}
		for (std::size_t n = 0; n < pairs; ++n)
		{
			const TurningPair& from = turning[n];
			Float4 c;
			Float4 s;
			CosSin(from.angle * weight, c, s);
			Float4 x;
			Float4 y;
			Turn(from.px, from.py, from.qx, from.qy, from.lengthQ, c, s, weight, x, y);
			Pose& first = pose[driven[2 * n]];
			Pose& last = pose[second(n)];
			const Float4 at = Translations(first.data() + 4, last.data() + 4);
			const Float4 moved = at + (from.translations - at) * weight;
			Place(first, x, y, moved, 0);
			if (&last != &first)
				Place(last, x, y, moved, 1);
		}
	}
}
