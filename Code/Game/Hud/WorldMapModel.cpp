/*
 * Turns the level graph, the world-map records and the profile into flat lists of drawable items
 * in map pixels. The constructor fixes the scale, loads the icons and works out their pivots;
 * Rebuild then walks the placed levels and passes their doors to AddConnection and AddDoor. Later
 * UpdatePlayerPosition and RefreshDoorFog bring the player's place and the fog on new doors up to
 * date, while the lookups answer from the lists. Item pointers lead into containers that Rebuild
 * empties, so they must not be kept across it.
 */
#include "Game/Hud/WorldMapModel.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Graphics/TextureHandler.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/WorldMapDefinition.h"
#include "Game/Definitions/WorldMapItemsDefinition.h"
#include "Game/Hud/HudGeometry.h"
#include "Game/State/Persistent.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Game/World/LevelGraph.h"
#include "Game/World/LevelGraphHandler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek
{
	namespace
	{
		const WorldMapDefinition& WorldMap() { return DefinitionTable<WorldMapDefinition>::Instance().GetDefault(); }

		const WorldMapItemsDefinition& Items()
		{
			return DefinitionTable<WorldMapItemsDefinition>::Instance().GetDefault();
		}

		fpVector2 SizeOf(const Texture& texture) { return {texture.region.width, texture.region.height}; }

		bool Contains(const std::vector<std::string>& names, mapped_const_string_ref name)
		{
			return std::find(names.begin(), names.end(), name.c_str()) != names.end();
		}
	}

	WorldMapModel::WorldMapModel(GameComponents& gameComponents, float mapScale)
		: components(&gameComponents), scale(mapScale)
	{
		zoom = WorldMap().zoom * scale;
		// The record's zoom is the map pixels of a whole tile: a zoom of 24 at scale 0.5 gives 12
		// pixels per tile and 0.1 per world unit.
		pixelsPerUnit = zoom * (1.0f / UnitsPerTile);
		pixelsPerTile = pixelsPerUnit * UnitsPerTile;

		const WorldMapItemsDefinition& items = Items();
		// Without a texture handler the icons stay default-constructed textures, and the model is
		// still built.
		if (TextureHandler* textures = components->GetTextureHandler())
		{
			const auto load = [&](const char* item, const char* texture) {
				return textures->LoadTexture(const_string_range(items.GetItemTexture(item, texture).c_str()));
			};
			playerIcon = load("player_icon", "default");
			playerCaveIcon = load("player_cave_icon", "default");
			doorIcon = load("door_icon", "default");
			doorCaveIcon = load("door_icon", "cave");
			doorDoneIcon = load("door_icon", "done");
			connectionTexture = load("connection", "default");
			tubeIcon = load("transport_tube_icon", "default");
		}
		tubeIconSize = SizeOf(tubeIcon);
		doorIconSize = SizeOf(doorIcon);

		if (!items.items.empty())
		{
			if (const auto tube = items.items.find(InternString("transport_tube_icon")); tube != items.items.end())
			{
				tubeOrigin = tube->second.origin;
				tubeHoverOrigin = tube->second.hoverOrigin;
				// Origins are fractions of the icon, pivots are pixels in it: an origin of (0.5,
				// 1) on a 64 by 48 icon gives the pivot (32, 48).
				tubePivot = tubeOrigin * tubeIconSize;
				tubeSize = tubeIconSize;
				tubeHoverPivot = tubeHoverOrigin * tubeIconSize;
				tubeHoverSize = tubeIconSize;
				tubeHoverScale = tube->second.hoverScale;
			}
			// An item without a record keeps its origin at (0, 0), the icon's top left corner.
			if (const auto door = items.items.find(InternString("door_icon")); door != items.items.end())
				doorOrigin = door->second.origin;
			if (const auto player = items.items.find(InternString("player_icon")); player != items.items.end())
				playerOrigin = player->second.origin;
			if (const auto cave = items.items.find(InternString("player_cave_icon")); cave != items.items.end())
				playerCaveOrigin = cave->second.origin;
		}
		// Must come last: AddConnection reads doorIconSize and doorOrigin, and the items are
		// placed with pixelsPerUnit and pixelsPerTile.
		Rebuild();
	}

	WorldMapModel::~WorldMapModel() = default;

	// Taken from the profile, not from levelState; it is the empty name while there is no world or
	// no profile.
	mapped_const_string_ref WorldMapModel::CurrentLevelName() const
	{
		const GameWorld* world = components->world;
		return world && world->persistent ? world->persistent->level : mapped_const_string_ref();
	}

	// Without a profile no door counts as used, so AddDoor files them under newDoors and
	// AddConnection makes no lines.
	bool WorldMapModel::IsDoorUsed(mapped_const_string_ref name) const
	{
		const GameWorld* world = components->world;
		return world && world->persistent && Contains(world->persistent->doorsUsed, name);
	}

	void WorldMapModel::Rebuild()
	{
		teleporters.clear();
		newDoors.clear();
		usedDoors.clear();
		connections.clear();
		levels.clear();
		// If this set stayed filled, AddConnection would take the old lines for already made and
		// leave them out.
		drawnDoors.clear();
		// It points into teleporters, whose items are gone by now.
		hovered = nullptr;

		const GameWorld* world = components->world;
		// The lists are emptied before this test, so without a world the map is empty rather than
		// stale.
		if (!world)
			return;
		const std::shared_ptr<const LevelGraph>& graph = world->levelState.levelGraph;
		for (const auto& [levelName, tilePosition] : WorldMap().levelAreas)
		{
			const LevelNode* node = LevelGraphHandler::FindLevel(graph, levelName);
			// A placed level that the graph lacks is left out whole, with its doors, teleporters
			// and points; the loop goes on with the next.
			if (!node)
			{
				VEK_LOG_WARNING("Could not find level definition '" << levelName
																	 << "' in levelgraph when trying to construct the world map!");
				continue;
			}
			const fpVector2 origin{float(tilePosition.x) * pixelsPerTile, float(tilePosition.y) * pixelsPerTile};
			auto item = std::make_unique<LevelItem>();
			item->name = levelName;
			item->rect = {origin.x, origin.y, float(node->width) * pixelsPerTile, float(node->height) * pixelsPerTile};
			// Bounds start as an empty rectangle at (0, 0) and are only widened. A first level at
			// x -500 with width 300 gives left -500 and right 0, so a width of 500.
			const float left = std::min(bounds.x, item->rect.x);
			const float top = std::min(bounds.y, item->rect.y);
			const float right = std::max(bounds.x + bounds.width, item->rect.x + item->rect.width);
			const float bottom = std::max(bounds.y + bounds.height, item->rect.y + item->rect.height);
			bounds = {left, top, right - left, bottom - top};

			for (const LevelMarker& teleporter : node->teleporters)
			{
				const bool twice = std::any_of(teleporters.begin(), teleporters.end(),
					[&](const TeleporterItem& other) { return other.name == teleporter.name; });
				// A double is reported but still added. FindItem then gives the first of the two
				// and SelectTeleporter the last.
				if (twice)
					VEK_LOG_WARNING("Found doubles of teleporter '" << teleporter.name << "' when creating worldmap.");
				teleporters.push_back({teleporter.name, levelName,
					origin + fpVector2{teleporter.x, teleporter.y} * pixelsPerUnit, false, &tubeIcon});
			}
			// Of points that share a name within a level, the last one stays.
			for (const LevelMarker& point : node->entityPositions)
				item->points[point.name] = origin + fpVector2{point.x, point.y} * pixelsPerUnit;
			levels[levelName] = std::move(item);

			for (const std::vector<LevelDoor>* list : {&node->doors, &node->secondDoors})
				for (const LevelDoor& door : *list)
				{
					AddConnection(door, origin);
					AddDoor(door, levelName, origin);
				}
		}
	}

	// Makes one line per pair of doors, and only when both ends have been used. Rebuild calls this
	// for either end, so the pair is usually met twice.
	void WorldMapModel::AddConnection(const LevelDoor& door, const fpVector2& origin)
	{
		// The way from a door's anchor to the middle of its icon. With an origin of (0.5, 1) and a
		// 40 by 40 icon it is (0, -20), so the line starts 20 pixels above the anchor.
		const fpVector2 centre{doorIconSize.x * 0.5f - doorOrigin.x * doorIconSize.x,
			doorIconSize.y * 0.5f - doorOrigin.y * doorIconSize.y};
		if (!door.targetLevel || !door.targetDoor)
			return;
		const LevelDoor& target = *door.targetDoor;
		if (!IsDoorUsed(door.name) || !IsDoorUsed(target.name))
			return;
		if (drawnDoors.contains(door.name) || drawnDoors.contains(target.name))
			return;
		// The target's place is read from the record and not from levels, because Rebuild may not
		// have reached that level yet.
		const auto area = WorldMap().levelAreas.find(door.targetLevel->name);
		if (area == WorldMap().levelAreas.end())
			return;
		const fpVector2 start = origin + fpVector2{door.x, door.y} * pixelsPerUnit + centre;
		const fpVector2 end = fpVector2{float(area->second.x), float(area->second.y)} * pixelsPerTile +
			fpVector2{target.x, target.y} * pixelsPerUnit + centre;
		const fpVector2 line = end - start;
		connections.push_back({start, line.Length(), GetAngle(line.Normalized())});
		// Both names go in, so a call from the other end of the pair stops at the test above.
		drawnDoors.Insert(door.name);
		drawnDoors.Insert(target.name);
	}

	// Chooses by the level the door leads to: completed comes before challenge cave, so a finished
	// cave shows the done icon. The result points at a member of this model, so items must not
	// outlive it.
	const Texture* WorldMapModel::DoorIcon(const LevelDoor& door) const
	{
		const GameWorld* world = components->world;
		const std::string destination = door.targetLevelName.ToStdString();
		if (world && world->persistent)
			if (const PersistentLevelData* data = world->persistent->FindLevelData(destination); data && data->completed)
				return &doorDoneIcon;
		if (DefinitionTable<LevelDefinition>::Instance().Get(door.targetLevelName).isChallengeCave)
			return &doorCaveIcon;
		return &doorIcon;
	}

	void WorldMapModel::AddDoor(const LevelDoor& door, mapped_const_string_ref level, const fpVector2& origin)
	{
		DoorItem item{door.name, origin + fpVector2{door.x, door.y} * pixelsPerUnit, DoorIcon(door), level, false};
		if (!IsDoorUsed(door.name))
		{
			// Only unused doors are tested against the fog; a used door stays visible wherever it
			// is. The test takes the position in world units, not the map pixels stored in the
			// item.
			RunFogTest(item, {door.x, door.y});
			newDoors.push_back(item);
		}
		else
			usedDoors.push_back(item);
	}

	// The level being played is read from its live tile flags, other levels from the explored mask
	// in the profile. Null means that nothing is known about the level.
	const ByteGrid* WorldMapModel::FogGrid(mapped_const_string_ref level) const
	{
		const GameWorld* world = components->world;
		if (!world)
			return nullptr;
		if (level == CurrentLevelName())
			return &world->levelState.tileFlags;
		if (!world->persistent)
			return nullptr;
		const PersistentLevelData* data = world->persistent->FindLevelData(level.ToStdString());
		return data ? &data->exploredMask : nullptr;
	}

	// Hides the door unless its tile has each bit of the mask set. A level without a grid
	// therefore keeps its new doors hidden.
	void WorldMapModel::RunFogTest(DoorItem& item, const fpVector2& position) const
	{
		item.hidden = true;
		const ByteGrid* grid = FogGrid(item.level);
		if (!grid)
			return;
		// The world is not null here, since FogGrid gives no grid without one.
		const LevelDefinition* playing = components->world->levelState.currentLevel;
		const uint8_t mask = playing && playing->minimapDisableFOW ? 0x02 : 0x12;
		const int32_t x = int32_t(std::floor(position.x / UnitsPerTile));
		// The row is taken half a tile higher: y 120 gives (120 - 60) / 120 = 0.5 and so row 0,
		// and row 1 begins at y 180. Rounding down with floor keeps a y below 60 in row -1, where
		// a plain cast would give 0.
		const int32_t y = int32_t(std::floor((position.y - UnitsPerTile * 0.5f) / UnitsPerTile));
		if ((grid->Get(x, y, mask) & mask) == mask)
			item.hidden = false;
	}

	void WorldMapModel::RefreshDoorFog()
	{
		const GameWorld* world = components->world;
		if (!world)
			return;
		for (DoorItem& item : newDoors)
		{
			// The item holds map pixels only, so the door is looked up again by name for its
			// position in the level. If the level is no longer found, the item keeps its last
			// result.
			const LevelNode* node = LevelGraphHandler::FindLevel(world->levelState.levelGraph, item.level);
			if (!node)
				continue;
			for (const std::vector<LevelDoor>* list : {&node->doors, &node->secondDoors})
				for (const LevelDoor& door : *list)
					if (door.name == item.name)
						RunFogTest(item, {door.x, door.y});
		}
	}

	// On a placed level the player is followed live. Elsewhere a position is searched for once per
	// challenge cave and then kept, as the searches go through the doors and the level graph.
	void WorldMapModel::UpdatePlayerPosition()
	{
		const mapped_const_string_ref current = CurrentLevelName();
		// A change of level drops the kept cave, so coming back to it later searches again.
		if (cachedCaveLevel != current)
			cachedCaveLevel = {};
		GameWorld* world = components->world;
		if (const LevelItem* level = FindLevelItem(current))
		{
			Entity* player = world ? world->levelState.entitySystem.GetComponent<Entity>(world->levelState.playerId)
								   : nullptr;
			// Without a player entity the last position stays, though the place still counts as
			// known.
			if (player)
			{
				const fpRect box = Hud::EntityBox(*player);
				playerPosition = fpVector2{level->rect.x, level->rect.y} +
					fpVector2{box.x + box.width * 0.5f, box.y + box.height * 0.5f} * pixelsPerUnit;
			}
			caveCached = false;
			playerKnown = true;
			return;
		}
		// playerKnown is left alone here: it still holds the outcome of the search that filled the
		// cache, so a failed search is not repeated either.
		if (caveCached && cachedCaveLevel == current)
		{
			playerPosition = cachedCavePosition;
			return;
		}
		const LevelDefinition* playing = world ? world->levelState.currentLevel : nullptr;
		fpVector2 found{0.0f, 0.0f};
		if (playing && playing->isChallengeCave)
		{
			// The door last gone through is tried first, and the way through the graph only if
			// that fails. When both fail, found is still (0, 0).
			playerKnown = FindCavePositionByDoor(current, found) || FindCavePositionByPath(current, found);
			cachedCavePosition = found;
			cachedCaveLevel = current;
		}
		else
			playerKnown = false;
		caveCached = true;
		playerPosition = found;
	}

	// Puts the player at the used door that was last gone through. The caller has checked the
	// current level, which implies a world, so it is not tested again.
	bool WorldMapModel::FindCavePositionByDoor(mapped_const_string_ref current, fpVector2& position) const
	{
		const GameWorld* world = components->world;
		if (!world->persistent || world->persistent->lastDoor.empty())
			return false;
		const mapped_const_string_ref entry = world->persistent->lastDoor;
		const auto door = std::find_if(
			usedDoors.begin(), usedDoors.end(), [&](const DoorItem& item) { return item.name == entry; });
		if (door == usedDoors.end())
			return false;
		// The path itself is not used; the door counts only if a way from this cave to a level
		// that is not a cave exists.
		LevelGraphHandler::Path path;
		if (!LevelGraphHandler::FindFirstNonCave(world->levelState.levelGraph, current, path))
			return false;
		position = door->position;
		return true;
	}

	// Puts the player at the entrance door that the graph search reports. Its level must also have
	// been built by Rebuild, as the door's position is relative to that level's rectangle.
	bool WorldMapModel::FindCavePositionByPath(mapped_const_string_ref current, fpVector2& position) const
	{
		const LevelNode* level = nullptr;
		const LevelDoor* door = nullptr;
		if (!LevelGraphHandler::FindWorldMapEntrance(components->world->levelState.levelGraph, current, WorldMap(),
				level, door))
			return false;
		const LevelItem* item = FindLevelItem(level->name);
		if (!item)
			return false;
		position = fpVector2{item->rect.x, item->rect.y} + fpVector2{door->x, door->y} * pixelsPerUnit;
		return true;
	}

	fpVector2 WorldMapModel::GetWorldMapPosition(mapped_const_string_ref level, mapped_const_string_ref entity) const
	{
		if (const LevelItem* item = FindLevelItem(level))
		{
			// The centre is given only for an empty name; an unknown name falls through to the
			// warning.
			if (entity.empty())
				return {item->rect.x + item->rect.width * 0.5f, item->rect.y + item->rect.height * 0.5f};
			if (const auto point = item->points.find(entity); point != item->points.end())
				return point->second;
		}
		VEK_LOG_WARNING("WorldMapModel: Could not find worldmap position for entity '" << entity << "' in level '"
																						<< level << "'.");
		return {0.0f, 0.0f};
	}

	WorldMapModel::TeleporterItem* WorldMapModel::FindItem(mapped_const_string_ref name)
	{
		if (name.empty())
			return nullptr;
		const auto item = std::find_if(
			teleporters.begin(), teleporters.end(), [&](const TeleporterItem& t) { return t.name == name; });
		return item == teleporters.end() ? nullptr : &*item;
	}

	void WorldMapModel::SelectTeleporter(mapped_const_string_ref name)
	{
		if (name.empty())
			return;
		const auto item = std::find_if(
			teleporters.rbegin(), teleporters.rend(), [&](const TeleporterItem& t) { return t.name == name; });
		// An unknown name leaves the earlier hovered item in place.
		if (item != teleporters.rend())
			hovered = &*item;
	}

	// Compares names, not addresses, so doubles of a teleporter count as hovered together.
	bool WorldMapModel::IsHovered(mapped_const_string_ref name) const { return hovered && hovered->name == name; }

	bool WorldMapModel::IsCurrentTeleporter(mapped_const_string_ref name, mapped_const_string_ref level) const
	{
		return mode == 1 && level == CurrentLevelName() && name == currentTeleporter;
	}

	bool WorldMapModel::IsTeleporterUnlocked(mapped_const_string_ref name) const
	{
		const GameWorld* world = components->world;
		return world && world->persistent && Contains(world->persistent->teleporters, name);
	}

	// Overrides are tried in their listed order, and one whose teleporter is locked or not on the
	// map is passed over. After that each unlocked teleporter is weighed by distance and angle.
	WorldMapModel::TeleporterItem* WorldMapModel::FindTeleporterInDirection(const fpVector2& position,
		mapped_const_string_ref current, const iVector2& direction)
	{
		const auto& overrides = WorldMap().navigationOverrides;
		if (const auto entry = overrides.find(current); entry != overrides.end())
			for (const WorldMapDefinition::NavigationOverride& move : entry->second)
				if (IsTeleporterUnlocked(move.toTeleporter) && move.direction == direction)
					if (TeleporterItem* item = FindItem(move.toTeleporter))
						return item;

		const fpVector2 way{float(direction.x), float(direction.y)};
		TeleporterItem* best = nullptr;
		float bestCost = std::numeric_limits<float>::max();
		for (TeleporterItem& item : teleporters)
		{
			if (item.name == current || !IsTeleporterUnlocked(item.name))
				continue;
			const fpVector2 d = item.position - position;
			// An item at the very same spot has no direction; the zero vector gives a dot of 0,
			// which the next test drops.
			const fpVector2 n = d.IsZero() ? fpVector2{0.0f, 0.0f} : d.Normalized();
			const float dot = Dot(n, way);
			// A dot of 0.5 is 60 degrees, so anything that far or further off the direction is
			// out.
			if (dot <= 0.5f)
				continue;
			// Straight ahead costs about 0.77 of the distance; from a dot of 0.7 downwards it is
			// 1.2 times. One 300 pixels straight ahead costs 231 and beats one 200 pixels away at
			// 45 degrees, which costs 238.
			const float u = std::clamp(dot / 0.7f - 1.0f, 0.0f, 1.0f);
			const float cost = d.Length() * (1.2f - u);
			// On equal cost the earlier item stays.
			if (cost < bestCost)
			{
				bestCost = cost;
				best = &item;
			}
		}
		return best;
	}

	const WorldMapModel::LevelItem* WorldMapModel::FindLevelItem(mapped_const_string_ref level) const
	{
		const auto item = levels.find(level);
		return item == levels.end() ? nullptr : item->second.get();
	}
}
