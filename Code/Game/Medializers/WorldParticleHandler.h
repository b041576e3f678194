#pragma once

#include "Common/Graphics/ParticleEffect.h"
#include "Common/Graphics/ParticleManager.h"
#include "Common/Shared/StringPool.h"
#include "Game/Medializers/FrameView.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class AssetHandler;
	class ParticleEffectDefinition;

	// What a caller wants of a world effect: the ParticleEffectDefinition by
	// name; whether the effect lives on its own until it has finished (else it
	// goes once only the handler holds it); whether it runs off screen too;
	// whether it is drawn without culling (and so also always runs); whether
	// the draw list skips the fog for it.
	struct ParticleEffectRequest
	{
		mapped_const_string_ref name;
		bool standAlone = false;
		bool alwaysUpdate = false;
		bool alwaysVisible = false;
		bool visibleThroughHiddenMask = false;
	};

	// One visible effect handed to the draw list; order breaks ties of equal
	// sort keys, skipFog leaves the fog out.
	struct VisibleParticleEntry
	{
		ParticleEffect* effect = nullptr;
		const ParticleEffectDefinition* definition = nullptr;
		uint32_t order = 0;
		bool skipFog = false;
	};

	// The owner of every particle effect in the level's world space. The game
	// world creates one in its constructor and the level state holds and
	// deletes it. Each effect sits in a slot whose index never moves; effects
	// that can be culled have a proxy in a dynamic box tree in tile units, so
	// that a frame touches only what the view shows. Main thread only.
	class WorldParticleHandler
	{
	public:
		struct ParticleSlot
		{
			std::shared_ptr<ParticleEffect> effect;
			const ParticleEffectDefinition* definition = nullptr;
			// Meaningless while the slot is always visible.
			int32_t proxy = -1;
			// The draw order among equal sort keys; grows with every effect made.
			uint32_t serial = 0;
			bool live = false;
			bool standAlone = false;
			bool alwaysUpdate = false;
			bool alwaysVisible = false;
			bool cutsceneFreeze = false;
			bool visibleThroughHiddenMask = false;
		};

		// The slot check of RecycleSlots looks at this many slots a frame.
		static constexpr uint32_t RecycleChecksPerFrame = 10;

		// Without an asset handler the particle set is empty: every effect is
		// missing.
		WorldParticleHandler();
		// Loads the particle set "Effects/*.pe" at once.
		explicit WorldParticleHandler(AssetHandler* assets);
		virtual ~WorldParticleHandler();
		WorldParticleHandler(const WorldParticleHandler&) = delete;
		WorldParticleHandler& operator=(const WorldParticleHandler&) = delete;

		// The new effect, or empty after a WARNING when the definition or its
		// effect is missing (no slot is used then). It is neither updated,
		// drawn nor culled before the next ActivatePending, so the caller may
		// place and colour it first.
		virtual std::shared_ptr<ParticleEffect> CreateEffect(const ParticleEffectRequest& request);

		// The steps of each drawn frame, which the visualizer's preparation
		// calls in this order: advance the effects the view shows and those
		// that always run (those that freeze in cutscenes stay still while one
		// runs), release the slots that nobody else holds any more, and start
		// the effects made since the last frame.
		virtual void UpdateVisible(const FrameView& view, const FrameValues& frame, bool inCutscene);
		virtual void RecycleSlots();
		virtual void ActivatePending(const FrameValues& frame);

		// Appends the visible effects to the entry list (which the caller
		// empties first), then every always-visible one.
		void CollectVisible(const FrameView& view);
		std::vector<VisibleParticleEntry>& GetVisibleEntries() { return entries_; }

		// The effect's box, or its position as a point when the box is empty,
		// overlaps the view grown by the effect's own depth (strictly).
		bool IsSlotVisible(uint32_t index, const FrameView& view) const;

		const std::vector<ParticleSlot>& GetSlots() const { return slots_; }
		const std::vector<uint32_t>& GetFreeSlots() const { return freeSlots_; }
		const std::vector<uint32_t>& GetAlwaysUpdateSlots() const { return alwaysUpdateSlots_; }
		const std::vector<uint32_t>& GetAlwaysVisibleSlots() const { return alwaysVisibleSlots_; }
		const std::vector<uint32_t>& GetPendingSlots() const { return pendingSlots_; }
		const std::vector<int32_t>& GetTreeHits() const { return hits_; }
		float GetMaxDepth() const { return maxDepth_; }
		uint32_t GetLastSerial() const { return lastSerial_; }
		const ParticleManager& GetParticleManager() const { return particleManager_; }

		// The effect's box in tiles, or its position as a box of no size.
		static b2AABB GetEffectTileBounds(const ParticleEffect& effect);

		// Every slot is in the state its lists say: free ones hold nothing,
		// live ones an effect and, unless always visible, a leaf of the tree
		// that points back at them. Tests call it after each step.
		bool CheckConsistency() const;

	private:
		uint32_t AcquireSlot();
		void UpdateSlot(uint32_t index, float dt, bool inCutscene);
		void OnEffectBoundsChanged(uint32_t index);
		// Fills the hit list with the proxies the view grown by maxDepth meets.
		void QueryTree(const FrameView& view);

		ParticleManager particleManager_;
		std::vector<ParticleSlot> slots_;
		std::vector<uint32_t> freeSlots_;
		std::vector<uint32_t> alwaysUpdateSlots_;
		std::vector<uint32_t> alwaysVisibleSlots_;
		std::vector<uint32_t> releaseList_;
		std::vector<uint32_t> pendingSlots_;
		b2DynamicTree tree_;
		float maxDepth_ = 0.0f;
		uint32_t lastSerial_ = 0;
		uint32_t cursor_ = 0;
		// Reused from frame to frame.
		std::vector<int32_t> hits_;
		std::vector<VisibleParticleEntry> entries_;
	};
}
