/*
 * Lays an overlay tilemap over the level's main layer row by row, from the bottom row upwards.
 * EnableOverlay starts one, and Update turns the elapsed time into a row count; when that count
 * grows, the new rows first lose their removable actors, then get their entities and last their
 * tiles. One list of protected rectangles passes through these three steps, so that the player, a
 * boss or an actor left standing on screen gets no spawn or solid tile on top of it. Progress is
 * kept in the level state, not in this object.
 */
#include "Game/Simulators/Presentation/OverlaySimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/StringTools.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/MaterialDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/DropComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Combat/HealthSimulator.h"
#include "Game/Simulators/Debug/DebugSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AudioSimulator.h"
#include "Game/Simulators/Presentation/EarthquakeSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/Simulators/World/LiquidSimulator.h"
#include "Game/World/Tileset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;
		constexpr uint8_t FlagSolid = 0x01;
		constexpr uint16_t CellIndexMask = 0x03FF;
		// Actor, pickup, pickup without collision.
		constexpr uint32_t ActorsInTheWay = 0x0D;
		// Actor, block, pickup, scaffold, projectile, ladder, golem, spring.
		constexpr uint32_t Occupied = 0x29A07;
		constexpr float OverlayDamage = 7777.0f;
		// The entity leaves the level without dying.
		constexpr int32_t RemovedWithoutDying = 1;

		// Falls back to default-built constants while none are loaded, so callers need no null
		// test.
		const Constants& Tuning()
		{
			static const Constants defaults;
			return Constants::Current ? *Constants::Current : defaults;
		}

		// An entity's bounds are relative to its position; this gives them in world units.
		fpRect WorldBounds(const Entity& entity)
		{
			return fpRect{entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y, entity.bounds.width,
				entity.bounds.height};
		}
		fpRect Grown(const fpRect& r, float by) { return fpRect{r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }
		// Open intervals: rectangles that only touch do not overlap.
		bool Overlap(const fpRect& a, const fpRect& b)
		{
			return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
		}
		// Half-open, unlike Overlap: a point on the edge shared by two rectangles lies in just one
		// of them.
		bool Holds(const fpRect& r, const fpVector2& p)
		{
			return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
		}
		// Extra margin kept free around the entity; zero when it has no actor component or the
		// actor has no definition.
		float Inflation(const Entity& entity)
		{
			const ActorComponent* actor = entity.GetComponentIfPresent<ActorComponent>();
			return actor && actor->definition ? actor->definition->overlayNoSpawnInflation : 0.0f;
		}
		// An empty rectangle is replaced instead of united, so that its leftover position cannot
		// stretch the changed area.
		void AddChanged(iRect& into, const iRect& rows)
		{
			if (into.width <= 0 || into.height <= 0)
				into = rows;
			else
				into.Union(rows);
		}
		// Removes the entity as gone without dying, unless it is already going.
		void RemoveQuietly(EntitySystem& entities, EntityId id)
		{
			if (id == 0 || entities.IsQueuedForRemoval(id))
				return;
			if (Entity* entity = entities.GetComponent<Entity>(id))
				entity->removalCause = RemovedWithoutDying;
			entities.RemoveEntity(id);
		}
	}

	// Static, so one request serves all simulators: the first Update that sees it clears it and
	// acts on it.
	bool OverlaySimulator::overlayMenuSwitch = false;

	OverlaySimulator::OverlaySimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		(void)DebugSwitchKey(DebugSwitchKey::Toggle, "overlays", "game debug");
	}

	// A running overlay is never replaced or restarted: the call is dropped without a message
	// until Update has finished the current one.
	void OverlaySimulator::EnableOverlay(int32_t index)
	{
		LevelState& level = world.levelState;
		LevelState::OverlayState& state = level.overlayState;
		if (state.activeOverlay >= 0)
			return;
		// A negative index is as absent as one past the end.
		if (index < 0 || static_cast<std::size_t>(index) >= level.level.overlays.size())
		{
			VEK_LOG_ERROR("Tried to enable overlay index that does not exist: " << index);
			return;
		}
		state.activeOverlay = index;
		// extraBits counts the rows already laid and extraValue the time since the start. Both
		// must restart at zero, or the new overlay would skip its lowest rows.
		state.extraBits = 0;
		state.extraValue = 0.0f;
		state.overlayEnvironment = -1;
		// The overlay is already running at this point; without a level definition it merely has
		// no environment, earthquake or start signal.
		const LevelDefinition* definition = level.currentLevel;
		if (definition == nullptr)
			return;
		if (!definition->overlayChangeEnvironment.empty())
			state.overlayEnvironment = definition->FindOverlayIndex(definition->overlayChangeEnvironment.c_str());
		if (!definition->overlayChangeQuake.empty())
			collection.GetEarthquakeSimulator().TriggerEarthquake(definition->overlayChangeQuake, 1.0f, std::nullopt);
		if (!definition->overlayChangeSignalStart.empty())
			collection.GetScriptSimulator().Trigger(definition->overlayChangeSignalStart);
	}

	void OverlaySimulator::Update(const UpdateContext& time)
	{
		if (overlayMenuSwitch)
		{
			overlayMenuSwitch = false;
			DebugSimulator& debug = collection.GetDebugSimulator();
			if (debug.HasOpenMenu())
				debug.CloseMenu();
			else
				OpenOverlayMenu();
		}

		LevelState& level = world.levelState;
		LevelState::OverlayState& state = level.overlayState;
		const int32_t k = state.activeOverlay;
		if (k < 0 || static_cast<std::size_t>(k) >= level.level.overlays.size() || !level.level.overlays[k])
			return;
		const TilemapLayer& overlay = *level.level.overlays[k];
		if (overlay.sources.empty())
		{
			VEK_LOG_ERROR("Missing source layers!");
			return;
		}
		const LevelDefinition* definition = level.currentLevel;

		// The time accumulates and the row count is derived from the total, so fractions of a row
		// are not lost between updates.
		state.extraValue += time.timeStep;
		const Constants& tuning = Tuning();
		double layerSpeed = 1.0;
		if (definition && static_cast<std::size_t>(k) < definition->layerOverlays.size())
			layerSpeed = definition->layerOverlays[k].speed;
		// Rows that should be laid by now, cut to a whole number: an overlaySpeed of 2, a layer
		// speed of 1.5 and an extraValue of 2.4 give 7.2, so 7 rows.
		const int32_t target = static_cast<int32_t>(
			static_cast<double>(tuning.overlaySpeed) * static_cast<double>(state.extraValue) * layerSpeed);

		// Only tiles overlapping this grown camera view get a regeneration effect in ReplaceTiles;
		// the tiles themselves change everywhere.
		const fpRect area = Grown(level.camera.visibleWorldRect, tuning.overlayRegenEffectAreaInflation);

		// Gathered anew on each update, since the player and the bosses move. RemoveActorsInTheWay
		// may add to the list before the other two steps read it.
		std::vector<fpRect> protectedRects;
		const Entity* player = level.playerId ? level.entitySystem.GetComponent<Entity>(level.playerId) : nullptr;
		if (player)
			protectedRects.push_back(Grown(WorldBounds(*player), Inflation(*player)));
		{
			const ComponentListHandle bosses = level.entitySystem.GetAll<BossColossusComponent>();
			for (const ComponentList::Entry& entry : *bosses)
				if (const Entity* boss = entry.Get<BossColossusComponent>().owner)
					protectedRects.push_back(Grown(WorldBounds(*boss), Inflation(*boss)));
		}

		// Requested before the row test below, so the loop is also asked for on updates in which
		// no new row is due.
		if (player && definition && !definition->overlayChangeSoundLoop.empty())
			collection.GetAudioSimulator().PlayLoop(player->id, definition->overlayChangeSoundLoop, 1.0f, 1.0f);

		const int32_t done = static_cast<int32_t>(state.extraBits);
		if (target <= done)
			return;
		// A long step can overshoot the top, so the rows are capped at the height. The uncapped
		// target still decides below whether the overlay has ended.
		const int32_t last = std::min(target, overlay.height);
		if (last > done)
		{
			// The new rows sit directly above those already laid. With height 20, 3 rows done and
			// last at 5, the rectangle starts at overlay.y + 15 and is 2 high, covering rows 15
			// and 16 of the overlay.
			const iRect rows{overlay.x, overlay.y + overlay.height - last, overlay.width, last - done};
			RemoveActorsInTheWay(rows, protectedRects);
			SpawnRowEntities(overlay, k, rows, protectedRects);
			ReplaceTiles(overlay, rows, area, protectedRects);
			GameEvents::OverlayTilesChangedEvent.Fire(rows);
			AddChanged(level.dirtyTiles, rows);
			AddChanged(level.dirtyTilesSecond, rows);
		}

		state.extraBits = static_cast<uint32_t>(target);
		if (target >= overlay.height)
		{
			// Cleared before the end signal goes out: EnableOverlay refuses while an overlay is
			// active, and a later reset would wipe out one that the signal had started.
			state.activeOverlay = -1;
			state.overlayEnvironment = -1;
			if (definition && !definition->overlayChangeSignalEnd.empty())
				collection.GetScriptSimulator().Trigger(definition->overlayChangeSignalEnd);
		}
	}

	void OverlaySimulator::RemoveActorsInTheWay(const iRect& rows, std::vector<fpRect>& protectedRects)
	{
		LevelState& level = world.levelState;
		const fpRect rowArea{rows.x * TileSize, rows.y * TileSize, rows.width * TileSize, rows.height * TileSize};
		const fpVector2 centre = rowArea.Center();
		// The result list is a member reused between calls; it is emptied before the query and
		// again at the end, so no body pointers are kept.
		found.clear();
		collection.GetPhysicsSimulator().QueryArea(ActorsInTheWay, rowArea, found);
		const mapped_const_string_ref spawnEffect = Tuning().overlayEntitySpawnEffect;
		for (PhysicsComponent* body : found)
		{
			Entity* entity = body ? body->owner : nullptr;
			if (entity == nullptr || level.entitySystem.IsQueuedForRemoval(entity->id))
				continue;
			const ActorComponent* actor = entity->GetComponentIfPresent<ActorComponent>();
			if (actor == nullptr || actor->definition == nullptr || !actor->definition->removedByOverlay)
				continue;
			const fpRect bounds = WorldBounds(*entity);
			// Such an actor may not vanish in view. It stays, and its bounds join the protected
			// rectangles so that spawns and solid tiles go round it.
			if (actor->definition->offscreenOnly && Overlap(bounds, level.camera.visibleWorldRect))
			{
				protectedRects.push_back(bounds);
				continue;
			}
			// Must come before the damage, so that an actor killed by the overlay leaves no drops
			// behind.
			if (DropComponent* drop = entity->GetComponentIfPresent<DropComponent>())
			{
				drop->disableXpDrop = true;
				drop->disableResourceDrop = true;
				drop->disableOrbDrop = true;
				drop->disableEntityDrop = true;
			}
			// The id and the bounds are copied beforehand, because the entity is not touched again
			// once it has been damaged or removed.
			const EntityId id = entity->id;
			DamageRequest hit;
			hit.damage.amount = OverlayDamage;
			hit.position = centre;
			// When the damage is refused, the actor is taken out without dying, so that it does
			// not remain inside the new rows.
			if (!collection.GetHealthSimulator().Damage(id, hit))
				RemoveQuietly(level.entitySystem, id);
			SpawnEffect(spawnEffect, bounds.Center());
		}
		found.clear();
	}

	void OverlaySimulator::SpawnRowEntities(
		const TilemapLayer& overlay, int32_t index, const iRect& rows, const std::vector<fpRect>& protectedRects)
	{
		LevelState& level = world.levelState;
		if (static_cast<std::size_t>(index) >= level.level.overlayEntities.size())
			return;
		// The table maps a row, counted from the overlay's top, to indices into the custom
		// entities of the overlay's first source layer.
		const auto& table = level.level.overlayEntities[index];
		const auto& layer = overlay.sources.front().layer;
		if (!layer)
			return;
		const float top = collection.GetLiquidSimulator().GetHighestSurfaceY();
		// Without liquid (the largest float) every row may spawn.
		const double liquidTop = std::floor(static_cast<double>(top) / TileSize);
		// Clamped before the cast, because converting a value outside the integer's range is
		// undefined. A surface at y 600 gives row 5.
		const int32_t liquidRow = liquidTop >= double(std::numeric_limits<int32_t>::max())
			? std::numeric_limits<int32_t>::max()
			: static_cast<int32_t>(std::max(liquidTop, double(std::numeric_limits<int32_t>::min())));
		const mapped_const_string_ref spawnEffect = Tuning().overlayEntitySpawnEffect;
		BirthSimulator& birth = collection.GetBirthSimulator();
		for (int32_t r = rows.y; r < rows.y + rows.height; ++r)
		{
			// Rows run downwards, so once one reaches the liquid's surface row all later ones lie
			// at or below it too, and the loop can end.
			if (r >= liquidRow)
				break;
			const auto entry = table.find(r - overlay.y);
			if (entry == table.end())
				continue;
			for (const int32_t i : entry->second)
			{
				if (i < 0 || static_cast<std::size_t>(i) >= layer->customEntities.size())
					continue;
				const auto& record = layer->customEntities[i];
				const fpVector2 p{record.position.x + TileSize * overlay.x, record.position.y + TileSize * overlay.y};
				if (std::any_of(protectedRects.begin(), protectedRects.end(),
						[&](const fpRect& rect) { return Holds(rect, p); }))
					continue;
				// The 0.1 puts a point lying exactly on a tile's lower edge into the tile above
				// that edge: y 240 gives floor(239.9 / 120) = 1, the tile from 120 to 240, not the
				// one beneath it.
				const fpRect tile{std::floor(p.x / TileSize) * TileSize, std::floor((p.y - 0.1f) / TileSize) * TileSize,
					TileSize, TileSize};
				if (collection.GetPhysicsSimulator().TestArea(Occupied, tile))
					continue;
				Entity* made = birth.CreateEntity(record.definition, p, record.direction);
				if (made == nullptr)
					continue;
				birth.FinishSpawn(*made);
				// Only experience and resource drops are turned off here; the orb and entity drops
				// keep their settings, unlike those of the actors the overlay removes.
				if (DropComponent* drop = made->GetComponentIfPresent<DropComponent>())
				{
					drop->disableXpDrop = true;
					drop->disableResourceDrop = true;
				}
				SpawnEffect(spawnEffect, WorldBounds(*made).Center());
			}
		}
	}

	void OverlaySimulator::ReplaceTiles(
		const TilemapLayer& overlay, const iRect& rows, const fpRect& area, const std::vector<fpRect>& protectedRects)
	{
		LevelState& level = world.levelState;
		const int32_t main = level.level.foregroundIndex;
		if (main < 0 || static_cast<std::size_t>(main) >= level.level.layers.size() || !level.level.layers[main])
			return;
		// Three coordinate systems meet below: x and y are level tiles and index the flag grid,
		// while the main layer and the overlay each subtract their own origin.
		TilemapLayer& layer = *level.level.layers[main];
		if (!overlay.cells)
			return;
		const mapped_const_string_ref keep = InternString("overlay_keep");
		const TilesetTile none{};
		const mapped_const_string_ref theme = level.currentLevel ? level.currentLevel->theme : mapped_const_string_ref();
		ByteGrid& flags = level.tileFlags;
		for (int32_t y = rows.y; y < rows.y + rows.height; ++y)
			for (int32_t x = rows.x; x < rows.x + rows.width; ++x)
			{
				// Tiles beyond the main layer are not the level's to change.
				const int32_t lx = x - layer.x;
				const int32_t ly = y - layer.y;
				if (lx < 0 || ly < 0 || lx >= layer.width || ly >= layer.height || !layer.cells)
					continue;
				const uint16_t t =
					overlay.cells[std::size_t(y - overlay.y) * std::size_t(overlay.width) + std::size_t(x - overlay.x)];
				// The low ten bits pick the tileset record, but the full code is what gets stored:
				// 0x0405 looks up record 5 and is written as 0x0405.
				const std::size_t tileIndex = t & CellIndexMask;
				// A code outside the tileset is an open tile without name or effect.
				const TilesetTile& rec =
					layer.tileset && tileIndex < layer.tileset->tiles.size() ? layer.tileset->tiles[tileIndex] : none;
				// A tile of this name is a hole in the overlay: the cell, its solid bit and its
				// embedded entities all stay as they were.
				if (rec.name == keep)
					continue;
				const fpRect tile{x * TileSize, y * TileSize, TileSize, TileSize};
				bool blocked = false;
				if (rec.solid)
				{
					// Only solid tiles can be blocked, as an open one cannot trap anybody. The
					// rectangles are tested first, which spares the physics query when one already
					// overlaps.
					blocked = std::any_of(protectedRects.begin(), protectedRects.end(),
								  [&](const fpRect& rect) { return Overlap(tile, rect); }) ||
							  collection.GetPhysicsSimulator().TestArea(Occupied, tile);
					if (!blocked)
					{
						// The flag grid may be smaller than the main layer, so its own bounds are
						// checked before the cell is indexed directly.
						if (x >= 0 && y >= 0 && x < flags.GetWidth() && y < flags.GetHeight())
							flags.GetCells()[std::size_t(x) + std::size_t(y) * std::size_t(flags.GetWidth())] |= FlagSolid;
						if (Overlap(tile, area))
							if (const MaterialDefinition* material =
									DefinitionTable<MaterialDefinition>::Instance().Find(rec.material))
								SpawnEffect(material->GetRegenEffect(theme), tile.Center());
					}
				}
				// An open overlay tile and a blocked solid one both end up without the solid bit,
				// so whoever blocked the tile can still move.
				if ((!rec.solid || blocked) && x >= 0 && y >= 0 && x < flags.GetWidth() && y < flags.GetHeight())
					flags.ClearBits({x, y}, FlagSolid);

				// Entries are keyed by the cell's index in the main layer, row by row. What
				// belonged to the old tile is removed quietly, and its ids are cleared so that
				// they are not used again.
				const auto embedded = level.tileEntities.find(ly * layer.width + lx);
				if (embedded != level.tileEntities.end())
				{
					RemoveQuietly(level.entitySystem, embedded->second.damageEntityId);
					embedded->second.damageEntityId = 0;
					for (const EntityId decal : embedded->second.decalIds)
						RemoveQuietly(level.entitySystem, decal);
					embedded->second.decalIds.clear();
				}
				if (!blocked)
					layer.cells[std::size_t(ly) * std::size_t(layer.width) + std::size_t(lx)] = t;
			}
	}

	// An empty type means that no effect is configured and is skipped; others are created facing
	// right.
	void OverlaySimulator::SpawnEffect(mapped_const_string_ref type, const fpVector2& at)
	{
		if (type.empty())
			return;
		BirthSimulator& birth = collection.GetBirthSimulator();
		if (Entity* effect = birth.CreateEntity(type, at, fpVector2{1.0f, 0.0f}))
			birth.FinishSpawn(*effect);
	}

	void OverlaySimulator::OpenOverlayMenu()
	{
		const auto& overlays = world.levelState.level.overlays;
		std::vector<std::string> entries;
		entries.reserve(overlays.size());
		for (std::size_t i = 0; i < overlays.size(); ++i)
		{
			const std::string layer =
				overlays[i] && !overlays[i]->sources.empty() ? overlays[i]->sources.front().name : std::string();
			// OnOverlaySelected reads the index back out of this text, so the separators and the
			// number's place in second position must match there.
			entries.push_back("Overlay - " + std::to_string(i) + " - " + layer);
		}
		collection.GetDebugSimulator().OpenDebugListMenu(
			"Overlays", entries, [this](const std::string& entry) { return OnOverlaySelected(entry); });
	}

	bool OverlaySimulator::OnOverlaySelected(const std::string& entry)
	{
		const std::vector<std::string> pieces = SplitString(entry, " - ");
		const std::string number = pieces.size() > 1 ? pieces[1] : std::string();
		int32_t index = -1;
		// The whole piece must be a number: "3" is accepted and "3x" is not. A negative one
		// parses, and EnableOverlay then rejects it.
		const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), index);
		// Not a number: the menu still closes, and nothing starts.
		if (error != std::errc() || end != number.data() + number.size() || number.empty())
		{
			VEK_LOG_ERROR("Tried to enable overlay index that does not exist: " << number);
			return true;
		}
		EnableOverlay(index);
		return true;
	}
}
