/*
 * Moves entities to a free floor tile and sees them through the fade. Teleport searches the tiles
 * around the player, picks one and hands it to StartTeleport; TeleportTo takes a given point
 * instead of searching. StartTeleport moves the entity at once and hides it, and UpdateTeleports
 * then takes it through the delay, the fade-in and the cooldown. The tile lists and keep-out areas
 * are members refilled by each search, so their contents last only until the next one.
 */
#include "Game/Simulators/Movement/MovementSimulator.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// World units along one side of a tile; the conversions between tiles and positions here
		// depend on it.
		constexpr float TileSize = 120.0f;
		// How far a straight flyer's line of fire keeps teleports away.
		constexpr float BeamLength = 10000.0f;

		// Where a teleported entity stands on a tile: the middle of its floor.
		fpVector2 TileFloor(const iVector2& tile)
		{
			// Positive y is downward, so the floor is the tile's lower edge: tile (2, 3) gives
			// (300, 480).
			return {float(tile.x) * TileSize + TileSize * 0.5f, float(tile.y) * TileSize + TileSize};
		}

		fpRect BoundsAt(const Entity& entity, const fpVector2& position)
		{
			// An entity's bounds are an offset from its position, so the same box can be tested at
			// a place it has not moved to yet.
			return {position.x + entity.bounds.x, position.y + entity.bounds.y, entity.bounds.width,
				entity.bounds.height};
		}

		fpRect CentredBox(const fpVector2& centre, const fpVector2& half)
		{
			return {centre.x - half.x, centre.y - half.y, 2.0f * half.x, 2.0f * half.y};
		}

		bool Overlaps(const fpRect& a, const fpRect& b)
		{
			// The comparisons are strict, so boxes that merely share an edge do not overlap.
			return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
		}

		// The strip in front of a projectile that flies straight along its
		// facing; a negative extent turns into a positive one further back.
		fpRect Beam(const Entity& projectile)
		{
			const fpVector2 d = projectile.direction;
			// Begins one tile behind the projectile. At (500, 300) with bounds of 40 by 20, facing
			// (1, 0) gives x 380, y 300, width 10000 and height 20. Facing (-1, 0) gives x 620
			// with both extents negative, which the steps below turn into x -9380 and y 280.
			fpRect beam{projectile.position.x - TileSize * d.x, projectile.position.y - TileSize * d.y,
				BeamLength * d.x - d.y * projectile.bounds.width, BeamLength * d.y + d.x * projectile.bounds.height};
			if (beam.width < 0.0f)
			{
				beam.x += beam.width;
				beam.width = -beam.width;
			}
			if (beam.height < 0.0f)
			{
				beam.y += beam.height;
				beam.height = -beam.height;
			}
			return beam;
		}
	}

	bool MovementSimulator::Teleport(TeleportComponent& teleport)
	{
		if (teleport.cooldownLeft > 0.0f || teleport.disabled || teleport.owner == nullptr ||
			teleport.definition == nullptr)
			return false;
		CollectTeleportTiles(teleport, teleportPreferred_, teleportFallback_);
		// Tiles without room to walk are used only when no better one was found.
		const std::vector<iVector2>& list = teleportPreferred_.empty() ? teleportFallback_ : teleportPreferred_;
		if (list.empty())
		{
			// Logged once per run of failures; StartTeleport clears the flag, so a later failure
			// is reported again.
			if (!teleport.refusalLogged)
				VEK_LOG_INFO("Could not find any valid teleportation tiles. Aborting.");
			teleport.refusalLogged = true;
			return false;
		}
		// Without the system's generator (a tool, a test) the first tile found.
		Random* random = GetGlobalRandom();
		const std::size_t index = random ? std::size_t(random->NextInt(int32_t(list.size()))) : 0;
		StartTeleport(list[index], teleport);
		return true;
	}

	// A tile qualifies if it has solid ground below, room for the body, and no overlap with a
	// keep-out area or a blocking object. Without a player or a foreground layer both lists stay
	// empty, which Teleport takes as a refusal.
	void MovementSimulator::CollectTeleportTiles(
		const TeleportComponent& teleport, std::vector<iVector2>& preferred, std::vector<iVector2>& fallback)
	{
		preferred.clear();
		fallback.clear();
		LevelState& level = world.levelState;
		const Entity& entity = *teleport.owner;
		const TeleportComponentDefinition& tuning = *teleport.definition;
		const Entity* player =
			level.playerId != 0 ? level.entitySystem.GetComponent<Entity>(level.playerId) : nullptr;
		const int32_t foreground = level.level.foregroundIndex;
		if (player == nullptr || foreground < 0 || std::size_t(foreground) >= level.level.layers.size() ||
			!level.level.layers[std::size_t(foreground)])
			return;
		const int32_t mapW = level.level.layers[std::size_t(foreground)]->width;
		const int32_t mapH = level.level.layers[std::size_t(foreground)]->height;

		// Measured from the origin so that the size in tiles does not depend on where the entity
		// stands now.
		const iRect size = WorldRectToTileRect({0.0f, 0.0f, entity.bounds.width, entity.bounds.height});
		const int32_t wT = size.width;
		const int32_t hT = size.height;
		// The search area surrounds the player, not the entity that teleports.
		const fpVector2 centre = BoundsAt(*player, player->position).Center();
		const iRect area = WorldRectToTileRect(CentredBox(centre, tuning.rangeMax));

		teleportKeepOut_.clear();
		// The minimum range applies around the player and around the entity itself, so it neither
		// lands on top of the player nor hops to a spot right beside its old one.
		teleportKeepOut_.push_back(CentredBox(centre, tuning.rangeMin));
		teleportKeepOut_.push_back(CentredBox(BoundsAt(entity, entity.position).Center(), tuning.rangeMin));
		ComponentListHandle projectiles = level.entitySystem.GetAll<ProjectileComponent>();
		for (const ComponentList::Entry& entry : *projectiles)
		{
			const ProjectileComponent& projectile = entry.Get<ProjectileComponent>();
			const PhysicsComponent* physics = projectile.GetSiblingComponent<PhysicsComponent>();
			// A gravity multiplier of 0 marks a projectile that flies straight, which is what Beam
			// assumes.
			if (projectile.owner && physics && physics->definition && physics->definition->gravityMultiplier == 0.0f)
				teleportKeepOut_.push_back(Beam(*projectile.owner));
		}
		// The list is released only after the loop, because the projectile references are taken
		// from its entries.
		ComponentList::Release(projectiles);
		const std::vector<fpRect>& noTeleport = level.level.noTeleportRects;
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();

		// Every read goes through IsSolidTile, which treats tiles outside the
		// grid as open: the loop bounds alone let the room and walk-room
		// probes reach one row and one column past the map.
		for (int32_t c = std::max(area.y, 0); c < area.y + area.height; ++c)
		{
			if (c + 1 > mapH)
				break;
			for (int32_t i = std::max(area.x, 0); i < area.x + area.width; ++i)
			{
				if (i > mapW)
					break;
				// The entity stands in row c, so the row below has to carry it.
				if (!level.IsSolidTile(i, c + 1))
					continue;
				bool room = true;
				for (int32_t j = 0; room && j < hT && c + j <= mapH; ++j)
					for (int32_t h = 0; h < wT && i + h <= mapW; ++h)
						if (level.IsSolidTile(i - h, c - j))
						{
							room = false;
							break;
						}
				if (!room)
					continue;
				const fpRect candidate = BoundsAt(entity, TileFloor({i, c}));
				const auto hits = [&candidate](const fpRect& r) { return Overlaps(candidate, r); };
				if (std::any_of(teleportKeepOut_.begin(), teleportKeepOut_.end(), hits) ||
					std::any_of(noTeleport.begin(), noTeleport.end(), hits))
					continue;
				// A mask of 0 collides with nothing and needs no query.
				if (tuning.collideWith != 0 && physics.TestArea(tuning.collideWith, candidate))
					continue;
				// Looks for a neighbouring column with an open tile on a solid one, level with the
				// floor or higher within the body's height. For a body two tiles high at (5, 8)
				// these are columns 4 and 6 with rows 8 and 7, so a step up of one tile counts
				// too.
				bool walkRoom = false;
				for (int32_t j = 0; !walkRoom && j < hT && c + j <= mapH; ++j)
				{
					const int32_t r = c - j;
					for (const int32_t column : {i - 1, i + 1})
						if (level.IsSolidTile(column, r + 1) && !level.IsSolidTile(column, r))
							walkRoom = true;
				}
				(walkRoom ? preferred : fallback).push_back({i, c});
			}
		}
	}

	bool MovementSimulator::TeleportTo(const fpVector2& point, TeleportComponent& teleport)
	{
		// The cooldown, the disabled flag and the keep-out areas are not consulted here; only a
		// collision at the target refuses the move.
		if (teleport.owner == nullptr || teleport.definition == nullptr)
			return false;
		// Rounds down and not towards zero: an x of -30 belongs to tile -1, where a plain cast
		// would give 0.
		const iVector2 tile{int32_t(std::floor(point.x / TileSize)), int32_t(std::floor(point.y / TileSize))};
		const fpRect candidate = BoundsAt(*teleport.owner, TileFloor(tile));
		const uint32_t mask = teleport.definition->collideWith;
		if (mask != 0 && collection.GetPhysicsSimulator().TestArea(mask, candidate))
			return false;
		StartTeleport(tile, teleport);
		return true;
	}

	void MovementSimulator::StartTeleport(const iVector2& tile, TeleportComponent& teleport)
	{
		if (teleport.owner == nullptr || teleport.definition == nullptr)
			return;
		Entity& entity = *teleport.owner;
		const TeleportComponentDefinition& tuning = *teleport.definition;
		teleport.targetTile = tile;
		teleport.elapsed = 0.0f;
		teleport.teleporting = true;
		teleport.firedAlongAxis = false;
		teleport.refusalLogged = false;

		const fpVector2 target = TileFloor(tile);
		// Taken before the entity moves; afterwards the difference would be zero. The vanish
		// effects need the old position for the same reason.
		const fpVector2 heading = (target - entity.position).Normalized();
		BirthSimulator& birth = collection.GetBirthSimulator();
		if (!tuning.vanishEffect.empty())
			birth.SpawnEntity(tuning.vanishEffect, entity.position, {1.0f, 0.0f});
		if (!tuning.vanishEffectDirection.empty())
			birth.SpawnEntity(tuning.vanishEffectDirection, BoundsAt(entity, entity.position).Center(), heading);
		if (!tuning.appearEffect.empty())
			birth.SpawnEntity(tuning.appearEffect, target, {1.0f, 0.0f});
		collection.GetEntitySimulator().SetPosition(entity, target);
		if (VisualEffectComponent* fade = teleport.visualEffect)
		{
			// Hidden in full from the first frame at the new place; UpdateTeleport waits for this
			// value to return to 0.
			fade->invisibility = 1.0f;
			fade->invisible = true;
			fade->invisibilityFadeTime = 0.0f;
		}
	}

	void MovementSimulator::UpdateTeleports(float dt)
	{
		LevelState& level = world.levelState;
		if (!level.updateList)
			return;
		ComponentListHandle teleports = ComponentList::Filter<TeleportComponent>(level.updateList);
		for (const ComponentList::Entry& entry : *teleports)
			UpdateTeleport(dt, entry.Get<TeleportComponent>());
		ComponentList::Release(teleports);
	}

	void MovementSimulator::UpdateTeleport(float dt, TeleportComponent& teleport)
	{
		if (!teleport.teleporting)
		{
			// This may end slightly below 0, which is fine because the cooldown is tested with
			// greater than 0.
			if (teleport.cooldownLeft > 0.0f)
				teleport.cooldownLeft -= dt;
			return;
		}
		const float delay = teleport.definition ? teleport.definition->fadeInDelay : 0.0f;
		VisualEffectComponent* fade = teleport.visualEffect;
		// A delay of 0 is reached on the first step: the fade-in still has to
		// start, or the teleport would never end.
		if (teleport.elapsed < delay || (delay <= 0.0f && teleport.elapsed == 0.0f))
		{
			// With a delay of 0.5 and steps of 0.2 the time goes 0.2, 0.4, 0.6, and the third step
			// starts the fade-in. After that it is no longer counted.
			teleport.elapsed += dt;
			if (teleport.elapsed >= delay && fade)
			{
				fade->invisible = false;
				fade->invisibilityFadeTime = 0.0f;
			}
		}
		// Over once the fade has finished, or on the first update for an entity without a visual
		// effect. The cooldown starts here and not at the jump, so the two times add up.
		if (fade == nullptr || (!fade->invisible && fade->invisibility <= 0.0f))
		{
			teleport.teleporting = false;
			teleport.cooldownLeft = teleport.definition ? teleport.definition->cooldown : 0.0f;
		}
	}
}
