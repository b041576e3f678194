/*
 * Turns world-space rectangles, circles and rays into tile coordinates and asks the level's flag
 * grid and tile cells about the tiles found. The damage front-ends pick the solid tiles of an
 * area, build one request per tile where the area form is used, pass it to DamageTile and keep the
 * largest result. The ray and step walks move from tile to tile until one is solid, too hard or
 * outside the layer, or until the length is used up. Hardness is probed through CanDamageTile with
 * a request that has no source, so nothing is hurt by asking. Only the damage calls change the
 * level.
 */
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/GeometryTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Simulators/Level/LevelSimulator.h"
#include "Game/Simulators/Level/LevelSimulatorTiles.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Tileset.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek
{
	using namespace level_tiles;

	namespace
	{
		// The division in double precision, rounded to float before floor or
		// ceil, so that a border a float cannot hold exactly falls as it would
		// in single precision.
		float InTiles(float world) { return static_cast<float>(static_cast<double>(world) / 120.0); }

		// Floor instead of a plain cast keeps points left of or above the origin in their own
		// tiles: -1 gives tile -1, where a cast would give 0.
		int32_t FloorTile(float world) { return static_cast<int32_t>(std::floor(InTiles(world))); }

		// Clamps the point into the tile's square, so a point already inside comes back unchanged
		// and its distance to the tile is 0.
		fpVector2 NearestPoint(const iVector2& tile, const fpVector2& point)
		{
			const fpRect square = TileSquare(tile);
			return {std::clamp(point.x, square.x, square.x + square.width),
				std::clamp(point.y, square.y, square.y + square.height)};
		}

		// A zero vector stays zero instead of being divided by its length, which would fill the
		// request with NaN. Callers rely on this for a hit without a known direction.
		fpVector2 Normalised(const fpVector2& v)
		{
			const float length = std::sqrt(v.x * v.x + v.y * v.y);
			if (length <= 0.0f)
				return {0.0f, 0.0f};
			return {v.x / length, v.y / length};
		}

		// Builds a fresh request for one tile, so that a caller can scale its damage without
		// touching the area request or the tiles that follow. The source also stands in as the
		// owner.
		TileDamageRequest PerTile(const TileAreaDamageRequest& area, const fpVector2& hit, const fpVector2& direction)
		{
			TileDamageRequest request;
			request.damage = area.damage;
			request.hitPosition = hit;
			request.direction = direction;
			request.sourceName = area.sourceName;
			request.sourceId = area.sourceId;
			request.ownerId = area.sourceId;
			request.passFlag = 0;
			return request;
		}

		bool IsZero(const fpVector2& v) { return v.x == 0.0f && v.y == 0.0f; }
	}

	// The start is rounded down and the end up: x 130 with width 100 ends at 230, giving
	// floor(1.08) = 1 and ceil(1.92) = 2, so one column. Taking the smaller and larger of both
	// ends keeps the size from going negative when the rectangle's own size is: x 240 with width
	// -120 gives column 1, width 1.
	iRect WorldRectToTileRect(const fpRect& rect)
	{
		const int32_t x0 = static_cast<int32_t>(std::floor(InTiles(rect.x)));
		const int32_t y0 = static_cast<int32_t>(std::floor(InTiles(rect.y)));
		const int32_t x1 = static_cast<int32_t>(std::ceil(InTiles(rect.x + rect.width)));
		const int32_t y1 = static_cast<int32_t>(std::ceil(InTiles(rect.y + rect.height)));
		const int32_t x = std::min(x0, x1);
		const int32_t y = std::min(y0, y1);
		return {x, y, std::max(x0, x1) - x, std::max(y0, y1) - y};
	}

	// Only a direction that is steeper than it is wide gives a row; equal parts give a column. A
	// zero direction therefore ends in the column case too, on the left side.
	iRect TileStripAhead(const fpVector2& direction, const fpRect& rect)
	{
		if (std::fabs(direction.y) > std::fabs(direction.x))
		{
			// Half a tile past the edge lands in the middle of the next tile when the body is
			// flush with a border, so small rounding errors in its position do not pick the wrong
			// row. A bottom edge at 240 gives 300, which is row 2.
			const float line = direction.y > 0.0f ? rect.y + rect.height + 60.0f : rect.y - 60.0f;
			const int32_t row = static_cast<int32_t>(line / TileSize);
			const int32_t first = static_cast<int32_t>(rect.x / TileSize);
			// Adding 119 rounds whole units up to the next border: a right edge at 240 gives 359 /
			// 120, so the end is 2, while one at 241 gives 360 / 120, so column 2 is included.
			const int32_t end = static_cast<int32_t>((rect.x + rect.width + 119.0f) / TileSize);
			return {first, row, std::max(end - first, 0), 1};
		}
		const float line = direction.x > 0.0f ? rect.x + rect.width + 60.0f : rect.x - 60.0f;
		const int32_t column = static_cast<int32_t>(line / TileSize);
		const int32_t first = static_cast<int32_t>(rect.y / TileSize);
		const int32_t end = static_cast<int32_t>((rect.y + rect.height + 119.0f) / TileSize);
		return {column, first, 1, std::max(end - first, 0)};
	}

	void CollectTileColumn(std::vector<iVector2>& list, int32_t columnOffset, float x, float y, float width,
		float height)
	{
		// The offset is subtracted, so 1 means the column to the left of the body's centre and -1
		// the one to the right.
		const int32_t column = static_cast<int32_t>(std::floor((x + width / 2.0f) / TileSize)) - columnOffset;
		// The last row is inclusive. A body whose bottom lies exactly on a border also takes the
		// row below it: y 120 with height 120 gives rows 1 and 2.
		const int32_t last = static_cast<int32_t>(std::floor((y + height) / TileSize));
		for (int32_t row = static_cast<int32_t>(std::floor(y / TileSize)); row <= last; ++row)
			list.push_back({column, row});
	}

	bool LevelSimulator::CanDamageRect(const fpRect& rect, const TileDamageRequest& request)
	{
		// Open tiles are passed over, so only a solid tile that refuses the request makes the
		// answer false.
		const iRect tiles = WorldRectToTileRect(rect);
		for (int32_t x = tiles.x; x < tiles.x + tiles.width; ++x)
			for (int32_t y = tiles.y; y < tiles.y + tiles.height; ++y)
				if (world.levelState.IsSolidTile(x, y) && !CanDamageTile({x, y}, request))
					return false;
		return true;
	}

	bool LevelSimulator::FindSolidTileInRect(const fpRect& rect, iVector2& tile)
	{
		const iRect tiles = WorldRectToTileRect(rect);
		for (int32_t x = tiles.x; x < tiles.x + tiles.width; ++x)
			for (int32_t y = tiles.y; y < tiles.y + tiles.height; ++y)
				if (world.levelState.IsSolidTile(x, y))
				{
					tile = {x, y};
					return true;
				}
		return false;
	}

	// Hands the same request, hit position included, to the tiles of the strip. Solidity is asked
	// right before the call because breaking one tile can chain into others further along.
	TileDamageResult LevelSimulator::DamageTilesAhead(const fpRect& rect, const TileDamageRequest& request)
	{
		const iRect strip = TileStripAhead(request.direction, rect);
		TileDamageResult best = TileDamageResult::NoTile;
		for (int32_t y = strip.y; y < strip.y + strip.height; ++y)
			for (int32_t x = strip.x; x < strip.x + strip.width; ++x)
				if (world.levelState.IsSolidTile(x, y))
					best = std::max(best, DamageTile({x, y}, request, false, false));
		return best;
	}

	TileDamageResult LevelSimulator::DamageTilesInRect(const fpRect& rect, const TileAreaDamageRequest& request)
	{
		LevelState& level = world.levelState;
		// The centre serves as the point of impact: a tile is hit at the spot of its square
		// closest to it.
		const fpVector2 centre{rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f};
		const iRect tiles = WorldRectToTileRect(rect);
		int32_t count = 0;
		TileDamageResult best = TileDamageResult::NoTile;
		for (int32_t y = tiles.y; y < tiles.y + tiles.height; ++y)
		{
			for (int32_t x = tiles.x; x < tiles.x + tiles.width; ++x)
			{
				if (!level.IsSolidTile(x, y))
					continue;
				const iVector2 tile{x, y};
				fpVector2 direction = request.direction;
				// Without a given direction the hit points from the attacker's tile to this one,
				// counted in tiles: an attacker centred in (3, 5) hits (5, 5) along (2, 0),
				// normalised to (1, 0). If there is no source or it no longer has an entity, the
				// direction stays zero.
				if (IsZero(direction))
				{
					const Entity* attacker =
						request.sourceId != 0 ? level.entitySystem.GetComponent<Entity>(request.sourceId) : nullptr;
					if (attacker != nullptr)
					{
						const float ax = attacker->position.x + attacker->bounds.x + attacker->bounds.width / 2.0f;
						const float ay = attacker->position.y + attacker->bounds.y + attacker->bounds.height / 2.0f;
						direction = {static_cast<float>(x - FloorTile(ax)), static_cast<float>(y - FloorTile(ay))};
					}
				}
				const TileDamageResult result =
					DamageTile(tile, PerTile(request, NearestPoint(tile, centre), Normalised(direction)), false, false);
				best = std::max(best, result);
				// A blocked hit uses up the quota as well; only NoTile is free. The test follows
				// the increment, so a maxTiles of 0 or less still lets one tile be hit.
				if (result != TileDamageResult::NoTile && ++count >= request.maxTiles)
					return best;
			}
		}
		return best;
	}

	TileDamageResult LevelSimulator::DamageTilesInCircle(const fpVector3& circle, const TileAreaDamageRequest& request)
	{
		const fpVector2 centre{circle.x, circle.y};
		const float radius = circle.z;
		// The bounding square only narrows the search; its corner tiles are sorted out by the
		// distance test below.
		const iRect tiles = WorldRectToTileRect({centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius});
		TileDamageResult best = TileDamageResult::NoTile;
		for (int32_t y = tiles.y; y < tiles.y + tiles.height; ++y)
		{
			for (int32_t x = tiles.x; x < tiles.x + tiles.width; ++x)
			{
				if (!world.levelState.IsSolidTile(x, y))
					continue;
				const iVector2 tile{x, y};
				const fpVector2 hit = NearestPoint(tile, centre);
				const fpVector2 offset{hit.x - centre.x, hit.y - centre.y};
				const float distanceSquared = offset.x * offset.x + offset.y * offset.y;
				// Strict, so a tile the circle merely touches is left alone and a radius of 0 hits
				// nothing.
				if (!(radius * radius > distanceSquared))
					continue;
				// Without a given direction the hit points outward from the centre. The tile
				// containing the centre has no offset and gets a zero direction.
				TileDamageRequest single =
					PerTile(request, hit, IsZero(request.direction) ? Normalised(offset) : request.direction);
				if (request.falloff && radius > 0.0f)
				{
					// Linear from 1 at the centre to 0 at the rim: with radius 240 and a nearest
					// point 60 away the damage is scaled by 0.75. The tile that holds the centre
					// takes the full amount.
					const float f = std::clamp(1.0f - std::sqrt(distanceSquared) / radius, 0.0f, 1.0f);
					single.damage.amount *= f;
					single.damage.amountEasy *= f;
					single.damage.percentAmount *= f;
				}
				best = std::max(best, DamageTile(tile, single, false, false));
			}
		}
		return best;
	}

	// Walks border by border: test the tile at the current position, find where the rest of the
	// ray meets that tile's border, then continue just past it.
	bool LevelSimulator::FindHardTileOnRay(const fpVector2& start, const fpVector2& direction, float length,
		iVector2& tile)
	{
		// Without a way or a distance the ray goes nowhere.
		if (IsZero(direction) || !(length > 0.0f))
			return false;
		// No source: fissure sides are not tested.
		TileDamageRequest probe;
		probe.damage.tileHardness = 2;
		const fpVector2 unit = Normalised(direction);
		const fpVector2 end{start.x + direction.x * length, start.y + direction.y * length};
		fpVector2 position = start;
		float remaining = length;
		for (;;)
		{
			const iVector2 current{FloorTile(position.x), FloorTile(position.y)};
			// The layer test must come first, and leaving the layer counts as a find, so the
			// reported tile may have no cell.
			if (Cell(current) == nullptr || !CanDamageTile(current, probe))
			{
				tile = current;
				return true;
			}
			fpVector2 crossing;
			// Without a crossing there is no next tile to go on to, so the ray ends without a
			// find.
			if (!IntersectSegmentRect(position, end, crossing, TileSquare(current)))
				return false;
			// One unit beyond the border, into the next tile.
			const fpVector2 next{crossing.x + unit.x, crossing.y + unit.y};
			const float dx = next.x - position.x;
			const float dy = next.y - position.y;
			// The extra unit beyond the border is part of the distance walked and is taken off the
			// remaining length as well.
			remaining -= std::sqrt(dx * dx + dy * dy);
			if (remaining <= 0.0f)
				return false;
			position = next;
		}
	}

	// A grid walk that visits the tiles the ray passes through in order, moving one column or one
	// row at a time to whichever border comes first. Unlike FindHardTileOnRay it asks for the
	// solid flag and not for hardness.
	bool LevelSimulator::RaycastTile(const fpVector2& start, const fpVector2& direction, float length,
		iVector2& tile) const
	{
		// Far beyond any level a tile index would not fit.
		constexpr float Far = 1.0e9f;
		// The comparisons are written negated so that a NaN length or start also ends here, before
		// it is cast to a tile index.
		if (IsZero(direction) || !(length > 0.0f) || !(std::fabs(start.x) < Far) || !(std::fabs(start.y) < Far))
			return false;
		const LevelState& level = world.levelState;
		// Outside the flag grid nothing is solid: a longer ray meets nothing
		// more, so an endless one ends there too.
		const float span = 120.0f * static_cast<float>(level.tileFlags.GetWidth() + level.tileFlags.GetHeight() + 2)
			+ std::fabs(start.x) + std::fabs(start.y);
		const float reach = std::min(length, span);
		const fpVector2 unit = Normalised(direction);
		iVector2 at{FloorTile(start.x), FloorTile(start.y)};
		// Infinity for an axis the ray does not move along keeps that axis from being chosen and
		// avoids a division by 0.
		const float inf = std::numeric_limits<float>::infinity();
		// Per axis: the ray distance to the next border and between borders.
		const int32_t stepX = unit.x > 0.0f ? 1 : (unit.x < 0.0f ? -1 : 0);
		const int32_t stepY = unit.y > 0.0f ? 1 : (unit.y < 0.0f ? -1 : 0);
		float nextX = inf;
		float nextY = inf;
		// The border ahead is the tile's far side when moving right and its near side when moving
		// left: from x 100 straight right it is 20 away, straight left 100 away.
		if (stepX != 0)
			nextX = (static_cast<float>(stepX > 0 ? at.x + 1 : at.x) * 120.0f - start.x) / unit.x;
		if (stepY != 0)
			nextY = (static_cast<float>(stepY > 0 ? at.y + 1 : at.y) * 120.0f - start.y) / unit.y;
		// Distance along the ray between two borders of the same kind: 120 for a ray along the
		// axis, about 169.7 for a diagonal one.
		const float deltaX = stepX != 0 ? 120.0f / std::fabs(unit.x) : inf;
		const float deltaY = stepY != 0 ? 120.0f / std::fabs(unit.y) : inf;
		for (;;)
		{
			if (level.IsSolidTile(at.x, at.y))
			{
				tile = at;
				return true;
			}
			// On a tie, where the ray runs exactly through a corner, the row changes first, so the
			// tile above or below is looked at before the diagonal one.
			if (nextX < nextY)
			{
				// A border lying exactly at the reach is still crossed, so a solid tile that the
				// ray's end just touches is found.
				if (nextX > reach)
					return false;
				at.x += stepX;
				nextX += deltaX;
			}
			else
			{
				if (nextY > reach)
					return false;
				at.y += stepY;
				nextY += deltaY;
			}
		}
	}

	iVector2& LevelSimulator::WalkUntilHardTile(iVector2& tile, const iVector2& start, const iVector2& step)
	{
		tile = start;
		// A step that goes nowhere would never leave the tile.
		if (step.x == 0 && step.y == 0)
			return tile;
		TileDamageRequest probe;
		probe.damage.tileHardness = 1;
		// Since the step is not zero, the walk must leave the layer sooner or later, where Cell
		// gives null and ends the loop.
		while (Cell(tile) != nullptr && CanDamageTile(tile, probe))
			tile = {tile.x + step.x, tile.y + step.y};
		return tile;
	}

	mapped_const_string_ref LevelSimulator::GetMaterialAt(const fpVector2& point) const
	{
		const iVector2 tile{FloorTile(point.x), FloorTile(point.y)};
		if (const uint16_t* cell = Cell(tile))
		{
			// A tile kind without a material does not end the search; the objects and static
			// solids behind it are asked next.
			const mapped_const_string_ref material = KindOf(*cell).material;
			if (!material.empty())
				return material;
		}
		PhysicsSimulator& physics = collection.GetPhysicsSimulator();
		// The physics queries take areas, so the point becomes a square of one unit.
		const fpRect under{point.x, point.y, 1.0f, 1.0f};
		if (const PhysicsComponent* found = physics.FindSolidComponent(under))
			if (found->definition != nullptr && !found->definition->material.empty())
				return found->definition->material;
		const LevelDefinition* definition = Definition();
		if (definition != nullptr && !definition->staticSolidMaterial.empty())
		{
			const fpRect solid = physics.FindStaticSolidBounds(under);
			// A rectangle of all zeros means that no static solid was found; one non-zero value is
			// enough to count as a hit.
			if (solid.width != 0.0f || solid.height != 0.0f || solid.x != 0.0f || solid.y != 0.0f)
				return definition->staticSolidMaterial;
		}
		return {};
	}
}
