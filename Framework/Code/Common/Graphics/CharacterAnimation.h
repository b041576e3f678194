#pragma once

#include "Common/Graphics/Character/CharacterAnimationModes.h"
#include "Common/Graphics/RigidCharacterDefinition.h"
#include "Common/Shared/MathTools.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/StringPool.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vek
{
	// The animation player of a rigid character: records of animations played
	// on layers, lower layers first, cross-faded within a layer, blended into
	// one pose per bone and one visibility bit per part and locator. A player
	// made without a definition plays nothing and all its layers are empty.
	// Main thread only; Update allocates nothing.
	class CharacterAnimation : public CharacterAnimationModes
	{
	public:
		// Bits of the flags of Modify and of StopAnimation (the two sets share
		// values: Modify's bit 2 is the mode, StopAnimation's the fade-out).
		enum Flags : uint32_t
		{
			// StopAnimation: removes at once.
			StopNow = 1,
			// StopAnimation: removes at once the records without a fade-out time.
			StopUnfaded = 2,
			// StopAnimation: fades out over the request's time instead of each
			// record's own (removes at once when that is not above 0).
			FadeOut = 4,
			// StopAnimation: every layer instead of the request's.
			AllLayers = 8,

			ModifyMode = 4,
			// The start time; the frame follows.
			ModifyTime = 8,
			ModifySpeed = 16,
			// Fade-in time and fade method change only records still queued.
			ModifyFadeIn = 32,
			ModifyFadeMethod = 64,
			// Only records that are not fading out.
			ModifyFadeOut = 128,
			ModifyWeight = 256,
			// The animation of the request's name; an unknown name changes nothing.
			ModifyAnimation = 512,
		};

		struct PlayParameters
		{
			uint32_t layer = 0;
			// The nested player to play when the animation name is empty.
			uint32_t nestedIndex = 0;
			// Bit i lets the record drive bone i and the parts and locators on
			// it; all bits also drive the bones from 64 on.
			uint64_t boneMask = ~uint64_t(0);
			mapped_const_string_ref animation;
			// Played when the character has no animation of the first name.
			mapped_const_string_ref fallbackAnimation;
			PlaybackMode mode = OnceStop;
			MathTools::InterpolationMethodEnum fadeMethod = MathTools::SmoothStep;
			// Seconds; negative counts back from the end.
			float startTime = 0.0f;
			// Clock rate; negative plays backwards.
			float speed = 1.0f;
			float fadeInTime = 0.0f;
			// Fades out this long before the end, or when stopped.
			float fadeOutTime = 0.0f;
			float weight = 1.0f;
			// Waits until the layer's current animation has ended.
			bool queued = false;
			// Leaves the visibility of parts and locators alone.
			bool poseOnly = false;
			// Start at the time of what plays on the layer instead of startTime.
			bool matchTime = false;
			// When given, the bones it drives instead of boneMask: each entry a
			// bone name or a list of them (split at ',', ';', '|').
			std::vector<mapped_const_string_ref> bones;
		};

		struct StopParameters
		{
			uint32_t layer = 0;
			float fadeOutTime = 0.0f;
		};

		// One playing animation. The fade: target < 0 fades in or is fully in
		// (timer from −fade-in time up to 0); target > 0 fades out (timer from 0
		// up to target). The level is 1 − timer / target through the method.
		struct PlayRecord
		{
			uint32_t layer = 0;
			// Into the definition's animations, or the nested players.
			uint32_t animation = 0;
			// Within the animation.
			uint32_t frame = 0;
			uint64_t boneMask = ~uint64_t(0);
			float time = 0.0f;
			float fraction = 0.0f;
			float speed = 1.0f;
			MathTools::InterpolationMethodEnum fadeMethod = MathTools::SmoothStep;
			float fadeTimer = 0.0f;
			float fadeTarget = -1.0f;
			float weight = 1.0f;
			float fadeOutTime = 0.0f;
			bool nested = false;
			bool queued = false;
			bool poseOnly = false;
			PlaybackMode mode = OnceStop;
		};

		using Pose = RigidCharacterDefinition::Matrix;
		using LabelCallback = std::function<void(mapped_const_string_ref label, uint32_t layer)>;

		CharacterAnimation();
		// The definition must outlive the player. The pose starts as identities,
		// the visibility all clear.
		explicit CharacterAnimation(const RigidCharacterDefinition* definition);
		virtual ~CharacterAnimation();
		CharacterAnimation(const CharacterAnimation&) = delete;
		CharacterAnimation& operator=(const CharacterAnimation&) = delete;

		// Starts a record as the new top of its layer; nothing when neither name
		// is an animation with frames (or the nested index has no player).
		virtual void Play(const PlayParameters& parameters);
		// Changes what the flags (Modify bits) select of the layer's records.
		virtual void Modify(const PlayParameters& parameters, uint32_t flags);
		// Ends or fades out the layer's records (StopAnimation bits).
		virtual void StopAnimation(const StopParameters& parameters, uint32_t flags);
		// Whether the layer's top record is Stop and at its end; a layer without
		// records answers whenEmpty.
		virtual bool IsLayerFinished(uint32_t layer, bool whenEmpty) const;

		// Updates the nested players, advances, removes and evaluates.
		void Update(float dt);

		// The name of layer 0's top record, empty when it has none or plays a
		// nested player.
		mapped_const_string_ref GetBaseAnimationName() const;

		const RigidCharacterDefinition* GetDefinition() const { return definition_; }
		const PooledVector<PlayRecord>& GetRecords() const { return records_; }
		// One pose per bone, after the last update.
		const PooledVector<Pose>& GetPose() const { return pose_; }
		const RigidCharacterDefinition::BitSet& GetVisibility() const { return visibility_; }
		RigidCharacterDefinition::BitSet& GetVisibility() { return visibility_; }
		// Into the definition's frames: the frame whose sprite shows.
		uint32_t GetCurrentFrame() const { return currentFrame_; }
		float GetLongestDuration() const { return longestDuration_; }

		// Players whose pose nested records blend in; set by the owner.
		std::vector<std::unique_ptr<CharacterAnimation>> nestedPlayers;
		// Called with the labels of the frames passed while advancing.
		LabelCallback frameLabelCallback;

	private:
		float Duration(const PlayRecord& record) const;
		bool IsFinished(const PlayRecord& record) const;
		uint32_t FrameAt(float time, uint32_t count) const;
		// The index of a playable animation of the name.
		bool FindAnimation(mapped_const_string_ref name, uint32_t& index) const;
		void Advance(PlayRecord& record, std::size_t index, float dt);
		void Evaluate();
		void Blend(const PlayRecord& record, float weight);
		float Weight(const PlayRecord& record) const;

		const RigidCharacterDefinition* definition_ = nullptr;
		// These and the visibility sets come from the object pools: a player is
		// made for every character spawned in play.
		PooledVector<PlayRecord> records_;
		PooledVector<Pose> pose_;
		// The bones a record drives, as long as the pose, so nothing is
		// allocated as the layers blend; a full mask drives them all, listed
		// once.
		PooledVector<uint32_t> driven_;
		PooledVector<uint32_t> allBones_;
		// Two driven bones on their way into the pose, their columns in the
		// lanes of vectors: x holds the first and second column of the first
		// bone, then of the second bone; y likewise.
		struct TurningPair
		{
			using Lanes = float __attribute__((vector_size(16)));
			using Mask = int32_t __attribute__((vector_size(16)));
			// The pose's columns.
			Lanes px;
			Lanes py;
			// The sample's, with their lengths.
			Lanes qx;
			Lanes qy;
			Lanes lengthQ;
			// The next frame's columns and lengths, for the lanes that
			// changes selects when lerps is set.
			Lanes nx;
			Lanes ny;
			Lanes lengthN;
			Mask changes;
			// The angle from p to q.
			Lanes angle;
			// The sample's translations, x and y of each bone.
			Lanes translations;
			bool lerps;
		};
		RigidCharacterDefinition::BitSet visibility_;
		// The all-clear set of definitions that store none.
		RigidCharacterDefinition::BitSet clearSet_;
		float longestDuration_ = 0.0f;
		uint32_t currentFrame_ = 0;
		mapped_const_string_ref noInterpolation_;
	};
}
