/*
 * Runs world-space particle effects through slots whose indices stay fixed, so the lists, the
 * tree's user data and the move callbacks can all refer to an effect by index. CreateEffect fills
 * a slot and queues it, and ActivatePending gives the effect its first box and enters it in the
 * tree or the always-visible list. UpdateVisible advances effects and puts finished or abandoned
 * ones on the release list, which RecycleSlots then empties. CollectVisible turns the surviving
 * slots into draw entries. Sizes are in world units outside the tree and in tiles inside it.
 */
#include "Game/Medializers/WorldParticleHandler.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/NullTextureBatches.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/ParticleEffectDefinition.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vek
{
	namespace
	{
		// World units per tile: an edge at 240 lies at 2 in the tree.
		constexpr float TileSize = 120.0f;
		// A minX of infinity marks a box that holds nothing, so it must be tested before any
		// arithmetic on the box.
		constexpr float Empty = std::numeric_limits<float>::infinity();

		// A handler made without assets still has a manager; its set is empty.
		AssetHandler& NoAssets()
		{
			// Static, so the reference handed to the particle manager stays valid after this call.
			static AssetHandler none;
			return none;
		}

		// The pointer is only a carrier for the number and must not be dereferenced. Slot 0
		// becomes a null pointer, so null is a valid value here.
		void* ToUserData(uint32_t index) { return reinterpret_cast<void*>(static_cast<uintptr_t>(index)); }

		uint32_t FromUserData(void* data) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)); }

		void RemoveAll(std::vector<uint32_t>& list, uint32_t index)
		{
			list.erase(std::remove(list.begin(), list.end(), index), list.end());
		}

		// The collector the tree calls with each leaf it meets.
		struct HitCollector
		{
			// Refers to the handler's own hit list, whose capacity is thereby reused.
			std::vector<int32_t>& hits;

			bool QueryCallback(int32 proxy)
			{
				hits.push_back(proxy);
				// False would end the tree's query at the first leaf.
				return true;
			}
		};
	}

	WorldParticleHandler::WorldParticleHandler() : WorldParticleHandler(nullptr) {}

	WorldParticleHandler::WorldParticleHandler(AssetHandler* assets)
		: particleManager_(assets ? *assets : NoAssets(), ParticleManager::DefaultSetName)
	{
		// Only capacity. A later growth moves the slots, so indices may be kept but references may
		// not.
		slots_.reserve(64);
	}

	WorldParticleHandler::~WorldParticleHandler()
	{
		// Owners may keep their effects beyond the handler; a callback left on
		// one would move a proxy of a tree that is gone.
		for (ParticleSlot& slot : slots_)
			if (slot.effect)
				slot.effect->SetMovedCallback(nullptr);
	}

	b2AABB WorldParticleHandler::GetEffectTileBounds(const ParticleEffect& effect)
	{
		b2AABB box;
		const ParticleEffect::Bounds& bounds = effect.GetBounds();
		if (bounds.minX != Empty)
		{
			box.lowerBound.Set(bounds.minX / TileSize, bounds.minY / TileSize);
			box.upperBound.Set(bounds.maxX / TileSize, bounds.maxY / TileSize);
		}
		else
		{
			const fpVector2 position = effect.GetPosition();
			box.lowerBound.Set(position.x / TileSize, position.y / TileSize);
			// A box of no size still gets a leaf, so an effect with nothing drawn yet can be found
			// by its position.
			box.upperBound = box.lowerBound;
		}
		return box;
	}

	std::shared_ptr<ParticleEffect> WorldParticleHandler::CreateEffect(const ParticleEffectRequest& request)
	{
		const ParticleEffectDefinition* definition =
			DefinitionTable<ParticleEffectDefinition>::Instance().Find(request.name);
		if (definition == nullptr)
		{
			VEK_LOG_WARNING("ParticleEffectDefinition " << request.name.c_str() << " is missing.");
			return nullptr;
		}
		std::shared_ptr<ParticleEffect> effect =
			particleManager_.CreateEffect(definition->GetParticleEffect());
		if (!effect)
			return nullptr;

		// Taken only after both failure exits, so a failed request leaks no slot. AcquireSlot can
		// reallocate the slots, hence the reference is fetched after it.
		const uint32_t index = AcquireSlot();
		ParticleSlot& slot = slots_[index];
		slot.effect = effect;
		slot.definition = definition;
		slot.serial = ++lastSerial_;
		slot.standAlone = request.standAlone;
		// An always-visible effect has no proxy, so no query would find it; the always-update list
		// is its only way to advance.
		slot.alwaysUpdate = request.alwaysUpdate || request.alwaysVisible;
		slot.alwaysVisible = request.alwaysVisible;
		slot.cutsceneFreeze = definition->cutsceneFreeze;
		slot.visibleThroughHiddenMask = request.visibleThroughHiddenMask;
		// The slot is not live yet; ActivatePending sets that, the proxy and the list entries.
		pendingSlots_.push_back(index);
		return effect;
	}

	uint32_t WorldParticleHandler::AcquireSlot()
	{
		// The slot freed last is reused first; its old flags are still in it until CreateEffect
		// overwrites them.
		if (!freeSlots_.empty())
		{
			const uint32_t index = freeSlots_.back();
			freeSlots_.pop_back();
			return index;
		}
		slots_.emplace_back();
		return static_cast<uint32_t>(slots_.size() - 1);
	}

	void WorldParticleHandler::QueryTree(const FrameView& view)
	{
		hits_.clear();
		// Uses the greatest depth met so far, so this is a coarse test that IsSlotVisible refines.
		// With maxDepth 2, parallaxX 30, x 600 and width 1200, growX is 60 and the query runs from
		// 540 / 120 = 4.5 to 4.5 + 1320 / 120 = 15.5 tiles.
		const float growX = maxDepth_ * view.parallaxX;
		const float growY = maxDepth_ * view.parallaxY;
		b2AABB box;
		box.lowerBound.Set((view.x - growX) / TileSize, (view.y - growY) / TileSize);
		box.upperBound.Set(box.lowerBound.x + (view.width + 2.0f * growX) / TileSize,
			box.lowerBound.y + (view.height + 2.0f * growY) / TileSize);
		HitCollector collector{hits_};
		tree_.Query(&collector, box);
	}

	bool WorldParticleHandler::IsSlotVisible(uint32_t index, const FrameView& view) const
	{
		const ParticleEffect& effect = *slots_[index].effect;
		ParticleEffect::Bounds box = effect.GetBounds();
		if (box.minX == Empty)
		{
			const fpVector2 position = effect.GetPosition();
			box = {position.x, position.y, position.x, position.y};
		}
		const float depth = effect.GetState().depth;
		const float left = view.x - depth * view.parallaxX;
		const float top = view.y - depth * view.parallaxY;
		const float width = view.width + 2.0f * depth * view.parallaxX;
		const float height = view.height + 2.0f * depth * view.parallaxY;
		// Strict comparisons: a box that only touches the edge of the view is out, while a point
		// inside it passes.
		return left + width > box.minX && top + height > box.minY && left < box.maxX && top < box.maxY;
	}

	void WorldParticleHandler::UpdateVisible(const FrameView& view, const FrameValues& frame, bool inCutscene)
	{
		// The hits are gathered before the loop because UpdateSlot moves proxies, which rearranges
		// the tree.
		QueryTree(view);
		for (const int32_t proxy : hits_)
		{
			const uint32_t index = FromUserData(tree_.GetUserData(proxy));
			// Always-updating effects have leaves too unless always visible; skipping them here
			// keeps them from advancing twice in a frame.
			if (!slots_[index].alwaysUpdate && IsSlotVisible(index, view))
				UpdateSlot(index, frame.deltaTime, inCutscene);
		}
		for (const uint32_t index : alwaysUpdateSlots_)
			UpdateSlot(index, frame.deltaTime, inCutscene);
	}

	void WorldParticleHandler::UpdateSlot(uint32_t index, float dt, bool inCutscene)
	{
		ParticleSlot& slot = slots_[index];
		// A count of 1 means only the slot still holds the effect.
		if (!slot.standAlone && slot.effect.use_count() == 1)
		{
			// Only noted here: UpdateVisible may be walking alwaysUpdateSlots_, from which the
			// release removes entries.
			releaseList_.push_back(index);
			return;
		}
		// A frozen effect skips only its advance; the finish test and the proxy move below still
		// run.
		if (!(inCutscene && slot.cutsceneFreeze))
			slot.effect->Update(dt);
		if (slot.standAlone && slot.effect->IsFinished())
		{
			releaseList_.push_back(index);
			return;
		}
		// The zero displacement tells the tree not to stretch the leaf ahead of a movement.
		if (!slot.alwaysVisible)
			tree_.MoveProxy(slot.proxy, GetEffectTileBounds(*slot.effect), b2Vec2(0.0f, 0.0f));
	}

	void WorldParticleHandler::RecycleSlots()
	{
		const uint32_t count = static_cast<uint32_t>(slots_.size());
		// Bounded by the slot count, so no slot is looked at twice in a frame and an empty handler
		// never reaches the modulo by zero.
		const uint32_t checks = std::min(count, RecycleChecksPerFrame);
		for (uint32_t i = 0; i < checks; ++i)
		{
			// Continues where the last frame stopped: with 12 slots and the cursor at 8 it checks
			// 9, 10, 11, then 0 to 6.
			cursor_ = (cursor_ + 1) % count;
			const ParticleSlot& slot = slots_[cursor_];
			// Finds abandoned effects that are off screen, where UpdateSlot does not reach them.
			// Pending slots are not live and are left alone. The search of the release list
			// prevents a second release, which would destroy the proxy twice and list the index as
			// free twice.
			if (slot.live && !slot.standAlone && !slot.alwaysUpdate && slot.effect && slot.effect.use_count() == 1 &&
				std::find(releaseList_.begin(), releaseList_.end(), cursor_) == releaseList_.end())
				releaseList_.push_back(cursor_);
		}

		for (const uint32_t index : releaseList_)
		{
			ParticleSlot& slot = slots_[index];
			// Cleared before the effect goes, so OnEffectBoundsChanged ignores the slot from here
			// on.
			slot.live = false;
			slot.effect.reset();
			if (slot.alwaysUpdate)
				RemoveAll(alwaysUpdateSlots_, index);
			if (slot.alwaysVisible)
				RemoveAll(alwaysVisibleSlots_, index);
			else
				tree_.DestroyProxy(slot.proxy);
			freeSlots_.push_back(index);
		}
		releaseList_.clear();
	}

	void WorldParticleHandler::ActivatePending(const FrameValues& frame)
	{
		for (const uint32_t index : pendingSlots_)
		{
			ParticleSlot& slot = slots_[index];
			ParticleEffect& effect = *slot.effect;
			slot.live = true;
			// The draw into the batch that keeps nothing gives the effect its
			// first box, from which it is culled.
			effect.Update(frame.deltaTime);
			effect.Draw(GetParticleNullBatch());
			// Only ever grows; releasing the deepest effect does not shrink the query.
			maxDepth_ = std::max(maxDepth_, effect.GetState().depth);
			if (slot.alwaysUpdate)
				alwaysUpdateSlots_.push_back(index);
			if (slot.alwaysVisible)
			{
				alwaysVisibleSlots_.push_back(index);
				continue;
			}
			// Needs the box from the draw above; without one the leaf would sit at the bare
			// position.
			slot.proxy = tree_.CreateProxy(GetEffectTileBounds(effect), ToUserData(index));
			// A stand-alone effect is moved by nobody once it was placed, and may
			// outlive its slot in a caller's hands.
			if (!slot.standAlone)
				effect.SetMovedCallback([this, index] { OnEffectBoundsChanged(index); });
		}
		pendingSlots_.clear();
	}

	void WorldParticleHandler::OnEffectBoundsChanged(uint32_t index)
	{
		ParticleSlot& slot = slots_[index];
		if (slot.live && slot.effect && !slot.alwaysVisible)
			tree_.MoveProxy(slot.proxy, GetEffectTileBounds(*slot.effect), b2Vec2(0.0f, 0.0f));
	}

	void WorldParticleHandler::CollectVisible(const FrameView& view)
	{
		// Queried afresh, since updates, releases and activations have changed the tree after the
		// query of UpdateVisible.
		QueryTree(view);
		for (const int32_t proxy : hits_)
		{
			const uint32_t index = FromUserData(tree_.GetUserData(proxy));
			if (IsSlotVisible(index, view))
			{
				const ParticleSlot& slot = slots_[index];
				// The raw pointer is kept alive by the slot, so the entry must not be used after
				// that slot is recycled.
				entries_.push_back({slot.effect.get(), slot.definition, slot.serial, slot.visibleThroughHiddenMask});
			}
		}
		for (const uint32_t index : alwaysVisibleSlots_)
		{
			const ParticleSlot& slot = slots_[index];
			entries_.push_back({slot.effect.get(), slot.definition, slot.serial, slot.visibleThroughHiddenMask});
		}
	}
}

namespace vek
{
	bool WorldParticleHandler::CheckConsistency() const
	{
		const auto inRange = [this](uint32_t index) { return index < slots_.size(); };
		for (const uint32_t index : freeSlots_)
			if (!inRange(index) || slots_[index].live || slots_[index].effect)
				return false;
		for (const uint32_t index : pendingSlots_)
			if (!inRange(index) || slots_[index].live || !slots_[index].effect)
				return false;
		for (const uint32_t index : alwaysUpdateSlots_)
			if (!inRange(index) || !slots_[index].live || !slots_[index].alwaysUpdate)
				return false;
		for (const uint32_t index : alwaysVisibleSlots_)
			if (!inRange(index) || !slots_[index].live || !slots_[index].alwaysVisible)
				return false;
		// Each slot must be free, pending or live: with 5 slots, 2 free and 1 pending, exactly 2
		// must be live. A lost slot makes the sum too small.
		std::size_t accounted = freeSlots_.size() + pendingSlots_.size();
		for (uint32_t index = 0; index < slots_.size(); ++index)
		{
			const ParticleSlot& slot = slots_[index];
			if (!slot.live)
				continue;
			++accounted;
			if (!slot.effect)
				return false;
			// The sign is tested first, as the tree may not be asked about a proxy of -1.
			if (!slot.alwaysVisible &&
				(slot.proxy < 0 || FromUserData(tree_.GetUserData(slot.proxy)) != index))
				return false;
		}
		return accounted == slots_.size();
	}
}
