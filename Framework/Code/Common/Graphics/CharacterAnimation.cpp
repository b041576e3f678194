#include "Common/Graphics/CharacterAnimation.h"

#include "Common/Shared/Vector2.h"

#include <algorithm>
#include <cmath>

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

		fpVector2 Lerp(fpVector2 a, fpVector2 b, float t) { return a + (b - a) * t; }

		// p turned toward q by t, its length moving from |p| toward |q|.
		fpVector2 Turn(fpVector2 p, fpVector2 q, float t)
		{
			const float lengthP = p.Length();
			const float lengthQ = q.Length();
			if (lengthP * lengthQ < 0.00001f)
				return Lerp(p, q, t);
			const float cosine = std::clamp(Dot(p, q) / (lengthP * lengthQ), -1.0f, 1.0f);
			const float cross = Cross(p, q);
			const float angle = cross > 0.0f ? std::acos(cosine) : cross < 0.0f ? -std::acos(cosine) : 0.0f;
			const float c = std::cos(angle * t);
			const float s = std::sin(angle * t);
			const fpVector2 turned{p.x * c - p.y * s, p.x * s + p.y * c};
			return turned * ((lengthP + t * (lengthQ - lengthP)) / lengthP);
		}

		// A column whose length and direction are interpolated apart.
		fpVector2 LerpColumn(fpVector2 a, fpVector2 b, float t)
		{
			const float length = a.Length() + (b.Length() - a.Length()) * t;
			return Lerp(a, b, t).Normalized() * length;
		}
	}

	CharacterAnimation::CharacterAnimation() = default;

	CharacterAnimation::CharacterAnimation(const RigidCharacterDefinition* definition) : definition_(definition)
	{
		if (!definition_)
			return;
		pose_.assign(definition_->bones.size(), Pose{1, 0, 0, 1, 0, 0});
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
				// A nested player's set may be of another size: bit by bit.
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
		for (uint32_t bone = 0; bone < pose_.size(); ++bone)
		{
			if (!Drives(record.boneMask, bone))
				continue;
			Pose sample;
			if (nested)
			{
				if (bone >= nested->pose_.size())
					continue;
				sample = nested->pose_[bone];
			}
			else
			{
				const uint32_t key = d.boneKeys[d.frames[current].firstBoneKey + bone];
				const uint32_t nextKey = d.boneKeys[d.frames[next].firstBoneKey + bone];
				fpVector2 translation = d.translations[key & 0xFFFF];
				if (interpolate && (key & 0xFFFF) != (nextKey & 0xFFFF))
					translation = Lerp(translation, d.translations[nextKey & 0xFFFF], record.fraction);
				const std::array<float, 4>& linear = d.linearParts[key >> 16];
				fpVector2 x{linear[0], linear[1]};
				fpVector2 y{linear[2], linear[3]};
				if (interpolate && (key >> 16) != (nextKey >> 16))
				{
					const std::array<float, 4>& to = d.linearParts[nextKey >> 16];
					x = LerpColumn(x, {to[0], to[1]}, record.fraction);
					y = LerpColumn(y, {to[2], to[3]}, record.fraction);
				}
				sample = {x.x, x.y, y.x, y.y, translation.x, translation.y};
			}
			if (weight == 1.0f)
			{
				pose_[bone] = sample;
				continue;
			}
			Pose& pose = pose_[bone];
			const fpVector2 x = Turn({pose[0], pose[1]}, {sample[0], sample[1]}, weight);
			const fpVector2 y = Turn({pose[2], pose[3]}, {sample[2], sample[3]}, weight);
			const fpVector2 t = Lerp({pose[4], pose[5]}, {sample[4], sample[5]}, weight);
			pose = {x.x, x.y, y.x, y.y, t.x, t.y};
		}
	}
}
