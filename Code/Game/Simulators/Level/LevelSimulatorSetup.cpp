/*
 * Builds the flag grid that says which tiles are solid, bedrock or hidden, and keeps it in step
 * with the level as tiles grow back and crumble. The level-start calls regrow tiles, turn bodies
 * buried in solid tiles into entries of the tile table and put decals on open fissure sides. From
 * then on Update drives a clock that releases timed regrowth and wears down the tiles in the two
 * crumble lists through DamageTile. Storing the level first collapses the waiting chain and then
 * decides whether a challenge cave is done. The state shared by these steps lives in the world's
 * LevelState, so their order matters.
 */
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/DropComponentDefinition.h"
#include "Game/Definitions/EmbeddedComponentDefinition.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/InteractableComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/MaterialDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/PickupComponentDefinition.h"
#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/EmbeddedComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/TileDamageComponent.h"
#include "Game/Entities/TileDecalComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Level/LevelSimulatorTiles.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/World/Tileset.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace vek
{
	using namespace level_tiles;

	namespace
	{
		// "actor", "block", "pickup", "scaffold", "projectile", "ladder",
		// "automaton", "golem", "spring": what keeps a tile from growing back.
		constexpr uint32_t RegrowthBlockers = 0x2DA07;
		constexpr std::pair<const char*, const char*> SwitchNames[] = {{"patches", "game debug"},
			{"showEmbeddedResources", "game debug"}, {"traceSolid", "game debug"}, {"destroyTiles", "game cheats"}};
		// The "tilemap" collision category.
		constexpr uint32_t TilemapCategory = 0x10;

		// The standard heap functions keep the largest element in front; comparing the wrong way
		// round puts the earliest time there instead. Of times 5 and 9, the 5 is at the front.
		// Whatever pushes onto the queue has to use the same order, or RunRegrowth would wait on a
		// later entry.
		bool EarlierFirst(const LevelState::TimedTileEvent& a, const LevelState::TimedTileEvent& b)
		{
			return a.time > b.time;
		}

		// The request of a tile that crumbles on its own: it hurts anything,
		// with no source and no feedback of its own.
		TileDamageRequest CrumbleRequest(const iVector2& tile, int32_t totalHits, bool ignoreSingleHit)
		{
			TileDamageRequest request;
			request.damage.amountEasy = -1.0f;
			request.damage.tileHardness = 99999;
			request.damage.ignoreSingleHit = ignoreSingleHit;
			request.damage.totalHits = totalHits;
			request.hitPosition = TileCentre(tile);
			return request;
		}

		// The hit count that makes a sinking tile last 1 / SinkDPS seconds of
		// steps of dt (0 below one hit: the tile's own count applies); clamped
		// to the int range before it is cut to an int, so that a tiny step
		// cannot overflow it.
		int32_t SinkHits(float sinkDps, float dt)
		{
			// A tile without a sink rate is asked to go in a total of one hit.
			if (sinkDps <= 0.0f)
				return 1;
			// A step such as 1/60 s is never exact in float: a count a hair
			// below a whole number is that number.
			const double hits = 1.0 / static_cast<double>(sinkDps) * (1.0 / static_cast<double>(dt)) + 1e-4;
			// Negated so that infinity and NaN take the clamped branch too; casting them to an int
			// would be undefined.
			if (!(hits < 2147483647.0))
				return std::numeric_limits<int32_t>::max();
			return static_cast<int32_t>(hits);
		}

		// The cause is written before the removal, while the entity can still be reached, so that
		// whatever handles the removal can tell it from a death.
		void Despawn(LevelState& level, EntityId id)
		{
			if (Entity* entity = level.entitySystem.GetComponent<Entity>(id))
				entity->removalCause = RemovedWithoutDying;
			level.entitySystem.RemoveEntity(id);
		}

		// Looks at the type's definition and not at an entity, so it also answers for items that
		// are still buried or would only be dropped later.
		bool IsRequiredPickup(mapped_const_string_ref type)
		{
			const PickupComponentDefinition* pickup = FindTypeRecord<PickupComponent>(type);
			return pickup != nullptr && pickup->requiredForLevelDone;
		}
	}

	void SetResourceFlag(int32_t x, int32_t y, ByteGrid& grid)
	{
		if (x < 0 || y < 0 || x >= grid.GetWidth() || y >= grid.GetHeight())
			return;
		// Cells lie row by row: in a grid 10 wide, (3, 2) is index 23. The bit is added, so the
		// tile's other flags stay.
		grid.GetCells()[std::size_t(x) + std::size_t(y) * std::size_t(grid.GetWidth())] |= FlagEmbedded;
	}

	LevelSimulator::LevelSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// Declaring a switch builds its key; nothing keeps it, so each stays
		// as switches holds it.
		for (const auto& [name, group] : SwitchNames)
		{
			const DebugSwitchKey key(DebugSwitchKey::Toggle, name, group);
			(void)key;
		}
		EntitySystem& entities = world.levelState.entitySystem;
		// The handlers capture this, so the connections must not outlive the simulator; the
		// destructor clears them before the members go.
		connections_.push_back(entities.GetSlot<TileDamageComponent>().added.Connect(
			[this](IEntityComponent& component) { OnTileDamageAdded(static_cast<TileDamageComponent&>(component)); }));
		connections_.push_back(entities.GetSlot<TileDecalComponent>().added.Connect(
			[this](IEntityComponent& component) { OnTileDecalAdded(static_cast<TileDecalComponent&>(component)); }));
		connections_.push_back(world.storeEvent.Connect([this] { OnBeforeLevelStored(); }));
		// Needs the foreground layer and the definition to be in the level state already. With a
		// layer that has cells, the flags are derived anew from them.
		BuildFlagGrid();
	}

	LevelSimulator::~LevelSimulator()
	{
		connections_.clear();
	}

	// Prefers the definition held by the level itself and falls back to the current level's. The
	// result can still be null, which callers have to allow for.
	const LevelDefinition* LevelSimulator::Definition() const
	{
		const LevelState& level = world.levelState;
		return level.level.definition ? level.level.definition : level.currentLevel;
	}

	void LevelSimulator::BuildFlagGrid()
	{
		ByteGrid& flags = world.levelState.tileFlags;
		const TilemapLayer* layer = Foreground();
		// No foreground layer, no tiles: nothing may read a layer that is not
		// there.
		if (layer == nullptr)
		{
			flags.Resize({0, 0});
			return;
		}
		// A layer made without cells (by tools and tests that lay out their
		// solid tiles themselves) leaves a grid of its size as it is.
		if (!layer->cells)
		{
			if (flags.GetWidth() != layer->width || flags.GetHeight() != layer->height)
				flags.Resize({layer->width, layer->height});
			return;
		}
		flags.Resize({layer->width, layer->height});
		const LevelDefinition* definition = Definition();
		// With a threshold of 3, a solid tile of hardness 3 becomes bedrock and one of hardness 2
		// is just solid. Without a definition the threshold is 0.
		const int32_t bedrock = definition ? definition->minimapBedrockHardness : 0;
		uint8_t* bytes = flags.GetCells();
		const std::size_t count = flags.GetCellCount();
		// Grid and layer have the same size and row order, so one index serves both.
		for (std::size_t i = 0; i < count; ++i)
		{
			const uint16_t cell = layer->cells[i];
			const TilesetTile& kind = KindOf(cell);
			uint8_t value = 0;
			if (kind.solid)
				value = kind.hardness >= bedrock ? uint8_t(FlagSolid | FlagBedrock) : FlagSolid;
			// A cell carries at most one of the two hidden flags into the grid; when both bits are
			// set, the first one wins.
			if ((cell & CellHiddenFow) != 0)
				value |= FlagHiddenFow;
			else if ((cell & CellHiddenEnter) != 0)
				value |= FlagHiddenEnter;
			bytes[i] = value;
		}
	}

	bool LevelSimulator::IsRegrowthBlocked(const iVector2& tile) const
	{
		return collection.GetPhysicsSimulator().TestArea(RegrowthBlockers, TileSquare(tile));
	}

	// Goes over the grid in two passes: first open tiles that have a regrowth time become solid
	// again, then the tile table marks the tiles that hold something.
	void LevelSimulator::RegrowInitialTiles()
	{
		LevelState& level = world.levelState;
		const TilemapLayer* layer = Foreground();
		if (layer == nullptr || !layer->cells)
			return;
		uint8_t* bytes = level.tileFlags.GetCells();
		const int32_t width = level.tileFlags.GetWidth();
		const int32_t height = level.tileFlags.GetHeight();
		for (int32_t y = 0; y < height; ++y)
		{
			for (int32_t x = 0; x < width; ++x)
			{
				uint8_t& flags = bytes[std::size_t(y) * std::size_t(width) + std::size_t(x)];
				const iVector2 tile{x, y};
				if ((flags & FlagSolid) != 0)
				{
					// A solid tile needs nothing but its revealed mark taken away, so that what it
					// hides is hidden again.
					flags &= static_cast<uint8_t>(~FlagRevealed);
					continue;
				}
				const uint16_t* cell = Cell(tile);
				if (cell == nullptr)
					continue;
				const float regenTime = KindOf(*cell).regenTime;
				if (regenTime <= 0.0f)
					continue;
				// Growing the tile now would enclose the object in its square, so it gets a full
				// regrowth time from the current clock instead.
				if (IsRegrowthBlocked(tile))
					ScheduleRegrowth(tile, regenTime);
				else
				{
					flags = static_cast<uint8_t>((flags | FlagSolid) & ~FlagRevealed);
					// Widens the area of changed tiles so that it takes in this one.
					GrowToInclude(level.dirtyTiles, tile);
				}
			}
		}
		// Has to follow the regrowth pass: an item whose tile has just grown back is marked as
		// well, while one whose tile is still open is passed over.
		for (auto& [tile, type] : level.tileTable)
		{
			if (!level.IsSolidTile(tile.x, tile.y))
				continue;
			if (uint16_t* cell = Cell(tile))
				*cell |= CellEmbedded;
			const EmbeddedComponentDefinition* embedded = FindTypeRecord<EmbeddedComponent>(type);
			// Only resources get the grid flag; other buried items are marked in the cell alone.
			if (embedded != nullptr && embedded->specialType == SpecialEmbeddedType::Resource)
				SetResourceFlag(tile.x, tile.y, level.tileFlags);
		}
	}

	// Replaces placed bodies that sit in solid tiles by entries in the tile table, so the item
	// exists only as a type name until its tile gives it up. It reads the solid flags, so tiles
	// that regrow at level start must have done so before.
	void LevelSimulator::RegisterEmbeddedEntities()
	{
		LevelState& level = world.levelState;
		// The ids are copied first because despawning below may change the component list while it
		// is being walked.
		std::vector<EntityId> ids;
		const ComponentListHandle bodies = level.entitySystem.GetAll<PhysicsComponent>();
		for (const auto& entry : *bodies)
			ids.push_back(entry.id);
		for (const EntityId id : ids)
		{
			// Looked up again for each id, since an earlier removal in this loop may have taken
			// the entity or its component away.
			const PhysicsComponent* physics = level.entitySystem.GetComponent<PhysicsComponent>(id);
			Entity* entity = level.entitySystem.GetComponent<Entity>(id);
			if (physics == nullptr || entity == nullptr || physics->definition == nullptr
				|| (physics->definition->collisionType & TilemapCategory) == 0)
				continue;
			// Shrunk by one unit on each side so that a slight overlap does not count: a body 120
			// wide at x 119.5 is tested from 120.5 to 238.5 and finds only column 1, not column 0.
			const fpRect inner{entity->position.x + entity->bounds.x + 1.0f, entity->position.y + entity->bounds.y + 1.0f,
				entity->bounds.width - 2.0f, entity->bounds.height - 2.0f};
			iVector2 solid;
			if (!FindSolidTileInRect(inner, solid))
				continue;
			const EmbeddedComponent* embedded = entity->GetComponentIfPresent<EmbeddedComponent>();
			// Only a body that knows its tile and has no special type, or is a resource, can
			// become a table entry; a negative coordinate means it has no such tile.
			if (embedded != nullptr && embedded->definition != nullptr && embedded->tilePosition.x >= 0
				&& embedded->tilePosition.y >= 0
				&& (embedded->definition->specialType == SpecialEmbeddedType::None
					|| embedded->definition->specialType == SpecialEmbeddedType::Resource))
			{
				const iVector2 origin = embedded->tilePosition;
				if (level.IsSolidTile(origin.x, origin.y))
				{
					// The name must be taken before the entity is despawned. An entry already
					// there for this tile is replaced.
					level.tileTable[origin] = entity->definition->name;
					if (uint16_t* cell = Cell(origin))
						*cell |= CellEmbedded;
					if (embedded->definition->specialType == SpecialEmbeddedType::Resource)
						SetResourceFlag(origin.x, origin.y, level.tileFlags);
					Despawn(level, id);
					continue;
				}
				VEK_LOG_WARNING(entity->definition->name.ToStdString() + " had embedded tile origin but that tile is "
					"not solid. TilePos=" + std::to_string(solid.x) + ";" + std::to_string(solid.y)
					+ " TileOrigin=" + std::to_string(origin.x) + ";" + std::to_string(origin.y));
			}
			// Also reached after the warning above: a pickup stuck in a solid tile that could not
			// be filed is removed, while other bodies stay where they are.
			if (entity->HasComponent<PickupComponent>())
				Despawn(level, id);
		}
	}

	// Throws away the old decals of the fissure tiles and creates one for each fissure side that
	// does not meet a matching side next door. It can be run again, as a tile's former decals go
	// first.
	void LevelSimulator::RebuildTileDecals()
	{
		LevelState& level = world.levelState;
		const TilemapLayer* layer = Foreground();
		if (layer == nullptr || !layer->cells || !layer->tileset)
			return;
		BirthSimulator& birth = collection.GetBirthSimulator();
		const Constants::SnakestoneDecalOffset offsets =
			Constants::Current ? Constants::Current->snakestoneDecalOffset : Constants::SnakestoneDecalOffset{};
		struct Side
		{
			int32_t bit;
			iVector2 step;
			int32_t opposite;
			fpVector2 offset;
		};
		// Each side names the neighbour it faces and the side that neighbour must have for the two
		// to join.
		const Side sides[4] = {{FissureRight, {1, 0}, FissureLeft, offsets.right},
			{FissureLeft, {-1, 0}, FissureRight, offsets.left}, {FissureAbove, {0, -1}, FissureBelow, offsets.up},
			{FissureBelow, {0, 1}, FissureAbove, offsets.down}};
		// The fissure sides of a tile, none outside the layer or for an open
		// tile.
		const auto sidesOf = [this, &level](const iVector2& tile) {
			const uint16_t* cell = Cell(tile);
			if (cell == nullptr || !level.IsSolidTile(tile.x, tile.y))
				return 0;
			return OrientFissureFlags(KindOf(*cell).fissure, *cell);
		};
		for (int32_t y = 0; y < layer->height; ++y)
		{
			for (int32_t x = 0; x < layer->width; ++x)
			{
				// Shifts from the layer's own columns and rows to tile coordinates, which Cell and
				// the records use.
				const iVector2 tile{x + layer->x, y + layer->y};
				const int32_t f = sidesOf(tile);
				if (f == 0)
					continue;
				// Taken out of the record before anything is despawned, so the loop does not walk
				// a list that a removal could change. The clear is needed because a moved-from
				// vector has no promised content.
				std::vector<EntityId> old = std::move(GetTileRecord(tile).decalIds);
				GetTileRecord(tile).decalIds.clear();
				for (const EntityId id : old)
					if (!level.entitySystem.IsQueuedForRemoval(id))
						Despawn(level, id);
				const TileDecal kind = KindOf(*Cell(tile)).specialTile == SpecialTileSnake ? TileDecalSnake
																						 : TileDecalFissure;
				// A tileset without an entity for this kind leaves the tile bare, the old decals
				// being gone by now.
				const auto type = layer->tileset->decalEntities.find(kind);
				if (type == layer->tileset->decalEntities.end() || type->second.empty())
					continue;
				for (const Side& side : sides)
				{
					// Two fissure tiles side by side, one open to the right and the other to the
					// left, join without a decal between them. If the neighbour is broken or lacks
					// that side, the edge gets one.
					if ((f & side.bit) == 0 || (sidesOf({tile.x + side.step.x, tile.y + side.step.y}) & side.opposite))
						continue;
					const fpVector2 centre = TileCentre(tile);
					Entity* decal = birth.CreateEntity(type->second,
						{centre.x + side.offset.x, centre.y + side.offset.y},
						{static_cast<float>(side.step.x), static_cast<float>(side.step.y)});
					if (decal == nullptr)
						continue;
					birth.FinishSpawn(*decal);
					// Kept on the component because OnTileDecalAdded has to subtract it to get
					// back to the tile.
					if (TileDecalComponent* component = decal->GetComponentIfPresent<TileDecalComponent>())
						component->offset = side.offset;
					// The spawn may have added records: look the tile up again.
					GetTileRecord(tile).decalIds.push_back(decal->id);
				}
			}
		}
	}

	// Files the damage entity under its tile, found from the position: with tiles of 120 units the
	// centre (300, 420) less 60 gives (240, 360), tile (2, 3). A later entity for the same tile
	// takes the place of the earlier one.
	void LevelSimulator::OnTileDamageAdded(TileDamageComponent& component)
	{
		if (component.owner == nullptr)
			return;
		const fpVector2 position = component.owner->position;
		const iVector2 tile{static_cast<int32_t>((position.x - 60.0f) / TileSize),
			static_cast<int32_t>((position.y - 60.0f) / TileSize)};
		GetTileRecord(tile).damageEntityId = component.owner->id;
	}

	void LevelSimulator::OnTileDecalAdded(TileDecalComponent& component)
	{
		// New decals are filed by whoever made them; only those rebuilt from a
		// snapshot need finding their tile.
		constexpr int32_t Restored = 2;
		if (component.owner == nullptr || component.owner->spawnState != Restored)
			return;
		const fpVector2 position = component.owner->position;
		// The offset has to come off first: a decal of column 2 moved 60 to the left stands at
		// 240, and 240 - 60 = 180 would give column 1, while adding the 60 back gives 2.
		const iVector2 tile{static_cast<int32_t>((position.x - 60.0f - component.offset.x) / TileSize),
			static_cast<int32_t>((position.y - 60.0f - component.offset.y) / TileSize)};
		std::vector<EntityId>& decals = GetTileRecord(tile).decalIds;
		// The record may list this id already; a second entry would have the decal handled twice.
		if (std::find(decals.begin(), decals.end(), component.owner->id) == decals.end())
			decals.push_back(component.owner->id);
	}

	// The debug switches run even in a cutscene, but the clock stands still there, so regrowth and
	// crumbling resume where they left off. The clock moves first, which lets a tile due in this
	// step grow back in it.
	void LevelSimulator::Update(const UpdateContext& time)
	{
		RunDebugSwitches();
		if (collection.IsInCutscene())
			return;
		clock_ += time.timeStep;
		RunRegrowth();
		Crumble(world.levelState.collisionList, time.timeStep);
		Crumble(world.levelState.levelList, time.timeStep);
	}

	void LevelSimulator::RunRegrowth()
	{
		std::vector<LevelState::TimedTileEvent>& queue = world.levelState.timedTileEvents;
		while (!queue.empty() && clock_ >= static_cast<double>(queue.front().time))
		{
			// Moves the earliest entry to the back, where it can be taken off. It is copied out
			// before anything else runs because rescheduling adds to this same queue.
			std::pop_heap(queue.begin(), queue.end(), EarlierFirst);
			const LevelState::TimedTileEvent entry = queue.back();
			queue.pop_back();
			const iVector2 tile{entry.x, entry.y};
			const uint16_t* cell = Cell(tile);
			// An entry for a tile outside the layer is dropped for good.
			if (cell == nullptr)
				continue;
			if (IsRegrowthBlocked(tile))
			{
				// Put back for later; the loop ends since the new time lies
				// ahead of the clock (a tile without RegenTime is dropped).
				const float regenTime = KindOf(*cell).regenTime;
				if (regenTime > 0.0f)
					ScheduleRegrowth(tile, regenTime);
				continue;
			}
			RegrowTile(tile);
		}
	}

	// The tile must lie in the foreground layer, as its cell is read without a test; RunRegrowth
	// checks that before calling. Whether something stands in the way is also the caller's
	// concern.
	void LevelSimulator::RegrowTile(const iVector2& tile)
	{
		LevelState& level = world.levelState;
		const TilesetTile& kind = KindOf(*Cell(tile));
		// A missing material is the table's ERROR; the tile regrows anyway.
		const MaterialDefinition& material = DefinitionTable<MaterialDefinition>::Instance().Get(kind.material);
		const LevelDefinition* definition = Definition();
		const mapped_const_string_ref effect =
			material.GetRegenEffect(definition ? definition->theme : mapped_const_string_ref{});
		// The effect is optional: without one, or when it cannot be created, the tile still
		// becomes solid below.
		if (!effect.empty())
		{
			BirthSimulator& birth = collection.GetBirthSimulator();
			if (Entity* entity = birth.CreateEntity(effect, TileCentre(tile), {1.0f, 0.0f}))
				birth.FinishSpawn(*entity);
		}
		uint8_t* bytes = level.tileFlags.GetCells();
		if (bytes != nullptr && tile.x >= 0 && tile.y >= 0 && tile.x < level.tileFlags.GetWidth()
			&& tile.y < level.tileFlags.GetHeight())
		{
			uint8_t& flags = bytes[std::size_t(tile.x) + std::size_t(tile.y) * std::size_t(level.tileFlags.GetWidth())];
			// Becomes solid and hidden again in one step, with the remaining flags left as they
			// were.
			flags = static_cast<uint8_t>((flags | FlagSolid) & ~FlagRevealed);
		}
		GrowToInclude(level.dirtyTiles, tile);
		GrowToInclude(level.dirtyTilesSecond, tile);
	}

	// Gives each listed tile one hit per step and drops it from the list once it is destroyed or
	// no longer solid. The step length decides how many hits are needed in total, so the time
	// taken stays about the same at different step lengths.
	void LevelSimulator::Crumble(std::vector<iVector2>& list, float dt)
	{
		// A step of 0 would be divided by in SinkHits.
		if (list.empty() || dt <= 0.0f)
			return;
		// By index from the end: DamageTile may append to the list walked.
		for (std::size_t i = list.size(); i-- > 0;)
		{
			// A call made for a later entry can also have shortened the list.
			if (i >= list.size())
				continue;
			const iVector2 tile = list[i];
			const uint16_t* cell = Cell(tile);
			bool gone = !world.levelState.IsSolidTile(tile.x, tile.y) || cell == nullptr;
			if (!gone)
			{
				// A rate of 0.5 at steps of 1/60 s asks for 2 × 60 = 120 hits, so the tile lasts
				// two seconds.
				const TileDamageRequest request = CrumbleRequest(tile, SinkHits(KindOf(*cell).sinkDps, dt), true);
				gone = DamageTile(tile, request, false, false) == TileDamageResult::Destroyed;
			}
			// Tiles appended during the call sit behind this index, so it still names the same
			// entry; they get their first hit in the next pass.
			if (gone && i < list.size())
				list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
		}
	}

	// Finishes the chain at once instead of over several steps, so that the level is not stored
	// with a collapse half done. The check for a finished cave comes last because breaking tiles
	// can change what is left in the level.
	void LevelSimulator::OnBeforeLevelStored()
	{
		std::vector<iVector2>& chain = world.levelState.levelList;
		// Always the first: the calls may append tiles, handled in this loop.
		while (!chain.empty())
		{
			const iVector2 tile = chain.front();
			DamageTile(tile, CrumbleRequest(tile, 1, false), false, false);
			// Removed whatever the hit achieved. Waiting for the tile to be destroyed could keep
			// this loop going forever on one that resists.
			if (!chain.empty())
				chain.erase(chain.begin());
		}
		RecheckLevelDone(false);
	}

	void LevelSimulator::RecheckLevelDone(bool force)
	{
		const LevelDefinition* definition = Definition();
		if (definition == nullptr || !definition->isChallengeCave || !world.persistent)
			return;
		PersistentLevelData& data = world.persistent->GetLevelData(world.persistent->level.ToStdString());
		if (data.completed && !force)
			return;
		// Read before the flag is overwritten, as counting depends on the change from not done to
		// done. A forced check can also turn the flag back to false.
		const bool wasDone = data.completed;
		const bool done = IsLevelDone();
		data.completed = done;
		// Counted once per cave: a restore re-evaluates a done cave without
		// counting it again.
		if (done && !wasDone && !definition->ignoredForAchievementCounter)
			AchievementSystem::UpdateCounter("cntr_caves_completed", 1, false, true);
	}

	// Stops at the first thing found that is still open. It looks at live entities, at the table
	// of buried items and at what could still be dropped, since a required pickup may exist in any
	// of these forms.
	bool LevelSimulator::IsLevelDone()
	{
		LevelState& level = world.levelState;
		EntitySystem& entities = level.entitySystem;
		const ComponentListHandle pickups = entities.GetAll<PickupComponent>();
		for (const auto& entry : *pickups)
		{
			const auto& pickup = entry.Get<PickupComponent>();
			if (pickup.definition != nullptr && pickup.definition->requiredForLevelDone)
				return false;
		}
		// Buried items have no entity, so the pickup loop above cannot see them.
		for (const auto& [tile, type] : level.tileTable)
			if (IsRequiredPickup(type))
				return false;
		const ComponentListHandle drops = entities.GetAll<DropComponent>();
		for (const auto& entry : *drops)
		{
			const auto& drop = entry.Get<DropComponent>();
			if (drop.definition != nullptr && !drop.definition->dropEntity.empty()
				&& IsRequiredPickup(drop.definition->dropEntity))
				return false;
		}
		const ComponentListHandle interactables = entities.GetAll<InteractableComponent>();
		for (const auto& entry : *interactables)
		{
			const auto& interactable = entry.Get<InteractableComponent>();
			if (interactable.definition == nullptr
				|| interactable.definition->action != InteractableComponentDefinition::InteractableAction::Upgradepodium)
				continue;
			// Without persistent data no upgrade can be shown to be bought, so a podium then keeps
			// the level open.
			if (!world.persistent || !world.persistent->upgrades.HasUpgrade(interactable.actionParameter))
				return false;
		}
		const ComponentListHandle doors = entities.GetAll<DoorComponent>();
		for (const auto& entry : *doors)
		{
			const auto& door = entry.Get<DoorComponent>();
			if (door.destinationLevel.empty())
				continue;
			const LevelDefinition* target =
				DefinitionTable<LevelDefinition>::Instance().Find(InternString(door.destinationLevel.c_str()));
			// Doors to ordinary or unknown levels do not matter here.
			if (target == nullptr || !target->isChallengeCave)
				continue;
			const PersistentLevelData* data =
				world.persistent ? world.persistent->FindLevelData(door.destinationLevel) : nullptr;
			// A cave without stored data counts as unfinished. This relies on the flag that
			// RecheckLevelDone writes for that cave.
			if (data == nullptr || !data->completed)
				return false;
		}
		const ComponentListHandle healths = entities.GetAll<HealthComponent>();
		for (const auto& entry : *healths)
		{
			const auto& health = entry.Get<HealthComponent>();
			if (health.definition != nullptr && health.definition->preventLevelDone)
				return false;
		}
		const ComponentListHandle bosses = entities.GetAll<BossColossusComponent>();
		// The presence of one is enough, whatever its state, so the loop returns on its first
		// entry.
		for (const auto& entry : *bosses)
		{
			(void)entry;
			return false;
		}
		return true;
	}

	void LevelSimulator::RunDebugSwitches()
	{
		// Drawing the patches, the buried names and the ray needs the debug
		// drawing; only the cheat changes the level.
		if (!switches.destroyTiles)
			return;
		// Static, so the count carries on from one level to the next and is shared by all
		// simulators of the process.
		static int32_t counter = 0;
		const TilemapLayer* layer = Foreground();
		if (layer == nullptr || layer->height <= 0)
			return;
		// Wraps round at the bottom: with 50 rows, a count of 120 gives row 20.
		const int32_t row = counter % layer->height;
		for (int32_t x = 0; x < layer->width; ++x)
		{
			const iVector2 tile{x, row};
			TileDamageRequest request;
			request.damage.totalHits = 1;
			// Tiles harder than 2 withstand the cheat, so the level keeps its hardest parts.
			request.damage.tileHardness = 2;
			request.damage.amountEasy = -1.0f;
			request.hitPosition = TileCentre(tile);
			DamageTile(tile, request, true, true);
		}
		++counter;
	}
}
