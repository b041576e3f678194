/*
 * Wears down and breaks the tiles of a level's foreground layer. DamageTile is the centre: it asks
 * CanDamageTile, lowers the health held by a damage entity spawned at the first hit, lets
 * SpreadAlongChain pass the damage on, and calls BreakTile when the health is used up. BreakTile
 * releases the buried item, drops bodies and may blast the neighbours, which leads back into
 * DamageTile. The shared state is world.levelState, where cell bits, tile flags, tile records and
 * the table of buried items have to change together. Since spawning and recursion can move
 * components and records, these are looked up again by id or tile afterwards.
 */
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Level/LevelSimulatorTiles.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/EmbeddedComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/MaterialDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/PickupComponentDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/EmbeddedComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Entities/TileDamageComponent.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/Presentation/EffectSimulator.h"
#include "Game/Simulators/Presentation/FowSimulator.h"
#include "Game/Simulators/Presentation/TextureRef.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/DropSimulator.h"
#include "Game/State/Persistent.h"
#include "Game/World/LevelWorldNames.h"
#include "Game/World/Tileset.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vek
{
	using namespace level_tiles;

	namespace
	{
		// A health below this is a broken tile: float steps of 1/n rarely sum
		// to exactly 1.
		constexpr float BrokenHealth = 0.00001f;
		// Below this a chained tile spreads its damage.
		constexpr float ChainHealth = 0.6666667f;
		// Every physical category.
		constexpr uint32_t AllCategories = 0x7FFFF;
		// What a body stands on: "block", "tilemap", "world_bounds",
		// "automaton", "golem", "staticsolid".
		constexpr uint32_t HardCategories = 0x3C032;
		// The behaviour event a dropped body's program hears.
		constexpr uint32_t FallEvent = 8;
		// Right, down, left, up.
		constexpr iVector2 NeighbourOffsets[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

		// Uses the global generator when one is set, else the local fallback, so that chance draws
		// work either way.
		Random& Draws()
		{
			// Static, so that successive draws advance one sequence instead of starting over at
			// each call.
			static Random fallback;
			Random* global = GetGlobalRandom();
			return global ? *global : fallback;
		}

		// Halves away from zero, as the fissure test wants for a direction.
		int32_t RoundAway(float value) { return static_cast<int32_t>(std::round(value)); }
	}

	// The fissure sides of a tile kind are given for the unmirrored tile; this turns them into the
	// sides of one cell. A mirror swaps opposite sides: right alone under CellMirrorX becomes
	// left, while right and left together stay as they are. Bits outside the four sides pass
	// through.
	int32_t OrientFissureFlags(int32_t fissure, uint16_t cell)
	{
		int32_t f = fissure;
		if ((cell & CellMirrorX) != 0)
			f = (f & ~(FissureRight | FissureLeft)) | ((fissure & FissureRight) ? FissureLeft : 0)
				| ((fissure & FissureLeft) ? FissureRight : 0);
		if ((cell & CellMirrorY) != 0)
		{
			// f already holds the left-right swap; building on it rather than on the argument
			// keeps both swaps for a cell mirrored both ways.
			const int32_t before = f;
			f = (f & ~(FissureAbove | FissureBelow)) | ((before & FissureAbove) ? FissureBelow : 0)
				| ((before & FissureBelow) ? FissureAbove : 0);
		}
		return f;
	}

	// Null when the foreground index is out of range or its slot is empty. The functions below
	// handle that case, so a level without a foreground has no cells to damage.
	const TilemapLayer* LevelSimulator::Foreground() const
	{
		const LevelTilemap& tilemap = world.levelState.level;
		const int32_t index = tilemap.foregroundIndex;
		if (index < 0 || index >= static_cast<int32_t>(tilemap.layers.size()) || !tilemap.layers[index])
			return nullptr;
		return tilemap.layers[index].get();
	}

	// Gives a pointer into the layer itself, so writing through it changes the level. Null outside
	// the layer or without cells.
	uint16_t* LevelSimulator::Cell(const iVector2& tile) const
	{
		const TilemapLayer* layer = Foreground();
		if (layer == nullptr || !layer->cells)
			return nullptr;
		// Tiles are in level coordinates and the layer may start elsewhere than at (0, 0). With a
		// layer at x 2, y 1 and 10 wide, tile (5, 3) is column 3, row 2, and so cell 23.
		const int32_t column = tile.x - layer->x;
		const int32_t row = tile.y - layer->y;
		if (column < 0 || row < 0 || column >= layer->width || row >= layer->height)
			return nullptr;
		return &layer->cells[std::size_t(row) * std::size_t(layer->width) + std::size_t(column)];
	}

	// Falls back to a default tile kind when there is no tileset or the index is beyond it, so
	// callers can read the result without a test. The reference points into the tileset, not the
	// cell, and stays right while the cell's state bits change.
	const TilesetTile& LevelSimulator::KindOf(uint16_t cell) const
	{
		static const TilesetTile none;
		const TilemapLayer* layer = Foreground();
		if (layer == nullptr || !layer->tileset)
			return none;
		// The cell also carries state bits such as mirrored, damaged and embedded; the mask leaves
		// the index.
		const std::size_t index = cell & CellIndexMask;
		const std::vector<TilesetTile>& tiles = layer->tileset->tiles;
		return index < tiles.size() ? tiles[index] : none;
	}

	// Null means outside the layer; a cell whose index has no entry in the tileset gives the
	// default kind instead.
	const TilesetTile* LevelSimulator::FindTileKind(const iVector2& tile) const
	{
		const uint16_t* cell = Cell(tile);
		return cell != nullptr ? &KindOf(*cell) : nullptr;
	}

	// The key of a tile in tileEntities. Unlike Cell it leaves out the layer's origin, so it must
	// not be used to index cells. Keys are distinct for tiles inside the layer, which the callers
	// here establish through Cell first.
	int32_t LevelSimulator::RowIndex(const iVector2& tile) const
	{
		const TilemapLayer* layer = Foreground();
		return tile.y * (layer ? layer->width : 0) + tile.x;
	}

	// Whether the tile is on the pending list that SpreadAlongChain fills and uses as its guard
	// against running in circles.
	bool LevelSimulator::IsChained(const iVector2& tile) const
	{
		const std::vector<iVector2>& chain = world.levelState.levelList;
		return std::find(chain.begin(), chain.end(), tile) != chain.end();
	}

	// Creates an empty record when the tile has none. Code that merely asks, like IsNeighbourOpen,
	// uses find instead, so that looking leaves no records behind.
	LevelState::TileEntityRecord& LevelSimulator::GetTileRecord(const iVector2& tile)
	{
		return world.levelState.tileEntities[RowIndex(tile)];
	}

	void LevelSimulator::ScheduleRegrowth(const iVector2& tile, float delay)
	{
		std::vector<LevelState::TimedTileEvent>& queue = world.levelState.timedTileEvents;
		// Stores the due time, not the delay: at clock 100 a delay of 30 is due at 130. The entry
		// must be last in the vector for push_heap to place it, and whatever pops the heap needs
		// the same comparison.
		queue.push_back({tile.x, tile.y, static_cast<float>(clock_ + delay)});
		// A min-heap: the earliest regrowth on top.
		std::push_heap(queue.begin(), queue.end(),
			[](const LevelState::TimedTileEvent& a, const LevelState::TimedTileEvent& b) { return a.time > b.time; });
	}

	// How many plain hits the tile takes: the kind's health, plus the hits of the level piece it
	// came from, plus the extra health of a buried item. Health 3, piece 2 and item 4 give 9. All
	// zero for a tile that is not solid or has no cell.
	TileHits LevelSimulator::GetTileHits(const iVector2& tile) const
	{
		TileHits result;
		const LevelState& level = world.levelState;
		const uint16_t* cell = Cell(tile);
		if (!level.IsSolidTile(tile.x, tile.y) || cell == nullptr)
			return result;
		int32_t tileHits = 0;
		int32_t tileHitsMax = 0;
		for (const LayerSource& source : Foreground()->sources)
		{
			if (source.entry != nullptr && Contains(source.patchRect, tile))
			{
				// Assigned, not added: where patches overlap, the last source in the list decides.
				tileHits = source.entry->tileHits;
				tileHitsMax = source.entry->tileHitsMax;
			}
		}
		result.hits = KindOf(*cell).health + tileHits;
		result.maxHits = tileHitsMax;
		if ((*cell & CellEmbedded) != 0)
		{
			const auto found = level.tileTable.find(tile);
			const EmbeddedComponentDefinition* embedded =
				found != level.tileTable.end() ? FindTypeRecord<EmbeddedComponent>(found->second) : nullptr;
			if (embedded != nullptr && embedded->extraTileHealth > 0)
			{
				// The extra is also reported apart, because DamageTile applies the resource
				// reduction, and BreakTile the blast, just to tiles that have it.
				result.hits += embedded->extraTileHealth;
				result.extraHealth = embedded->extraTileHealth;
			}
		}
		return result;
	}

	// Whether a hit can come in through this neighbour: it is gone, or it has fissures itself and
	// has already lost health. A whole solid tile is closed, and so is a damaged one whose kind
	// has fissures disabled.
	bool LevelSimulator::IsNeighbourOpen(const iVector2& tile)
	{
		LevelState& level = world.levelState;
		if (!level.IsSolidTile(tile.x, tile.y))
			return true;
		const uint16_t* cell = Cell(tile);
		if (cell == nullptr || KindOf(*cell).fissure == FissureDisabled)
			return false;
		const auto record = level.tileEntities.find(RowIndex(tile));
		if (record == level.tileEntities.end())
			return false;
		const TileDamageComponent* damage =
			level.entitySystem.GetComponent<TileDamageComponent>(record->second.damageEntityId);
		return damage != nullptr && damage->health < 1.0f;
	}

	// Tests hardness first, then single-hit damage against the kind, then the side the hit comes
	// from. The side matters just for kinds with fissures, and a request without a source skips
	// it.
	bool LevelSimulator::CanDamageTile(const iVector2& tile, const TileDamageRequest& request)
	{
		const uint16_t* cell = Cell(tile);
		if (cell == nullptr)
			return false;
		const TilesetTile& kind = KindOf(*cell);
		if (request.damage.tileHardness < kind.hardness)
			return false;
		if (request.damage.onlySingleHit && !kind.singleHit)
			return false;
		if (kind.fissure == FissureDisabled || request.sourceId == 0)
			return true;
		const int32_t f = OrientFissureFlags(kind.fissure, *cell);
		const int32_t dx = RoundAway(request.direction.x);
		const int32_t dy = RoundAway(request.direction.y);
		// The direction is the way the hit travels, so moving left (dx below 0) it enters through
		// the right side, which must have a fissure and an open neighbour. (-0.8, 0.3) rounds to
		// (-1, 0) and asks the tile on the right. The first matching side decides: on a diagonal,
		// a closed right neighbour refuses the hit without asking the one below.
		if ((f & FissureRight) && dx < 0)
			return IsNeighbourOpen({tile.x + 1, tile.y});
		if ((f & FissureBelow) && dy < 0)
			return IsNeighbourOpen({tile.x, tile.y + 1});
		if ((f & FissureLeft) && dx > 0)
			return IsNeighbourOpen({tile.x - 1, tile.y});
		if ((f & FissureAbove) && dy > 0)
			return IsNeighbourOpen({tile.x, tile.y - 1});
		// Also reached when both parts of the direction round to 0, such as (0.4, 0.4): such a hit
		// finds no side to enter by.
		return false;
	}

	// Applies one hit and tells whether there was no tile, the hit was refused, the tile was
	// damaged or it broke. A refused hit returns before any record or damage entity is made.
	// quietBlock mutes the sound of a refusal but keeps its effect; silent leaves out sounds,
	// effects and the crack picture.
	TileDamageResult LevelSimulator::DamageTile(const iVector2& tile, const TileDamageRequest& request,
		bool quietBlock, bool silent)
	{
		LevelState& level = world.levelState;
		uint16_t* cell = Cell(tile);
		// Without a foreground layer there is nothing to hurt.
		if (!level.IsSolidTile(tile.x, tile.y) || cell == nullptr)
			return TileDamageResult::NoTile;
		const TilesetTile& kind = KindOf(*cell);
		const bool canDamage = CanDamageTile(tile, request);
		const MaterialDefinition* material = DefinitionTable<MaterialDefinition>::Instance().Find(kind.material);
		const LevelDefinition* definition = Definition();
		const mapped_const_string_ref theme = definition ? definition->theme : mapped_const_string_ref{};
		EffectSimulator& effects = collection.GetEffectSimulator();

		mapped_const_string_ref cue;
		float pitch = 1.0f;
		if (!silent)
		{
			if (material != nullptr)
				cue = material->GetHitCue(theme, request.damage.damageMaterialType, !canDamage);
			if (!canDamage)
			{
				if (quietBlock)
					cue = mapped_const_string_ref{};
				effects.PlayTileHitEffect(theme, DugMaterial(tile, *cell, kind), true, cue, 1.0f, request);
				return TileDamageResult::Blocked;
			}
			if (!cue.empty() && (*cell & CellEmbedded) != 0)
			{
				const auto found = level.tileTable.find(tile);
				const EmbeddedComponentDefinition* embedded =
					found != level.tileTable.end() ? FindTypeRecord<EmbeddedComponent>(found->second) : nullptr;
				if (embedded != nullptr)
				{
					// A buried item sounds through the stone with its own cue. A pitch below 1
					// also marks this case for the rise further down.
					cue = embedded->hitSound;
					if (request.damage)
						pitch = 0.65f;
				}
			}
		}
		// Refused silent hits leave here; the others have returned above with their effect.
		if (!canDamage)
			return TileDamageResult::Blocked;

		BirthSimulator& birth = collection.GetBirthSimulator();
		LevelState::TileEntityRecord& record = GetTileRecord(tile);
		// Looked up by id at each hit. Null covers both a first hit and a damage entity that has
		// since gone, and either way a new one starts at full health.
		TileDamageComponent* damage = level.entitySystem.GetComponent<TileDamageComponent>(record.damageEntityId);
		if (damage == nullptr)
		{
			static const mapped_const_string_ref damageType = InternString("tile_damage");
			Entity* entity = birth.CreateEntity(damageType, TileCentre(tile), {1.0f, 0.0f});
			// The birth simulation has warned of a missing type: the hit
			// changes nothing rather than keep health nowhere.
			if (entity == nullptr)
				return TileDamageResult::Blocked;
			birth.FinishSpawn(*entity);
			damage = entity->GetComponentIfPresent<TileDamageComponent>();
			if (damage == nullptr)
			{
				// A type without the component would leave an entity that no record refers to, so
				// it is removed again.
				birth.KillEntity(entity->id);
				return TileDamageResult::Blocked;
			}
			record.damageEntityId = entity->id;
			// Health runs from 1, whole, down to 0.
			damage->health = 1.0f;
		}
		*cell |= CellDamaged;

		const bool singleHit = kind.singleHit && !request.damage.ignoreSingleHit;
		if (request.damage.amount > 0.0f)
			VEK_LOG_WARNING("TileDamage.Amount not supported.");

		// Turns the hit count into a health step. With 9 hits, reduction 2, a buried item and
		// resource reduction 1, n is 6; a maximum of 4 makes it 4, and the step 0.25. totalHits
		// replaces the count but is still capped by the maximum, where 0 means no cap.
		const TileHits hits = GetTileHits(tile);
		int32_t n = hits.hits - request.damage.reduction;
		if (hits.extraHealth > 0)
			n -= request.damage.resourceReduction;
		if (request.damage.totalHits > 0)
			n = request.damage.totalHits;
		if (hits.maxHits != 0 && hits.maxHits < n)
			n = hits.maxHits;
		// Keeps the division below away from zero and negative counts: a reduction larger than the
		// hits makes the tile break at once.
		if (n < 1 || singleHit)
			n = 1;
		float step = static_cast<float>(1.0 / static_cast<double>(n));
		// A percentage overrides the counted step, except on a single-hit tile, which has to lose
		// everything.
		if (!singleHit && request.damage.percentAmount > 0.0f)
			step = request.damage.percentAmount;
		const float health = damage->health - step;
		// Stored before the spread below, since IsNeighbourOpen reads it when a neighbour asks
		// whether this tile lets the damage through.
		damage->health = health;

		if (!silent)
		{
			// The pitch climbs as the tile weakens: 0.65 becomes 0.95 at health 0.5 and 1.25 at 0.
			// The clamp holds it there when a large step takes health below zero.
			if (pitch < 1.0f)
				pitch += std::clamp(1.0f - health, 0.0f, 1.0f) * 0.6f;
			effects.PlayTileHitEffect(theme, DugMaterial(tile, *cell, kind), false, cue, pitch, request);
			if (material != nullptr)
			{
				damage->crackTexture = material->GetDamageTexture(theme, health);
				// The entity's picture shows the crack of this stage.
				if (damage->texture != nullptr)
					TextureRef::Load(*damage->texture, damage->crackTexture);
			}
		}
		// The chain may spawn more damage entities and move this component:
		// nothing below touches it again.
		damage = nullptr;

		// Runs on the breaking hit as well; the spread then queues the neighbours instead of
		// hurting them.
		if (kind.specialTile == SpecialTileSnake)
			SpreadAlongChain(tile, kind, request, health, n, quietBlock, silent);
		if (health >= BrokenHealth)
			return TileDamageResult::Damaged;
		// The extra health is handed over as read before the break, because releasing the item
		// erases the table entry it came from.
		BreakTile(tile, kind, request, hits.extraHealth, silent);
		return TileDamageResult::Destroyed;
	}

	// Passes damage to adjoining tiles of the same special kind once this one is below two thirds.
	// With 4 hits the first leaves 0.75 and stays local; the second leaves 0.5 and reaches the
	// neighbours. The pending list is changed by the recursion too, so no iterators into it are
	// kept.
	void LevelSimulator::SpreadAlongChain(const iVector2& tile, const TilesetTile& kind,
		const TileDamageRequest& request, float health, int32_t hitCount, bool quietBlock, bool silent)
	{
		std::vector<iVector2>& chain = world.levelState.levelList;
		// Read before the tile marks itself: it decides whether neighbours are queued or hurt, and
		// whether the mark is taken off at the end.
		const bool wasPending = IsChained(tile);
		if (health >= ChainHealth)
			return;
		if (!wasPending)
			chain.push_back(tile);
		const uint16_t* cell = Cell(tile);
		const int32_t f = cell ? OrientFissureFlags(kind.fissure, *cell) : 0;
		for (const iVector2& offset : NeighbourOffsets)
		{
			const iVector2 neighbour{tile.x + offset.x, tile.y + offset.y};
			if (!world.levelState.IsSolidTile(neighbour.x, neighbour.y))
				continue;
			// With fissures, damage leaves just through the sides that have one, after mirroring.
			// With fissures disabled all four sides are tried.
			if (kind.fissure != FissureDisabled
				&& !(((f & FissureRight) && offset.x > 0) || ((f & FissureBelow) && offset.y > 0)
					|| ((f & FissureLeft) && offset.x < 0) || ((f & FissureAbove) && offset.y < 0)))
				continue;
			if (IsChained(neighbour))
				continue;
			const uint16_t* neighbourCell = Cell(neighbour);
			if (neighbourCell == nullptr || KindOf(*neighbourCell).specialTile != SpecialTileSnake)
				continue;
			TileDamageRequest copy = request;
			// Points from this tile to the neighbour, so CanDamageTile checks the neighbour's
			// fissure facing back and finds this tile open, its health being below 1.
			copy.direction = fpVector2{static_cast<float>(offset.x), static_cast<float>(offset.y)};
			if (!CanDamageTile(neighbour, copy))
				continue;
			// A broken or already pending tile hands its neighbours to the pending list, where
			// they stay after this call. Otherwise they are hurt right now.
			if (health < BrokenHealth || wasPending)
			{
				chain.push_back(neighbour);
				continue;
			}
			// Half strength: a tile hit at 4 hits passes on 8, a step of 0.125 unless the
			// neighbour's maximum caps it. The percentage is halved to match, as it would override
			// the count.
			copy.damage.totalHits = 2 * hitCount;
			copy.damage.percentAmount *= 0.5f;
			DamageTile(neighbour, copy, quietBlock, silent);
		}
		// The tile marked itself only to keep the spread from coming back.
		if (!wasPending)
			chain.erase(std::remove(chain.begin(), chain.end(), tile), chain.end());
	}

	// Expects a solid tile with a cell, as DamageTile has checked. The order matters: the effect
	// needs the item still buried, the tile must stop being solid before bodies and neighbours are
	// handled, and the blast comes last because it can break further tiles through this same path.
	void LevelSimulator::BreakTile(const iVector2& tile, const TilesetTile& kind, const TileDamageRequest& request,
		int32_t extraHealth, bool silent)
	{
		LevelState& level = world.levelState;
		BirthSimulator& birth = collection.GetBirthSimulator();
		const fpVector2 centre = TileCentre(tile);
		const EntityId damageEntity = GetTileRecord(tile).damageEntityId;
		birth.KillEntity(damageEntity);

		if (!silent)
		{
			const LevelDefinition* definition = Definition();
			const mapped_const_string_ref theme = definition ? definition->theme : mapped_const_string_ref{};
			const bool byPlayer = request.sourceId != 0 && request.sourceId == level.playerId;
			// Before the buried item leaves the tile, so that ore bursts as ore.
			const uint16_t* cell = Cell(tile);
			const mapped_const_string_ref material = cell ? DugMaterial(tile, *cell, kind) : kind.material;
			collection.GetEffectSimulator().PlayMaterialEffect(theme, material, centre, byPlayer);
		}

		// From here on a hit on this tile returns NoTile, which ends blasts that run back and
		// forth between neighbours.
		level.tileFlags.ClearBits(tile, FlagSolid | FlagBedrock);
		uint16_t* cell = Cell(tile);
		*cell &= static_cast<uint16_t>(~CellDamaged);
		collection.GetFowSimulator().RevealDugTile(tile.x, tile.y);
		GrowToInclude(level.dirtyTiles, tile);
		GrowToInclude(level.dirtyTilesSecond, tile);
		if (kind.regenTime > 0.0f)
			ScheduleRegrowth(tile, kind.regenTime);

		DropSimulator& drops = collection.GetDropSimulator();
		if (kind.hardness == 2)
		{
			const float chance = collection.GetPlayerSimulator().GetDieselDropChance();
			// The draw is skipped when the chance is zero, so the random sequence does not advance
			// for players without it.
			if (chance > 0.0f && Draws().NextUnit() < chance)
				drops.SpawnOrbs(0, 0, 1, centre);
		}
		// Only the direct hit of a pressure bomb may leave water behind.
		if (request.damage.damageType == LevelWorldNames::Get().pressureBomb && request.damage.noWaterPickup < 1)
		{
			const float draw = Draws().NextUnit();
			if (draw < UpgradeValue(LevelWorldNames::Get().pressureBombWaterPickup))
				drops.SpawnOrbs(0, 1, 0, centre);
		}
		// Both the cell bit and the table entry are required, since ReleaseEmbedded uses the entry
		// without testing for it.
		if ((*cell & CellEmbedded) != 0 && level.tileTable.find(tile) != level.tileTable.end())
			ReleaseEmbedded(tile, *cell);

		// The record may have moved while the entities above were spawned.
		const auto record = level.tileEntities.find(RowIndex(tile));
		if (record != level.tileEntities.end())
		{
			for (const EntityId decal : record->second.decalIds)
			{
				// The cause has to be set while the entity still exists, so that the decal's
				// removal does not count as a death.
				if (Entity* entity = level.entitySystem.GetComponent<Entity>(decal))
					entity->removalCause = RemovedWithoutDying;
				level.entitySystem.RemoveEntity(decal);
			}
			// Comes after the loop, which reads the decal ids from the record.
			level.tileEntities.erase(record);
		}
		DropBodies(tile, request);

		if (extraHealth > 0)
			ExplodeNeighbours(tile, request, silent);
	}

	// Spawns the buried item, twice if the doubling upgrade draws it and the resource permits,
	// then clears every mark of it. Needs an entry for the tile in tileTable.
	void LevelSimulator::ReleaseEmbedded(const iVector2& tile, uint16_t& cell)
	{
		LevelState& level = world.levelState;
		BirthSimulator& birth = collection.GetBirthSimulator();
		// Copied out, as the entry is erased below.
		const mapped_const_string_ref typeName = level.tileTable.find(tile)->second;
		int32_t count = 1;
		fpVector2 position = TileCentre(tile);
		const float doubling = UpgradeValue(LevelWorldNames::Get().doubleResources);
		if (doubling != 0.0f && Draws().NextUnit() < doubling)
		{
			const PickupComponentDefinition* pickup = FindTypeRecord<PickupComponent>(typeName);
			const ResourceDefinition* resource =
				pickup ? DefinitionTable<ResourceDefinition>::Instance().Find(pickup->resource) : nullptr;
			if (resource != nullptr && resource->canDouble)
			{
				count = 2;
				// Two items sit 30 to each side of the centre: at centre 300 the loop places them
				// at 270 and 330.
				position.x -= 30.0f;
			}
		}
		// An entry with the empty name only marks the tile as taken.
		for (int32_t i = 0; i < count && !typeName.empty(); ++i)
		{
			Entity* entity =
				birth.CreateEntity(typeName, {position.x + 60.0f * static_cast<float>(i), position.y}, {1.0f, 0.0f});
			if (entity == nullptr)
				break;
			birth.FinishSpawn(*entity);
			if (EmbeddedComponent* embedded = entity->GetComponentIfPresent<EmbeddedComponent>())
				embedded->tilePosition = tile;
			// Marks the second item as the surplus one.
			if (PickupComponent* pickup = entity->GetComponentIfPresent<PickupComponent>())
				pickup->extraOrb = i > 0;
		}
		// The table entry, the tile flag and the cell bit go together, even when nothing could be
		// spawned; otherwise the tile would still count as holding an item.
		level.tileTable.erase(tile);
		level.tileFlags.ClearBits(tile, FlagEmbedded);
		cell &= static_cast<uint16_t>(~CellEmbedded);
	}

	// The material a hit sounds and bursts as: the buried item's when its type names one that is
	// in the table, else the tile's own. It reads the type's definition, since the item has no
	// entity until released.
	mapped_const_string_ref LevelSimulator::DugMaterial(
		const iVector2& tile, uint16_t cell, const TilesetTile& kind) const
	{
		if ((cell & CellEmbedded) == 0)
			return kind.material;
		const auto found = world.levelState.tileTable.find(tile);
		if (found == world.levelState.tileTable.end())
			return kind.material;
		const PhysicsComponentDefinition* physics = FindTypeRecord<PhysicsComponent>(found->second);
		if (physics == nullptr || physics->material.empty()
			|| DefinitionTable<MaterialDefinition>::Instance().Find(physics->material) == nullptr)
			return kind.material;
		return physics->material;
	}

	// Hits the tiles in a cross around a broken tile that held extra health. A reach of 2 means
	// eight tiles, at distances 1 and 2; a reach of 0 does nothing. Neighbours with extra health
	// that break blast in turn.
	void LevelSimulator::ExplodeNeighbours(const iVector2& tile, const TileDamageRequest& request, bool silent)
	{
		int32_t reach = request.damage.resourceExploder;
		if (collection.GetPlayerSimulator().HasResourceExploder())
			++reach;
		for (int32_t k = 1; k <= reach; ++k)
		{
			TileDamageRequest blast;
			blast.damage = request.damage;
			// Larger than ordinary hit counts, so the count falls to 1 and one hit breaks the
			// tile, unless a copied totalHits or percentage sets another step. Hardness and
			// fissures can still refuse it.
			blast.damage.reduction = 9999;
			// Marks the hit as indirect, which rules out the water drop in BreakTile.
			blast.damage.noWaterPickup += 1;
			blast.hitPosition = request.hitPosition;
			blast.sourceName = request.sourceName;
			blast.sourceId = request.sourceId;
			blast.ownerId = request.sourceId;
			blast.passFlag = 0;
			const iVector2 directions[4] = {{k, 0}, {-k, 0}, {0, k}, {0, -k}};
			for (const iVector2& direction : directions)
			{
				blast.direction = fpVector2{static_cast<float>(direction.x), static_cast<float>(direction.y)};
				DamageTile({tile.x + direction.x, tile.y + direction.y}, blast, true, silent);
			}
		}
	}

	// Wakes the bodies touching a broken tile and lets go those that lost their footing or were
	// attached to it.
	void LevelSimulator::DropBodies(const iVector2& tile, const TileDamageRequest& request)
	{
		LevelState& level = world.levelState;
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		const float left = TileSize * static_cast<float>(tile.x);
		const float top = TileSize * static_cast<float>(tile.y);
		scratch_.clear();
		// One unit wider than the tile on each side, so that bodies merely resting against it are
		// found too.
		physics.QueryArea(AllCategories, {left - 1.0f, top - 1.0f, 122.0f, 122.0f}, scratch_);
		// By id: a behaviour run below may spawn, remove or break more tiles,
		// which comes back here and reuses the scratch list.
		std::vector<EntityId> bodies;
		bodies.reserve(scratch_.size());
		for (const PhysicsComponent* component : scratch_)
			bodies.push_back(component->GetEntityId());
		// Raised by one and narrowed by one at each side: a body whose lower edge lies exactly on
		// the tile's top overlaps, one that just touches it from the side or from below does not.
		const fpRect above{left + 1.0f, top - 1.0f, 118.0f, 120.0f};
		const bool byPlayer = request.sourceId != 0 && request.sourceId == level.playerId;
		for (const EntityId id : bodies)
		{
			// Looked up afresh, as an earlier body's behaviour may have removed this one.
			PhysicsComponent* component = level.entitySystem.GetComponent<PhysicsComponent>(id);
			const Entity* entity = component ? component->owner : nullptr;
			if (entity == nullptr)
				continue;
			const fpRect r{entity->position.x + entity->bounds.x, entity->position.y + entity->bounds.y,
				entity->bounds.width, entity->bounds.height};
			const bool canAttach = component->definition != nullptr && component->definition->canAttach;
			// Bodies that can attach are judged by the cell they hold on to, not by overlap.
			const bool touching = !canAttach && r.x < above.x + above.width && r.x + r.width > above.x
				&& r.y < above.y + above.height && r.y + r.height > above.y;
			BehaviorComponent* behaviour = entity->GetComponentIfPresent<BehaviorComponent>();
			// Probes a strip one unit high under the body. A body still half supported by the next
			// tile is woken but does not drop.
			bool drop = touching && behaviour != nullptr
				&& !physics.TestArea(HardCategories, {r.x, r.y + r.height, r.width, 1.0f});
			const bool attachedHere = canAttach && component->attachedCell == tile;
			drop = drop || attachedHere;
			if (touching || attachedHere)
				physics.WakeUp(id);
			if (!drop)
				continue;
			// Written before the behaviour runs, because the run may remove the component.
			component->fellByPlayer = byPlayer;
			component->attachedCell = iVector2{-1, -1};
			// A body already in motion gets neither the event nor the extra run.
			const bool still = component->motion.velocity.x == 0.0f && component->motion.velocity.y == 0.0f;
			if (behaviour != nullptr && still)
			{
				BehaviorSimulator& behaviours = collection.GetBehaviorSimulator();
				// Raised before the run, so that the program can react to it in that run.
				if (behaviour->listensForFall)
					behaviours.RaiseEvents(id, FallEvent);
				behaviours.RunEntity(*behaviour, 0);
			}
			// Fetched by id and not through the entity pointer, which the behaviour run may have
			// left dangling.
			if (PushComponent* push = level.entitySystem.GetComponent<PushComponent>(id))
				push->needsSettle = true;
		}
	}

	// Without persistent state upgrades count as 0, which the callers take as no chance at all.
	float LevelSimulator::UpgradeValue(mapped_const_string_ref upgrade) const
	{
		if (!world.persistent)
			return 0.0f;
		return world.persistent->upgrades.FindEffect(upgrade).value;
	}
}
