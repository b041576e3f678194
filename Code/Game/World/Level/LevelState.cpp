#include "Game/World/Level/LevelState.h"

#include "Common/Engine/CellSystem.h"
#include "Common/Script/ScriptGraph.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Medializers/WorldParticleHandler.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/Sequences/Sequence.h"
#include "Game/World/Grid/TileRegion.h"
#include "Game/World/LevelGraph.h"

#include <boost/container_hash/hash.hpp>

#include <cmath>
#include <cstddef>

namespace vek
{
	namespace
	{
		// World units per tile.
		constexpr float TileSize = 120.0f;
	}

	uint32_t LevelState::NameIdKeyHash::operator()(const NameIdKey& key) const
	{
		std::size_t seed = 0;
		boost::hash_combine(seed, key.name.GetHash());
		boost::hash_combine(seed, key.id);
		return static_cast<uint32_t>(seed);
	}

	uint32_t LevelState::TilePositionHash::operator()(const iVector2& tile) const
	{
		return TileHash{}(tile);
	}

	LevelState::LevelState()
	{
		ComponentList::Acquire(updateList);
		updateList->system = &entitySystem;
		ComponentList::Acquire(presentedList);
		presentedList->system = &entitySystem;
		// A level's first sounds and rumbles, and its first entities woken
		// for an update (a ghost taking a body), come while it plays: room for
		// an update's worth from the start, so that none of them grows the
		// lists then.
		audioRequests.reserve(32);
		rumbleRequests.reserve(32);
		forceUpdateIds.reserve(32);
	}

	LevelState::~LevelState()
	{
		// Handing the lists back to the pool rather than freeing them keeps
		// their storage for the next level.
		for (ComponentListHandle* list : {&presentedList, &updateList})
			if (*list)
				ComponentList::Release(*list);
	}

	PlayerComponent* LevelState::GetPlayerComponent()
	{
		if (playerId == 0)
			return nullptr;
		return entitySystem.GetComponent<PlayerComponent>(playerId);
	}

	EntityId LevelState::GetPatchEntityId(const NameIdKey& key) const
	{
		const auto found = patchEntityIds.find(key);
		return found == patchEntityIds.end() ? 0 : found->second;
	}

	uint8_t LevelState::FlagsUnder(const Entity& entity) const
	{
		const float centreX = entity.position.x + entity.bounds.x + entity.bounds.width / 2.0f;
		const float centreY = entity.position.y + entity.bounds.y + entity.bounds.height / 2.0f;
		const float tileX = std::floor(centreX / TileSize);
		const float tileY = std::floor(centreY / TileSize);
		// A centre far outside any level (or not a number) is outside the grid;
		// converting it to int32 would be undefined.
		constexpr float limit = 2147483520.0f;
		if (!(std::fabs(tileX) < limit && std::fabs(tileY) < limit))
			return 0;
		return tileFlags.Get(static_cast<int32_t>(tileX), static_cast<int32_t>(tileY), 0);
	}

	bool LevelState::IsTileFogged(const Entity& entity) const { return (FlagsUnder(entity) & 0x0C) != 0; }

	bool LevelState::IsTileUnrevealed(const Entity& entity) const { return (FlagsUnder(entity) & 0x02) == 0; }

	void LevelState::UpdateCameraViews(const CameraView& view)
	{
		if (cameraViews.snapMark != 0 && cameraViews.snapMark != -1)
			cameraViews.previousView = view;
		else
			cameraViews.previousView = cameraViews.currentView;
		cameraViews.currentView = view;
		cameraViews.snapMark = 0;
	}
}
