/*
 * Creates the level's cell grid and answers area queries from it. The constructor stores the grid
 * in the level state first and then connects the handlers that file and unfile cell components.
 * Every query looks the grid up again and gathers raw hits in one scratch list, which the next
 * query clears; the public result lists are only appended to, so their callers must empty them.
 */
#include "Game/Simulators/World/CellSimulator.h"

#include "Common/Engine/CellSystem.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Physics/PhysicalBody.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Sequences/Sequence.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// Physical bodies carry categories within this mask, cell components
		// theirs within CellMask.
		constexpr uint32_t BodyMask = 0x7FFFF;
		// Shares no bit with BodyMask (bits 20 to 23 against 0 to 18). QueryEntities relies on
		// this to choose the right cast.
		constexpr uint32_t CellMask = 0xF00000;
		// One bit of CellMask, so conveyors also turn up among the cell components.
		constexpr uint32_t ConveyorMask = 0x400000;
	}

	CellSimulator::CellSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		LevelState& level = world.levelState;
		// A level the generator gave up on has no foreground layer: an empty
		// area rather than a layer that is not there.
		fpRect area{};
		const int32_t foreground = level.level.foregroundIndex;
		// The index may be negative or past the end, and the layer pointer may be null; each
		// leaves the area empty.
		if (foreground >= 0 && static_cast<std::size_t>(foreground) < level.level.layers.size() &&
			level.level.layers[static_cast<std::size_t>(foreground)])
		{
			const TilemapLayer& layer = *level.level.layers[static_cast<std::size_t>(foreground)];
			// A tile is 120 wide and high, so a layer of 40 by 20 tiles gives 4800 by 2400, or 10
			// by 5 cells.
			area = {0.0f, 0.0f, static_cast<float>(layer.width) * 120.0f, static_cast<float>(layer.height) * 120.0f};
		}
		level.cellSystem = std::make_shared<CellSystem>(fpVector2{480.0f, 480.0f}, area, 121.0f);
		// Room for a crowded area's objects from the start: a query that
		// finds more than any before it (a critter roaming among the
		// crystals) then does not grow the lists in the middle of play.
		scratch_.reserve(64);
		componentResults.reserve(64);

		ComponentTypeSlot& slot = level.entitySystem.GetSlot<CellComponent>();
		// Both handlers fetch the grid when they run instead of capturing it, so they follow the
		// level state if its grid is replaced or dropped.
		connections_.push_back(slot.added.Connect([this](IEntityComponent& component) {
			if (CellSystem* cells = this->world.levelState.cellSystem.get())
				cells->UpdateObject(static_cast<CellComponent&>(component));
		}));
		connections_.push_back(slot.removed.Connect([this](IEntityComponent& component) {
			auto& cell = static_cast<CellComponent&>(component);
			if (!cell.registration.IsFiled())
				return;
			if (CellSystem* cells = this->world.levelState.cellSystem.get())
				cells->RemoveObject(cell);
			// Cleared even when the grid is already gone, so the component no longer counts as
			// filed.
			cell.registration = CellRegistration{};
		}));
	}

	bool CellSimulator::QueryCellComponents(const fpRect& rectangle)
	{
		CellSystem* cells = world.levelState.cellSystem.get();
		if (!cells)
			return false;
		scratch_.clear();
		if (cells->QueryRect(rectangle, CellMask, scratch_) == 0)
			return false;
		// The cast holds because the query asked for CellMask only.
		for (CellObject* object : scratch_)
			componentResults.push_back(static_cast<CellComponent*>(object));
		return true;
	}

	bool CellSimulator::AnyConveyor(const fpRect& rectangle)
	{
		CellSystem* cells = world.levelState.cellSystem.get();
		if (!cells)
			return false;
		scratch_.clear();
		return cells->QueryRect(rectangle, ConveyorMask, scratch_) > 0;
	}

	bool CellSimulator::QueryEntities(const fpRect& rectangle)
	{
		CellSystem* cells = world.levelState.cellSystem.get();
		if (!cells)
			return false;
		scratch_.clear();
		// Asks for all categories, since bodies and cell components are told apart below. An
		// entity with several hits is appended once for each.
		cells->QueryRect(rectangle, 0xFFFFFFFFu, scratch_);
		bool appended = false;
		for (CellObject* object : scratch_)
		{
			const uint32_t filter = object->GetFilter();
			Entity* entity = nullptr;
			if (filter & BodyMask)
			{
				const PhysicalObject* owner = static_cast<PhysicalBody*>(object)->owner;
				if (owner && owner->ownerComponent)
					entity = owner->ownerComponent->owner;
			}
			else if (filter & CellMask)
				entity = static_cast<CellComponent*>(object)->owner;
			if (entity)
			{
				entityResults.push_back(entity);
				appended = true;
			}
		}
		return appended;
	}

	void CellSimulator::RefileEntity(Entity& entity)
	{
		CellSystem* cells = world.levelState.cellSystem.get();
		// The same call that files a new component; without a grid or a cell component nothing
		// happens.
		if (CellComponent* cell = entity.GetComponentIfPresent<CellComponent>(); cell && cells)
			cells->UpdateObject(*cell);
	}

	bool HasRunningSequence(const std::vector<std::shared_ptr<Sequence>>& sequences)
	{
		// Null entries are skipped, and an empty list gives false.
		return std::any_of(sequences.begin(), sequences.end(),
			[](const std::shared_ptr<Sequence>& sequence) { return sequence && !sequence->done; });
	}
}
